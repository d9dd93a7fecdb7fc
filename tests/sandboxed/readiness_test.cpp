// The readiness check (root, the older-daemon question), the directories and
// the /usr link of a fresh installation, the print-subsystem file and the
// printconf link of the queue scripts. Stub lpd, cupsd and whoami in
// /usr/sbin stand for the host's tools.
#include "setup_runs.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/TextMenu.h>
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// appDir lies under target, so the remove_all of /srv/target in SetUp also clears the application
// directory before it is made again.
char testerName[] = "tester";
char target[] = "/srv/target";
char appDir[] = "/srv/target/Zorvo/qvxx";

// Expected outputs built once: the not-root text for a process that reports the name nobody, which
// is uid 65534 in the first test, with tester as my_name; the older-daemon text; and the question
// prompt, which is written once per ask.
const std::string kText35 = SetupText(SETUP_TEXT_NOT_ROOT, "nobody", "tester");
const std::string kText62 = SetupText(SETUP_TEXT_OLDER_DAEMON, "Zorvo", "Zorvo", "Zorvo", "qvxx");
const std::string kText63 = SetupText(SETUP_TEXT_CONTINUE_QUESTION);

// A shell script in /usr/sbin as the tool of entry n.
void StubTool(int n, const std::string& body) {
    // The script is made executable (0755), and the table entry's path is pointed at /usr/sbin, so
    // the code under test runs the stub and not a host tool.
    WriteFileText(std::string("/usr/sbin/") + ComList[n].pCommand, "#!/bin/sh\n" + body, 0755);
    ComList[n].pPath = "/usr/sbin";
}

// The table knows no such tool (it is not looked up again).
void NoTool(int n) {
    // Only the path is cleared; a stub file left behind stays until the next SetUp removes it.
    ComList[n].pPath = nullptr;
}

// Bsd's stub prints a usage line on stderr and exits 1, and Lprng's stub prints a version banner
// on stdout, so the code under test has to tell the two apart by their output.
enum class Lpd { None, Bsd, Lprng };

void InstallSpooler(Lpd lpd, bool cups) {
    switch (lpd) {
    case Lpd::None:
        NoTool(CMD_LPD);
        break;
    case Lpd::Bsd:
        StubTool(CMD_LPD, "echo 'usage: lpd [-cdlsW] [-n maxchild] [port]' >&2\nexit 1\n");
        break;
    case Lpd::Lprng:
        StubTool(CMD_LPD, "echo 'lpd (LPRng-3.8.28) Copyright 1988-2003 Patrick Powell'\n");
        break;
    }
    // The cupsd stub does nothing but exit 0; its mere presence makes CUPS the spooler in the
    // print-subsystem cases.
    if (cups)
        StubTool(CMD_CUPSD, "exit 0\n");
    else
        NoTool(CMD_CUPSD);
}

// Reads the permission bits, including setuid, setgid and sticky, of the path itself without
// following a link. 07777 + 1 is 010000, which no masked mode can equal, so a missing file fails
// every mode check.
mode_t Mode(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return 07777 + 1; // no such file
    return st.st_mode & 07777;
}

class Readiness : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts with the same globals, command table, stubs, directories and umask,
        // because earlier tests in this process may have changed all of them.
        my_name = testerName;
        flUseLog = 1;
        // With flSysCmdDots set, each command that is run prints one dot; the directory and queue
        // tests count these dots.
        flSysCmdDots = 1;
        InitSysCmdList();
        // Stubs of an earlier test in this process are gone.
        for (int n : {CMD_CUPSD, CMD_WHOAMI, CMD_LPD}) {
            fs::remove(std::string("/usr/sbin/") + ComList[n].pCommand);
            ComList[n].pPath = nullptr;
            // FillCmdPath runs after the stub is removed, so the entry is filled from what is left
            // on the host.
            FillCmdPath(n);
        }
        pTargetInstallDir = target;
        pAppDir = appDir;
        for (const char* p : {"/srv/target", "/usr/Zorvo", "/opt/Zorvo", "/usr/share/printconf"})
            fs::remove_all(p);
        fs::create_directories(appDir);
        // With umask 022, the modes the code under test creates are reproducible, for example 0755
        // for the /usr application directory.
        umask(022);
    }
};

// ---------------------------------------------------------------------------
// Root and the older-daemon question.

// The result, or nothing when the process ended inside.
ChildResult Ready(const std::string& input = {}) {
    // The child takes input as its stdin and prints both the return value and flExitTextMenu. If
    // readyForInstallation ends the process, the bracketed marker never appears.
    return RunInChild(
        [] {
            const int r = readyForInstallation();
            std::printf("[result %d flag %d]", r, flExitTextMenu);
        },
        input);
}

TEST_F(Readiness, NotRootIsRefusedWithText35AndTheMenuExitFlag) {
    // An older daemon is present, yet the not-root refusal comes before any question about it.
    WriteFileText(std::string(appDir) + "/OmbrinD", "");
    // The flag is set only inside the child, so the parent still sees 0 here.
    EXPECT_EQ(flExitTextMenu, 0);
    const ChildResult r = RunInChild([] {
        // Supplementary groups and the gid are dropped before the uid, because after setuid the
        // process can no longer change them. A failure shows up as status 99.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(99);
        const int result = readyForInstallation();
        std::printf("[result %d flag %d]", result, flExitTextMenu);
    });
    EXPECT_EQ(r.status, 0);
    // No question about the older daemon.
    EXPECT_EQ(r.out, kText35 + "[result 0 flag 1]");
}

TEST_F(Readiness, AUserNameThatCannotBeHadIsRefusedAsTheUserId) {
    // The process is still uid 0, so the text names the numeric user ID instead of a user name.
    StubTool(CMD_WHOAMI, "exit 0\n"); // prints no name
    const ChildResult r = Ready();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, SetupText(SETUP_TEXT_NOT_ROOT, "User ID:  0", "tester") + "[result 0 flag 1]");
}

TEST_F(Readiness, RootWithoutAnOlderDaemonGoesOnSilently) {
    // No daemon file exists, so the supplied "no" is never read and only the marker is printed.
    const ChildResult r = Ready("no\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[result 1 flag 0]");
}

TEST_F(Readiness, OlderDaemonQuestion) {
    const std::string goesOn = "[result 1 flag 0]";
    // At end of input, only a line feed follows the last prompt and no marker appears, so the
    // process ended inside the call.
    const std::string eof = "\n"; // the prompt's line is ended
    struct Case {
        const char* name;
        std::string input;
        int asks;         // times text 63 is written
        std::string tail; // after the last text 63
    };
    // The cases show these rules. Only lowercase y or yes goes on; Y, YES and Yes ask again.
    // Leading blanks and tabs are skipped, and only the first word counts. An empty line or any
    // other word asks again, and n or no ends the process without a marker. Each answer is at most
    // 511 characters, and the rest of a longer line is dropped. So 509 blanks plus yes is cut to
    // "ye" and asks again, without reading "s" as a further answer. Likewise, 511 blanks hide the
    // following no.
    const Case cases[] = {
        {"yes", "yes\n", 1, goesOn},
        {"y", "y\n", 1, goesOn},
        {"blanks and a tab before yes", "  \tyes\n", 1, goesOn},
        {"more words behind y", "y please\n", 1, goesOn},
        {"no ends", "no\n", 1, ""},
        {"no without a line feed", "no", 1, ""},
        {"n ends like no", "n\n", 1, ""},
        {"Y asks again", "Y\nyes\n", 2, goesOn},
        {"YES, an empty line, another word ask again", "YES\n\nmaybe\ny\n", 4, goesOn},
        {"no after a refused answer", "Yes\nno\n", 2, ""},
        {"end of input", "", 1, eof},
        {"end of input after a refused answer", "maybe\n", 2, eof},
        {"yes filling the 511 characters", std::string(508, ' ') + "yes\n", 1, goesOn},
        {"yes cut at 511 characters", std::string(509, ' ') + "yes\ny\n", 2, goesOn},
        {"an over-long line is one answer", std::string(600, 'x') + "\nyes\n", 2, goesOn},
        {"no behind 511 characters is not read", std::string(511, ' ') + "no\nyes\n", 2, goesOn},
    };
    // One daemon file serves every case, and each case runs in a fresh child with its own input.
    WriteFileText(std::string(appDir) + "/OmbrinD", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult r = Ready(c.input);
        EXPECT_EQ(r.status, 0);
        std::string expected = kText62;
        for (int i = 0; i < c.asks; ++i)
            expected += kText63;
        EXPECT_EQ(r.out, expected + c.tail);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(Readiness, TheStopProgramAloneAsksToo) {
    // Only the stop program is present. Y is refused, then y is accepted, which gives two prompts.
    WriteFileText(std::string(appDir) + "/OmbrinDStop", "");
    const ChildResult r = Ready("Y\ny\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kText62 + kText63 + kText63 + "[result 1 flag 0]");
}

TEST_F(Readiness, NLeavesTheOlderDaemonsLinksAlone) {
    WriteFileText(std::string(appDir) + "/OmbrinD", "");
    // Start and kill links to the older daemon are made in /etc/rc2.d, and answering n must leave
    // both untouched.
    fs::create_directories("/etc/rc2.d");
    for (const char* link : {"/etc/rc2.d/KZorvoPrintD", "/etc/rc2.d/SZorvoPrintD"}) {
        fs::remove(link);
        fs::create_symlink("/srv/target/Zorvo/qvxx/OmbrinD", link);
    }
    const ChildResult r = Ready("n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kText62 + kText63);
    EXPECT_TRUE(fs::is_symlink("/etc/rc2.d/KZorvoPrintD"));
    EXPECT_TRUE(fs::is_symlink("/etc/rc2.d/SZorvoPrintD"));
}

// ---------------------------------------------------------------------------
// Directories and the /usr link.

TEST_F(Readiness, TargetUsrMakesOnlyTheApplicationDirectory) {
    char usrApp[] = "/usr/Zorvo/qvxx";
    // pAppDir points at a local array only for this test; the next SetUp sets it back to appDir.
    pAppDir = usrApp;
    const ChildResult r = RunInChild([] { createInstallationDirectories("/usr"); });
    EXPECT_EQ(r.status, 0);
    // There are two dots, mkdir and chmod, and no link step, because the target is /usr itself.
    EXPECT_EQ(r.out, ".."); // mkdir, chmod
    EXPECT_EQ(fs::symlink_status(usrApp).type(), fs::file_type::directory);
    EXPECT_EQ(Mode(usrApp), 0755u);
    // Only the installation record, which names /usr/Zorvo as made by it.
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(usrApp))
        made.push_back(e.path().filename().string());
    // The record must be the only entry, and it names /usr/Zorvo as a base that the installation
    // made.
    EXPECT_EQ(made, std::vector<std::string>{".qv_record"});
    EXPECT_NE(ReadFileText(std::string(usrApp) + "/.qv_record").find(" base /usr/Zorvo\n"),
              std::string::npos);
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator("/usr/Zorvo"))
        entries.push_back(e.path().string());
    EXPECT_EQ(entries, std::vector<std::string>{usrApp});
}

TEST_F(Readiness, OtherTargetMakesItsDirectoriesAndTheUsrLink) {
    const ChildResult r = RunInChild([] { createInstallationDirectories("/opt"); });
    EXPECT_EQ(r.status, 0);
    // The code makes /opt/Zorvo/qvxx and /usr/Zorvo, each with mkdir and chmod, then links
    // /usr/Zorvo/qvxx to the /opt directory, which gives five dots. Unlike the /usr target, the
    // mode here is 0775.
    EXPECT_EQ(r.out, "....."); // mkdir, chmod; mkdir, chmod; ln
    EXPECT_EQ(fs::symlink_status("/opt/Zorvo/qvxx").type(), fs::file_type::directory);
    EXPECT_EQ(Mode("/opt/Zorvo/qvxx"), 0775u);
    EXPECT_EQ(fs::symlink_status("/usr/Zorvo").type(), fs::file_type::directory);
    EXPECT_EQ(Mode("/usr/Zorvo"), 0775u);
    ASSERT_TRUE(fs::is_symlink("/usr/Zorvo/qvxx"));
    EXPECT_EQ(fs::read_symlink("/usr/Zorvo/qvxx"), "/opt/Zorvo/qvxx");
}

TEST_F(Readiness, AnExistingUsrMakerDirectoryIsKept) {
    fs::create_directories("/usr/Zorvo");
    // The existing directory has mode 0700, so the expected three dots (mkdir, chmod and ln for
    // /opt) show that /usr/Zorvo was neither made nor chmodded.
    chmod("/usr/Zorvo", 0700);
    const ChildResult r = RunInChild([] { createInstallationDirectories("/opt"); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "...");
    EXPECT_EQ(Mode("/usr/Zorvo"), 0700u);
    EXPECT_EQ(fs::read_symlink("/usr/Zorvo/qvxx"), "/opt/Zorvo/qvxx");
}

TEST_F(Readiness, AFailingUsrLinkEndsTheInstaller) {
    // A regular file sits where the link should go, so ln fails. The installer then prints the
    // error and exits with status 1 before "[went on]", and it leaves the file as it was.
    WriteFileText("/usr/Zorvo/qvxx", "in the way\n");
    const ChildResult r = RunInChild([] {
        createInstallationDirectories("/opt");
        std::printf("[went on]");
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "...ERROR: exit status 1\n");
    EXPECT_EQ(ReadFileText("/usr/Zorvo/qvxx"), "in the way\n");
}

// ---------------------------------------------------------------------------
// The print-subsystem file.

TEST_F(Readiness, PrintSubsystemFileNamesTheSpooler) {
    struct Case {
        const char* name;
        Lpd lpd;
        bool cups;
        const char* content;
    };
    // cupsd wins over either lpd, and LPRng is named only when its banner is seen. Without a
    // spooler the answer falls back to BSD. The content is one word with a blank on each side and
    // no line feed.
    const Case cases[] = {
        {"no spooler", Lpd::None, false, " BSD "},
        {"BSD lpd", Lpd::Bsd, false, " BSD "},
        {"LPRng", Lpd::Lprng, false, " LPRng "},
        {"CUPS", Lpd::None, true, " CUPS "},
        {"BSD lpd and CUPS", Lpd::Bsd, true, " CUPS "},
        {"LPRng and CUPS", Lpd::Lprng, true, " CUPS "},
    };
    const std::string cfg = std::string(appDir) + "/.qv_cfg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An older, longer file with other permissions is replaced.
        WriteFileText(cfg, " something older and longer\n", 0600);
        InstallSpooler(c.lpd, c.cups);
        const ChildResult r = RunInChild([] {
            // With umask 077, a mode of 0644 cannot come from the umask.
            umask(077);
            createPrintingSubsystemFile(appDir);
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(ReadFileText(cfg), c.content);
        EXPECT_EQ(Mode(cfg), 0644u);
    }
}

TEST_F(Readiness, APrintSubsystemFileThatCannotBeWrittenIsReported) {
    InstallSpooler(Lpd::None, false);
    const ChildResult r = RunInChild([] {
        // The directory does not exist. The failure is only reported on stderr, and the caller
        // goes on with status 0.
        createPrintingSubsystemFile("/srv/missing");
        std::printf("[went on]");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[went on]");
    EXPECT_EQ(r.err, "ERROR: couldn't open /srv/missing/.qv_cfg\n");
}

// ---------------------------------------------------------------------------
// The queue scripts and printconf.

TEST_F(Readiness, QueueScriptsAreLinkedIntoPrintconfOnLprngHosts) {
    const std::string util = "/usr/share/printconf/util";
    const std::string entry = util + "/ZorvoPrintqvxx";
    enum class Util { Missing, Empty, HoldsScript };
    struct Case {
        const char* name;
        Lpd lpd;
        Util util;
        bool link; // a new link to the print queue script
    };
    const Case cases[] = {
        {"LPRng host", Lpd::Lprng, Util::Empty, true},
        {"LPRng host already holding the script", Lpd::Lprng, Util::HoldsScript, false},
        {"LPRng host without printconf", Lpd::Lprng, Util::Missing, false},
        {"BSD host", Lpd::Bsd, Util::Empty, false},
        {"no spooler", Lpd::None, Util::Empty, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh printconf tree.
        fs::remove_all("/usr/share/printconf");
        if (c.util != Util::Missing)
            fs::create_directories(util);
        if (c.util == Util::HoldsScript)
            WriteFileText(entry, "printconf's own\n");
        InstallSpooler(c.lpd, false);

        const ChildResult r = RunInChild([] { createQueueScripts("/var/spool/Zorvo"); });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // The single dot, when there is one, is the ln into printconf.
        EXPECT_EQ(r.out, c.link ? "." : "");
        for (const char* script : {"ZorvoPrintqvxx", "ZorvoQVSF"})
            EXPECT_EQ(Mode(std::string(appDir) + "/" + script), 0755u) << script;
        if (c.link) {
            ASSERT_TRUE(fs::is_symlink(entry));
            // The link target is the absolute path of the script in appDir.
            EXPECT_EQ(fs::read_symlink(entry), "/srv/target/Zorvo/qvxx/ZorvoPrintqvxx");
        } else if (c.util == Util::HoldsScript) {
            EXPECT_FALSE(fs::is_symlink(entry));
            // A script already present in util is kept as a regular file with its own content.
            EXPECT_EQ(ReadFileText(entry), "printconf's own\n");
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
        }
        if (c.util == Util::Missing) {
            // A missing util directory is not created.
            EXPECT_FALSE(fs::exists(util));
        }
    }
}

} // namespace
