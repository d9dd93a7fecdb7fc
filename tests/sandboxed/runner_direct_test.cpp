// Table tools started without a shell: a table of command lines, each run
// once started directly where the runner can and once through the shell,
// must leave the same run log, the same output and the same status. A
// recording sh in front of the real one shows which way each run went.
#include "SysCmd/runner_private.h" // the switch of the direct start
#include "child.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kLog = "/tmp/zvdirect.log";
constexpr const char* kShellRecord = "/tmp/sh.args";
constexpr const char* kStubs = "/opt/stub";
constexpr const char* kPidFile = "/tmp/zvdirect.pid";
constexpr const char* kOutFile = "/tmp/zvdirect.out"; // the caller's own redirection

std::string ReadIfThere(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? ReadFileText(path) : "";
}

std::string SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& line : lines)
        sorted += line + "\n";
    return sorted;
}

// In a child: variables the shell changes or drops on its way to the tool,
// and a working directory that PWD does not name.
void UnlikeTheShellsEnvironment() {
    setenv("PWD", "/", 1);
    setenv("PPID", "1", 1);
    setenv("OPTIND", "7", 1);
    setenv("IFS", "x", 1);
    putenv(const_cast<char*>("ZV-DROPPED=1"));
    if (chdir("/opt/stub/work") != 0)
        std::exit(99);
}

struct Case {
    const char* what;
    int n;    // table entry (negative: unlogged)
    int mode; // SYSCMD_QUIET, _WARN, _FATAL or another value
    const char* arg;
    const char* stub; // the entry's directory: a stub directory, or null for the host's tool
    bool log;         // the run log in use
    bool direct;      // the tool is expected to start without a shell
    bool anyOrder;    // the log is compared line by line in any order
};

struct Outcome {
    ChildResult child;
    std::string log;
    std::string shells; // what the recording shell saw
    std::string file;   // what the caller's own redirection wrote
};

Outcome RunCase(const Case& c, bool direct) {
    fs::remove(kLog);
    fs::remove(kShellRecord);
    WriteFileText(kOutFile, "before\n", 0644); // ">" empties it, ">>" appends
    Outcome run;
    run.child = RunInChild([&] {
        syscmd::flDirectStart = direct;
        my_name = SaveStr_("zvdirect");
        flUseLog = c.log ? 1 : 0;
        flSysCmdDots = c.log ? 1 : 0;
        InitSysCmdList();
        const int entry = c.n < 0 ? -c.n : c.n;
        if (c.stub)
            ComList[entry].pPath = c.stub;
        UnlikeTheShellsEnvironment();
        // The tool sees this process as the shell's parent (PPID).
        if (std::FILE* f = std::fopen(kPidFile, "w")) {
            std::fprintf(f, "%d", static_cast<int>(getpid()));
            std::fclose(f);
        }
        std::printf("[%d]", SysCmd(c.n, c.mode, " %s", c.arg));
    });
    run.log = ReadIfThere(kLog);
    const std::string pid = ReadIfThere(kPidFile);
    for (std::size_t at;
         !pid.empty() && (at = run.log.find("\n" + pid + "\n")) != std::string::npos;)
        run.log.replace(at + 1, pid.size(), "<pid>");
    for (std::size_t at;
         !pid.empty() && (at = run.log.find("=" + pid + "\n")) != std::string::npos;)
        run.log.replace(at + 1, pid.size(), "<pid>");
    run.shells = ReadIfThere(kShellRecord);
    run.file = ReadIfThere(kOutFile);
    return run;
}

class DirectStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(std::string(kStubs) + "/work");
        fs::create_directories("/opt/none");
        // The recording shell: every sh started (also by system()) notes its
        // arguments, then the real shell runs them.
        fs::remove("/usr/bin/sh");
        WriteFileText("/usr/bin/sh",
                      "#!/usr/bin/dash\nprintf '[%s]' \"$@\" >>/tmp/sh.args; echo >>/tmp/sh.args\n"
                      "exec /usr/bin/dash \"$@\"\n",
                      0755);
        // Stand-ins named after table tools.
        const std::string stubs = kStubs;
        fs::create_symlink("/usr/bin/printenv", stubs + "/echo");
        fs::create_symlink("/usr/bin/env", stubs + "/id");
        WriteFileText(stubs + "/chmod", "#!/usr/bin/dash\necho before; kill -TERM $$\n", 0755);
        WriteFileText(stubs + "/chown", "#!/usr/bin/dash\necho before; kill -INT $$\n", 0755);
        WriteFileText(stubs + "/chgrp", "echo no interpreter line: $*\n", 0755);
        WriteFileText(stubs + "/touch", "#!/usr/bin/dash\necho never\n", 0644);
        WriteFileText(stubs + "/cat", "#!/usr/bin/dash\necho out; echo err >&2; exit 3\n", 0755);
    }
};

TEST_F(DirectStartTest, BothWaysLeaveTheSameLogOutputAndStatus) {
    const Case cases[] = {
        {"output into the log", CMD_CAT, SYSCMD_WARN, "/etc/hostname", nullptr, true, true, false},
        {"a failing tool, warned", CMD_CAT, SYSCMD_WARN, "/zv/missing", nullptr, true, true, false},
        {"a failing tool, fatal", CMD_CAT, SYSCMD_FATAL, "/zv/missing", nullptr, true, true, false},
        {"both streams and a status", CMD_CAT, SYSCMD_WARN, "x", kStubs, true, true, false},
        {"quiet", CMD_CAT, SYSCMD_QUIET, "/zv/missing", nullptr, true, true, false},
        {"logged with the log off", CMD_CAT, SYSCMD_WARN, "/zv/missing", nullptr, false, true,
         false},
        {"unlogged, onto the terminal", -CMD_CAT, SYSCMD_WARN, "/zv/missing", nullptr, true, true,
         false},
        {"another mode, no redirection", CMD_CAT, 7, "/etc/hostname", nullptr, true, true, false},
        {"flags and several words", CMD_MKDIR, SYSCMD_WARN, "/tmp/zv/a /tmp/zv/b  /tmp/zv/c",
         nullptr, true, true, false},
        {"the environment the shell hands on", CMD_ECHO, SYSCMD_WARN,
         "PWD PPID OPTIND IFS ZV-DROPPED HOME", kStubs, true, true, false},
        {"the whole environment", CMD_ID, SYSCMD_WARN, "", kStubs, true, true, true},
        {"killed by a signal", CMD_CHMOD, SYSCMD_WARN, "x", kStubs, true, true, false},
        {"killed by its own SIGINT", CMD_CHOWN, SYSCMD_FATAL, "x", kStubs, true, true, false},
        {"a script without interpreter line", CMD_CHGRP, SYSCMD_WARN, "a b", kStubs, true, false,
         false},
        {"a tool that cannot be run", CMD_TOUCH, SYSCMD_WARN, "x", kStubs, true, false, false},
        {"a tool that is not there", CMD_RM, SYSCMD_FATAL, "x", "/opt/none", true, false, false},
        {"a pattern for the shell", CMD_CAT, SYSCMD_WARN, "/etc/host*", nullptr, true, false,
         false},
        {"a quoted word", CMD_CAT, SYSCMD_WARN, "'/etc/hostname'", nullptr, true, false, false},
        {"a variable", CMD_CAT, SYSCMD_WARN, "$HOME", nullptr, true, false, false},
        {"a redirection of the caller", -CMD_CAT, SYSCMD_QUIET, "/etc/hostname >/dev/null", nullptr,
         true, false, false},
        {"the caller's output appended to a file", -CMD_CAT, SYSCMD_FATAL,
         "/etc/hostname  >> /tmp/zvdirect.out", nullptr, true, true, false},
        {"the caller's output into a file", -CMD_CAT, SYSCMD_WARN, "x > /tmp/zvdirect.out", kStubs,
         true, true, false},
        {"the caller's file, the tool killed", -CMD_CHMOD, SYSCMD_WARN, "x >> /tmp/zvdirect.out",
         kStubs, true, true, false},
        {"the caller's file cannot be made", -CMD_CAT, SYSCMD_WARN,
         "/etc/hostname > /zv/missing/out", nullptr, true, false, false},
        {"the caller's redirection glued to its target", -CMD_CAT, SYSCMD_WARN,
         "/etc/hostname >/tmp/zvdirect.out", nullptr, true, false, false},
        {"an assignment", CMD_CAT, SYSCMD_WARN, "X=1", nullptr, true, false, false},
        {"a home directory", CMD_CAT, SYSCMD_WARN, "~/x", nullptr, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome direct = RunCase(c, true);
        const Outcome shell = RunCase(c, false);
        EXPECT_EQ(direct.child.status, shell.child.status);
        EXPECT_EQ(direct.child.out, shell.child.out);
        EXPECT_EQ(direct.child.err, shell.child.err);
        EXPECT_EQ(direct.file, shell.file);
        if (c.anyOrder)
            EXPECT_EQ(SortedLines(direct.log), SortedLines(shell.log));
        else
            EXPECT_EQ(direct.log, shell.log);
        EXPECT_NE(shell.shells, "") << "the comparison run goes through the shell";
        if (c.direct)
            EXPECT_EQ(direct.shells, "") << "no shell for a line that needs none";
        else
            EXPECT_NE(direct.shells, "") << "the shell for a line that needs one";
    }
}

// A few of the runs above with what they must show, so that both ways
// cannot agree on something wrong.
TEST_F(DirectStartTest, DirectRunsShowWhatTheShellWouldHaveShown) {
    const Case env = {"env",  CMD_ECHO, SYSCMD_WARN, "PWD PPID OPTIND IFS",
                      kStubs, true,     true,        false};
    const Outcome r = RunCase(env, true);
    EXPECT_EQ(r.child.out, ".[0]");
    EXPECT_EQ(r.log, "initializing system\n"
                     "/usr/bin/sh -c \"/opt/stub/echo   PWD PPID OPTIND IFS\n"
                     "/opt/stub/work\n<pid>\n1\n \t\n\n");

    const Case killed = {"killed", CMD_CHMOD, SYSCMD_WARN, "x", kStubs, true, true, false};
    const Outcome k = RunCase(killed, true);
    EXPECT_EQ(k.child.out, ".[143]");
    EXPECT_EQ(k.log, "initializing system\n"
                     "/usr/bin/sh -c \"/opt/stub/chmod   x\n"
                     "before\n"
                     "Terminated\n"
                     "WARNING_MSG: exit status 143\n");

    const Case appended = {"appended", -CMD_CAT, SYSCMD_FATAL, "x >> /tmp/zvdirect.out",
                           kStubs,     true,     true,         false};
    const Outcome a = RunCase(appended, true);
    EXPECT_EQ(a.child.status, 1);
    EXPECT_EQ(a.file, "before\nout\n");
    EXPECT_EQ(a.child.err, "err\n"); // standard error stays on the terminal
    EXPECT_EQ(a.child.out, "ERROR: exit status 3\n");

    const Case missing = {"missing", CMD_RM, SYSCMD_WARN, "x", "/opt/none", true, false, false};
    const Outcome m = RunCase(missing, true);
    EXPECT_EQ(m.child.out, ".[127]");
    EXPECT_EQ(m.log, "initializing system\n"
                     "/usr/bin/sh -c \"/opt/none/rm -f  x\n"
                     "/usr/bin/dash: 1: /opt/none/rm: not found\n" // the real shell, started by the
                                                                   // recording one
                     "WARNING_MSG: exit status 127\n");
}

TEST_F(DirectStartTest, TerminalInterruptEndsTheToolAsItEndedTheShell) {
    // SIGINT to the caller's whole process group, as the terminal sends it:
    // the tool dies of it, the caller goes on and judges it as a shell
    // killed by it.
    WriteFileText(std::string(kStubs) + "/sleep", "#!/usr/bin/dash\nkill -INT 0\nsleep 5\n", 0755);
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct);
        fs::remove(kLog);
        const ChildResult r = RunInChild([direct] {
            setpgid(0, 0);
            syscmd::flDirectStart = direct;
            my_name = SaveStr_("zvdirect");
            flUseLog = 1;
            flSysCmdDots = 1;
            InitSysCmdList();
            ComList[CMD_SLEEP].pPath = kStubs;
            std::printf("[%d]", SysCmd(CMD_SLEEP, SYSCMD_WARN, " %s", "5"));
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, ".[130]");
        EXPECT_EQ(ReadFileText(kLog), "initializing system\n"
                                      "/usr/bin/sh -c \"/opt/stub/sleep   5\n"
                                      "WARNING_MSG: killed by signal 2\n");
    }
}

// The pipes of the host queries and the installer's unlogged runs start a
// tool without the shell as the runner does: the same output read, the same
// error text, the same status either way.
TEST_F(DirectStartTest, PipesAndUnloggedRunsStartPlainLinesWithoutAShell) {
    struct Line {
        const char* line;
        bool direct; // the tool is expected to start without a shell
    };
    const Line lines[] = {
        {"/opt/stub/echo PWD OPTIND IFS ZV-DROPPED", true},
        {"/opt/stub/cat a  b", true},   // both streams and status 3
        {"/opt/stub/chgrp a b", false}, // no interpreter line: the shell runs it
        {"/opt/none/rm x", false},      // not there: the shell says so
        {"/opt/stub/echo PWD >/dev/null", false},
        {"echo relative", false},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.line);
        Outcome way[2];
        for (const bool direct : {true, false}) {
            fs::remove(kShellRecord);
            Outcome& run = way[direct ? 0 : 1];
            run.child = RunInChild([&] {
                syscmd::flDirectStart = direct;
                UnlikeTheShellsEnvironment();
                std::string read;
                {
                    const syscmd::ToolPipe pipe(l.line);
                    if (!pipe.get())
                        std::exit(98);
                    for (int c; (c = std::fgetc(pipe.get())) != EOF;)
                        read += static_cast<char>(c);
                }
                std::printf("<%s>", read.c_str());
                std::fflush(stdout);
                const int status = syscmd::SystemLine(l.line);
                std::printf("[%d]", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            });
            run.shells = ReadIfThere(kShellRecord);
        }
        EXPECT_EQ(way[0].child.status, 0);
        EXPECT_EQ(way[0].child.out, way[1].child.out);
        EXPECT_EQ(way[0].child.err, way[1].child.err);
        EXPECT_NE(way[1].shells, "");
        if (l.direct)
            EXPECT_EQ(way[0].shells, "") << "no shell for a line that needs none";
        else
            EXPECT_NE(way[0].shells, "") << "the shell for a line that needs one";
    }
    // What both ways show, for two of them.
    const ChildResult cat = RunInChild([] {
        const syscmd::ToolPipe pipe("/opt/stub/cat");
        char text[16] = "";
        std::printf("<%s>", std::fgets(text, sizeof text, pipe.get()) ? text : "");
        std::fflush(stdout);
        std::printf("[%d]", WEXITSTATUS(syscmd::SystemLine("/opt/stub/cat")));
    });
    EXPECT_EQ(cat.out, "<out\n>out\n[3]");
    EXPECT_EQ(cat.err, "err\nerr\n");
    const ChildResult missing =
        RunInChild([] { std::printf("[%d]", WEXITSTATUS(syscmd::SystemLine("/opt/none/rm x"))); });
    EXPECT_EQ(missing.out, "[127]");
    EXPECT_EQ(missing.err, "/usr/bin/dash: 1: /opt/none/rm: not found\n");
}

// The run log, opened by the direct start for a tool's output, is never
// written through a link planted at its name after the runner prepared it:
// a fresh log takes the link's place and the link's target stays as it was.
TEST_F(DirectStartTest, ALinkPlantedAtTheLogIsNotFollowed) {
    fs::remove(kLog);
    WriteFileText("/tmp/zvdirect.victim", "untouched\n", 0644);
    fs::create_symlink("/tmp/zvdirect.victim", kLog);
    const ChildResult r = RunInChild([] {
        bool started = false;
        const int status = syscmd::StartTool({"/usr/bin/echo", "hi"}, {kLog, true, true}, &started);
        std::printf("%d %d", started ? 1 : 0, WEXITSTATUS(status));
    });
    EXPECT_EQ(r.out, "1 0");
    EXPECT_EQ(ReadFileText("/tmp/zvdirect.victim"), "untouched\n");
    EXPECT_FALSE(fs::is_symlink(kLog));
    EXPECT_EQ(ReadFileText(kLog), "hi\n");
}

} // namespace
