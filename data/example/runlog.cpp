// A program that runs host tools through the command runner, with a run log
// in a directory of its own: DIR/runlog.log (the log is named after the
// program's base name). It runs echo, cat of a file that is not there and a
// tool this host does not have, and prints what each call returned.
//
//   runlog DIR   ->  echo: 0
//                    cat: 1
//                    piomkpq: -1 (No such file or directory)
//                    warnings: 1
//                    run log: DIR/runlog.log
//
// Exit status: 0, or 2 for a wrong command line.
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: runlog DIR\n", stderr);
        return 2;
    }
    my_name = SaveStr_(StripPath(argv[0])); // names the log: <pLogPath>/runlog.log
    pLogPath = argv[1];                     // the log's directory (/tmp unless set)
    flUseLog = 1;                           // the one switch of the run log
    InitSysCmdList();                       // finds the tools; "initializing system"

    // Logged (SYSCMD_WARN): the command line, then the command's output, in
    // the log; a failure is a warning line there and the program goes on.
    const int echoed = SysCmd(CMD_ECHO, SYSCMD_WARN, " %s", "hello from the runner");
    const int catted = SysCmd(CMD_CAT, SYSCMD_WARN, " %s", "no-such-file");
    // A tool of the table that the host lacks is not run: -1 and errno.
    const int missing = SysCmd(CMD_PIOMKPQ, SYSCMD_QUIET, " %s", "lp0");
    const int why = errno;

    std::printf("echo: %d\n", echoed);
    std::printf("cat: %d\n", catted);
    std::printf("piomkpq: %d (%s)\n", missing, missing == -1 ? std::strerror(why) : "ran");
    std::printf("warnings: %d\n", GetSysCmdRun()->Warnings);
    std::printf("run log: %s\n", RunLogPath());
    return 0;
}
