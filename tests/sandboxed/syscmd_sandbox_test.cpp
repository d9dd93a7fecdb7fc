// The runner with its run log in /tmp, the waits and the process-id list on
// real processes. Runs inside the sandbox; every case runs in a child process
// so that the log starts afresh with each one.
#include "SysCmd/runner_private.h" // the switch of the direct start
#include "child.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kLog = "/tmp/zvtest.log";
constexpr const char* kStubs = "/opt/stub";

mode_t ModeOf(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0 ? st.st_mode : 0;
}

bool Exists(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0;
}

// The start of the installer: log on, table filled.
void StartLogged(const char* name = "zvtest") {
    my_name = SaveStr_(name);
    flUseLog = 1;
    flSysCmdDots = 1;
    InitSysCmdList();
}

class RunLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove(kLog);
        fs::create_directories(kStubs);
        // A stand-in "cat" that writes on both streams and fails.
        WriteFileText(std::string(kStubs) + "/cat", "#!/bin/sh\necho out\necho err >&2\nexit 3\n",
                      0755);
    }
};

TEST_F(RunLogTest, ComposesTheShellLineByteForByte) {
    // A recording /bin/sh in front of the real one sees what each shell is
    // given. A table command whose quoted part holds nothing the outer shell
    // would change goes straight to the table's shell; one with a '$' goes
    // through system() and the outer shell as the whole line. (Tools that
    // need no shell are started directly; here they are not, so that the
    // shell shows the line it would get.)
    fs::remove("/usr/bin/sh");
    WriteFileText("/usr/bin/sh",
                  "#!/usr/bin/dash\nprintf '[%s]' \"$@\" >>/tmp/sh.args; echo >>/tmp/sh.args\n"
                  "exec /usr/bin/dash \"$@\"\n",
                  0755);
    fs::remove("/tmp/setup.log");
    const ChildResult r = RunInChild([] {
        syscmd::flDirectStart = false;
        StartLogged("setup");
        ComList[CMD_RM_TREE].pPath = "/bin";
        ComList[CMD_SH].pPath = "/bin";
        SysCmd(CMD_RM_TREE, SYSCMD_WARN, " %s", "/usr/Zorvo/qvxx");
        SysCmd(CMD_RAW, SYSCMD_QUIET, "ls /tmp");
        SysCmd(CMD_RAW_LOGGED, SYSCMD_WARN, "echo %s", "hi");
        SysCmd(-CMD_CAT, SYSCMD_FATAL, " %s >/dev/null", "/etc/hostname");
        setenv("ZV", "/etc/hostname", 1);
        SysCmd(-CMD_CAT, SYSCMD_FATAL, " %s >/dev/null", "$ZV");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "..");
    EXPECT_EQ(ReadFileText("/tmp/sh.args"),
              "[-c][/bin/rm -rf  /usr/Zorvo/qvxx 1>>/tmp/setup.log 2>>/tmp/setup.log]\n"
              "[-c][ls /tmp 1>/dev/null 2>/dev/null]\n"
              "[-c][echo hi 1>>/tmp/setup.log 2>>/tmp/setup.log]\n"
              "[-c][/usr/bin/cat   /etc/hostname >/dev/null]\n"
              "[-c][/bin/sh -c \"/usr/bin/cat   $ZV >/dev/null\"]\n"
              "[-c][/usr/bin/cat   /etc/hostname >/dev/null]\n");
    EXPECT_EQ(ReadFileText("/tmp/setup.log"), "initializing system\n"
                                              "/bin/sh -c \"/bin/rm -rf  /usr/Zorvo/qvxx\n"
                                              "echo hi\n"
                                              "hi\n");
}

TEST_F(RunLogTest, AStraightRunIsJudgedAndShieldedLikeSystem) {
    // The table's shell started directly: its exit status is judged as
    // through system(), and the caller ignores SIGINT while it waits.
    const ChildResult r = RunInChild([] {
        StartLogged("setup");
        std::printf("%d ", SysCmd(-CMD_ECHO, SYSCMD_QUIET, " x >/dev/null; exit 4"));
        std::printf("%d", SysCmd(-CMD_ECHO, SYSCMD_QUIET, " x >/dev/null; kill -INT %d; exit 0",
                                 static_cast<int>(getpid())));
    });
    EXPECT_EQ(r.status, 0) << "SIGINT sent to the caller during the command is ignored";
    EXPECT_EQ(r.out, "4 0");
}

// No descriptor the library holds open passes to a command: with the pool's
// device, a file, an edit's file pair and the run log open, the
// command sees only 0, 1 and 2. The listing tests each number without opening
// anything itself, in a shell of its own (the runner's shell keeps copies of
// the redirected descriptors while a loop runs).
constexpr const char* kListFds = "sh -c 'n=0; while [ $n -lt 64 ]; do [ -e /proc/$$/fd/$n ] "
                                 "&& echo fd $n; n=$((n+1)); done'";

TEST_F(RunLogTest, CommandsInheritOnlyTheStandardDescriptors) {
    WriteFileText("/tmp/in.txt", "line\n", 0644);
    const ChildResult r = RunInChild([] {
        close_range(3, ~0U, 0); // what the test harness left open
        StartLogged("zvtest");
        void* const big = GetMem(200000);
        void* const small = GetMem(10);
        OpenIOFiles("/tmp/in.txt", "");
        FILE* const kept = OpenFile(nullptr, "/tmp/in.txt", "r", 2);
        SysCmd(CMD_RAW_LOGGED, SYSCMD_WARN, "%s", kListFds);
        std::fclose(kept);
        PutMem(small);
        PutMem(big);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileText(kLog),
              "initializing system\n" + std::string(kListFds) + "\nfd 0\nfd 1\nfd 2\n");
}

TEST_F(RunLogTest, FirstMessageStartsTheLogAndAnExistingOneKeepsItsMode) {
    WriteFileText(kLog, "earlier run\n", 0640);
    const ChildResult r = RunInChild([] {
        StartLogged();
        PutLogMsg("%s %d\n", "second", 2);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFileText(kLog), "initializing system\nsecond 2\n");
    EXPECT_EQ(ModeOf(kLog), S_IFREG | 0640);
}

TEST_F(RunLogTest, NewLogIsReadableAndWritableByEverybody) {
    for (const mode_t mask : {mode_t{077}, mode_t{0}, mode_t{022}}) {
        fs::remove(kLog);
        const ChildResult r = RunInChild([mask] {
            umask(mask);
            StartLogged();
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(ModeOf(kLog), S_IFREG | 0666) << mask;
    }
}

TEST_F(RunLogTest, NoLogWhileTheLogIsOff) {
    const ChildResult r = RunInChild([] {
        my_name = SaveStr_("zvtest");
        InitSysCmdList();
        PutLogMsg("lost\n");
        SysCmd(CMD_CAT, SYSCMD_WARN, " %s", "/etc/hostname");
        ComList[CMD_CAT].pPath = kStubs;
        SysCmd(CMD_CAT, SYSCMD_WARN, " %s", "x");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(Exists(kLog));
}

// A failing command in each mode: the log holds the command line, the
// command's own output and the failure line.
TEST_F(RunLogTest, FailingCommandInEachMode) {
    struct Case {
        int mode;
        int status;
        const char* out;
        const char* tail;
    };
    const Case cases[] = {
        {SYSCMD_QUIET, 0, "3\n", ""},
        {SYSCMD_WARN, 0, ".3\n", "\"/opt/stub/cat   x\nout\nerr\nWARNING_MSG: exit status 3\n"},
        {SYSCMD_FATAL, 1, ".ERROR: exit status 3\n",
         "\"/opt/stub/cat   x\nout\nerr\nERROR: exit status 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fs::remove(kLog);
        const ChildResult r = RunInChild([&] {
            StartLogged();
            ComList[CMD_CAT].pPath = kStubs;
            std::printf("%d\n", SysCmd(CMD_CAT, c.mode, " %s", "x"));
        });
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        const std::string log = ReadFileText(kLog);
        const std::string head = "initializing system\n";
        ASSERT_EQ(log.substr(0, head.size()), head);
        const std::string rest = log.substr(head.size());
        if (*c.tail == '\0')
            EXPECT_EQ(rest, "");
        else
            EXPECT_TRUE(rest.ends_with(c.tail) && rest.find("/sh -c \"") != std::string::npos)
                << rest;
    }
}

// What the runner hands over at the end of a run: the warnings it logged and
// the command whose failure ended the run, as the run log shows it.
void PrintRunRecord() {
    const SysCmdRun& run = *GetSysCmdRun();
    std::printf("[%s] [%s] %d warning(s)\n", run.pFailedCommand ? run.pFailedCommand : "-",
                run.pFailure ? run.pFailure : "-", run.Warnings);
}

TEST_F(RunLogTest, TheRunRecordNamesTheCommandThatEndedTheRun) {
    const std::string huge(9000, 'a');
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string out;
    };
    const Case cases[] = {
        {"a logged command", [] { SysCmd(CMD_CAT, SYSCMD_FATAL, " %s", "x"); },
         ".ERROR: exit status 3\n[/usr/bin/sh -c \"/opt/stub/cat   x] [exit status 3] 0 "
         "warning(s)\n"},
        {"an unlogged one, by its tool and words",
         [] { SysCmd(-CMD_CAT, SYSCMD_FATAL, "%s", "x >> y"); },
         "ERROR: exit status 3\n[cat x >> y] [exit status 3] 0 warning(s)\n"},
        {"a line refused for its length",
         [&] { SysCmd(CMD_CAT, SYSCMD_FATAL, " %s", huge.c_str()); },
         "ERROR: command line too long (9071 bytes, at most 8191), not run\n[/usr/bin/sh -c "
         "\"/opt/stub/cat   " +
             huge + "] [command line too long (9071 bytes, at most 8191), not run] 0 warning(s)\n"},
        {"warnings, then an error of the program's own",
         [] {
             SysCmd(CMD_CAT, SYSCMD_WARN, " %s", "x");
             PutLogMsg("two lines\nWARNING_MSG: of which the second warns\n");
             PutLogMsg("ERROR: the program's own\n");
             std::exit(1);
         },
         ".[-] [-] 2 warning(s)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(kLog);
        const ChildResult r = RunInChild([&] {
            StartLogged();
            ComList[CMD_CAT].pPath = kStubs;
            std::atexit(PrintRunRecord);
            c.run();
        });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out == c.out) << r.out.substr(0, 200);
    }
}

TEST_F(RunLogTest, RefusedLineIsAWarningInTheLog) {
    const ChildResult r = RunInChild([] {
        StartLogged();
        const std::string huge(9000, 'a');
        std::printf("%d\n", SysCmd(CMD_RAW_LOGGED, SYSCMD_WARN, "echo %s", huge.c_str()));
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "-1\n");
    EXPECT_EQ(ReadFileText(kLog),
              "initializing system\n"
              "WARNING_MSG: command line too long (9043 bytes, at most 8191), not run\n");
}

// The log's file name must fit in 256 bytes with its NUL.
TEST_F(RunLogTest, ProgramNameTooLongForTheLog) {
    const std::string fits(251, 'p'); // 251 + ".log" + NUL
    const std::string longer = fits + "q";
    const ChildResult r = RunInChild([&] {
        StartLogged(fits.c_str());
        my_name = SaveStr_(longer.c_str());
        PutLogMsg("lost\n");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "ERROR: couldn't open /tmp/" + longer + ".log\n");
    EXPECT_EQ(ReadFileText("/tmp/" + fits + ".log"), "initializing system\n");
}

// Whatever stands at the log's name, the file it leads to stays untouched
// and a fresh log of mode 666 takes its place.
TEST_F(RunLogTest, NeverWritesThroughWhatWasPlantedAtTheName) {
    struct Plant {
        const char* what;
        void (*make)();
    };
    const Plant plants[] = {
        {"symbolic link", [] { fs::create_symlink("/tmp/victim", kLog); }},
        {"dangling link", [] { fs::create_symlink("/tmp/absent", kLog); }},
        {"hard link", [] { fs::create_hard_link("/tmp/victim", kLog); }},
        {"fifo", [] { mkfifo(kLog, 0666); }},
        {"directory", [] { fs::create_directory(kLog); }},
        {"file of another user",
         [] {
             WriteFileText(kLog, "planted\n", 0666);
             ASSERT_EQ(chown(kLog, 1234, 1234), 0);
         }},
    };
    // Planted before the run, between two messages, and between two commands
    // whose lines are not logged (only the shell's redirection writes).
    for (int when = 0; when < 3; ++when) {
        for (const Plant& p : plants) {
            SCOPED_TRACE(testing::Message() << p.what << " at time " << when);
            fs::remove(kLog);
            fs::remove("/tmp/absent");
            WriteFileText("/tmp/victim", "victim\n", 0600);
            if (when == 0)
                p.make();
            const ChildResult r = RunInChild([&] {
                StartLogged();
                if (when > 0) {
                    fs::remove(kLog);
                    p.make();
                }
                if (when == 2)
                    flSysCmdLog = 0;
                SysCmd(CMD_RAW_LOGGED, SYSCMD_WARN, "echo %s", "hi");
            });
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(ReadFileText("/tmp/victim"), "victim\n");
            EXPECT_EQ(ModeOf("/tmp/victim"), S_IFREG | 0600);
            EXPECT_FALSE(Exists("/tmp/absent"));
            EXPECT_EQ(ModeOf(kLog), S_IFREG | 0666);
            const char* expected[] = {"initializing system\necho hi\nhi\n", "echo hi\nhi\n",
                                      "hi\n"};
            EXPECT_EQ(ReadFileText(kLog), expected[when]);
        }
    }
}

double SecondsOf(const std::function<void()>& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A directory that holds something (planted by another user) cannot be
// removed: it is moved aside to a fresh name, the fresh log's first line says
// where, and the run goes on; nothing in the directory is lost.
TEST_F(RunLogTest, AFullDirectoryAtTheNameIsMovedAside) {
    for (int when = 0; when < 2; ++when) {
        SCOPED_TRACE(testing::Message() << "planted at time " << when);
        fs::remove_all("/tmp/aside");
        fs::remove_all(kLog);
        const auto plant = [] {
            fs::create_directory(kLog);
            WriteFileText(std::string(kLog) + "/f", "theirs\n", 0644);
            ASSERT_EQ(chown(kLog, 1234, 1234), 0);
        };
        if (when == 0)
            plant();
        const ChildResult r = RunInChild([&] {
            StartLogged();
            if (when == 1) {
                fs::remove(kLog);
                plant();
            }
            SysCmd(CMD_RAW_LOGGED, SYSCMD_WARN, "echo %s", "hi");
            SysCmd(CMD_RAW_LOGGED, SYSCMD_FATAL, "echo %s", "on");
        });
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(ModeOf(kLog), S_IFREG | 0666);
        std::string aside;
        for (const auto& e : fs::directory_iterator("/tmp"))
            if (e.path().string().starts_with(std::string(kLog) + ".aside."))
                aside = e.path().string();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(ReadFileText(aside + "/f"), "theirs\n");
        const std::string note = "WARNING_MSG: a directory stood at " + std::string(kLog) +
                                 ", moved aside to " + aside + "\n";
        EXPECT_EQ(ReadFileText(kLog), when == 0
                                          ? note + "initializing system\necho hi\nhi\necho on\non\n"
                                          : note + "echo hi\nhi\necho on\non\n");
        fs::remove_all(aside);
    }
}

TEST_F(RunLogTest, WaitsForTheDaemonOrTimesOut) {
    fs::copy_file("/usr/bin/sleep", "/tmp/lpd");
    WriteFileText(std::string(kStubs) + "/lpd",
                  "#!/bin/sh\n/tmp/lpd 30 </dev/null >/dev/null 2>&1 &\n", 0755);
    WriteFileText(std::string(kStubs) + "/cancel", "#!/bin/sh\n", 0755);
    WriteFileText(std::string(kStubs) + "/cupsd", "#!/bin/sh\n", 0755);
    const ChildResult r = RunInChild([] {
        StartLogged();
        for (const int n : {CMD_CANCEL, CMD_CUPSD, CMD_LPD})
            ComList[n].pPath = kStubs;
        ComList[CMD_CUPSD].Wait = -1;
        ComList[CMD_LPD].Wait = -1;
        // Whole seconds, cut: a loaded machine adds fractions, not seconds.
        const auto whole = [](double seconds) { return static_cast<int>(seconds); };
        std::printf("%d ", whole(SecondsOf([] { SysCmd(CMD_LPD, SYSCMD_WARN, "%s", ""); })));
        std::printf("%d ", whole(SecondsOf([] { SysCmd(CMD_CANCEL, SYSCMD_QUIET, "%s", ""); })));
        std::printf("%d\n", whole(SecondsOf([] { SysCmd(CMD_CUPSD, SYSCMD_QUIET, "%s", ""); })));
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, ".0 2 10\n");
    const std::string log = ReadFileText(kLog);
    EXPECT_TRUE(log.ends_with("/opt/stub/lpd  \nERROR: Time out for command cupsd\n")) << log;
}

pid_t Start(const std::vector<std::string>& argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

TEST(ProcessIdList, CountsOnlyTheCommandOfThatName) {
    fs::copy_file("/usr/bin/sleep", "/tmp/lpd", fs::copy_options::overwrite_existing);
    fs::copy_file("/usr/bin/sleep", "/tmp/lpd.old", fs::copy_options::overwrite_existing);
    const pid_t lpd = Start({"/tmp/lpd", "30"});
    const pid_t old = Start({"/tmp/lpd.old", "30"});
    const pid_t other = Start({"/usr/bin/sh", "-c", "sleep 30", "lpd"});
    char* list = nullptr;
    std::vector<std::string> lines;
    for (int i = 0; i < 50; ++i) {
        ResponseLine* head = GetCmdResponse(CMD_PS, "lpd", "%s", "");
        lines.clear();
        for (ResponseLine* p = head; p; p = p->pNext)
            lines.emplace_back(p->pText);
        FreeResponseList(head);
        if (lines.size() == 2)
            break;
        usleep(100000);
    }
    list = GetSysPsIdList("lpd");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list), " " + std::to_string(lpd) + " ");
    PutMem(list);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(" lpd\n")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" lpd.old\n")) << lines[1];
    EXPECT_EQ(GetSysPsIdList("lpd.ol"), nullptr);
    for (const pid_t pid : {lpd, old, other}) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(GetSysPsIdList("lpd"), nullptr);
}

// ---------------------------------------------------------------------------
// The run log where the program asks for it, with flUseLog its one switch.

// A program that names itself by the path it was started with and its own
// log directory: the log is <directory>/<base name>.log, every logged command
// runs (its line and output in that log) and nothing lands in /tmp; without
// InitSysCmdList the tools are looked up on use and logged all the same.
TEST_F(RunLogTest, TheLogInTheAskedDirectoryNamedAfterTheBaseName) {
    const char* const dir = "/srv/zvlogs";
    const char* const log = "/srv/zvlogs/zvprog.log";
    for (const bool init : {false, true}) {
        SCOPED_TRACE(init ? "InitSysCmdList" : "tools looked up on use");
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::remove("/tmp/zvprog.log");
        WriteFileText("/srv/zvlogs-in", "content\n");
        const ChildResult r = RunInChild([init, dir] {
            my_name = SaveStr_("/var/lib/zvtools/bin/zvprog");
            pLogPath = dir;
            flUseLog = 1;
            if (init)
                InitSysCmdList();
            PutLogMsg("first\n");
            std::printf("%d", SysCmd(CMD_CAT, SYSCMD_WARN, " %s", "/srv/zvlogs-in"));
            PutLogMsg("last\n");
            std::printf(" %d", SysCmd(CMD_CAT, SYSCMD_FATAL, " %s", "/srv/zvlogs-in"));
            std::printf(" %s", RunLogPath());
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, std::string("0 0 ") + log);
        EXPECT_EQ(r.err, "");
        const std::string cat = "/usr/bin/sh -c \"/usr/bin/cat   /srv/zvlogs-in\n";
        EXPECT_EQ(ReadFileText(log), std::string(init ? "initializing system\n" : "") + "first\n" +
                                         cat + "content\nlast\n" + cat + "content\n");
        EXPECT_EQ(ModeOf(log), S_IFREG | 0666);
        EXPECT_FALSE(Exists("/tmp/zvprog.log"));
        EXPECT_FALSE(Exists("/tmp//var/lib/zvtools/bin/zvprog.log"));
    }
    fs::remove_all(dir);
    fs::remove("/srv/zvlogs-in");
}

// The progress dot: one per logged command, only when the program asks for
// it; the log is the same either way.
TEST_F(RunLogTest, ProgressDotsOnlyWhenAskedFor) {
    struct Case {
        char dots;
        char log;
        const char* out;
    };
    const Case cases[] = {
        {0, 1, "[0][0][0][0]"},
        {1, 1, ".[0].[0][0][0]"},
        {1, 0, ".[0].[0][0][0]"},
        {0, 0, "[0][0][0][0]"},
    };
    WriteFileText("/srv/zvdots-in", "x\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dots " << int(c.dots) << " log " << int(c.log));
        fs::remove(kLog);
        const ChildResult r = RunInChild([&c] {
            my_name = SaveStr_("zvtest");
            flUseLog = c.log;
            flSysCmdDots = c.dots;
            InitSysCmdList();
            std::printf("[%d]", SysCmd(CMD_CAT, SYSCMD_WARN, " %s", "/srv/zvdots-in"));
            std::printf("[%d]", SysCmd(CMD_CAT, SYSCMD_FATAL, " %s", "/srv/zvdots-in"));
            std::printf("[%d]", SysCmd(CMD_CAT, SYSCMD_QUIET, " %s", "/srv/zvdots-in"));
            std::printf("[%d]", SysCmd(-CMD_CAT, SYSCMD_WARN, " %s >/dev/null", "/srv/zvdots-in"));
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Exists(kLog), c.log != 0);
        if (c.log) {
            EXPECT_EQ(ReadFileText(kLog), "initializing system\n"
                                          "/usr/bin/sh -c \"/usr/bin/cat   /srv/zvdots-in\nx\n"
                                          "/usr/bin/sh -c \"/usr/bin/cat   /srv/zvdots-in\nx\n");
        }
    }
    fs::remove("/srv/zvdots-in");
}

// A tool the host lacks, in a logged run: the warning mode logs why and the
// program goes on with -1 and ENOENT; the quiet mode only returns.
TEST_F(RunLogTest, MissingToolInALoggedRun) {
    const ChildResult r = RunInChild([] {
        StartLogged();
        ComList[CMD_LPADMIN].pPath = nullptr;
        for (const int mode : {SYSCMD_QUIET, SYSCMD_WARN}) {
            errno = 0;
            const int result = SysCmd(CMD_LPADMIN, mode, " -x %s", "q1");
            std::printf("%d %d|", result, errno);
        }
        std::printf("%d", GetSysCmdRun()->Warnings);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "-1 " + std::to_string(ENOENT) + "|-1 " + std::to_string(ENOENT) + "|1");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileText(kLog),
              "initializing system\nWARNING_MSG: unable to locate system command 'lpadmin'\n");
}

} // namespace
