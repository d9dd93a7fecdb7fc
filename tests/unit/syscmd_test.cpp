// The command table, the runner and the pipe readers on the host: command
// lines are captured by a stand-in shell in a scratch directory, the run log
// stays off.
#include "SysCmd/runner_private.h" // the switch of the direct start
#include "child.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The entry that ends the command table.
constexpr int kTableEnd = SYSCMD_ENTRIES - 1;

// A failed ASSERT here returns from this helper only, and the test goes on; 0755 lets the file be
// run as a command.
void WriteScript(const std::string& path, const std::string& body) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(body.c_str(), f);
    std::fclose(f);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// Copies each text while following pNext, then frees the whole list, so head must not be used
// after this call.
std::vector<std::string> ResponseTexts(ResponseLine* head) {
    std::vector<std::string> texts;
    for (ResponseLine* p = head; p; p = p->pNext)
        texts.emplace_back(p->pText);
    FreeResponseList(head);
    return texts;
}

// Keeps the table and the runner's flags of the test program as they were.
class SysCmdTest : public ::testing::Test {
protected:
    // The whole table is saved because tests overwrite its paths; flInitSysCmd 0 turns lazy lookup
    // off, so an entry whose pPath is null stays missing unless a test turns the lookup back on.
    void SetUp() override {
        std::copy(std::begin(ComList), std::end(ComList), saved_.begin());
        flUseLog = 0;
        flSysCmdLog = 0;
        flInitSysCmd = 0;
        const char* path = std::getenv("PATH");
        // An unset PATH is kept as empty text, so TearDown then sets PATH to "" rather than
        // removing it.
        savedPath_ = path ? path : "";
    }
    // Restores the table and PATH, turns lazy lookup on and clears FullSearchPath so the next
    // lookup rebuilds it, and restores the direct start.
    void TearDown() override {
        std::copy(saved_.begin(), saved_.end(), std::begin(ComList));
        flInitSysCmd = 1;
        FullSearchPath = nullptr;
        syscmd::flDirectStart = true;
        setenv("PATH", savedPath_.c_str(), 1);
    }

    // A stand-in shell at ComList[CMD_SH]: it writes its arguments, one a line,
    // to the file "args" and ends with the status written into "status".
    // Every table command goes to it, also those that need no shell.
    void UseRecordingShell() {
        // With the direct start off, commands go to ComList[CMD_SH], so this script sees exactly
        // the arguments the runner builds, "-c" and then the command line.
        syscmd::flDirectStart = false;
        WriteScript(scratch_ / "sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (scratch_ / "args") +
                                         "'\nexit $(cat '" + (scratch_ / "status") +
                                         "' 2>/dev/null || echo 0)\n");
        // pPath keeps only a pointer to these characters, so the string is a member that lives as
        // long as the test, not a local that would end with this call.
        shellDir_ = scratch_.path();
        ComList[CMD_SH].pPath = shellDir_.c_str();
    }
    std::string Recorded() const {
        const std::string path = scratch_ / "args";
        struct stat st;
        // "(not run)" when no "args" file exists; tests remove it before a call, so an old
        // recording cannot pass for a new one.
        return stat(path.c_str(), &st) == 0 ? ReadFileText(path) : "(not run)";
    }
    void ShellEndsWith(int status) const { scratch_.Write("status", std::to_string(status)); }

    // Same size as ComList, so the copies in SetUp and TearDown cover every entry.
    std::array<SysCmdEntry, SYSCMD_ENTRIES> saved_{};
    std::string savedPath_;
    ScratchDir scratch_;
    std::string shellDir_;
};

TEST_F(SysCmdTest, TableKeepsItsNumbering) {
    struct Case {
        int n;
        const char* command;
        const char* flags;
        int wait;
    };
    // Entries 0 and 1 have an empty command name; Wait is 2 for cancel and 1 for eject and
    // startsrc.
    const Case cases[] = {{0, "", "", 0},        {1, "", "", 0},         {2, "cancel", "", 2},
                          {10, "cp", "-pr", 0},  {14, "eject", "-f", 1}, {24, "kill", "-KILL", 0},
                          {31, "sh", "", 0},     {33, "tar", "cvfp", 0}, {41, "du", "-s", 0},
                          {55, "ps", "-ace", 0}, {58, "lpq", "-P", 0},   {79, "startsrc", "", 1},
                          {81, "lssrc", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_STREQ(ComList[c.n].pCommand, c.command);
        EXPECT_STREQ(ComList[c.n].pFlags, c.flags);
        EXPECT_EQ(ComList[c.n].Wait, c.wait);
    }
    // Entry 82 ends the table with a null command, and each of the entries 2 to 81 has a non-empty
    // name.
    EXPECT_EQ(ComList[82].pCommand, nullptr);
    for (int n = 2; n < 82; ++n)
        EXPECT_TRUE(ComList[n].pCommand && *ComList[n].pCommand) << n;
}

// Every mode and kind of entry: what the shell receives after "-c".
TEST_F(SysCmdTest, ComposesCommandLinesByMode) {
    UseRecordingShell();
    // A directory that does not exist: nothing real can be removed.
    ComList[CMD_RM_TREE].pPath = "/zv-none";
    ComList[CMD_CP].pPath = "/usr/bin";
    struct Case {
        int n;
        int mode;
        const char* arg;
        const char* expected;
    };
    // WARN and FATAL append ">>" redirections of both streams to /dev/null, QUIET truncating ">"
    // ones; a negative (unlogged) entry adds none in WARN but keeps QUIET's, and an unknown mode
    // such as 7 adds none. The double space comes from the space after the flags plus the format's
    // leading " ", and the argument "a b" is pasted unquoted.
    const Case cases[] = {
        {CMD_RM_TREE, SYSCMD_WARN, "/usr/Zorvo/qvxx",
         "/zv-none/rm -rf  /usr/Zorvo/qvxx 1>>/dev/null 2>>/dev/null"},
        {CMD_RM_TREE, SYSCMD_FATAL, "/usr/Zorvo/qvxx",
         "/zv-none/rm -rf  /usr/Zorvo/qvxx 1>>/dev/null 2>>/dev/null"},
        {CMD_RM_TREE, SYSCMD_QUIET, "/usr/Zorvo/qvxx",
         "/zv-none/rm -rf  /usr/Zorvo/qvxx 1>/dev/null 2>/dev/null"},
        {-CMD_RM_TREE, SYSCMD_WARN, "/usr/Zorvo/qvxx", "/zv-none/rm -rf  /usr/Zorvo/qvxx"},
        {-CMD_RM_TREE, SYSCMD_QUIET, "/usr/Zorvo/qvxx",
         "/zv-none/rm -rf  /usr/Zorvo/qvxx 1>/dev/null 2>/dev/null"},
        {CMD_RM_TREE, 7, "/usr/Zorvo/qvxx", "/zv-none/rm -rf  /usr/Zorvo/qvxx"},
        {CMD_CP, SYSCMD_WARN, "a b", "/usr/bin/cp -p  a b 1>>/dev/null 2>>/dev/null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::remove((scratch_ / "args").c_str());
        // The recording shell ends with 0 since no "status" file is written in this test.
        EXPECT_EQ(SysCmd(c.n, c.mode, " %s", c.arg), 0);
        EXPECT_EQ(Recorded(), std::string("-c\n") + c.expected + "\n");
    }
}

// Raw entries: the formatted text is the whole command line.
TEST_F(SysCmdTest, RawEntriesRunTheTextAsItStands) {
    struct Case {
        int n;
        int mode;
        const char* out;
    };
    // "raw\n" reaches stdout only where no redirection is added: CMD_RAW in WARN, the unlogged
    // CMD_RAW_LOGGED in WARN and mode 5; CMD_RAW_LOGGED in WARN, FATAL or QUIET prints nothing.
    const Case cases[] = {{CMD_RAW, SYSCMD_QUIET, ""},
                          {CMD_RAW, SYSCMD_WARN, "raw\n"},
                          {CMD_RAW_LOGGED, SYSCMD_WARN, ""},
                          {CMD_RAW_LOGGED, SYSCMD_FATAL, ""},
                          {-CMD_RAW_LOGGED, SYSCMD_WARN, "raw\n"},
                          {CMD_RAW_LOGGED, SYSCMD_QUIET, ""},
                          {CMD_RAW_LOGGED, 5, "raw\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " mode " << c.mode);
        // std::exit passes SysCmd's result as the child's status, so status 0 also checks that the
        // call returned 0.
        const ChildResult r = RunInChild([&] { std::exit(SysCmd(c.n, c.mode, "echo %s", "raw")); });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// A command is judged by its own end, whatever errno holds before the call.
TEST_F(SysCmdTest, JudgesTheCommandByItsStatus) {
    UseRecordingShell();
    ComList[CMD_CAT].pPath = "/usr/bin";
    ShellEndsWith(0);
    // A stale EIO in errno does not count as failure: the fatal mode returns 0 and the process
    // goes on.
    errno = EIO;
    EXPECT_EQ(SysCmd(CMD_CAT, SYSCMD_FATAL, " %s", "x"), 0);

    ShellEndsWith(3);
    errno = 0;
    // A non-zero exit status is returned as is in QUIET and WARN; a command ended by a signal is
    // reported as 128 plus its number, 128 + 9 = 137 for SIGKILL.
    EXPECT_EQ(SysCmd(CMD_CAT, SYSCMD_QUIET, " %s", "x"), 3);
    EXPECT_EQ(SysCmd(CMD_CAT, SYSCMD_WARN, " %s", "x"), 3);
    EXPECT_EQ(SysCmd(CMD_RAW, SYSCMD_QUIET, "kill -9 $$"), 128 + 9);
}

TEST_F(SysCmdTest, FatalFailureEndsWithStatusOne) {
    UseRecordingShell();
    ComList[CMD_CAT].pPath = "/usr/bin";
    ShellEndsWith(3);
    struct Case {
        int n;
        const char* fmt;
        const char* out;
    };
    // Every case fails: the recording shell ends with 3, the raw ones end by signal or exit 7, and
    // 90 lies outside the table; the ERROR line goes to stdout, not stderr, and the child ends
    // with 1 before "went on".
    const Case cases[] = {
        {CMD_CAT, " x", "ERROR: exit status 3\n"},
        {-CMD_CAT, " x", "ERROR: exit status 3\n"}, // unlogged, still fatal
        {CMD_RAW, "kill -9 $$", "ERROR: killed by signal 9\n"},
        {CMD_RAW_LOGGED, "exit 7", "ERROR: exit status 7\n"},
        {90, "x", "ERROR: no such command table entry: 90\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        const ChildResult r = RunInChild([&] {
            SysCmd(c.n, SYSCMD_FATAL, "%s", c.fmt);
            std::puts("went on");
        });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
    // In WARN the same failure is only returned, 3, and the child goes on to print it.
    const ChildResult warn =
        RunInChild([] { std::printf("%d\n", SysCmd(CMD_CAT, SYSCMD_WARN, " x")); });
    EXPECT_EQ(warn.status, 0);
    EXPECT_EQ(warn.out, "3\n");
}

// A tool the host lacks: the call returns -1 (null for the pipes) with
// errno ENOENT and nothing is run; the fatal mode ends the process with
// status 1 and its "ERROR:" line.
TEST_F(SysCmdTest, MissingToolIsAnErrorForTheCaller) {
    UseRecordingShell();
    // A null pPath with lazy lookup off (SetUp) makes checkpc a tool the host lacks.
    ComList[CMD_CHECKPC].pPath = nullptr;
    const auto show = [](long result) {
        std::printf("%ld %s\n", result, errno == ENOENT ? "ENOENT" : std::strerror(errno));
    };
    const struct {
        const char* what;
        std::function<long()> call;
        int status;
        const char* out;
    } cases[] = {
        {"quiet", [] { return long{SysCmd(CMD_CHECKPC, SYSCMD_QUIET, " -f")}; }, 0, "-1 ENOENT\n"},
        {"warn", [] { return long{SysCmd(CMD_CHECKPC, SYSCMD_WARN, " -f")}; }, 0, "-1 ENOENT\n"},
        {"unlogged warn", [] { return long{SysCmd(-CMD_CHECKPC, SYSCMD_WARN, " -f")}; }, 0,
         "-1 ENOENT\n"},
        {"other mode", [] { return long{SysCmd(CMD_CHECKPC, 7, " -f")}; }, 0, "-1 ENOENT\n"},
        {"response",
         [] { return GetCmdResponse(CMD_CHECKPC, nullptr, " -f") == nullptr ? -1L : 1L; }, 0,
         "-1 ENOENT\n"},
        {"response text",
         [] { return GetCmdResponseStr(CMD_CHECKPC, nullptr, " -f") == nullptr ? -1L : 1L; }, 0,
         "-1 ENOENT\n"},
        {"fatal", [] { return long{SysCmd(CMD_CHECKPC, SYSCMD_FATAL, " -f")}; }, 1,
         "ERROR: unable to locate system command 'checkpc'\n"},
    };
    for (const auto& c : cases) {
        const ChildResult r = RunInChild([&] {
            // errno is cleared first so the ENOENT that show prints must come from the call
            // itself.
            errno = 0;
            const long result = c.call();
            show(result);
        });
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
    // No case reached the shell, and the entry still answers as missing afterwards.
    EXPECT_EQ(Recorded(), "(not run)");
    EXPECT_EQ(TestCmd(CMD_CHECKPC), 0);
    EXPECT_EQ(GetCmd(CMD_CHECKPC), nullptr);
    EXPECT_EQ(GetCmdNoFlags(CMD_CHECKPC), nullptr);
}

// A program that asks for it (the installer) ends where a tool it needs is
// missing, with common_034 and status 0, whatever the mode.
TEST_F(SysCmdTest, MissingToolEndsTheRunWhenAskedTo) {
    UseRecordingShell();
    ComList[CMD_CHECKPC].pPath = nullptr;
    const std::function<void()> calls[] = {
        [] { SysCmd(CMD_CHECKPC, SYSCMD_WARN, " -f"); },
        [] { SysCmd(-CMD_CHECKPC, SYSCMD_QUIET, " -f"); },
        [] { SysCmd(CMD_CHECKPC, SYSCMD_FATAL, " -f"); },
        [] { GetCmdResponse(CMD_CHECKPC, nullptr, " -f"); },
        [] { GetCmdResponseStr(CMD_CHECKPC, nullptr, " -f"); },
    };
    for (const auto& call : calls) {
        const ChildResult r = RunInChild([&] {
            // Set inside the child, so the fixture's own process keeps the flag as it was; here
            // the message goes to stderr and the status is 0, unlike the fatal mode above.
            flMissingToolEnds = 1;
            call();
            std::puts("went on");
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "ERROR: unable to locate system command 'checkpc'\n");
    }
    EXPECT_EQ(Recorded(), "(not run)");
}

// The whole line, redirections and closing quote included, must fit in 8192
// bytes with its NUL; a longer one is not run.
TEST_F(SysCmdTest, RefusesACommandLineThatDoesNotFit) {
    UseRecordingShell();
    ComList[CMD_RM_TREE].pPath = "/zv-none";
    // Everything of the exec'd line except the argument: the shell's path, " -c", the quote,
    // command, flags, the QUIET redirections and the closing quote.
    const std::string fixed =
        shellDir_ + "/sh -c \"/zv-none/rm -rf " + " 1>/dev/null 2>/dev/null\"";
    // This many 'a' characters make the whole line exactly SYSCMD_LINE_SIZE - 1 bytes, the longest
    // that fits with its NUL; the format "%s" has no leading space, so only the flags' space
    // precedes it.
    const std::string fits(SYSCMD_LINE_SIZE - 1 - fixed.size(), 'a');
    EXPECT_EQ(SysCmd(CMD_RM_TREE, SYSCMD_QUIET, "%s", fits.c_str()), 0);
    EXPECT_EQ(Recorded(), "-c\n/zv-none/rm -rf " + fits + " 1>/dev/null 2>/dev/null\n");

    std::remove((scratch_ / "args").c_str());
    const std::string longer = fits + "b";
    errno = 0;
    // One byte more is refused in QUIET with -1 and errno E2BIG, and nothing is run.
    EXPECT_EQ(SysCmd(CMD_RM_TREE, SYSCMD_QUIET, "%s", longer.c_str()), -1);
    EXPECT_EQ(errno, E2BIG);
    const ChildResult r =
        RunInChild([&] { SysCmd(CMD_RM_TREE, SYSCMD_FATAL, "%s", longer.c_str()); });
    EXPECT_EQ(r.status, 1);
    // Mode 2 appends ">>" redirections, two bytes more than mode 0.
    EXPECT_EQ(r.out, "ERROR: command line too long (8194 bytes, at most 8191), not run\n");
    EXPECT_EQ(Recorded(), "(not run)");
}

TEST_F(SysCmdTest, AnswersForSingleEntries) {
    ComList[CMD_CP].pPath = "/usr/bin";
    // GetCmd and GetCmdNoFlags return saved strings, which this lambda releases with PutMem.
    auto text = [](char* s) {
        std::string t = s ? s : "(null)";
        if (s)
            PutMem(s);
        return t;
    };
    EXPECT_EQ(text(GetCmd(CMD_CP)), "/usr/bin/cp -p");
    EXPECT_EQ(text(GetCmdNoFlags(CMD_CP)), "/usr/bin/cp");
    EXPECT_EQ(text(GetCmdNoFlags(kTableEnd)), "(null)");
    // A negative entry number gives null from GetCmd; TestCmd is 1 only for an entry with a path,
    // and 0 for the raw entries and the table end.
    EXPECT_EQ(text(GetCmd(-CMD_CP)), "(null)");
    EXPECT_EQ(TestCmd(CMD_CP), 1);
    EXPECT_EQ(TestCmd(CMD_RAW), 0);
    EXPECT_EQ(TestCmd(CMD_RAW_LOGGED), 0);
    EXPECT_EQ(TestCmd(kTableEnd), 0);
}

// Lazy lookup: the built-in directories come before PATH, the first
// directory that holds the tool wins, and PATH unset leaves only the
// built-in ones.
TEST_F(SysCmdTest, LooksToolsUpOnFirstUse) {
    ScratchDir first, second;
    WriteScript(first / "cat", "#!/bin/sh\n");
    WriteScript(first / "checkpc", "#!/bin/sh\n");
    WriteScript(second / "checkpc", "#!/bin/sh\n");
    WriteScript(second / "piomkpq", "#!/bin/sh\n");
    // checkpc lies in both PATH directories, piomkpq only in the second, and cat in the first and,
    // on the host, in /usr/bin.
    setenv("PATH", (first.path() + ":" + second.path()).c_str(), 1);
    flInitSysCmd = 1;
    FullSearchPath = nullptr;
    ComList[CMD_CAT].pPath = ComList[CMD_CHECKPC].pPath = ComList[CMD_PIOMKPQ].pPath = nullptr;

    // Each TestCmd looks its tool up once and writes the directory into pPath; the first directory
    // of PATH wins for checkpc.
    EXPECT_EQ(TestCmd(CMD_CHECKPC), 1);
    EXPECT_EQ(std::string(ComList[CMD_CHECKPC].pPath), first.path());
    EXPECT_EQ(TestCmd(CMD_PIOMKPQ), 1);
    EXPECT_EQ(std::string(ComList[CMD_PIOMKPQ].pPath), second.path());
    // The built-in directories come before PATH, so cat is taken from /usr/bin and not from the
    // first scratch directory.
    EXPECT_EQ(TestCmd(CMD_CAT), 1);
    EXPECT_STREQ(ComList[CMD_CAT].pPath, "/usr/bin");
    // FullSearchPath is built on the first lookup: the built-in list, a colon and then PATH.
    EXPECT_EQ(std::string(FullSearchPath),
              "/usr/sbin:/usr/bin:/bin:/sbin:/etc:/usr/etc:" + first.path() + ":" + second.path());

    // Without the lazy mode nothing more is looked up.
    flInitSysCmd = 0;
    ComList[CMD_PIOMKPQ].pPath = nullptr;
    EXPECT_EQ(TestCmd(CMD_PIOMKPQ), 0);

    unsetenv("PATH");
    flInitSysCmd = 1;
    FullSearchPath = nullptr;
    ComList[CMD_CHECKPC].pPath = nullptr;
    EXPECT_EQ(TestCmd(CMD_CHECKPC), 0);
    // With PATH unset only the built-in list remains, still ending with a colon.
    EXPECT_STREQ(FullSearchPath, "/usr/sbin:/usr/bin:/bin:/sbin:/etc:/usr/etc:");
}

TEST_F(SysCmdTest, StartUpSearchFillsTheTable) {
    ScratchDir first, second;
    WriteScript(first / "cat", "#!/bin/sh\n");
    WriteScript(second / "checkpc", "#!/bin/sh\n");
    const std::string path = first.path() + ":" + second.path();
    // Runs in a child because InitSysCmdList rewrites the global table; every path is cleared
    // first so each one printed comes from this search.
    const ChildResult r = RunInChild([&] {
        setenv("PATH", path.c_str(), 1);
        setenv("SHELL", "/bin/bash", 1); // the user's shell stays the user's
        for (SysCmdEntry& e : ComList)
            e.pPath = nullptr;
        InitSysCmdList();
        std::printf("%d %d %s %s %s|%s|%s\n", flInitSysCmd, flSysCmdLog, ComList[CMD_CAT].pPath,
                    ComList[CMD_SH].pPath, std::getenv("SHELL"), SearchPaths, FullSearchPath);
        std::printf("%s\n",
                    ComList[CMD_CHECKPC].pPath == nullptr ? "none" : ComList[CMD_CHECKPC].pPath);
    });
    EXPECT_EQ(r.status, 0);
    // After the start-up search lazy lookup and the command log are off, sh and cat are found in
    // /usr/bin, SHELL keeps the user's value, and checkpc is found in the second PATH directory.
    EXPECT_EQ(r.out, "0 0 /usr/bin /usr/bin /bin/bash"
                     "|/usr/sbin|/usr/sbin:/usr/bin:/bin:/sbin:/etc:/usr/etc:" +
                         path + "\n" + second.path() + "\n");
    EXPECT_EQ(r.err, "");
}

// Reuses the fixture so the table is restored, without the recording shell.
class ResponseTest : public SysCmdTest {};

TEST_F(ResponseTest, KeepsTheLinesThatContainTheFilter) {
    const char* out = "printf 'a1\\nb2\\nxa3\\nlast a'";
    // The filter is matched case-sensitively anywhere in a line; a last line without a newline is
    // kept as it is, and a null or empty filter keeps all 4 lines.
    EXPECT_EQ(ResponseTexts(GetCmdResponse(CMD_RAW, "a", "%s", out)),
              (std::vector<std::string>{"a1\n", "xa3\n", "last a"}));
    EXPECT_EQ(ResponseTexts(GetCmdResponse(CMD_RAW, nullptr, "%s", out)).size(), 4u);
    EXPECT_EQ(ResponseTexts(GetCmdResponse(CMD_RAW, "", "%s", out)).size(), 4u);
    EXPECT_EQ(GetCmdResponse(CMD_RAW, "A", "%s", out), nullptr);
    // A command with no output gives null rather than an empty list.
    EXPECT_EQ(GetCmdResponse(CMD_RAW, nullptr, "%s", "true"), nullptr);

    char* text = GetCmdResponseStr(CMD_RAW, "a", "%s", out);
    ASSERT_NE(text, nullptr);
    // GetCmdResponseStr joins the kept lines and ends the last one with a newline too; it gives
    // null when no line matches.
    EXPECT_STREQ(text, "a1\nxa3\nlast a\n");
    PutMem(text);
    EXPECT_EQ(GetCmdResponseStr(CMD_RAW, "zz", "%s", out), nullptr);
}

TEST_F(ResponseTest, LongLinesArriveInPieces) {
    const std::string cmd = "printf '%05000d\\nend\\n' 0";
    // A line is read in pieces of at most 4095 bytes: 5000 zeros and a newline arrive as 4095
    // zeros, then 905 zeros with the newline.
    const auto texts = ResponseTexts(GetCmdResponse(CMD_RAW, nullptr, "%s", cmd.c_str()));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], std::string(4095, '0'));
    EXPECT_EQ(texts[1], std::string(905, '0') + "\n");
    EXPECT_EQ(texts[2], "end\n");

    char* text = GetCmdResponseStr(CMD_RAW, nullptr, "%s", cmd.c_str());
    ASSERT_NE(text, nullptr);
    // The joined text puts a newline after the first piece as well, so it differs from the
    // command's real output.
    EXPECT_EQ(std::string(text), std::string(4095, '0') + "\n" + std::string(905, '0') + "\nend\n");
    PutMem(text);
}

TEST_F(ResponseTest, UsesTheToolWithItsFlags) {
    // The script prints each of its arguments in brackets; "-ace" comes from the table's flags,
    // and 'y z' stays one argument because the line passes through a shell.
    WriteScript(scratch_ / "ps", "#!/bin/sh\nprintf '[%s]' \"$@\"; echo\n");
    ComList[CMD_PS].pPath = scratch_.path().c_str();
    EXPECT_EQ(ResponseTexts(GetCmdResponse(CMD_PS, nullptr, "%s", "x 'y z'")),
              (std::vector<std::string>{"[-ace][x][y z]\n"}));
}

TEST_F(ResponseTest, RefusesACommandLineThatDoesNotFit) {
    // "echo " is 5 bytes, so this line is exactly SYSCMD_RESPONSE_SIZE - 1 bytes long, the most
    // that fits with its NUL.
    const std::string fits = "echo " + std::string(SYSCMD_RESPONSE_SIZE - 1 - 5, 'a');
    EXPECT_EQ(ResponseTexts(GetCmdResponse(CMD_RAW, nullptr, "%s", fits.c_str())).size(), 1u);
    const ChildResult r = RunInChild([&] {
        const std::string longer = fits + "b";
        std::printf("%p %p\n",
                    static_cast<void*>(GetCmdResponse(CMD_RAW, nullptr, "%s", longer.c_str())),
                    static_cast<void*>(GetCmdResponseStr(CMD_RAW, nullptr, "%s", longer.c_str())));
    });
    // One byte more is refused by both calls, each with null and its own ERROR line on stderr,
    // which is why this runs in a child.
    EXPECT_EQ(r.out, "(nil) (nil)\n");
    EXPECT_EQ(r.err, "ERROR: command line too long (4096 bytes, at most 4095), not run\n"
                     "ERROR: command line too long (4096 bytes, at most 4095), not run\n");
}

// The process listing comes from a stand-in ps; only a sixth field equal to
// the name counts.
TEST_F(ResponseTest, ProcessIdListMatchesTheCommandNameExactly) {
    // Lines whose sixth field is not exactly "lpd" are skipped: lpd.old, xlpd, and "sleep lpd",
    // whose sixth field is "sleep"; the last line shows that tabs separate fields as well.
    scratch_.Write("listing", "    PID CLS PRI TTY          TIME CMD\n"
                              "      1 TS   19 ?        00:00:00 init\n"
                              "     40 TS   19 ?        00:00:00 lpd\n"
                              "     41 TS   19 ?        00:00:00 lpd.old\n"
                              "     42 TS   19 ?        00:00:00 sleep lpd\n"
                              "     43 TS   19 pts/0    00:00:01 xlpd\n"
                              "\t77\tTS 19 ? 00:00:00 lpd\n");
    WriteScript(scratch_ / "ps", "#!/bin/sh\ncat '" + (scratch_ / "listing") + "'\n");
    ComList[CMD_PS].pPath = scratch_.path().c_str();
    char* list = GetSysPsIdList("lpd");
    ASSERT_NE(list, nullptr);
    // The ids are joined with spaces and framed by a space at both ends; FindToken then finds 77
    // as the second token.
    EXPECT_STREQ(list, " 40 77 ");
    EXPECT_EQ(FindToken("77", list), 2);
    PutMem(list);
    // No matching process, an empty name or a null name each give null.
    EXPECT_EQ(GetSysPsIdList("cupsd"), nullptr);
    EXPECT_EQ(GetSysPsIdList(""), nullptr);
    EXPECT_EQ(GetSysPsIdList(nullptr), nullptr);
}

} // namespace
