// The installer's flow, in the order a run takes: the start-up (log, command
// table, command line, target), the installation run (free space, running
// programs, the move of a previous installation, the copy of the site, the
// archive, directories and scripts, the package list, final permissions) and
// the clean-up. Each step lives in the file named after it.
#include "flow.h"
#include "archive.h"
#include "commandline.h"
#include "conflicts.h"
#include "directories.h"
#include "ending.h"
#include "freespace.h"
#include "globals.h"
#include "journal.h"
#include "messages.h"
#include "pkglist.h"
#include "processes.h"
#include "readiness.h"
#include "record.h"
#include "scripts.h"
#include "site.h"
#include "stepgate.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kPkgDir = "pkg";

} // namespace

void SetupStartUp(int argc, char** argv) {
    // Nothing the installer makes (the work area, the directory made for it,
    // the package's files) is ever writable by group or others unless the
    // package list says so: a permissive umask would let any local user swap
    // the archive or the package list before root uses them.
    umask(umask(0) | 022);
    flUseLog = 1;
    flSysCmdDots = 1;      // a dot for every logged command
    flMissingToolEnds = 1; // a tool the host lacks ends the run (status 0)
    pZorvoInstallDir = SaveStr("/tmp/%sInstall", SETUP_MAKER);
    LineBuf[0] = '\0';
    pPathToSetup = GetToolPath(argv[0]);
    my_name = SaveStr_(StripPath(argv[0]));
    StartSetupOutput();
    InitSysCmdList();
    RefuseUnwritableLog();
    for (int i = 0; i < 5; ++i)
        InstallInfo[i] = nlsSetupStrCvt(SETUP_TEXT_INSTALL_INFO + i);
    const int siteTexts[] = {SETUP_TEXT_INSTALL_INFO, SETUP_TEXT_INSTALL_INFO + 1,
                             SETUP_TEXT_SITE_INFO_3, SETUP_TEXT_SITE_INFO_4};
    for (int i = 0; i < 4; ++i)
        InstallSiteInfo[i] = nlsSetupStrCvt(siteTexts[i]);
    SetStepGate();
    parseCommandLineOptions(argc, argv);
    // A run killed in its midst left its journal: it is finished before
    // anything else, the earlier installation back or the killed run's
    // commit complete.
    if (geteuid() == 0 && FinishEarlierJournal() < 0)
        SetupFatal("cannot finish the undo journal %s of an earlier run", JournalPath().c_str());
    pCurrentInstallDir = locatePreviousInstallation();
    pTargetInstallDir = pCmdLineInstallDir   ? pCmdLineInstallDir
                        : pCurrentInstallDir ? pCurrentInstallDir
                                             : SaveStr_("/usr");
    // A previous installation behind a link, and the install site, are
    // composed into the command lines as well.
    RefuseShellPath(pTargetInstallDir);
    RefuseShellPath(pPathToSetup);
    pAppDir = SaveStr("%s/%s/%s", pTargetInstallDir, SETUP_MAKER, SETUP_PRODUCT);
}

void RunInstallation() {
    FreeSpaceForInstall(pZorvoInstallDir, pTargetInstallDir, SETUP_MAKER);
    bool quit = false;
    if (pCurrentInstallDir) {
        quit = QuitForRunningProcesses(pBinaryInstanceCheckList) == 1;
        if (quit)
            SetSetupOutcome(SetupOutcome::ProgramsRunning);
        if (!quit && !SameDirectory(pTargetInstallDir, pCurrentInstallDir))
            MovePreviousInstallation();
    }
    // A checkps line of the package list that stops the run leaves it
    // uncommitted: its end undoes it.
    const bool stopped = !quit && installFromSite(pZorvoInstallDir) != 0;
    ZorvoClean(pZorvoInstallDir);
    bool unchanged = false;
    if (!quit && !stopped) {
        FinishRecord(&unchanged);
        JournalCommit();
    }
    if (unchanged)
        SetNothingChanged();
    EndRun(SetupOutcome::Installed, 0); // unless a refusal came first
}

namespace {

// Before the first change of an installation: the journal keeps aside the
// application directory (an upgrade's whole earlier installation) and
// everything else the run may write, or notes where nothing stood.
void JournalInstallation(const char* pkg) {
    JournalKeep(pAppDir);
    if (!pCurrentInstallDir && std::string(pTargetInstallDir) != "/usr") {
        JournalKeepAttributes(std::string("/usr/") + SETUP_MAKER);
        JournalKeep(std::string("/usr/") + SETUP_MAKER + "/" + SETUP_PRODUCT);
    }
    if (!pCurrentInstallDir) {
        const std::string spool = SETUP_SPOOL_DIR;
        const std::string queue = spool + "/" + SETUP_PRODUCT;
        for (const std::string& dir : {spool, queue, queue + "/__qva_download__"})
            JournalKeepAttributes(dir);
    }
    const OutsidePaths outside = ListedOutside(pkg);
    for (const std::string& dir : outside.directories)
        JournalKeepAttributes(dir);
    for (const std::string& file : outside.files)
        JournalKeep(file);
}

} // namespace

int installFromSite(const char* work) {
    CopySiteToWorkArea(work);
    return Install();
}

int Install() {
    if (!readyForInstallation())
        return 0;
    UnpackArchive();
    ReadPackageTreesAhead(kPkgDir);
    RefuseForeignPaths(kPkgDir);
    JournalInstallation(kPkgDir);

    const char* const spool = SETUP_SPOOL_DIR;
    if (!pCurrentInstallDir) {
        createInstallationDirectories(pTargetInstallDir);
        createPrintingSubsystemFile(pAppDir);
        createQueueScripts(spool);
        createSpoolDirectories(spool);
    } else {
        createPrintingSubsystemFile(pAppDir);
        createQueueScripts(spool);
    }
    if (ProcessPkgList(kPkgDir) != 0) {
        SetSetupOutcome(SetupOutcome::StoppedForPrograms);
        return 1;
    }

    // The package's terminal and spool filter programs run with their owner's
    // rights; a package without them (a driver package) has none to set.
    SysCmd(CMD_CHMOD, SYSCMD_QUIET, "755 %s/%s", pTargetInstallDir, SETUP_MAKER);
    for (const char* program : {"qvrqvxxtty", "qvsf"})
        if (FindFile(pAppDir, program))
            SysCmd(CMD_CHMOD, SYSCMD_WARN, "4755 %s/%s", pAppDir, program);
    return 0;
}
