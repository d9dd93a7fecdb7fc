// Host queries against the sandbox's own process table and host tools: named
// copies of sleep stand for the package's programs, stub scripts in /usr/sbin
// (the first directory searched) for df, du, whoami, lpd and cupsd.
#include "child.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writable storage that SetUp assigns to my_name before each test; the array lives for the whole
// run, so the pointer stays valid between tests.
char testerName[] = "tester";

// A saved string as text, released; null gives "(null)".
std::string Take(char* saved) {
    // A null result becomes the text "(null)", so a test can compare "nothing found" with a plain
    // string.
    if (!saved)
        return "(null)";
    // The text is copied before PutMem releases the buffer, so the returned string never refers to
    // released memory.
    std::string text(saved);
    PutMem(saved);
    return text;
}

// Writes an executable shell script as the tool of entry n in /usr/sbin and
// makes the table look the tool up again.
void StubTool(int n, const std::string& body) {
    // The stub takes the entry's own command name, placed in /usr/sbin, the directory the table
    // searches first.
    const std::string path = std::string("/usr/sbin/") + ComList[n].pCommand;
    WriteFileText(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    // Clearing the cached path makes the next query search again, so it finds the stub instead of
    // a tool it located earlier.
    ComList[n].pPath = nullptr;
}

// Removes the tool of entry n from every directory it is looked up in.
void RemoveTool(int n) {
    // The fixed directories come first and the trailing colon joins them to PATH; without PATH the
    // list simply ends in an empty segment.
    std::string dirs = "/usr/sbin:/usr/bin:/bin:/sbin:/etc:/usr/etc:";
    if (const char* path = std::getenv("PATH"))
        dirs += path;
    std::size_t start = 0;
    // Using <= lets the last segment, which has no colon after it, be handled; for "...:/usr/etc:"
    // with no PATH the final find gives npos, end equals start, nothing is unlinked and start
    // passes the size.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        // Empty segments, as from "::" or a trailing colon, are skipped rather than turned into
        // "/name".
        if (end > start)
            unlink((dirs.substr(start, end - start) + "/" + ComList[n].pCommand).c_str());
        start = end + 1;
    }
    ComList[n].pPath = nullptr;
}

// A copy of sleep running under a chosen name; killed and reaped at the end
// of its scope.
class Program {
public:
    // The copy of sleep runs for 600 seconds, far longer than a test, so it is still in the
    // process table whenever it is queried.
    explicit Program(const std::string& name) : pid_(StartNamedSleep("/tmp/" + name, "600")) {}
    // Killing and then reaping leaves no zombie behind that a later process query could still list
    // under the name.
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Copying is forbidden, so exactly one object kills and reaps each process.
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }

    // The signal that ended the process, 0 while it runs.
    int EndSignal() {
        // After a reap, or when the start failed, pid_ is not positive and the stored result
        // answers.
        if (pid_ <= 0)
            return endSignal_;
        int status = 0;
        // With WNOHANG a process that still runs gives 0 here, which is reported as 0.
        if (waitpid(pid_, &status, WNOHANG) != pid_)
            return 0;
        pid_ = -1;
        // -1 marks a normal exit, so it differs both from 0 (running) and from every signal
        // number.
        endSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : -1;
        return endSignal_;
    }

private:
    pid_t pid_ = -1;
    int endSignal_ = 0;
};

// "name ( id id ... )\n", the report line of the programs.
std::string ReportLine(const std::string& name, const std::vector<Program*>& programs) {
    // For "ombrin" with ids 10 and 11 this builds "ombrin ( 10 11 )\n".
    std::string line = name + " (";
    for (const Program* p : programs)
        line += " " + std::to_string(p->pid());
    return line + " )\n";
}

// Gives up root in a forked child.
void BecomeUser(uid_t uid) {
    // Supplementary groups are cleared, then the group id is set, and the user id last, because
    // after setuid the process could no longer change its group; any failure exits with 99, which
    // the parent sees as a non-zero status.
    if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)
        _exit(99);
}

class HostQueries : public ::testing::Test {
protected:
    void SetUp() override { my_name = testerName; }
};

// ---------------------------------------------------------------------------
// Process reports and killing by name.

TEST_F(HostQueries, ReportsTheRunningProgramsOfTheList) {
    // Before any program runs nothing matches, and the empty entries at both ends of the list give
    // no error.
    EXPECT_EQ(Take(CheckProcTableForExecs(",qvadmin,ombrin,")), "(null)");

    Program ombrin("ombrin");
    EXPECT_EQ(Take(CheckProcTableForExecs(",qvadmin,ombrin,")),
              "ombrin ( " + std::to_string(ombrin.pid()) + " )\n");

    // Two of one program, and one whose name only begins with a listed one.
    Program qv1("qvadmin"), qv2("qvadmin"), old("ombrin.old");
    // Lines follow the order of the list, not the order of starting; the doubled comma and the
    // absent lpd give no line, and "ombrin.old" is not counted as ombrin.
    EXPECT_EQ(Take(CheckProcTableForExecs("ombrin,,qvadmin,lpd")),
              ReportLine("ombrin", {&ombrin}) + ReportLine("qvadmin", {&qv1, &qv2}));
    EXPECT_EQ(Take(CheckProcTableForExecs(",lpd,cupsd,")), "(null)");
    EXPECT_EQ(Take(CheckProcTableForExecs(",,,")), "(null)");
    EXPECT_EQ(Take(CheckProcTableForExecs("")), "(null)");
}

TEST_F(HostQueries, ReportIsCompleteForLongListsAndManyPrograms) {
    // A list longer than 512 bytes whose running program comes last, and
    // one program with enough processes for a report beyond 1024 bytes.
    std::string list;
    // Each entry such as ",absent-program-1000" has 20 bytes, so 30 of them plus ",ombrin," make
    // 608 bytes.
    for (int i = 0; i < 30; ++i)
        list += ",absent-program-" + std::to_string(1000 + i);
    list += ",ombrin,";
    ASSERT_GT(list.size(), 512u);
    std::vector<std::unique_ptr<Program>> ombrins;
    std::vector<Program*> ids;
    // Each id adds a space and its digits; the assertion below checks that 400 of them carry the
    // report past 1024 bytes.
    for (int i = 0; i < 400; ++i) {
        ombrins.push_back(std::make_unique<Program>("ombrin"));
        ids.push_back(ombrins.back().get());
    }
    const std::string expected = ReportLine("ombrin", ids);
    ASSERT_GT(expected.size(), 1024u);
    EXPECT_EQ(Take(CheckProcTableForExecs(list.c_str())), expected);
    // Kills and reaps all 400 before the next part starts another hundred processes.
    ombrins.clear();

    // A hundred programs, one line each, in the order of the list.
    std::vector<std::unique_ptr<Program>> programs;
    std::string names, report;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "prog" + std::to_string(100 + i);
        programs.push_back(std::make_unique<Program>(name));
        // Both the list and the report are built by prepending, so both run from prog199 down to
        // prog100; this checks that the order of the list wins over the order of starting.
        names = name + "," + names;
        report = ReportLine(name, {programs.back().get()}) + report;
    }
    EXPECT_EQ(Take(CheckProcTableForExecs(names.c_str())), report);
}

TEST_F(HostQueries, KillProcessByNameEndsOnlyThatProgram) {
    // "ombrin.old" stands in for a name that only begins with the target and must survive.
    Program a("ombrin"), b("ombrin"), other("qvadmin"), similar("ombrin.old");
    KillProcessByName("ombrin");
    EXPECT_EQ(a.EndSignal(), SIGKILL);
    EXPECT_EQ(b.EndSignal(), SIGKILL);
    EXPECT_EQ(other.EndSignal(), 0);
    EXPECT_EQ(similar.EndSignal(), 0);
    // The killed copies were reaped by EndSignal, so none of them can still appear in the table.
    EXPECT_EQ(Take(CheckProcTableForExecs("ombrin")), "(null)");

    // Without the permission it gives up and returns.
    Program root("ombrin");
    // A child running as uid 65534 may not signal root's process; the call must return normally
    // (status 0) and leave that process running.
    const ChildResult r = RunInChild([] {
        BecomeUser(65534);
        KillProcessByName("ombrin");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(root.EndSignal(), 0);
}

TEST_F(HostQueries, KillProcessByNameSignalsNoProcessGroup) {
    // The header of the process listing names its last column "CMD"; its
    // first field is no process id and must not become a kill of id 0.
    const ChildResult r = RunInChild([] {
        // The child leads its own process group, so a kill of id 0 would end the child itself and
        // "survived" would never be printed.
        setpgid(0, 0);
        KillProcessByName("CMD");
        std::printf("survived");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "survived");
}

// ---------------------------------------------------------------------------
// Disk space and usage.

struct DfCase {
    // Label shown by SCOPED_TRACE for the case.
    const char* what;
    // The complete standard output the df stub prints.
    std::string report; // what df prints
    // The expected return of GetDiskSpace.
    int result;
    // The expected Avail after the call.
    double avail;
    // The expected text of DfLine, "" when no data line is taken.
    std::string dfLine;
};

TEST_F(HostQueries, GetDiskSpaceReadsTheAvailColumnOfTheDataLine) {
    const std::string linuxHeader = "Filesystem     1K-blocks     Used Available Use% Mounted on\n";
    const std::string linuxData = "/dev/vda       264212084 16831616  83505572  17% /\n";
    // The 600-byte device name makes the data line longer than DfLine, so the expected text is cut
    // to DF_LINE_SIZE - 1 characters while Avail is still read as 777.
    const std::string longDevice(600, 'd');
    const std::string longData = longDevice + " 5000 4000 777 80% /data\n";
    // A header with an Available, AVAIL or Avail column gives 1 even without a data line; no such
    // column, a data line that wraps onto the next line, or no output at all give 0 with Avail 0
    // and an empty DfLine.
    const std::vector<DfCase> cases = {
        {"Linux report", linuxHeader + linuxData, 1, 83505572, linuxData},
        {"only the first data line counts", linuxHeader + linuxData + "/dev/vdb 1 1 5 50% /b\n", 1,
         83505572, linuxData},
        {"avail column in capitals",
         "Filesystem kbytes used AVAIL capacity Mounted on\n"
         "/dev/dsk/c0 100 60 40 60% /\n",
         1, 40, "/dev/dsk/c0 100 60 40 60% /\n"},
        {"Avail header, no data line", "Filesystem 1024-blocks Used Avail Capacity Mounted on\n", 1,
         0, ""},
        {"no avail column", "Filesystem 1K-blocks Used Free Use% Mounted on\n/dev/a 1 2 3 4% /\n",
         0, 0, ""},
        {"wrapped data line",
         linuxHeader +
             "/dev/mapper/a-very-long-volume-name\n  264212084 16831616  83505572  17% /\n",
         0, 0, ""},
        {"nothing printed", "", 0, 0, ""},
        {"data line longer than DfLine", linuxHeader + longData, 1, 777,
         longData.substr(0, DF_LINE_SIZE - 1)},
    };
    StubTool(CMD_DF, "cat /tmp/df.out\n");
    for (const DfCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileText("/tmp/df.out", c.report);
        DiskSpaceInfo info;
        // Filling info with 'x' exposes any field that GetDiskSpace leaves unset, both in Avail
        // and in a DfLine without a terminator.
        std::memset(&info, 'x', sizeof info);
        EXPECT_EQ(GetDiskSpace("/data", &info), c.result);
        EXPECT_EQ(info.Avail, c.avail);
        // Checks that the terminator lies inside the buffer before std::string reads DfLine.
        ASSERT_NE(std::memchr(info.DfLine, '\0', sizeof info.DfLine), nullptr);
        EXPECT_EQ(std::string(info.DfLine), c.dfLine);
    }
}

TEST_F(HostQueries, PathsReachDfAndDuAsOneArgument) {
    StubTool(CMD_DF, "printf '%s|' \"$@\" >>/tmp/df.args\n"
                     "printf 'Filesystem 1K-blocks Used Available Use%% Mounted on\\n'\n"
                     "printf '/dev/a 10 5 5 50%% /\\n'\n");
    StubTool(CMD_DU, "printf '%s|' \"$@\" >>/tmp/du.args\nprintf '12\\t%s\\n' \"$2\"\n");
    // A quote, $HOME, backticks, a semicolon and spaces: a shell that split or expanded any of
    // them would change the arguments the stubs record.
    const char* path = "/tmp/it's a $HOME `dir`;";
    DiskSpaceInfo info{};
    EXPECT_EQ(GetDiskSpace(path, &info), 1);
    EXPECT_EQ(DUPath(path), 12);
    EXPECT_EQ(ReadFileText("/tmp/df.args"), std::string(path) + "|");
    // du receives "-s" and then the path as a single argument; the stub answers with 12 and echoes
    // "$2".
    EXPECT_EQ(ReadFileText("/tmp/du.args"), std::string("-s|") + path + "|");
}

TEST_F(HostQueries, GetDiskSpaceWithTheHostsDf) {
    DiskSpaceInfo info{};
    ASSERT_EQ(GetDiskSpace("/", &info), 1);
    EXPECT_GT(info.Avail, 0);
    EXPECT_TRUE(std::string(info.DfLine).ends_with(" /\n")) << info.DfLine;
    // The same info is reused, so the zero Avail and the empty DfLine show that a failed lookup
    // resets both.
    EXPECT_EQ(GetDiskSpace("/no/such/dir", &info), 0);
    EXPECT_EQ(info.Avail, 0);
    EXPECT_EQ(std::string(info.DfLine), "");
}

// Only leading blanks and a number at the start of the first line count; no output, or output that
// begins with text, gives 0.
TEST_F(HostQueries, DUPathTakesTheNumberAtTheStartOfTheFirstLine) {
    const struct {
        std::string report;
        double usage;
    } cases[] = {
        {"1234\t/data/x\n", 1234},
        {"  42\t/data/x\n7\t/data/y\n", 42},
        {"", 0},
        {"du: cannot read directory\n", 0},
    };
    StubTool(CMD_DU, "cat /tmp/du.out\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        WriteFileText("/tmp/du.out", c.report);
        EXPECT_EQ(DUPath("/data/x"), c.usage);
    }
}

// The host's du counts kilobytes.
TEST_F(HostQueries, DUPathWithTheHostsDu) {
    fs::create_directory("/tmp/usage");
    WriteFileText("/tmp/usage/data", std::string(100 * 1024, 'u'));
    // 100 KiB of data is expected to be counted as 100, both for the directory and for the file
    // itself.
    EXPECT_EQ(DUPath("/tmp/usage"), 100);
    EXPECT_EQ(DUPath("/tmp/usage/data"), 100);
    EXPECT_EQ(DUPath("/tmp/no-such-file"), 0);
}

TEST_F(HostQueries, AvailSpaceCountsTheReplacedFileAndClimbsToExistingDirs) {
    // df knows existing paths only, each with 1000 available; du says 300.
    StubTool(CMD_DF,
             "printf '%s|' \"$@\" >>/tmp/df.args\n"
             "[ -e \"$1\" ] || { echo \"df: $1: No such file or directory\" >&2; exit 1; }\n"
             "printf 'Filesystem 1K-blocks Used Available Use%% Mounted on\\n'\n"
             "printf '/dev/a 5000 4000 1000 80%% /tmp\\n'\n");
    StubTool(CMD_DU, "printf '300\\t%s\\n' \"$2\"\n");
    fs::create_directory("/tmp/area");
    WriteFileText("/tmp/area/old.bin", "old");

    // With old.bin present, its 300 from du are added to df's 1000, so 1300 fits and 1300.5 does
    // not.
    EXPECT_EQ(AvailSpace("/tmp/area", "old.bin", 1300), 1);
    EXPECT_EQ(AvailSpace("/tmp/area", "old.bin", 1300.5), 0);
    // An absent file adds nothing, so the limit falls back to 1000.
    EXPECT_EQ(AvailSpace("/tmp/area", "absent", 1000), 1);
    EXPECT_EQ(AvailSpace("/tmp/area", "absent", 1000.5), 0);
    EXPECT_EQ(AvailSpace("/tmp/area", nullptr, 1000), 1);
    EXPECT_EQ(AvailSpace("/tmp/area", nullptr, 1001), 0);

    // The log is emptied so that it holds only the directories asked during the climb below.
    unlink("/tmp/df.args");
    // df fails for the two directories that do not exist, so the climb reaches /tmp/area, which
    // answers with 1000.
    EXPECT_EQ(AvailSpace("/tmp/area/new/sub", nullptr, 1000), 1);
    EXPECT_EQ(ReadFileText("/tmp/df.args"), "/tmp/area/new/sub|/tmp/area/new|/tmp/area|");
    EXPECT_EQ(AvailSpace("/tmp/area/new/sub", nullptr, 1001), 0);
}

TEST_F(HostQueries, AvailSpaceEndsWhenNoDirectoryAnswers) {
    // This stub prints nothing for any path, so no directory ever answers.
    StubTool(CMD_DF, "printf '%s|' \"$@\" >>/tmp/df.args\n");
    // An absolute path is climbed up to "/", and a relative one down to "." ("a/b", "a", ".").
    const struct {
        const char* dir;
        std::string asked;
    } cases[] = {
        {"/tmp/area/new", "/tmp/area/new|/tmp/area|/tmp|/|"},
        {"a/b", "a/b|a|.|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        unlink("/tmp/df.args");
        const ChildResult r = RunInChild([&] {
            // If the climb never ended, SIGALRM would end the child after 20 seconds, making the
            // status non-zero instead of hanging the test.
            alarm(20);
            std::printf("%d", AvailSpace(c.dir, nullptr, 0));
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "0");
        EXPECT_EQ(ReadFileText("/tmp/df.args"), c.asked);
    }
}

// ---------------------------------------------------------------------------
// The user.

std::string UserNameAs(uid_t uid) {
    // The child drops to the given uid and prints the name it sees; its standard output becomes
    // the result.
    const ChildResult r = RunInChild([uid] {
        BecomeUser(uid);
        std::printf("%s", Take(GetUserName()).c_str());
    });
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

TEST_F(HostQueries, GetUserNameAsksWhoami) {
    EXPECT_EQ(Take(GetUserName()), "root");
    EXPECT_EQ(UserNameAs(65534), "nobody");
}

TEST_F(HostQueries, GetUserNameWithoutWhoamiNamesTheUserId) {
    // Resets flInitSysCmd and the cached whoami path; the expectations show that root is still
    // named, while uid 500 gets the form "User ID:  500" with two spaces.
    flInitSysCmd = 0;
    ComList[CMD_WHOAMI].pPath = nullptr;
    EXPECT_EQ(Take(GetUserName()), "root");
    EXPECT_EQ(UserNameAs(500), "User ID:  500");
}

TEST_F(HostQueries, GetUserNameTakesTheFirstLineOfWhoami) {
    // Only the first line counts, with its CR removed; a lone newline gives "", no output at all
    // gives "(null)", and a 300-character name is cut to 255.
    const struct {
        std::string printed;
        std::string name;
    } cases[] = {
        {"alice\n", "alice"}, {"bob", "bob"}, {"carol\r\nsecond\n", "carol"},
        {"\n", ""},           {"", "(null)"}, {std::string(300, 'x') + "\n", std::string(255, 'x')},
    };
    StubTool(CMD_WHOAMI, "cat /tmp/whoami.out\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        WriteFileText("/tmp/whoami.out", c.printed);
        EXPECT_EQ(Take(GetUserName()), c.name);
    }
}

// ---------------------------------------------------------------------------
// The print spooler.

TEST_F(HostQueries, SniffLprngLooksForLprngInTheVersionOfLpd) {
    // With no lpd in any searched directory the answer is 0.
    RemoveTool(CMD_LPD);
    EXPECT_EQ(SniffLprng(), 0);

    const struct {
        const char* lpd;
        int result;
    } cases[] = {
        {"echo 'lpd (LPRng) 3.8.28' >&2\n", 1},
        {"echo 'LPRng-3.8.C'\n", 1},
        {"echo 'lpd: BSD lpd 5.1'\n", 0},
        {"exit 1\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpd);
        // The stub overwrites the argument file with >, so after each case it holds only that
        // case's call; "LPRng" counts whether it is printed on standard output or on standard
        // error.
        StubTool(CMD_LPD, std::string("printf '%s|' \"$@\" >/tmp/lpd.args\n") + c.lpd);
        EXPECT_EQ(SniffLprng(), c.result);
        // lpd is called with exactly one argument, -V.
        EXPECT_EQ(ReadFileText("/tmp/lpd.args"), "-V|");
    }
}

TEST_F(HostQueries, SniffCupsOnlyLooksForCupsd) {
    RemoveTool(CMD_CUPSD);
    EXPECT_EQ(SniffCUPS(), 0);
    StubTool(CMD_CUPSD, "touch /tmp/cupsd.ran\n");
    EXPECT_EQ(SniffCUPS(), 1);
    // If SniffCUPS ran cupsd, the stub would have created this file, so its absence shows that
    // only the tool's presence is checked.
    EXPECT_FALSE(fs::exists("/tmp/cupsd.ran"));
}

// The two detections do not depend on each other; a host with both answers 1 to each.
TEST_F(HostQueries, HostWithLprngAndCupsAnswersBoth) {
    StubTool(CMD_LPD, "echo 'lpd (LPRng) 3.8.28'\n");
    StubTool(CMD_CUPSD, "exit 0\n");
    EXPECT_EQ(SniffLprng(), 1);
    EXPECT_EQ(SniffCUPS(), 1);
}

} // namespace
