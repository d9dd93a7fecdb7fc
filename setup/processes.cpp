// Running programs of the package, and the clean-up at the end of a run.
#include "processes.h"
#include "SysCmd/systemline.h"
#include "globals.h"
#include "messages.h"
#include "utils/console.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWaitStep = 5;  // seconds between two looks at the process table
constexpr int kWaitSteps = 6; // a wait lasts at most 30 seconds

bool gAdminRan = false; // the package's admin tool ran in this run

// Whether any listed program runs; the report is released.
bool AnyRunning(const char* list) {
    char* report = CheckProcTableForExecs(list);
    if (!report)
        return false;
    PutMem(report);
    return true;
}

} // namespace

int QuitForRunningProcesses(const char* list) {
    for (;;) {
        char* report = CheckProcTableForExecs(list);
        if (!report)
            return 0;
        SetupSay(SETUP_TEXT_PROGRAMS_RUNNING);
        console::Printf(stdout, "%s\n", report);
        PutMem(report);
        for (int i = 1; i < 5; ++i)
            SetupSay(SETUP_TEXT_PROGRAMS_RUNNING + i);
        std::fflush(stdout);

        // --wait and --no-wait answer 1 and 2, shown as if typed.
        const int answer = nProgramsAnswer != 0 ? '0' + nProgramsAnswer : std::getchar();
        if (nProgramsAnswer != 0)
            console::Printf(stdout, "%c\n", answer);
        else if (answer == EOF)
            return 1; // no answer can come any more: quit
        else if (answer != '\n')
            std::getchar(); // the line feed of the answer
        if (answer == '2')
            return 1;
        if (answer == '1') {
            for (int step = 0; step < kWaitSteps; ++step) {
                sleep(kWaitStep);
                if (!AnyRunning(list))
                    return 0;
            }
        }
    }
}

void ZorvoClean(const char* work) {
    if (chdir("/") != 0)
        std::perror("/");
    SysCmd(CMD_RM_TREE, SYSCMD_WARN, " %s", work);
    RunAdminSteps(true);
}

void RunAdminSteps(bool dots) {
    // The package's admin tool is its own to ship: a package without one has
    // nothing to run here. Its runs are logged; their output stays on the
    // terminal.
    const std::string admin = std::string(pAppDir) + "/qvqadmin";
    const bool hasAdmin = access(admin.c_str(), X_OK) == 0;
    gAdminRan = gAdminRan || hasAdmin;
    for (const char* action : {"-upgrade", "-clean"}) {
        if (hasAdmin) {
            char* command = SaveStr("%s %s", admin.c_str(), action);
            PutLogMsg("%s\n", command);
            if (syscmd::SystemLine(command) == -1)
                std::perror("qvqadmin");
            PutMem(command);
        }
        if (dots)
            console::Write(stdout, ".");
    }
    if (dots)
        console::Write(stdout, "\n");
    std::fflush(stdout);
}

bool AdminStepsRan() {
    return gAdminRan;
}
