// The command line, the previous installation and the target directory, and
// the start-up's refusals of paths and of a run log it cannot write.
#include "commandline.h"
#include "conflicts.h"
#include "ending.h"
#include "globals.h"
#include "journal.h"
#include "messages.h"
#include "record.h"
#include "report.h"
#include "utils/console.h"
#include "utils/shellword.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kOptions =
    ",install,-v,-h,--help,--force-overwrite,--target,--work-area,--yes,--wait,--no-wait,--report,";

} // namespace

// A path that the command lines could not carry as one plain word ends the
// run with status 1 before anything is made.
void RefuseShellPath(const char* path) {
    if (*path && !shellword::IsPlain(path)) {
        console::Printf(stderr,
                        "%s: the path '%s' holds characters the installer cannot pass to the "
                        "shell\n",
                        my_name, path);
        EndRun(SetupOutcome::Quiet, 1); // the line above says it all
    }
}

// A work area or target named relative to the current directory would be
// taken relative to the work area once the installation changes into it (the
// package would land in the work area and go with it): such a path ends the
// run with status 1 as well.
void RefuseCommandLinePath(const char* path) {
    if (path[0] != '/') {
        console::Printf(stderr, "%s: the path '%s' is not a full path (beginning with '/')\n",
                        my_name, path);
        EndRun(SetupOutcome::Quiet, 1);
    }
    RefuseShellPath(path);
}

namespace {

// Drops every trailing slash of path, but keeps a lone "/".
void DropTrailingSlashes(char* path) {
    std::size_t len = std::strlen(path);
    while (len > 1 && path[len - 1] == '/')
        path[--len] = '\0';
}

// Makes the directory named for the work area. The directory is made through
// the command table; when it still does not exist afterwards, text 3 and an
// empty line end the installer with status 2.
void MakeWorkAreaDirectory(const char* dir) {
    if (FindFile(dir, ""))
        return;
    flCreatedTmpDir = 1;
    // Not through CreateFile: a failing mkdir must not end the run with the
    // status of a failing command, but with that of an unusable work area.
    SysCmd(CMD_MKDIR, SYSCMD_WARN, "%s", dir);
    if (!FindFile(dir, "")) {
        SetupSay(SETUP_TEXT_CANNOT_OPEN, dir);
        console::Write(stdout, "\n\n");
        std::exit(2);
    }
}

void SetWorkArea(const char* arg) {
    RefuseCommandLinePath(arg);
    char* dir = SaveStr_(arg);
    DropTrailingSlashes(dir);
    pZorvoInstallDir = SaveStr("%s/%sInstall", std::strcmp(dir, "/") == 0 ? "" : dir, SETUP_MAKER);
    MakeWorkAreaDirectory(dir);
}

} // namespace

// The run log records every command line the run carries out as root, and
// each command appends its output to it: a log that cannot be written ends
// the run with status 1 before anything is done.
void RefuseUnwritableLog() {
    const int error = GetSysCmdRun()->LogErrno;
    if (!flUseLog || error == 0)
        return;
    console::Printf(stderr, "%s: the run log %s cannot be written (%s): nothing was installed\n",
                    my_name, RunLogPath(), std::strerror(error));
    EndRun(SetupOutcome::Quiet, 1);
}

// The path is cut before its first component that is exactly the maker's or
// the product's name (the trailing Zorvo/qvxx of an application directory);
// a name that merely contains one ("/opt/myqvxxtools") stays whole.
char* StripToBaseName(char* path) {
    if (!path)
        return nullptr;
    for (char* p = path; *p;) {
        while (*p == '/')
            ++p;
        char* const end = p + std::strcspn(p, "/");
        const std::string_view component(p, static_cast<std::size_t>(end - p));
        if (component == SETUP_MAKER || component == SETUP_PRODUCT) {
            *p = '\0';
            break;
        }
        p = end;
    }
    DropTrailingSlashes(path);
    return path;
}

void parseCommandLineOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        switch (FindToken(argv[i], kOptions)) {
        case 1: // install <target>
        case 6: // --target <target>
            if (i + 1 < argc) {
                pCmdLineInstallDir = StripToBaseName(argv[++i]);
                RefuseCommandLinePath(pCmdLineInstallDir);
            }
            break;
        case 2: // -v
            console::Printf(stderr, "%s %s\n", my_name, SETUP_VERSION);
            EndRun(SetupOutcome::Quiet, 0);
        case 3: // -h
        case 4: // --help
            SetSetupOutcome(SetupOutcome::Quiet);
            SetupSay(SETUP_TEXT_USAGE, my_name, SETUP_VERSION);
            EndRun(SetupOutcome::Quiet, 0);
        case 5: // --force-overwrite
            flForceOverwrite = 1;
            break;
        case 7: // --work-area <dir>: the same as the operand dir
            if (i + 1 < argc)
                SetWorkArea(argv[++i]);
            break;
        case 8: // --yes
            flAssumeYes = 1;
            break;
        case 9: // --wait
            nProgramsAnswer = 1;
            break;
        case 10: // --no-wait
            nProgramsAnswer = 2;
            break;
        case 11: // --report <file>
            if (i + 1 < argc)
                SetReportFile(argv[++i]);
            break;
        default: // the directory of the work area
            SetWorkArea(argv[i]);
            break;
        }
    }
}

char* locatePreviousInstallation() {
    char* const usr = SaveStr_("/usr");
    char* const link = SaveStr("%s/%s/%s", usr, SETUP_MAKER, SETUP_PRODUCT);
    struct stat st;
    if (lstat(link, &st) != 0)
        return nullptr;
    char target[256] = {};
    if (readlink(link, target, sizeof target - 1) < 0)
        return usr; // a real directory (or file)
    if (target[0] == '/')
        return StripToBaseName(SaveStr_(target));
    return StripToBaseName(SaveStr("%s/%s", usr, target));
}

bool IsRecordOption(int argc, char** argv) {
    return argc >= 2 && FindToken(argv[1], ",--list,--verify,--uninstall,") != 0;
}

int RunRecordOption(int argc, char** argv) {
    flMissingToolEnds = 1; // a tool the host lacks ends the run (status 0)
    my_name = SaveStr_(StripPath(argv[0]));
    // The answers may be given here too (--uninstall asks); the target as an
    // operand or with --target.
    char* operand = nullptr;
    int operands = 0;
    for (int i = 2; i < argc; ++i) {
        const int option = FindToken(argv[i], ",--yes,--wait,--no-wait,--target,--report,");
        switch (option) {
        case 1:
            flAssumeYes = 1;
            break;
        case 2: // --wait
        case 3: // --no-wait: the answers 1 and 2
            nProgramsAnswer = option - 1;
            break;
        case 4:
            if (i + 1 < argc) {
                operand = argv[++i];
                ++operands;
            }
            break;
        case 5:
            if (i + 1 < argc)
                SetReportFile(argv[++i]);
            break;
        default:
            operand = argv[i];
            ++operands;
            break;
        }
    }
    if (operands > 1) {
        console::Printf(stderr, "%s: %s takes at most a target directory\n", my_name, argv[1]);
        return 2;
    }
    const char* target = nullptr;
    if (operand) {
        pCmdLineInstallDir = StripToBaseName(operand);
        RefuseCommandLinePath(pCmdLineInstallDir);
        target = pCmdLineInstallDir;
    } else {
        pCurrentInstallDir = locatePreviousInstallation();
    }
    switch (FindToken(argv[1], ",--list,--verify,--uninstall,")) {
    case 1:
        return ListInstallation(target);
    case 2:
        return VerifyInstallation(target);
    default:
        flUseLog = 1;
        flSysCmdDots = 1;
        InitSysCmdList();
        // What a killed installation left half done is finished first.
        if (geteuid() == 0 && FinishEarlierJournal() < 0)
            return 1;
        return UninstallInstallation(target);
    }
}
