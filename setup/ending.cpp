// How a run of the installer ends, as its user sees it: the last line of the
// run, written when the process ends, built from what the runner saw (the
// warnings logged, the command whose failure ended the run): the summary of
// an installation (where, how many warnings), the reason of a refusal, or
// the command that stopped the installation, each with the run log's name.
#include "ending.h"
#include "conflicts.h"
#include "globals.h"
#include "journal.h"
#include "messages.h"
#include "processes.h"
#include "record.h"
#include "report.h"
#include "utils/console.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

SetupOutcome outcome = SetupOutcome::Running;
int foreignCount = 0;
bool nothingChanged = false;

int RefusalText(SetupOutcome o) {
    switch (o) {
    case SetupOutcome::NotEnoughSpace:
        return SETUP_TEXT_REFUSED_SPACE;
    case SetupOutcome::NoSizeFile:
        return SETUP_TEXT_REFUSED_SIZE_FILE;
    case SetupOutcome::NotConfirmed:
        return SETUP_TEXT_REFUSED_NOT_CONFIRMED;
    case SetupOutcome::ProgramsRunning:
        return SETUP_TEXT_REFUSED_PROGRAMS;
    case SetupOutcome::NotRoot:
        return SETUP_TEXT_REFUSED_NOT_ROOT;
    default:
        return -1;
    }
}

// What a run's report says came of it: a refusal installed nothing; a run
// that ended early (a failure, a checkps line that stopped it) failed.
const char* ReportedOutcome(int status) {
    switch (outcome) {
    case SetupOutcome::Installed:
        return status != 0                 ? "failed"
               : nothingChanged            ? "unchanged"
               : ChangesOfTheRun().earlier ? "upgraded"
                                           : "installed";
    case SetupOutcome::NotEnoughSpace:
    case SetupOutcome::NoSizeFile:
    case SetupOutcome::NotConfirmed:
    case SetupOutcome::ProgramsRunning:
    case SetupOutcome::NotRoot:
    case SetupOutcome::ForeignFiles:
        return "refused";
    default:
        return "failed";
    }
}

void Report(int status) {
    RunChanges& changes = ChangesOfTheRun();
    if (!changes.finished && pAppDir) // the record is still the earlier one
        changes.versionBefore = RecordedVersion(pAppDir);
    WriteReport(ReportedOutcome(status), status, pAppDir ? pAppDir : "");
}

void AtEnd(int status, void*) {
    std::fflush(stdout);
    if (outcome == SetupOutcome::Quiet)
        return;
    // A run that ends before its commit undoes what it changed. When its
    // admin steps had run the new installation's programs, the earlier
    // installation's admin tool starts its own again.
    bool undone = false;
    if (JournalOpen()) {
        undone = JournalUndo() == UndoResult::Undone;
        ChangesOfTheRun().undone = undone;
        if (undone && AdminStepsRan() && JournalRestoredEarlier())
            RunAdminSteps(false);
    }
    Report(status);
    if (console::LastByte() != '\n') // a text without a line feed at its end
        console::Write(stdout, "\n");
    const SysCmdRun& run = *GetSysCmdRun();
    const std::string log = RunLogPath();
    if (outcome == SetupOutcome::ForeignFiles) {
        SetupSay(SETUP_TEXT_REFUSED_FOREIGN, foreignCount, log.c_str());
    } else if (status == 1 && undone) {
        if (run.pFailedCommand)
            SetupSay(SETUP_TEXT_UNDONE_COMMAND, run.pFailedCommand, log.c_str());
        else
            SetupSay(SETUP_TEXT_UNDONE, log.c_str());
    } else if (status == 1) {
        if (run.pFailedCommand)
            SetupSay(SETUP_TEXT_FAILED_COMMAND, run.pFailedCommand, log.c_str());
        else
            SetupSay(SETUP_TEXT_FAILED, log.c_str());
    } else if (status == 0) {
        if (outcome == SetupOutcome::Installed)
            for (const std::string& kept : KeptForTheAdministrator())
                SetupSay(SETUP_TEXT_KEPT_CHANGED, kept.c_str(), (kept + ".new").c_str());
        if (outcome == SetupOutcome::Installed && TakenOver() > 0)
            SetupSay(SETUP_TEXT_SUMMARY_TAKEN_OVER, pAppDir, run.Warnings, TakenOver(),
                     log.c_str());
        else if (outcome == SetupOutcome::Installed && nothingChanged)
            SetupSay(SETUP_TEXT_SUMMARY_UNCHANGED, pAppDir, run.Warnings, log.c_str());
        else if (outcome == SetupOutcome::Installed)
            SetupSay(SETUP_TEXT_SUMMARY, pAppDir, run.Warnings, log.c_str());
        else if (outcome == SetupOutcome::StoppedForPrograms)
            SetupSay(SETUP_TEXT_STOPPED_PROGRAMS, log.c_str());
        else if (const int text = RefusalText(outcome); text >= 0)
            SetupSay(text, log.c_str());
        else
            SetupSay(SETUP_TEXT_ENDED_EARLY, log.c_str());
    }
    std::fflush(stdout);
}

} // namespace

void StartSetupOutput() {
    console::StartReportsOnFreshLines();
    on_exit(AtEnd, nullptr);
}

void SetForeignCount(int count) {
    foreignCount = count;
}

void SetNothingChanged() {
    nothingChanged = true;
}

void SetSetupOutcome(SetupOutcome o) {
    // The first reason to stop counts; an installation is only complete once.
    if (outcome == SetupOutcome::Running || o == SetupOutcome::Quiet)
        outcome = o;
}

void EndRun(SetupOutcome o, int status) {
    SetSetupOutcome(o);
    std::exit(status);
}

void SetupFatal(const char* fmt, ...) {
    std::string text;
    std::va_list ap;
    va_start(ap, fmt);
    const int size = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    text.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    va_start(ap, fmt);
    std::vsnprintf(text.data(), text.size() + 1, fmt, ap);
    va_end(ap);
    PutLogMsg("%s: %s\n", common_035, text.c_str());
    console::Printf(stdout, "%s: %s\n", common_035, text.c_str());
    std::fflush(stdout);
    std::exit(1);
}
