// The package list interpreter on a work area /srv/work and an application
// directory /srv/app inside the sandbox. Each list runs in a child process;
// the results are looked for on disk, on the child's output and in the run
// log /tmp/setup.log, whose command lines are compared byte for byte.
#include "record.h"
#include "runlog.h"
#include "setup_runs.h"
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/personality.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The work area, handed to the interpreter through pZorvoInstallDir in SetUp.
// ProcessPkgList("pkg") reads its list from kWork/pkg/pkg.list, as the error text in the first
// test shows.
const std::string kWork = "/srv/work";
// The package's source directory. Every copy takes its source from here, so the expected log lines
// in CopyLine and the tree cases name it in full.
const std::string kPkg = kWork + "/pkg";
// The application directory, handed over as pAppDir. Operands of c, t, m, s and newdir resolve
// here, and so do attributes such as mode or name.
const std::string kApp = "/srv/app";
// The scratch file a sed edit writes through. The edit tests expect it gone after every successful
// edit, and they expect a stop when it cannot be removed.
const std::string kScratch = "/tmp/setup.tmp";

// Run exits with kDone plus ProcessPkgList's result, so 10 means the interpreter returned 0. A
// status below 10, such as 0 or 1, means the child ended inside the interpreter before the
// addition.
constexpr int kDone = 10; // the child's status when the list ran to its end
// Reached as kDone + 1, so ProcessPkgList returns 1 when the user chooses to quit at a checkps
// question.
constexpr int kQuit = 11; // the child's status when a checkps line quit

// A writable array so that the char* global my_name can point at it directly; the directory
// globals below need a const_cast instead.
char setupName[] = "setup";

// Returns the permission, setuid, setgid and sticky bits of what the path resolves to, since stat
// follows links. It returns 0 when stat fails, so a missing file never matches an expected nonzero
// mode.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Uses lstat so that a dangling symbolic link counts as present; the scratch and link tests rely
// on this to see a planted link.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The exact log line expected for "c file": the source is kPkg/file and the destination is the
// directory kApp. So "c bin/x" is logged with kApp as its destination and lands as kApp/x.
std::string CopyLine(const std::string& file) {
    return LoggedCommand(CMD_CP, kPkg + "/" + file + " " + kApp);
}

// The expected log line of an edit: the editor's words exactly as the list wrote them, the
// installed file, stdout appended to the scratch file and stderr to the log. Because logs are
// compared byte for byte, a doubled blank in the script must appear here too.
std::string SedLine(const std::string& script, const std::string& file) {
    return LoggedCommand(CMD_SED, script + " " + kApp + "/" + file + " >> " + kScratch + " 2>> " +
                                      kLog + " && :");
}

std::string Warning(int line, const std::string& text) {
    return "WARNING_MSG: pkg.list line " + std::to_string(line) + ": " + text + ", skipped\n";
}

// The kernel release from uname, or an empty string if uname fails. Under RunAs26's personality it
// reads 2.6.N, as ConditionsChainAndFollowTextOrder asserts.
std::string Release() {
    struct utsname u;
    return uname(&u) == 0 ? u.release : "";
}

// Gives each test the package files and the interpreter's globals, and runs one list per child
// process through Run.
class PkgList : public ::testing::Test {
protected:
    // Runs before each test, so every test starts with fresh package files. Files a test adds to
    // kPkg are removed by that test itself where later tests could meet them.
    void SetUp() override {
        fs::create_directories(kPkg);
        fs::create_directories(kApp);
        my_name = setupName;
        // The log is on, which is what every test compares. With flSysCmdDots set, each command
        // prints a dot on the child's output, so r.out counts commands: "...." in
        // SedInALaterPairTakesOneWord stands for four commands.
        flUseLog = 1;
        flSysCmdDots = 1;
        // The globals are char*; both strings are namespace-scope constants that outlive every
        // test, so the pointers stay valid for each child.
        pZorvoInstallDir = const_cast<char*>(kWork.c_str());
        pAppDir = const_cast<char*>(kApp.c_str());
        InitSysCmdList();
        // Prints its working directory, OmbrinFileSourceDir and its arguments; the launcher test
        // reads exactly these three back. Mode 0755 is what copies and renamed copies are expected
        // to keep.
        WriteFileText(kPkg + "/tool", "#!/bin/sh\necho \"$(pwd) $OmbrinFileSourceDir $*\"\n", 0755);
        WriteFileText(kPkg + "/data.txt", "data\n");
        // Holds OLD on two lines so that s/OLD/NEW/ without g still changes both, and holds the
        // line c/d as the target of the escaped-slash script s/c\/d/x/.
        WriteFileText(kPkg + "/conf", "path=OLD/a\nname=OLD\nc/d\n");
        // A file below a subdirectory, used to show that c installs it under its last name only.
        WriteFileText(kPkg + "/bin/x", "x\n");
        WriteFileText(kPkg + "/share/readme", "readme\n");
    }

    // Runs the list text from an empty application directory and a fresh log;
    // before() prepares the application directory.
    ChildResult Run(const std::string& list, std::string_view input = {},
                    const std::function<void()>& before = {}) {
        // The list is rewritten for each run, so a test may call Run several times with different
        // texts.
        WriteFileText(kPkg + "/pkg.list", list);
        // The application directory is emptied first, so installed files from an earlier case
        // cannot satisfy a check.
        fs::remove_all(kApp);
        fs::create_directories(kApp);
        // before() runs after the emptying, so anything it plants in kApp is there when the list
        // runs.
        if (before)
            before();
        // Removes the log so that Log() afterwards holds only this run's lines.
        fs::remove(kLog);
        // input is handed to RunInChild; the checkps tests use it for the answer to the
        // running-program question.
        return RunInChild([] { std::exit(kDone + ProcessPkgList("pkg")); }, input);
    }

    // Reads the whole run log as text, for byte-for-byte comparison.
    static std::string Log() { return ReadFileText(kLog); }
};

// ---------------------------------------------------------------------------
// The list itself.

TEST_F(PkgList, WithoutAListTheRunEndsWithAnErrorAndStatus0) {
    // With the list removed, RunInChild is called directly, because Run would write a new list.
    fs::remove(kPkg + "/pkg.list");
    const ChildResult r = RunInChild([] { std::exit(kDone + ProcessPkgList("pkg")); });
    // 0 rather than kDone: the child ended inside ProcessPkgList with status 0 before kDone could
    // be added.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "ERROR: can't open file, /srv/work/pkg/pkg.list\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(PkgList, CopiesTouchesAndSkipsComments) {
    // The target parent for the dirto case must exist; the copy makes only the last component
    // docs.
    fs::create_directories("/srv/other");
    struct Case {
        std::string list;
        std::string log;
        std::string installed; // a file the line makes, with its content
        std::string content;
    };
    // Each case is one list with the single log line it must produce, plus one installed file and
    // its content; an empty log means the line does nothing.
    const std::vector<Case> cases = {
        {"c data.txt\n", CopyLine("data.txt"), kApp + "/data.txt", "data\n"},
        {"c bin/x\n", CopyLine("bin/x"), kApp + "/x", "x\n"},
        {"dir share\n", LoggedCommand(CMD_CP_TREE, kPkg + "/share " + kApp), kApp + "/share/readme",
         "readme\n"},
        {"dirto share /srv/other/docs\n",
         LoggedCommand(CMD_CP_TREE, kPkg + "/share /srv/other/docs"), "/srv/other/docs/readme",
         "readme\n"},
        {"t stamp\n", LoggedCommand(CMD_TOUCH, kApp + "/stamp"), kApp + "/stamp", ""},
        // A word that is no command copies its operand; "#" is a comment only
        // when it stands alone.
        {"install data.txt\n", CopyLine("data.txt"), kApp + "/data.txt", "data\n"},
        {"#comment data.txt\n", CopyLine("data.txt"), kApp + "/data.txt", "data\n"},
        {"# c data.txt\n", "", "", ""},
        {"\n   \n", "", "", ""},
    };
    // Each case is a separate run, so the empty log of a comment line is not hidden by an earlier
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const ChildResult r = Run(c.list);
        EXPECT_EQ(r.status, kDone);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Log(), c.log);
        // One dot for the one logged command; comment and blank lines print nothing.
        EXPECT_EQ(r.out, c.log.empty() ? "" : ".");
        // Cases that install nothing leave installed empty and skip the content check.
        if (!c.installed.empty()) {
            EXPECT_EQ(ReadFileText(c.installed), c.content);
        }
    }
}

TEST_F(PkgList, AttributesAddressTheOperandInTheApplicationDirectory) {
    fs::create_directories("/srv/links");
    // Both the user and the group must exist on the host; the ASSERT stops the test here
    // otherwise.
    const passwd* nobody = getpwnam("nobody");
    const group* nogroup = getgrnam("nogroup");
    ASSERT_TRUE(nobody && nogroup);
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nogroup->gr_gid;
    struct Case {
        std::string list;
        std::string log; // behind the copy's line
        std::function<void()> check;
    };
    const std::string tool = kApp + "/tool";
    // Returns 0 also when stat fails, so the expectation of owner 0 in the case "mode 700 owner"
    // shows only that no chown to nobody happened.
    auto owner = [](const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_uid : 0;
    };
    auto groupOf = [](const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_gid : 0;
    };
    // Each case logs the copy of tool first, then one command per attribute; chown and chgrp run
    // with -R and ln makes a symbolic link from the installed path.
    const std::vector<Case> cases = {
        {"c tool mode 751\n", LoggedCommand(CMD_CHMOD, "751 " + tool),
         [&] { EXPECT_EQ(ModeOf(tool), 0751u); }},
        {"c tool owner nobody\n", LoggedCommand(CMD_CHOWN, "-R nobody " + tool),
         [&] { EXPECT_EQ(owner(tool), uid); }},
        {"c tool group nogroup\n", LoggedCommand(CMD_CHGRP, "-R nogroup " + tool),
         [&] { EXPECT_EQ(groupOf(tool), gid); }},
        {"c tool link /srv/links/tool\n", LoggedCommand(CMD_LN, "-s " + tool + " /srv/links/tool"),
         [&] { EXPECT_EQ(fs::read_symlink("/srv/links/tool"), tool); }},
        {"c tool name qvtool\n", LoggedCommand(CMD_MV, tool + " " + kApp + "/qvtool"),
         [&] {
             EXPECT_FALSE(Exists(tool));
             EXPECT_EQ(ModeOf(kApp + "/qvtool"), 0755u);
         }},
        // Pairs in order; an unknown key is dropped with its value.
        {"c tool colour blue mode 700 owner nobody\n",
         LoggedCommand(CMD_CHMOD, "700 " + tool) + LoggedCommand(CMD_CHOWN, "-R nobody " + tool),
         [&] {
             EXPECT_EQ(ModeOf(tool), 0700u);
             EXPECT_EQ(owner(tool), uid);
         }},
        // A key without a value does nothing.
        {"c tool mode 700 owner\n", LoggedCommand(CMD_CHMOD, "700 " + tool),
         [&] { EXPECT_EQ(owner(tool), 0u); }},
        {"c tool mode\n", "", [&] { EXPECT_EQ(ModeOf(tool), 0755u); }},
    };
    // Each case starts without /srv/links/tool; a link left by an earlier case would add an rm
    // line to the log, as the next test shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        fs::remove("/srv/links/tool");
        const ChildResult r = Run(c.list);
        EXPECT_EQ(r.status, kDone);
        EXPECT_EQ(r.err, "");
        // Attribute commands follow the copy in the order of their pairs on the line.
        EXPECT_EQ(Log(), CopyLine("tool") + c.log);
        c.check();
    }
}

// Shows what happens to whatever stands at a link's name before ln runs.
TEST_F(PkgList, ALinkOfAnEarlierRunIsReplacedAnythingElseStays) {
    const std::string tool = kApp + "/tool";
    const std::string name = "/srv/links/tool";
    const std::string ln = LoggedCommand(CMD_LN, "-s " + tool + " " + name);
    const std::string rm = LoggedCommand(CMD_RM, name);
    // Each case plants something at the link name, then gives the expected status and the command
    // lines after the copy.
    const struct {
        const char* what;
        std::function<void()> plant;
        int status;
        std::string log; // behind the copy's line
    } cases[] = {
        {"nothing", [] {}, kDone, ln},
        {"the link of an earlier run", [&] { fs::create_symlink(tool, name); }, kDone, rm + ln},
        {"a link elsewhere", [&] { fs::create_symlink("/srv/elsewhere", name); }, kDone, rm + ln},
        {"a regular file", [&] { WriteFileText(name, "mine\n"); }, 1,
         ln + "ERROR: exit status 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with an empty /srv/links, so only what plant() made is in the way.
        fs::remove_all("/srv/links");
        fs::create_directories("/srv/links");
        c.plant();
        const ChildResult r = Run("c tool link " + name + "\n");
        EXPECT_EQ(r.status, c.status);
        const std::string log = Log();
        // The log must begin with the copy's line, whatever ln writes after it.
        EXPECT_EQ(log.substr(0, CopyLine("tool").size()), CopyLine("tool"));
        // Past the copy's line: the command lines and the failure, without ln's
        // own complaint.
        std::string lines;
        // Splits the log at each newline and keeps each line with its newline; at moves past the
        // newline, and text after the last newline is not examined.
        for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
            if (const std::string line = log.substr(at, end - at + 1);
                line.find(" -c \"") != std::string::npos || line.starts_with("ERROR: "))
                lines += line;
        EXPECT_EQ(lines, CopyLine("tool") + c.log);
        // On success the link points at the installed tool; on failure the planted file must still
        // hold its own text.
        if (c.status == kDone)
            EXPECT_EQ(fs::read_symlink(name), tool);
        else
            EXPECT_EQ(ReadFileText(name), "mine\n") << "the administrator's file stays";
    }
}

TEST_F(PkgList, DirtoIntoAnExistingTreeUpdatesIt) {
    // /srv/doc exists but qvxx does not, so the first copy creates qvxx as a copy of share.
    const std::string dest = "/srv/doc/qvxx";
    fs::remove_all("/srv/doc");
    fs::create_directories("/srv/doc");
    ChildResult r = Run("dirto share " + dest + "\n");
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(Log(), LoggedCommand(CMD_CP_TREE, kPkg + "/share " + dest));
    EXPECT_EQ(ReadFileText(dest + "/readme"), "readme\n");

    // A second run: the tree is there and holds an older readme.
    WriteFileText(dest + "/readme", "older\n");
    WriteFileText(dest + "/only-old", "old\n");
    r = Run("dirto share " + dest + "\n");
    EXPECT_EQ(r.status, kDone);
    // Into an existing destination the source becomes share/., so its contents merge into the tree
    // rather than nesting a share directory inside it.
    EXPECT_EQ(Log(), LoggedCommand(CMD_CP_TREE, kPkg + "/share/. " + dest));
    EXPECT_EQ(ReadFileText(dest + "/readme"), "readme\n");
    EXPECT_FALSE(Exists(dest + "/share")) << "no copy nested inside the tree";
    // The merge does not delete files the package lacks.
    EXPECT_EQ(ReadFileText(dest + "/only-old"), "old\n");
}

// A directory a tree is copied into (a system directory, or the package's own
// from an earlier installation) keeps its mode, owner, group and times; the
// line's own attributes still apply, and a directory the copy makes takes the
// package's.
TEST_F(PkgList, DirectoriesCopiedIntoKeepTheirModeOwnerAndTimes) {
    const std::string system = "/srv/share/man1";
    const std::string own = kApp + "/share";
    struct stat pkgShare {};
    // Gives the package's directory a mode distinct from the prepared 0755, so the last check can
    // tell whose mode a new directory took.
    ASSERT_EQ(chmod((kPkg + "/share").c_str(), 0770), 0); // a builder's umask 007
    ASSERT_EQ(stat((kPkg + "/share").c_str(), &pkgShare), 0);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}}; // 2001
    // Prepares a destination with mode 0755, owner 2, group 3 and old times; any change by the
    // copy would show in the checks below.
    const auto prepare = [&](const std::string& dir) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        // A numeric owner and group, so the check needs no accounts named on the host.
        ASSERT_EQ(chown(dir.c_str(), 2, 3), 0);
        ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), old, 0), 0);
    };
    struct Case {
        std::string list;
        std::string dir;
        mode_t mode;
    } cases[] = {
        {"dirto share " + system + "\n", system, 0755},
        {"dir share\n", own, 0755},
        {"dir share mode 750\n", own, 0750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // prepare runs through before(), after Run has emptied kApp, so the prepared kApp/share
        // survives into the run.
        const ChildResult r = Run(c.list, {}, [&] { prepare(c.dir); });
        EXPECT_EQ(r.status, kDone) << r.out << Log();
        EXPECT_EQ(ReadFileText(c.dir + "/readme"), "readme\n");
        struct stat after {};
        ASSERT_EQ(lstat(c.dir.c_str(), &after), 0);
        // The third case shows the line's own mode 750 still applied, while owner and times stay
        // as prepared.
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, 2u);
        EXPECT_EQ(after.st_gid, 3u);
        EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);
        EXPECT_EQ(after.st_atim.tv_sec, 1000000000);
    }
    // Made by the copy: the package's directory as it is.
    fs::remove_all(system);
    EXPECT_EQ(Run("dirto share " + system + "\n").status, kDone);
    struct stat made {};
    ASSERT_EQ(lstat(system.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0770u);
    EXPECT_EQ(made.st_mtim.tv_sec, pkgShare.st_mtim.tv_sec);
}

// A symbolic link of the package is installed as the same link, its target
// as it stands; nothing it points at on this host is copied or changed.
TEST_F(PkgList, SymbolicLinksOfThePackageAreInstalledAsLinksNeverFollowed) {
    WriteFileText("/srv/secret", "the host's own\n", 0600);
    fs::remove(kPkg + "/settings");
    fs::remove(kPkg + "/alias");
    // An absolute target outside the package and a relative one; neither may be followed by the
    // copy.
    fs::create_symlink("/srv/secret", kPkg + "/settings");
    fs::create_symlink("data.txt", kPkg + "/alias");
    const ChildResult r = Run("c settings mode 644 owner nobody\nc alias\nc data.txt\n");
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(fs::read_symlink(kApp + "/settings"), "/srv/secret");
    EXPECT_EQ(fs::read_symlink(kApp + "/alias"), "data.txt");
    // The relative link resolves inside kApp to the data.txt that the third line copies there.
    EXPECT_EQ(ReadFileText(kApp + "/alias"), "data\n");
    // The mode attribute on the link line must not reach the file the link points at.
    EXPECT_EQ(ModeOf("/srv/secret") & 07777, 0600u);
    // Links are logged as tree copies rather than plain copies. Each attribute for a link is
    // skipped with a warning that names the path with A standing for the application directory.
    EXPECT_EQ(Log(), LoggedCommand(CMD_CP_TREE, kPkg + "/settings " + kApp) +
                         Warning(1, "'mode 644' for the symbolic link A/settings") +
                         Warning(1, "'owner nobody' for the symbolic link A/settings") +
                         LoggedCommand(CMD_CP_TREE, kPkg + "/alias " + kApp) +
                         CopyLine("data.txt"));
}

// Hard links of the package stay hard links: inside a tree copy, and between
// files that c copies, unless the first copy was edited since.
TEST_F(PkgList, HardLinksOfThePackageStayHardLinks) {
    // Returns 0 when lstat fails; the nonzero check below keeps two missing files from comparing
    // equal.
    const auto inode = [](const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    fs::remove_all(kPkg + "/tree");
    WriteFileText(kPkg + "/tree/gs", "interpreter\n", 0755);
    // gs and gsc are one file inside the tree, while other is a separate file.
    fs::create_hard_link(kPkg + "/tree/gs", kPkg + "/tree/gsc");
    WriteFileText(kPkg + "/tree/other", "other\n");
    for (const char* name : {"filter-a", "filter-b", "edited-a", "edited-b"})
        fs::remove(kPkg + "/" + name);
    WriteFileText(kPkg + "/filter-a", "filter\n", 0755);
    fs::create_hard_link(kPkg + "/filter-a", kPkg + "/filter-b");
    WriteFileText(kPkg + "/edited-a", "OLD\n");
    fs::create_hard_link(kPkg + "/edited-a", kPkg + "/edited-b");
    // Tree copies, a linked pair copied by c, and a linked pair whose first copy is edited by sed
    // before the second is copied.
    const ChildResult r = Run("dir tree\n"
                              "dirto tree /srv/dest\n"
                              "c filter-a mode 755\n"
                              "c filter-b\n"
                              "c edited-a sed -e s/OLD/NEW/\n"
                              "c edited-b\n");
    EXPECT_EQ(r.status, kDone) << Log();
    EXPECT_NE(inode(kApp + "/tree/gs"), 0u);
    EXPECT_EQ(inode(kApp + "/tree/gs"), inode(kApp + "/tree/gsc"));
    EXPECT_NE(inode(kApp + "/tree/gs"), inode(kApp + "/tree/other"));
    EXPECT_EQ(inode("/srv/dest/gs"), inode("/srv/dest/gsc"));
    // The second of a linked pair is made with ln -f to the first installed copy rather than
    // copied again.
    EXPECT_EQ(inode(kApp + "/filter-a"), inode(kApp + "/filter-b"));
    EXPECT_EQ(ReadFileText(kApp + "/edited-a"), "NEW\n");
    // The edit of edited-a came between the copies, so edited-b is copied from the package and
    // keeps OLD.
    EXPECT_EQ(ReadFileText(kApp + "/edited-b"), "OLD\n");
    const std::string log = Log();
    EXPECT_NE(log.find(LoggedCommand(CMD_CP_TREE, "--preserve=links " + kPkg + "/tree " + kApp)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(LoggedCommand(CMD_CP_TREE, "--preserve=links " + kPkg + "/tree /srv/dest")),
              std::string::npos)
        << log;
    // The chmod of the first copy precedes the ln, so the linked second name shares the mode 755.
    EXPECT_NE(log.find(CopyLine("filter-a") +
                       LoggedCommand(CMD_CHMOD, "755 " + kApp + "/filter-a") +
                       LoggedCommand(CMD_LN, "-f " + kApp + "/filter-a " + kApp + "/filter-b")),
              std::string::npos)
        << log;
    // The edited pair gets a plain copy line for its second name.
    EXPECT_NE(log.find(CopyLine("edited-b")), std::string::npos) << log;
    fs::remove_all("/srv/dest");
}

// Whether a tree holds a file of several names decides how it is copied.
// The site's sums answer it when they list every file and no two are the
// same (names of one file have one content); otherwise each file is asked.
TEST_F(PkgList, ATreesHardLinksAreFoundWithOrWithoutTheSitesSums) {
    const struct {
        const char* what;
        // linked makes sub/gsc a hard link to gs, copies makes it a separate file with the same
        // content, and allListed puts z into the sums. preserved is whether the tree copy must
        // carry --preserve=links.
        bool linked, copies, allListed, preserved;
    } cases[] = {
        {"every file listed, all sums differ", false, false, true, false},
        {"every file listed, a hard link", true, false, true, true},
        {"every file listed, two equal copies", false, true, true, false},
        {"a file not listed, a hard link", true, false, false, true},
        {"a file not listed, no hard link", false, false, false, false},
    };
    for (const auto& c : cases) {
        fs::remove_all(kPkg + "/tree");
        WriteFileText(kPkg + "/tree/gs", "interpreter\n", 0755);
        fs::create_directories(kPkg + "/tree/sub");
        if (c.linked)
            fs::create_hard_link(kPkg + "/tree/gs", kPkg + "/tree/sub/gsc");
        else
            WriteFileText(kPkg + "/tree/sub/gsc", c.copies ? "interpreter\n" : "other\n", 0755);
        WriteFileText(kPkg + "/tree/z", "z\n");
        // Lines in the sha256sum format of 64 hex digits, two blanks and a path relative to the
        // work area beginning with pkg/.
        std::string sums;
        for (const char* name : {"gs", "sub/gsc", "z"})
            if (c.allListed || std::string_view(name) != "z")
                sums += Sha256Of(kPkg + "/tree/" + name) + "  pkg/tree/" + name + "\n";
        WriteFileText(kWork + "/pkg.sha256", sums);
        fs::remove_all(kApp + "/tree");
        const ChildResult r = Run("dir tree\n");
        EXPECT_EQ(r.status, kDone) << c.what << Log();
        EXPECT_EQ(Log(), LoggedCommand(CMD_CP_TREE, (c.preserved ? "--preserve=links " : "") +
                                                        kPkg + "/tree " + kApp))
            << c.what;
    }
    // Removes the sums so that later tests hash every file themselves.
    fs::remove(kWork + "/pkg.sha256");
    fs::remove_all(kPkg + "/tree");
}

// The record takes the sums the site lists (pkg.sha256 beside pkg/ in the
// work area) for the files copied unchanged: files the archive made, older
// than the run. A file edited by the list, changed after its copy, or
// written in the work area during the run (late) is hashed as it stands.
TEST_F(PkgList, FilesCopiedUnchangedAreRecordedWithTheSitesSums) {
    // Strings of 64 equal letters, which no real file hashes to; finding them in the record shows
    // the site's sums were taken rather than computed.
    const std::string listed(64, 'a'), treeListed(64, 'c');
    WriteFileText(kWork + "/pkg.sha256", listed + "  pkg/data.txt\n" + std::string(64, 'b') +
                                             "  pkg/conf\n" + treeListed + "  pkg/bin/x\n" +
                                             std::string(64, 'd') + "  pkg/tool\n" +
                                             std::string(64, 'e') + "  pkg/late\n");
    // Written now, so it is not older than the run and counts as late, and it is hashed as it
    // stands.
    WriteFileText(kPkg + "/late", "written during the run\n");
    WriteFileText(kPkg + "/pkg.list",
                  "c data.txt\nc conf sed -e s/OLD/NEW/\ndir bin\nc tool\nc late\n");
    // Backdates the other files by an hour, so they count as files the archive made before the
    // run.
    for (const char* name : {"data.txt", "conf", "bin/x", "tool"})
        fs::last_write_time(kPkg + "/" + name,
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::remove_all(kApp);
    fs::create_directories(kApp);
    // The child runs the list, then changes the installed tool, then describes each installed
    // file; the tool's sum must then be that of its changed content.
    const ChildResult r = RunInChild([] {
        ProcessPkgList("pkg");
        WriteFileText(kApp + "/tool", "changed after its copy\n", 0755);
        for (const char* name : {"data.txt", "conf", "bin/x", "tool", "late"}) {
            RecordEntry e;
            DescribePath(kApp + "/" + name, e);
            // One line per file with its recorded sum, printed after the dots of the copy
            // commands.
            std::printf("%s %s\n", name, e.sha256.c_str());
        }
        std::exit(kDone);
    });
    fs::remove(kWork + "/pkg.sha256");
    fs::remove(kPkg + "/late");
    EXPECT_EQ(r.status, kDone) << r.err;
    const std::string described = "data.txt " + listed + "\nconf " + Sha256Of(kApp + "/conf") +
                                  "\nbin/x " + treeListed + "\ntool " + Sha256Of(kApp + "/tool") +
                                  "\nlate " + Sha256Of(kApp + "/late") + "\n";
    // The dots of the commands may come right before the first name, so the printed block is
    // matched after either a newline or a dot.
    EXPECT_TRUE(r.out.ends_with("\n" + described) || r.out.ends_with("." + described)) << r.out;
    // conf was edited, so its sum comes from its new content, shown here.
    EXPECT_EQ(ReadFileText(kApp + "/conf"), "path=NEW/a\nname=NEW\nc/d\n");
}

// A copy renamed by "name" takes its sum along: the name it takes describes
// the content it holds, not the package's file of that name.
TEST_F(PkgList, ARenamedCopyIsRecordedWithTheSumOfItsContent) {
    WriteFileText(kPkg + "/other", "other\n");
    // Distinct fake sums for the two files, so the record shows which file's sum followed the
    // content.
    WriteFileText(kWork + "/pkg.sha256", std::string(64, 'a') + "  pkg/data.txt\n" +
                                             std::string(64, 'f') + "  pkg/other\n");
    for (const char* name : {"data.txt", "other"})
        fs::last_write_time(kPkg + "/" + name,
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
    // The second line copies data.txt and renames it to other, replacing the first line's copy;
    // the record must then carry data.txt's sum a, not other's f.
    WriteFileText(kPkg + "/pkg.list", "c other\nc data.txt name other\n");
    fs::remove_all(kApp);
    fs::create_directories(kApp);
    const ChildResult r = RunInChild([] {
        ProcessPkgList("pkg");
        RecordEntry e;
        DescribePath(kApp + "/other", e);
        std::printf("%s\n", e.sha256.c_str());
        std::exit(kDone);
    });
    fs::remove(kWork + "/pkg.sha256");
    fs::remove(kPkg + "/other");
    EXPECT_EQ(r.status, kDone) << r.err;
    // The installed other holds data.txt's content, confirming the rename replaced the first copy.
    EXPECT_EQ(ReadFileText(kApp + "/other"), ReadFileText(kPkg + "/data.txt"));
    EXPECT_TRUE(r.out.ends_with(std::string(64, 'a') + "\n")) << r.out;
}

// makedir and symlink place a directory or a link anywhere: a directory
// that stands already keeps what it is, a link's target stays as written.
TEST_F(PkgList, MakedirAndSymlinkPlaceDirectoriesAndLinksAnywhere) {
    fs::remove_all("/srv/cups");
    fs::create_directories("/srv/existing");
    // An existing directory with a mode that differs from the one the list asks for.
    ASSERT_EQ(chmod("/srv/existing", 0700), 0);
    const ChildResult r = Run("makedir /srv/cups/filter mode 750\n"
                              "makedir /srv/existing mode 755\n"
                              "symlink /srv/cups/filter/zv-icc2ps psicc\n"
                              "symlink /srv/cups/abs /usr/Zorvo/qvxx/x\n"
                              "symlink relative x\n"
                              "symlink /srv/cups/none\n");
    EXPECT_EQ(r.status, kDone) << Log();
    EXPECT_EQ(ModeOf("/srv/cups/filter") & 07777, 0750u);
    // The existing directory keeps 0700 and no command is logged for it.
    EXPECT_EQ(ModeOf("/srv/existing") & 07777, 0700u);
    EXPECT_EQ(fs::read_symlink("/srv/cups/filter/zv-icc2ps"), "psicc");
    EXPECT_EQ(fs::read_symlink("/srv/cups/abs"), "/usr/Zorvo/qvxx/x");
    // A relative link name is skipped, so nothing appears relative to the work area or to the
    // working directory of the list.
    EXPECT_FALSE(fs::exists(fs::symlink_status(kWork + "/relative")));
    // The log order follows the list, with one mkdir and chmod only for the new directory; the
    // link targets appear exactly as written.
    EXPECT_EQ(Log(), LoggedCommand(CMD_MKDIR, "/srv/cups/filter") +
                         LoggedCommand(CMD_CHMOD, "750 /srv/cups/filter") +
                         LoggedCommand(CMD_LN, "-s psicc /srv/cups/filter/zv-icc2ps") +
                         LoggedCommand(CMD_LN, "-s /usr/Zorvo/qvxx/x /srv/cups/abs") +
                         Warning(5, "'relative' is no full path (beginning with '/')") +
                         Warning(6, "'symlink' without a target"));
}

TEST_F(PkgList, TheCopyLandsUnderItsLastNameButAttributesGoToTheWholePath) {
    // A/bin/x exists: it gets the mode, the copy A/x keeps the package's.
    ChildResult r = Run("c bin/x mode 755\n", {}, [] { WriteFileText(kApp + "/bin/x", "old\n"); });
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(Log(), CopyLine("bin/x") + LoggedCommand(CMD_CHMOD, "755 " + kApp + "/bin/x"));
    EXPECT_EQ(ReadFileText(kApp + "/x"), "x\n");
    EXPECT_EQ(ModeOf(kApp + "/x"), 0644u);
    EXPECT_EQ(ModeOf(kApp + "/bin/x"), 0755u);

    // Without A/bin/x the mode fails, which ends the installation.
    r = Run("c bin/x mode 755\nt after\n");
    EXPECT_EQ(r.status, 1);
    // Two dots, for cp and the failing chmod; the error follows, and the touch never runs.
    EXPECT_EQ(r.out, "..ERROR: exit status 1\n");
    const std::string log = Log();
    // rfind at position 0 tests that the log begins with these two lines.
    EXPECT_EQ(log.rfind(CopyLine("bin/x") + LoggedCommand(CMD_CHMOD, "755 " + kApp + "/bin/x"), 0),
              0u)
        << log;
    EXPECT_TRUE(log.ends_with("\nERROR: exit status 1\n")) << log;
    EXPECT_FALSE(Exists(kApp + "/after"));
}

TEST_F(PkgList, FailingAttributesEndTheInstallationWithStatus1) {
    // Each line has one attribute that fails when its command runs: a bad mode, an unknown owner
    // or group, a missing directory for ln or mv, or a sed script that is invalid or that sed
    // rejects.
    const std::vector<std::string> lines = {
        "c tool mode 99x\n",
        "c tool owner nosuchuser\n",
        "c tool group nosuchgroup\n",
        "c tool link /srv/nodir/tool\n",
        "c tool name nodir/qvtool\n",
        "c conf sed s/unterminated\n",
        "c conf mode 644 sed s/a/b/q\n",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // The touch after the failing line shows whether the run went on.
        const ChildResult r = Run(line + "t after\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.ends_with(".ERROR: exit status 1\n")) << r.out;
        EXPECT_TRUE(Log().ends_with("\nERROR: exit status 1\n")) << Log();
        EXPECT_FALSE(Exists(kApp + "/after"));
    }
}

TEST_F(PkgList, FailingCopiesTouchesAndDirectoriesAreWarnings) {
    struct Case {
        std::string line;
        std::string log;
        std::function<void()> before;
    };
    // Each case has a failing line, the command it logs first, and anything planted before the
    // run.
    const std::vector<Case> cases = {
        {"c missing.dat\n", CopyLine("missing.dat"), {}},
        {"dir nodir\n", LoggedCommand(CMD_CP_TREE, kPkg + "/nodir " + kApp), {}},
        {"dirto nodir /srv/x\n", LoggedCommand(CMD_CP_TREE, kPkg + "/nodir /srv/x"), {}},
        {"t nodir/stamp\n", LoggedCommand(CMD_TOUCH, kApp + "/nodir/stamp"), {}},
        // A file in the way of the directory: the mode is not applied.
        {"newdir plain/spool mode 777\n", LoggedCommand(CMD_MKDIR, kApp + "/plain/spool"),
         [] { WriteFileText(kApp + "/plain", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Unlike an attribute, a failing copy, touch or directory is logged as a warning and the
        // run reaches the touch of after.
        const ChildResult r = Run(c.line + "t after\n", {}, c.before);
        EXPECT_EQ(r.status, kDone);
        const std::string log = Log();
        EXPECT_EQ(log.rfind(c.log, 0), 0u) << log;
        EXPECT_TRUE(log.ends_with("WARNING_MSG: exit status 1\n" +
                                  LoggedCommand(CMD_TOUCH, kApp + "/after")))
            << log;
        // Two dots: one for the failing command and one for the touch.
        EXPECT_EQ(r.out, "..");
        EXPECT_TRUE(Exists(kApp + "/after"));
    }
}

TEST_F(PkgList, MarksApplyTheirAttributesOnlyToExistingEntries) {
    // m and s share one behaviour here, so both run the same two cases.
    for (const char* command : {"m", "s"}) {
        SCOPED_TRACE(command);
        const std::string line = std::string(command) + " config.dat mode 600\n";
        // Without an existing entry the mark logs nothing and creates nothing.
        ChildResult r = Run(line);
        EXPECT_EQ(r.status, kDone);
        EXPECT_EQ(Log(), "");
        EXPECT_FALSE(Exists(kApp + "/config.dat"));

        // With the entry present, only its mode is applied.
        r = Run(line, {}, [] { WriteFileText(kApp + "/config.dat", "c\n"); });
        EXPECT_EQ(r.status, kDone);
        EXPECT_EQ(Log(), LoggedCommand(CMD_CHMOD, "600 " + kApp + "/config.dat"));
        EXPECT_EQ(ModeOf(kApp + "/config.dat"), 0600u);
    }
}

TEST_F(PkgList, NewdirMakesMissingDirectoriesOnly) {
    // The directory exists with 0700, so the line logs nothing and the mode 777 is not applied.
    ChildResult r = Run("newdir spool mode 777\n", {}, [] {
        fs::create_directories(kApp + "/spool");
        chmod((kApp + "/spool").c_str(), 0700);
    });
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(ModeOf(kApp + "/spool"), 0700u);

    // A new directory first gets 775, then the requested mode; without a mode it stays at 775.
    r = Run("newdir spool/qvxx mode 777\nnewdir work\n");
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(Log(), LoggedCommand(CMD_MKDIR, kApp + "/spool/qvxx") +
                         LoggedCommand(CMD_CHMOD, "775 " + kApp + "/spool/qvxx") +
                         LoggedCommand(CMD_CHMOD, "777 " + kApp + "/spool/qvxx") +
                         LoggedCommand(CMD_MKDIR, kApp + "/work") +
                         LoggedCommand(CMD_CHMOD, "775 " + kApp + "/work"));
    EXPECT_EQ(ModeOf(kApp + "/spool/qvxx"), 0777u);
    EXPECT_EQ(ModeOf(kApp + "/work"), 0775u);
}

TEST_F(PkgList, MissingOperandsAreSkippedWithAWarning) {
    // Each line lacks an operand in its own way, and every line is skipped with a warning except
    // the last.
    const std::string list = "c\n"
                             "dir\n"
                             "dirto share\n"
                             "dirto\n"
                             "t\n"
                             "m\n"
                             "s\n"
                             "newdir\n"
                             "checkps\n"
                             "unknown\n"
                             "v\n"
                             "v >=\n"
                             "v >= 0 c\n"
                             "c\tdata.txt\n" // tabs belong to words
                             "c data.txt\n";
    const ChildResult r = Run(list);
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Log(),
              Warning(1, "'c' without a file") + Warning(2, "'dir' without a file") +
                  Warning(3, "'dirto' without a destination") +
                  Warning(4, "'dirto' without a file") + Warning(5, "'t' without a file") +
                  Warning(6, "'m' without a file") + Warning(7, "'s' without a file") +
                  Warning(8, "'newdir' without a file") +
                  Warning(9, "'checkps' without a program list") +
                  Warning(10, "'unknown' without a file") + Warning(11, "'v' without a condition") +
                  Warning(12, "'v' without a condition") + Warning(13, "'c' without a file") +
                  Warning(14, "'c\tdata.txt' without a file") + CopyLine("data.txt"));
}

// ---------------------------------------------------------------------------
// Release conditions.

// The list runs with the release as the kernel reports it for programs of the
// old 2.6 series (2.6.N with N of two or more digits).
ChildResult RunAs26(const std::string& list) {
    // Unlike Run, it leaves kApp as it stands and only rewrites the list and removes the log.
    WriteFileText(kPkg + "/pkg.list", list);
    fs::remove(kLog);
    return RunInChild([] {
        // personality with 0xffffffff queries the current persona without changing it; UNAME26 is
        // then added to it.
        const int current = personality(0xffffffff);
        if (current == -1 || personality(static_cast<unsigned long>(current) | UNAME26) == -1)
            std::exit(99);
        // The release in brackets comes before any dots, so the test can check that the child saw
        // a 2.6 release.
        std::printf("[%s]", Release().c_str());
        std::exit(kDone + ProcessPkgList("pkg"));
    });
}

TEST_F(PkgList, ConditionsCompareTheReleaseAsText) {
    const std::string release = Release();
    ASSERT_FALSE(release.empty());
    // Any text that has the release as a proper prefix sorts after it, and a proper prefix sorts
    // before it.
    const std::string above = release + "~";                         // sorts after it
    const std::string below = release.substr(0, release.size() - 1); // a prefix sorts before
    struct Case {
        const char* op;
        const std::string* r;
        bool holds;
    };
    // Each row states whether "release op r" holds when compared as text; for example, release <
    // above holds because release is a proper prefix of above. The last three operators are
    // unknown and never hold.
    const std::vector<Case> cases = {
        {"<", &release, false},  {"<=", &release, true}, {"=", &release, true},
        {">", &release, false},  {">=", &release, true}, {"<", &above, true},
        {"<=", &above, true},    {"=", &above, false},   {">", &above, false},
        {">=", &above, false},   {"<", &below, false},   {"<=", &below, false},
        {"=", &below, false},    {">", &below, true},    {">=", &below, true},
        {"==", &release, false}, {"=>", &below, false},  {"!=", &above, false},
    };
    std::string list;
    // Each case copies its own file f<i>, so each condition's outcome is visible separately on
    // disk.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        WriteFileText(kPkg + "/f" + std::to_string(i), "f\n");
        list +=
            std::string("v ") + cases[i].op + " " + *cases[i].r + " c f" + std::to_string(i) + "\n";
    }
    const ChildResult r = Run(list);
    EXPECT_EQ(r.status, kDone);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Exists(kApp + "/f" + std::to_string(i)), cases[i].holds)
            << "release " << release << " " << cases[i].op << " " << *cases[i].r;
    }
}

TEST_F(PkgList, ConditionsChainAndFollowTextOrder) {
    for (const char* f : {"a", "b", "c", "d", "e", "g"})
        WriteFileText(kPkg + "/" + f, "f\n");
    // Under the 2.6 personality the release is 2.6.N. The chained lines need every condition to
    // hold, the # line is a comment after a condition, and the last line is a condition with
    // nothing after it.
    const ChildResult r = RunAs26("v >= 2.2 c a\n"
                                  "v >= 2.10 c b\n"
                                  "v < 2.10 c c\n"
                                  "v >= 2.2 v < 2.4 c d\n"
                                  "v >= 2.2 v < 2.7 c e mode 600\n"
                                  "v >= 2.6 v = 2.6 c g\n"
                                  "v >= 2.2 # c a\n"
                                  "v >= 2.2\n");
    ASSERT_NE(r.status, 99) << "no 2.6 personality";
    ASSERT_TRUE(r.out.starts_with("[2.6.")) << r.out;
    EXPECT_EQ(r.status, kDone);
    // 2.6.N sorts after 2.10 although the number is smaller.
    EXPECT_TRUE(Exists(kApp + "/a"));
    EXPECT_TRUE(Exists(kApp + "/b"));
    EXPECT_FALSE(Exists(kApp + "/c"));
    EXPECT_FALSE(Exists(kApp + "/d"));
    // "2.6.N" < "2.7" holds, so e is copied, and its mode pair applies after the chain.
    EXPECT_TRUE(Exists(kApp + "/e"));
    EXPECT_EQ(ModeOf(kApp + "/e"), 0600u);
    // "= 2.6" fails because the full release 2.6.N is longer than 2.6.
    EXPECT_FALSE(Exists(kApp + "/g"));
    // Only a, b and e appear in the log: the comment line and the bare condition log nothing and
    // give no warning.
    EXPECT_EQ(Log(), CopyLine("a") + CopyLine("b") + CopyLine("e") +
                         LoggedCommand(CMD_CHMOD, "600 " + kApp + "/e"));
}

// ---------------------------------------------------------------------------
// Edits with the stream editor.

TEST_F(PkgList, SedRightAfterTheOperandTakesTheRestOfTheLine) {
    // The whole rest is the editor's arguments: "mode" and "755" are files to
    // it, which it cannot read, and the installation ends.
    ChildResult r = Run("c conf sed s/OLD/NEW/g mode 755\n");
    // sed exits with status 2 on the missing files, and the run ends with status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "..ERROR: exit status 2\n");
    std::string log = Log();
    EXPECT_EQ(log.rfind(CopyLine("conf") + SedLine("s/OLD/NEW/g mode 755", "conf"), 0), 0u) << log;
    // The mode 755 was part of sed's arguments, so it was never applied, and the file stays
    // unedited.
    EXPECT_EQ(ModeOf(kApp + "/conf"), 0644u);
    EXPECT_EQ(ReadFileText(kApp + "/conf"), "path=OLD/a\nname=OLD\nc/d\n");

    // Several scripts in the rest, blanks and all.
    r = Run("c conf sed -e s/OLD/NEW/g  -e s/name/key/\n");
    EXPECT_EQ(r.status, kDone);
    // The two blanks between scripts reach the logged command unchanged.
    EXPECT_EQ(Log(), CopyLine("conf") + SedLine("-e s/OLD/NEW/g  -e s/name/key/", "conf"));
    EXPECT_EQ(ReadFileText(kApp + "/conf"), "path=NEW/a\nkey=NEW\nc/d\n");
    EXPECT_FALSE(Exists(kScratch));
}

TEST_F(PkgList, SedInALaterPairTakesOneWord) {
    // After an earlier pair, sed takes one word as its value, so the owner pair that follows is
    // still read.
    const ChildResult r = Run("c conf mode 751 sed s/OLD/NEW/g owner nobody\n");
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(r.out, "....");
    EXPECT_EQ(Log(), CopyLine("conf") + LoggedCommand(CMD_CHMOD, "751 " + kApp + "/conf") +
                         SedLine("s/OLD/NEW/g", "conf") +
                         LoggedCommand(CMD_CHOWN, "-R nobody " + kApp + "/conf"));
    EXPECT_EQ(ReadFileText(kApp + "/conf"), "path=NEW/a\nname=NEW\nc/d\n");
    // The edited file keeps its permission bits.
    EXPECT_EQ(ModeOf(kApp + "/conf"), 0751u);
    EXPECT_FALSE(Exists(kScratch));
}

TEST_F(PkgList, SedNeverWritesThroughWhatIsPlantedAtTheScratchName) {
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    // Each case plants something different at the scratch name before an edit; the interpreter
    // must remove it first and write its own file.
    const std::vector<Case> cases = {
        {"a link to a file", [] { fs::create_symlink("/srv/victim", kScratch); }},
        {"a dangling link", [] { fs::create_symlink("/srv/created", kScratch); }},
        {"a file of another user",
         [] {
             WriteFileText(kScratch, "planted\n", 0666);
             (void)chown(kScratch.c_str(), 65534, 65534);
         }},
        {"an empty directory", [] { fs::create_directory(kScratch); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileText("/srv/victim", "victim\n");
        fs::remove("/srv/created");
        fs::remove_all(kScratch);
        c.plant();
        const ChildResult r = Run("c conf sed s/OLD/NEW/\n");
        EXPECT_EQ(r.status, kDone);
        // The file the link pointed at is unchanged, and the dangling link's target is never
        // created.
        EXPECT_EQ(ReadFileText("/srv/victim"), "victim\n");
        EXPECT_FALSE(Exists("/srv/created"));
        EXPECT_EQ(ReadFileText(kApp + "/conf"), "path=NEW/a\nname=NEW\nc/d\n");
        EXPECT_FALSE(Exists(kScratch));
    }

    // What cannot be removed ends the installation before anything is edited.
    fs::remove_all(kScratch);
    // A non-empty directory, which the removal before the edit cannot take away.
    WriteFileText(kScratch + "/inside", "x");
    const ChildResult r = Run("c conf sed s/OLD/NEW/\nt after\n");
    EXPECT_EQ(r.status, 1);
    const std::string error =
        "ERROR: cannot remove the scratch file /tmp/setup.tmp: Directory not empty\n";
    // One dot for the copy; the error appears before sed runs, so conf keeps OLD and the touch
    // never runs.
    EXPECT_EQ(r.out, "." + error);
    EXPECT_EQ(Log(), CopyLine("conf") + error);
    EXPECT_EQ(ReadFileText(kApp + "/conf"), "path=OLD/a\nname=OLD\nc/d\n");
    EXPECT_FALSE(Exists(kApp + "/after"));
}

// ---------------------------------------------------------------------------
// Words, continued lines and long lines.

TEST_F(PkgList, ContinuedLinesSplitAtTheContinuation) {
    // The first line continues twice, so tool, mode 700 and owner nobody form one logical line.
    // The second line continues inside sed's value, so the second script becomes a second file to
    // sed.
    const ChildResult r =
        Run("c tool\\\nmode 700 \\\n"
            "owner nobody\n"
            "c conf sed s/OLD/NEW/g \\\n"
            "  s/c\\/d/x/\n" // the value goes on: a second file to sed, which fails
            "t\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ModeOf(kApp + "/tool"), 0700u);
    const std::string log = Log();
    // The continuation reads as one blank: the blank before the backslash, that blank and the two
    // blanks of indentation give the four blanks between the scripts.
    EXPECT_EQ(log.rfind(CopyLine("tool") + LoggedCommand(CMD_CHMOD, "700 " + kApp + "/tool") +
                            LoggedCommand(CMD_CHOWN, "-R nobody " + kApp + "/tool") +
                            CopyLine("conf") + SedLine("s/OLD/NEW/g    s/c\\/d/x/", "conf"),
                        0),
              0u)
        << log;

    // A backslash inside a word stays in it; line numbers count physical lines.
    const ChildResult ok = Run("c conf \\\n"
                               "  sed 's/c\\/d/x/'\n"
                               "t\n");
    EXPECT_EQ(ok.status, kDone);
    EXPECT_EQ(Log(), CopyLine("conf") + SedLine("'s/c\\/d/x/'", "conf") +
                         Warning(3, "'t' without a file"));
    EXPECT_EQ(ReadFileText(kApp + "/conf"), "path=OLD/a\nname=OLD\nx\n");
}

// A list written on a system whose lines end in CR LF is carried out as the
// same list with LF ends, with one warning at its first such line.
TEST_F(PkgList, LinesThatEndInCrLfAreReadAsLinesThatEndInLf) {
    const std::string list = "# written elsewhere\nc tool mode 700\nc conf \\\n  sed s/OLD/NEW/g\n";
    const ChildResult lf = Run(list);
    const std::string lfLog = Log();
    std::string crlf;
    // Builds the same list with every LF replaced by CR LF, including the one inside the
    // continuation.
    for (const char c : list)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const ChildResult r = Run(crlf);
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(r.status, lf.status);
    EXPECT_EQ(r.out, lf.out);
    EXPECT_EQ(Log(), "WARNING_MSG: pkg.list line 1: the lines end in CR LF, read as lines that "
                     "end in LF\n" +
                         lfLog);
    EXPECT_EQ(ModeOf(kApp + "/tool"), 0700u);
    EXPECT_EQ(ReadFileText(kApp + "/conf"), "path=NEW/a\nname=NEW\nc/d\n");
}

TEST_F(PkgList, ALineLongerThanALineMayBeIsSkipped) {
    // The 600 sevens make the line far longer than the limit; the whole line is skipped, so its
    // copy does not happen either.
    const std::string longLine = "c data.txt mode " + std::string(600, '7') + "\n";
    const ChildResult r = Run(longLine + "c tool\n");
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(Log(), "WARNING_MSG: pkg.list line 1: longer than a line may be, skipped\n" +
                         CopyLine("tool"));
    EXPECT_FALSE(Exists(kApp + "/data.txt"));

    // 510 characters and the line feed still fit.
    const std::string fits = "c data.txt" + std::string(500, ' ') + "\n";
    ASSERT_EQ(fits.size(), 511u);
    EXPECT_EQ(Run(fits).status, kDone);
    EXPECT_EQ(Log(), CopyLine("data.txt"));
}

TEST_F(PkgList, NulBytesEndOnlyTheirOwnLineAndLinesUpToTheLimitFit) {
    using namespace std::string_literals;
    // A NUL ends its line, so the mode pair after it is never read and data.txt keeps 0644. On the
    // third line the backslash after the NUL does not continue, so t stamp stays a separate line.
    const ChildResult r = Run("c data.txt\0 mode 777 ; junk\n"s
                              "c tool\n"
                              "c conf\0\\\n"s
                              "t stamp\n");
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(Log(), CopyLine("data.txt") + CopyLine("tool") + CopyLine("conf") +
                         LoggedCommand(CMD_TOUCH, kApp + "/stamp"));
    EXPECT_EQ(ModeOf(kApp + "/data.txt"), 0644u);

    // 511 characters fit, with or without a line feed at the end of the list;
    // 512 do not.
    const std::string fits = "c data.txt" + std::string(501, ' ');
    ASSERT_EQ(fits.size(), 511u);
    for (const std::string& list : {fits + "\nc tool\n", "c tool\n" + fits}) {
        EXPECT_EQ(Run(list).status, kDone);
        EXPECT_TRUE(Exists(kApp + "/data.txt") && Exists(kApp + "/tool")) << Log();
    }
    // One more blank makes 512 characters before the line feed, and the line is skipped.
    EXPECT_EQ(Run(fits + " \nc tool\n").status, kDone);
    EXPECT_EQ(Log(), Warning(1, "longer than a line may be") + CopyLine("tool")) << Log();
    EXPECT_FALSE(Exists(kApp + "/data.txt"));

    // Continued lines: each physical line up to the limit, the whole up to
    // 4095 bytes.
    std::string continued = "c data.txt mode 700";
    while (continued.size() < 3900)
        continued += " \\\n" + std::string(400, ' ');
    EXPECT_EQ(Run(continued + "\nc tool\n").status, kDone);
    EXPECT_EQ(ModeOf(kApp + "/data.txt"), 0700u);
    // 303 more bytes make 4352, past 4095, so the whole logical line is skipped while the next
    // line still runs.
    continued += " \\\n" + std::string(300, ' ');
    EXPECT_EQ(Run(continued + "\nc tool\n").status, kDone);
    EXPECT_FALSE(Exists(kApp + "/data.txt"));
    EXPECT_TRUE(Exists(kApp + "/tool"));
}

TEST_F(PkgList, WordsTheShellWouldInterpretAreNotCarriedOut) {
    const std::string shell = "holds characters the installer cannot pass to the shell";
    struct Case {
        std::string line;
        std::string word;
        std::string what;
    };
    // Each case gives the line, the word the warning quotes and the reason. The line is skipped
    // entirely, so data.txt is never copied and no command reaches a shell.
    const std::vector<Case> cases = {
        {"c data.txt;touch${IFS}/srv/pwned", "data.txt;touch${IFS}/srv/pwned", shell},
        {"c data.txt mode 755>/srv/pwned", "755>/srv/pwned", shell},
        {"c data.txt owner nobody`touch${IFS}/srv/pwned`", "nobody`touch${IFS}/srv/pwned`", shell},
        {"c data.txt group $(touch${IFS}/srv/pwned)", "$(touch${IFS}/srv/pwned)", shell},
        {"c data.txt link /srv/l|touch${IFS}/srv/pwned", "/srv/l|touch${IFS}/srv/pwned", shell},
        {"c data.txt name a&&touch${IFS}/srv/pwned", "a&&touch${IFS}/srv/pwned", shell},
        {"dirto share /srv/d;touch${IFS}/srv/pwned", "/srv/d;touch${IFS}/srv/pwned", shell},
        {"t 'x'", "'x'", shell},
        {"v >= 0 c data.txt mode 7*", "7*", shell},
        {"c tool bat ../../srv/pwned", "../../srv/pwned",
         "is no plain name for a launcher in /usr/bin"},
        {"c tool bat ..", "..", "is no plain name for a launcher in /usr/bin"},
        {"c data.txt name ../pwned", "../pwned", "leads out of the application directory"},
        {"c data.txt name sub/../../pwned", "sub/../../pwned",
         "leads out of the application directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ChildResult r = Run(c.line + "\nc tool\n");
        EXPECT_EQ(r.status, kDone) << r.out;
        EXPECT_EQ(Log(), Warning(1, "'" + c.word + "' " + c.what) + CopyLine("tool"));
        EXPECT_FALSE(Exists(kApp + "/data.txt"));
        EXPECT_FALSE(Exists("/srv/pwned"));
        EXPECT_FALSE(Exists("/srv/pwned.sh"));
    }
    // The sed value is the editor's shell text; a version condition's
    // operator reaches no command; unknown attributes are ignored.
    const ChildResult r = Run("v >= 0 c conf sed -e 's/OLD/N;W/' -e s/name/k/\n"
                              "c data.txt x;y z>w name a..b\n");
    EXPECT_EQ(r.status, kDone) << r.out;
    EXPECT_EQ(ReadFileText(kApp + "/conf"), "path=N;W/a\nk=N;W\nc/d\n");
    EXPECT_TRUE(Exists(kApp + "/a..b"));
}

TEST_F(PkgList, AnEditKeepsTheFilesOwnerGroupAndMode) {
    // The owner, group and mode, including setuid and setgid, are set before the edit, and the
    // edit must not reset them.
    const ChildResult r = Run("c conf owner 65534 group 65534 mode 6754 sed s/OLD/NEW/\n");
    EXPECT_EQ(r.status, kDone) << r.out;
    EXPECT_EQ(ReadFileText(kApp + "/conf"), "path=NEW/a\nname=NEW\nc/d\n");
    struct stat st;
    ASSERT_EQ(stat((kApp + "/conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 06754u);
}

TEST_F(PkgList, AFailedCopyBackOfAnEditEndsTheRun) {
    // A cp that fails for the scratch file only.
    WriteFileText("/srv/fakecp/cp",
                  "#!/bin/sh\ncase \"$*\" in *setup.tmp*) exit 1 ;; esac\nexec /bin/cp \"$@\"\n",
                  0755);
    const char* const real = ComList[CMD_CP].pPath;
    // Points the copy command at the fake cp for this one run and restores it afterwards; the
    // child is made after the change, so it sees the fake.
    ComList[CMD_CP].pPath = "/srv/fakecp";
    const ChildResult r = Run("c conf sed s/OLD/NEW/\nt after\n");
    ComList[CMD_CP].pPath = real;
    EXPECT_EQ(r.status, 1);
    const std::string error =
        "ERROR: cannot copy the edited /srv/app/conf back from /tmp/setup.tmp\n";
    // Two dots, for the copy of conf and for sed; copying back out of the scratch file then fails,
    // and conf keeps its original content.
    EXPECT_EQ(r.out, ".." + error);
    EXPECT_TRUE(Log().ends_with(error)) << Log();
    EXPECT_EQ(ReadFileText(kApp + "/conf"), "path=OLD/a\nname=OLD\nc/d\n");
    EXPECT_FALSE(Exists(kApp + "/after"));
}

// ---------------------------------------------------------------------------
// Launchers.

TEST_F(PkgList, BatWritesALauncherThatRunsTheProgram) {
    // The launcher is written without a logged command, so the log shows only the copy.
    const ChildResult r = Run("c tool bat qvtool\n");
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(Log(), CopyLine("tool"));
    const std::string launcher = ReadFileText("/usr/bin/qvtool");
    EXPECT_TRUE(launcher.starts_with("#!/bin/sh\n")) << launcher;
    EXPECT_TRUE(launcher.ends_with("\nOmbrinFileSourceDir=`pwd`\nexport OmbrinFileSourceDir\n\n"
                                   "cd /srv/app\nexec /srv/app/tool $*\n"))
        << launcher;
    // The launcher is executable, so it can be run directly below.
    EXPECT_EQ(ModeOf("/usr/bin/qvtool"), 0755u);

    // Runs the launcher from /srv with two arguments. 98 and 97 mark a failed chdir or exec rather
    // than a result of the launcher.
    const ChildResult run = RunInChild([] {
        if (chdir("/srv") != 0)
            std::exit(98);
        execl("/usr/bin/qvtool", "qvtool", "one", "two", static_cast<char*>(nullptr));
        std::exit(97);
    });
    EXPECT_EQ(run.status, 0);
    // The tool runs in kApp, sees the caller's directory /srv in OmbrinFileSourceDir, and receives
    // both arguments.
    EXPECT_EQ(run.out, "/srv/app /srv one two\n");
}

// ---------------------------------------------------------------------------
// Running programs.

// The question about the running program pid.
std::string Question(pid_t pid) {
    // The exact text the interpreter prints when it asks about the program with this pid.
    return RunningQuestion("qvadmin", pid);
}

// A copy of sleep running as /srv/bin/qvadmin for the given seconds; reaped
// when it ends, killed at the end of its scope.
class Qvadmin {
public:
    // The reaper thread waits for the process and marks its end, so a sleep that finishes by
    // itself is reaped at once.
    explicit Qvadmin(const char* seconds) : pid_(StartNamedSleep("/srv/bin/qvadmin", seconds)) {
        reaper_ = std::thread([this] {
            waitpid(pid_, nullptr, 0);
            // Atomic because the reaper writes it while the destructor reads it on another thread.
            ended_ = true;
        });
    }
    // Kills only a process that has not ended, then joins; the join returns once waitpid has
    // collected the process.
    ~Qvadmin() {
        if (!ended_)
            kill(pid_, SIGKILL);
        reaper_.join();
    }
    // Not copyable, because the reaper thread holds this object's address.
    Qvadmin(const Qvadmin&) = delete;
    Qvadmin& operator=(const Qvadmin&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::atomic<bool> ended_ = false;
    std::thread reaper_;
};

TEST_F(PkgList, CheckpsQuitsWhileTheProgramRuns) {
    // 600 seconds keeps the program running throughout the run.
    const Qvadmin qvadmin("600");
    // The answer 2 chooses to quit at the question.
    const ChildResult r = Run("c data.txt\ncheckps ,qvadmin,\nc tool\n", "2\n");
    EXPECT_EQ(r.status, kQuit);
    // One dot for the first copy, then the question; the copy of tool after checkps never runs.
    EXPECT_EQ(r.out, "." + Question(qvadmin.pid()));
    EXPECT_EQ(Log(), CopyLine("data.txt"));
    EXPECT_FALSE(Exists(kApp + "/tool"));
}

TEST_F(PkgList, CheckpsGoesOnOnceTheProgramHasEnded) {
    // Nothing runs: no question.
    ChildResult r = Run("checkps ,qvadmin,\nc tool\n");
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(r.out, ".");
    EXPECT_EQ(Log(), CopyLine("tool"));

    // The program ends while the user waits.
    const Qvadmin qvadmin("1");
    r = Run("checkps ,qvadmin,\nc tool\n", "1\n");
    EXPECT_EQ(r.status, kDone);
    // The question comes first, then the dot of the copy once the program has ended.
    EXPECT_EQ(r.out, Question(qvadmin.pid()) + ".");
    EXPECT_EQ(Log(), CopyLine("tool"));
    EXPECT_TRUE(Exists(kApp + "/tool"));
}

} // namespace
