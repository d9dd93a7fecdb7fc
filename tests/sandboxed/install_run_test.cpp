// Whole installation runs from small install sites inside the sandbox: fresh
// installations, upgrades in place and with a move, the disks file, damaged
// sites, the work area in /tmp, refused paths; the steps of the install site
// run on their own; the Solaris package upgrade with a stub installf.
//
// Sites are built with tools/mksite from a package tree; stub df and du in
// /usr/sbin (searched first) report plenty of room on one file system.
#include "setup_runs.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kTree = "/srv/tree";
const std::string kWork = "/tmp/ZorvoInstall";
const std::string kCalls = "/srv/qvqadmin.calls";

std::string Mode(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return "missing";
    char buf[8];
    std::snprintf(buf, sizeof buf, "%o", static_cast<unsigned>(st.st_mode & 07777));
    return buf;
}

bool IsLinkTo(const std::string& path, const std::string& target) {
    return fs::is_symlink(path) && fs::read_symlink(path) == target;
}

// One line of the run log ends with this tail (the tool's directory before it
// varies with the host).
bool Logged(const std::string& tail) {
    const std::string log = ReadFileText(kLog);
    return log.find("/" + tail + "\n") != std::string::npos;
}

void InstallDiskStubs() {
    WriteFileText("/usr/sbin/df",
                  "#!/bin/sh\n"
                  "echo 'Filesystem     1K-blocks    Used Available Use% Mounted on'\n"
                  "echo 'root 100000000 0 100000000 0% /'\n",
                  0755);
    WriteFileText("/usr/sbin/du", "#!/bin/sh\nfor a; do p=$a; done\nprintf '0\\t%s\\n' \"$p\"\n",
                  0755);
}

// The package of the fixture sites. qvqadmin records how the clean-up runs it;
// version marks the files of this package against those of an older one.
void WritePackage(const std::string& version = "new") {
    fs::remove_all(kTree);
    WriteFileText(kTree + "/pkg/pkg.list", "c qvrqvxxtty mode 755\n"
                                           "c qvsf mode 755\n"
                                           "c qvqadmin mode 755\n"
                                           "dir lib\n");
    WriteFileText(kTree + "/pkg/qvrqvxxtty", "#!/bin/sh\n# " + version + "\n", 0755);
    WriteFileText(kTree + "/pkg/qvsf", "#!/bin/sh\n# " + version + "\n", 0755);
    WriteFileText(kTree + "/pkg/qvqadmin", "#!/bin/sh\necho \"$0 $*\" >> " + kCalls + "\n", 0755);
    WriteFileText(kTree + "/pkg/lib/data.txt", version + "\n");
}

// Builds the install site from the package tree with extra mksite options.
void BuildSite(const std::vector<std::string>& options = {}) {
    ::BuildSite(kTree, options);
}

// A package of an older installation at dir/Zorvo/qvxx, with a file of its own.
void OldInstallation(const std::string& dir) {
    WriteFileText(dir + "/Zorvo/qvxx/qvsf", "#!/bin/sh\n# old\n", 0755);
    WriteFileText(dir + "/Zorvo/qvxx/old.dat", "kept\n");
}

// Writes the site's checksum file anew for its pieces as they are.
void SumPieces() {
    ASSERT_EQ(std::system("cd /srv/site && sha256sum pkg_tar.* > sha256sums"), 0);
}

class InstallRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(getuid(), 0u) << "runs as root inside the sandbox";
        InstallDiskStubs();
        WritePackage();
        BuildSite();
    }

    // Checks that the new package lies complete in app and the run ended
    // normally with its clean-up, which runs the queue tool as the
    // application directory spells it (app unless given).
    static void ExpectInstalled(const ChildResult& r, const std::string& app,
                                std::string spelled = {}) {
        if (spelled.empty())
            spelled = app;
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
        EXPECT_EQ(ReadFileText(app + "/qvsf"), "#!/bin/sh\n# new\n");
        EXPECT_EQ(ReadFileText(app + "/lib/data.txt"), "new\n");
        EXPECT_EQ(Mode(app + "/qvrqvxxtty"), "4755");
        EXPECT_EQ(Mode(app + "/qvsf"), "4755");
        EXPECT_EQ(ReadFileText(app + "/.qv_cfg"), " BSD ");
        EXPECT_EQ(Mode(app + "/.qv_cfg"), "644");
        EXPECT_EQ(Mode(app + "/ZorvoPrintqvxx"), "755");
        EXPECT_EQ(Mode(app + "/ZorvoQVSF"), "755");
        EXPECT_FALSE(fs::exists(kWork)) << "the clean-up removed the work area";
        EXPECT_EQ(ReadFileText(kCalls),
                  spelled + "/qvqadmin -upgrade\n" + spelled + "/qvqadmin -clean\n");
    }

    // Starts a copy of sleep under the given name.
    pid_t StartProgram(const std::string& name) { return programs_.Start(name); }

    RunningPrograms programs_;
};

TEST_F(InstallRun, FreshInstallationToUsr) {
    const ChildResult r = RunSetup({});
    ExpectInstalled(r, "/usr/Zorvo/qvxx");
    EXPECT_FALSE(fs::is_symlink("/usr/Zorvo/qvxx"));
    EXPECT_EQ(Mode("/usr/Zorvo"), "755");
    EXPECT_EQ(Mode("/usr/Zorvo/qvxx"), "755");
    EXPECT_EQ(Mode("/var/spool/Zorvo"), "775");
    EXPECT_EQ(Mode("/var/spool/Zorvo/qvxx/__qva_download__"), "777");
    // The listed files came from the site, the pieces were joined, unpacked,
    // and the tar file removed.
    for (const char* name : {"disks", "pkg_tar.001", "isize", "tsize"})
        EXPECT_TRUE(Logged("cp -p /srv/site/" + std::string(name) + " /tmp/ZorvoInstall")) << name;
    EXPECT_TRUE(Logged("uncompress  /tmp/ZorvoInstall/LinuxppcQvxx.tar.Z"));
    EXPECT_TRUE(Logged("tar xvfp /tmp/ZorvoInstall/LinuxppcQvxx.tar"));
    EXPECT_TRUE(Logged("rm -rf /tmp/ZorvoInstall/LinuxppcQvxx.tar"));
    EXPECT_TRUE(Logged("chmod  4755 /usr/Zorvo/qvxx/qvrqvxxtty"));
    EXPECT_TRUE(Logged("chmod  4755 /usr/Zorvo/qvxx/qvsf"));
}

TEST_F(InstallRun, FreshInstallationToOptLinksUsr) {
    const ChildResult r = RunSetup({"install", "/opt/Zorvo/qvxx/"});
    ExpectInstalled(r, "/opt/Zorvo/qvxx");
    EXPECT_TRUE(IsLinkTo("/usr/Zorvo/qvxx", "/opt/Zorvo/qvxx"));
    EXPECT_EQ(Mode("/usr/Zorvo"), "775");
    EXPECT_EQ(Mode("/opt/Zorvo"), "755") << "the final permissions";
    EXPECT_EQ(Mode("/opt/Zorvo/qvxx"), "775");
    EXPECT_TRUE(Logged("ln  -s /opt/Zorvo/qvxx /usr/Zorvo/qvxx"));
}

TEST_F(InstallRun, UpgradeInPlace) {
    OldInstallation("/usr");
    const ChildResult r = RunSetup({});
    ExpectInstalled(r, "/usr/Zorvo/qvxx");
    EXPECT_EQ(ReadFileText("/usr/Zorvo/qvxx/old.dat"), "kept\n");
    EXPECT_FALSE(fs::exists("/var/spool/Zorvo")) << "no spool directories on an upgrade";
    EXPECT_EQ(ReadFileText(kLog).find("mv -f"), std::string::npos) << "nothing moved";
}

TEST_F(InstallRun, UpgradeWithAMoveToANewTarget) {
    OldInstallation("/usr");
    const ChildResult r = RunSetup({"install", "/opt"});
    ExpectInstalled(r, "/opt/Zorvo/qvxx");
    EXPECT_EQ(ReadFileText("/opt/Zorvo/qvxx/old.dat"), "kept\n") << "moved, then upgraded";
    EXPECT_TRUE(IsLinkTo("/usr/Zorvo/qvxx", "/opt/Zorvo/qvxx"));
    EXPECT_EQ(Mode("/opt/Zorvo"), "755");
    EXPECT_FALSE(fs::exists("/var/spool/Zorvo"));
    for (const char* tail : {"rm -rf  /opt/Zorvo/qvxx", "mkdir -p /opt/Zorvo",
                             "chmod  755 /opt/Zorvo", "mv -f -f /usr/Zorvo/qvxx /opt/Zorvo",
                             "rm -f /usr/Zorvo/qvxx", "ln  -s /opt/Zorvo/qvxx /usr/Zorvo/qvxx"})
        EXPECT_TRUE(Logged(tail)) << tail;
}

TEST_F(InstallRun, AMoveBackToUsrReplacesTheLink) {
    OldInstallation("/opt");
    fs::create_directories("/usr/Zorvo");
    fs::create_symlink("/opt/Zorvo/qvxx", "/usr/Zorvo/qvxx");
    const ChildResult r = RunSetup({"install", "/usr"});
    ExpectInstalled(r, "/usr/Zorvo/qvxx");
    EXPECT_FALSE(fs::is_symlink("/usr/Zorvo/qvxx")) << "the package itself lives there now";
    EXPECT_EQ(ReadFileText("/usr/Zorvo/qvxx/old.dat"), "kept\n");
    EXPECT_FALSE(fs::exists("/opt/Zorvo/qvxx"));
    EXPECT_FALSE(Logged("ln  -s /usr/Zorvo/qvxx /usr/Zorvo/qvxx"));
}

TEST_F(InstallRun, PreviousInstallationsBehindLinks) {
    // The relative link is read relative to /usr: ../../opt from /usr is
    // /opt, as it is from /usr/Zorvo.
    for (const auto& [link, app] : std::map<std::string, std::string>{
             {"/opt/Zorvo/qvxx", "/opt/Zorvo/qvxx"},
             {"../../opt/Zorvo/qvxx", "/usr/../../opt/Zorvo/qvxx"}}) {
        SCOPED_TRACE(link);
        fs::remove_all("/usr/Zorvo");
        fs::remove_all("/opt");
        fs::remove(kCalls);
        OldInstallation("/opt");
        fs::create_directories("/usr/Zorvo");
        fs::create_symlink(link, "/usr/Zorvo/qvxx");
        const ChildResult r = RunSetup({});
        ExpectInstalled(r, "/opt/Zorvo/qvxx", app);
        EXPECT_EQ(ReadFileText("/opt/Zorvo/qvxx/old.dat"), "kept\n");
        EXPECT_TRUE(IsLinkTo("/usr/Zorvo/qvxx", link)) << "the link stays as it was";
        EXPECT_EQ(ReadFileText(kLog).find("mv -f"), std::string::npos) << "nothing moved";
    }
}

TEST_F(InstallRun, ATargetThatNamesThePreviousPlaceOtherwiseIsNoMove) {
    // /usr/../../opt and /opt are one directory: moving it onto itself would
    // remove it first.
    OldInstallation("/opt");
    fs::create_directories("/usr/Zorvo");
    fs::create_symlink("../../opt/Zorvo/qvxx", "/usr/Zorvo/qvxx");
    for (const char* target : {"/opt", "//opt"}) {
        SCOPED_TRACE(target);
        fs::remove(kCalls);
        const ChildResult r = RunSetup({"install", target});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(ReadFileText("/opt/Zorvo/qvxx/old.dat"), "kept\n");
        EXPECT_EQ(ReadFileText("/opt/Zorvo/qvxx/qvsf"), "#!/bin/sh\n# new\n");
        EXPECT_EQ(ReadFileText(kLog).find("mv -f"), std::string::npos);
    }
}

TEST_F(InstallRun, NotRootInstallsNothingAndCleansUp) {
    const ChildResult r = RunSetup({}, {}, nullptr, SetupUser::Nobody);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "....." // the copies of disks, the piece, its checksums, isize and tsize
                         + SetupText(SETUP_TEXT_NOT_ROOT, "nobody", "setup") +
                         "...\n" // the clean-up
                         + Ending(SETUP_TEXT_REFUSED_NOT_ROOT));
    EXPECT_FALSE(fs::exists("/usr/Zorvo"));
    EXPECT_FALSE(fs::exists("/var/spool/Zorvo"));
    EXPECT_FALSE(fs::exists(kWork));
    EXPECT_TRUE(Logged("rm -rf  /tmp/ZorvoInstall"));
}

TEST_F(InstallRun, AnUpperCaseDisksSite) {
    BuildSite({"-U"});
    ASSERT_FALSE(fs::exists(kSite + "/disks"));
    const ChildResult r = RunSetup({});
    ExpectInstalled(r, "/usr/Zorvo/qvxx");
    for (const char* name : {"DISKS", "PKG_TAR.001", "SHA256SUMS", "ISIZE", "TSIZE"})
        EXPECT_TRUE(Logged("cp -p /srv/site/" + std::string(name) + " /tmp/ZorvoInstall")) << name;
}

TEST_F(InstallRun, TheStopWordInsideALineEndsOnlyThatLine) {
    // c does not exist: a copy of it would end the run with status 1.
    WriteFileText(kSite + "/a", "a\n");
    WriteFileText(kSite + "/d", "d\n");
    WriteFileText(kSite + "/disks", "disks pkg_tar.001 a end_of_list c\n"
                                    "\n"
                                    "d isize\ttsize\n"
                                    "end_of_list\n"
                                    "e\n");
    const ChildResult r = RunSetup({});
    ExpectInstalled(r, "/usr/Zorvo/qvxx");
    for (const char* name : {"disks", "pkg_tar.001", "a", "d", "isize", "tsize"})
        EXPECT_TRUE(Logged("cp -p /srv/site/" + std::string(name) + " /tmp/ZorvoInstall")) << name;
    const std::string log = ReadFileText(kLog);
    EXPECT_EQ(log.find("/srv/site/c "), std::string::npos);
    EXPECT_EQ(log.find("/srv/site/e "), std::string::npos);
}

TEST_F(InstallRun, AMissingDisksFileEndsWithStatusOne) {
    fs::remove(kSite + "/disks");
    const ChildResult r = RunSetup({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ERROR: can't open file, ZorvoInstall/disks\n");
    EXPECT_FALSE(fs::exists("/usr/Zorvo"));
}

TEST_F(InstallRun, DamagedSitesEndWithStatusOne) {
    struct Case {
        const char* what;
        void (*damage)();
        std::string failing; // the command line that fails
    } cases[] = {
        {"a piece that is no compressed data",
         [] {
             WriteFileText(kSite + "/pkg_tar.001", "this is no archive\n");
             SumPieces();
         },
         "uncompress  /tmp/ZorvoInstall/LinuxppcQvxx.tar.Z"},
        {"a compressed text that is no tar archive",
         [] {
             WriteFileText("/srv/plain", std::string(2000, 'x'));
             ASSERT_EQ(std::system("compress -c /srv/plain > /srv/site/pkg_tar.001"), 0);
             SumPieces();
         },
         "tar xvfp /tmp/ZorvoInstall/LinuxppcQvxx.tar"},
        {"a listed file missing from the site",
         [] {
             const std::string disks = ReadFileText(kSite + "/disks");
             WriteFileText(kSite + "/disks", "nothing.here\n" + disks);
         },
         "cp -p /srv/site/nothing.here /tmp/ZorvoInstall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildSite();
        c.damage();
        fs::remove_all(kWork);
        const ChildResult r = RunSetup({});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("ERROR: exit status "), std::string::npos) << r.out;
        const std::string log = ReadFileText(kLog);
        const std::size_t at = log.find("/" + c.failing + "\n");
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(" -c \"", at + 1), std::string::npos) << "nothing ran after it";
        EXPECT_NE(log.find("ERROR: exit status ", at), std::string::npos) << log;
        EXPECT_FALSE(fs::exists("/usr/Zorvo"));
        EXPECT_FALSE(fs::exists(kCalls)) << "a fatal failure ends the run at once";
    }
}

TEST_F(InstallRun, QuitAtTheProcessQuestionMovesAndInstallsNothing) {
    OldInstallation("/usr");
    // A link planted at the work area's name is removed as a link.
    WriteFileText("/srv/victim/precious", "precious\n");
    fs::create_symlink("/srv/victim", kWork);
    const pid_t pid = StartProgram("qvadmin");
    const ChildResult r = RunSetup({"install", "/opt"}, "2\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              RunningQuestion("qvadmin", pid) + "...\n" + Ending(SETUP_TEXT_REFUSED_PROGRAMS));
    EXPECT_EQ(ReadFileText("/usr/Zorvo/qvxx/qvsf"), "#!/bin/sh\n# old\n");
    EXPECT_FALSE(fs::exists("/opt/Zorvo"));
    EXPECT_FALSE(fs::exists(kWork) || fs::is_symlink(kWork));
    EXPECT_EQ(ReadFileText("/srv/victim/precious"), "precious\n");
}

TEST_F(InstallRun, APlantedLinkAtTheWorkAreaIsNeverFollowed) {
    WriteFileText("/srv/victim/precious", "precious\n");
    for (const char* target : {"/srv/victim", "/srv/victim/", "/srv/nothing"}) {
        SCOPED_TRACE(target);
        fs::remove(kCalls);
        fs::remove_all("/usr/Zorvo");
        fs::create_symlink(target, kWork);
        const ChildResult r = RunSetup({});
        ExpectInstalled(r, "/usr/Zorvo/qvxx");
        EXPECT_EQ(ReadFileText("/srv/victim/precious"), "precious\n");
        EXPECT_FALSE(fs::exists("/srv/victim/disks"));
        EXPECT_FALSE(fs::exists("/srv/nothing"));
    }
}

TEST_F(InstallRun, PathsTheShellWouldInterpretAreRefused) {
    const std::string shell = "' holds characters the installer cannot pass to the shell\n";
    const std::string relative = "' is not a full path (beginning with '/')\n";
    struct Case {
        std::vector<std::string> args;
        std::string path; // as the message names it
        bool relative = false;
    } cases[] = {
        {{"install", "/opt/my dir"}, "/opt/my dir"},
        {{"install", "/opt/a;reboot"}, "/opt/a;reboot"},
        {{"install", "/opt/$(id)/Zorvo/qvxx"}, "/opt/$(id)"},
        {{"/var/tmp/w`id`"}, "/var/tmp/w`id`"},
        {{"/var/tmp/a'b"}, "/var/tmp/a'b"},
        {{"/var/tmp/a\"b"}, "/var/tmp/a\"b"},
        {{"/var/tmp/a\\b"}, "/var/tmp/a\\b"},
        {{"/var/tmp/a&b"}, "/var/tmp/a&b"},
        {{"/var/tmp/a|b"}, "/var/tmp/a|b"},
        {{"/var/tmp/a>b"}, "/var/tmp/a>b"},
        {{"/var/tmp/a<b"}, "/var/tmp/a<b"},
        {{"/var/tmp/a*"}, "/var/tmp/a*"},
        {{"/var/tmp/a?"}, "/var/tmp/a?"},
        {{"/var/tmp/a(b)"}, "/var/tmp/a(b)"},
        {{"/var/tmp/a\tb"}, "/var/tmp/a\tb"},
        {{"-v", "/var/tmp/x y"}, ""}, // -v ends the run before
        // Relative paths would be taken relative to the work area.
        {{"install", "opt"}, "opt", true},
        {{"install", "Zorvo/qvxx"}, "", true},
        {{"work"}, "work", true},
        {{"./"}, "./", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ChildResult r = RunSetup(c.args);
        if (c.path.empty() && !c.relative) {
            EXPECT_EQ(r.status, 0);
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "setup: the path '" + c.path + (c.relative ? relative : shell));
        EXPECT_FALSE(fs::exists(kWork));
        EXPECT_FALSE(fs::exists(kSite + "/ZorvoInstall"));
        if (!c.relative) {
            EXPECT_FALSE(fs::exists(c.path)) << "the work-area directory was not made";
        }
        EXPECT_FALSE(fs::exists("/opt/Zorvo"));
        EXPECT_FALSE(fs::exists("/usr/Zorvo"));
    }
    // A previous installation behind a link to such a place.
    fs::create_directories("/usr/Zorvo");
    fs::create_symlink("/srv/a b/Zorvo/qvxx", "/usr/Zorvo/qvxx");
    const ChildResult r = RunSetup({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "setup: the path '/srv/a b" + shell);
    EXPECT_FALSE(fs::exists(kWork));
}

// --- Hostile sites ------------------------------------------------------------------

TEST_F(InstallRun, DisksNamesTheShellWouldInterpretAreRefusedBeforeAnyCopy) {
    for (const std::string name :
         {"x;touch${IFS}/srv/pwned", "x>/srv/pwned", "`touch${IFS}/srv/pwned`", "$(id)", "a'b"}) {
        SCOPED_TRACE(name);
        const std::string disks = ReadFileText(kSite + "/disks");
        WriteFileText(kSite + "/disks", "disks pkg_tar.001 " + name + "\n" + disks);
        fs::remove(kLog);
        const ChildResult r = RunSetup({});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(r.out.starts_with("ERROR: the entry '" + name +
                                      "' of the disks file /srv/site/disks holds characters the "
                                      "installer cannot pass to the shell\n"))
            << r.out;
        EXPECT_EQ(ReadFileText(kLog).find("cp -p"), std::string::npos) << "nothing was copied";
        EXPECT_FALSE(fs::exists("/srv/pwned"));
        EXPECT_FALSE(fs::exists(kWork));
        EXPECT_FALSE(fs::exists("/usr/Zorvo"));
        WriteFileText(kSite + "/disks", disks);
    }
}

TEST_F(InstallRun, PiecesSeparatedByTabsAreCopiedAndJoinedAlike) {
    // Pieces of 1K: several of them, each glued to the next by a tab.
    WriteFileText(kTree + "/pkg/lib/big.dat", std::string(6000, 'b') + "\n");
    for (int i = 0; i < 200; ++i)
        WriteFileText(kTree + "/pkg/lib/f" + std::to_string(i), std::to_string(i * 7919) + "\n");
    BuildSite({"-b", "1K"});
    std::string disks = ReadFileText(kSite + "/disks");
    ASSERT_NE(disks.find("pkg_tar.003"), std::string::npos) << disks;
    for (std::size_t at = disks.find("\npkg_tar."); at != std::string::npos;
         at = disks.find("\npkg_tar.", at))
        disks[at] = '\t';
    WriteFileText(kSite + "/disks", disks);
    const ChildResult r = RunSetup({});
    ExpectInstalled(r, "/usr/Zorvo/qvxx");
    EXPECT_EQ(ReadFileText("/usr/Zorvo/qvxx/lib/f199"), std::to_string(199 * 7919) + "\n");
    EXPECT_EQ(ReadFileText("/usr/Zorvo/qvxx/lib/big.dat"), std::string(6000, 'b') + "\n");
}

TEST_F(InstallRun, PiecesThatDoNotMatchTheChecksumFileEndTheRunBeforeUnpacking) {
    struct Case {
        const char* what;
        void (*damage)();
        std::string error;
    } cases[] = {
        {"a changed piece", [] { std::ofstream(kSite + "/pkg_tar.001", std::ios::app) << 'x'; },
         "the piece pkg_tar.001 does not match its checksum in sha256sums: it was changed"},
        {"a missing piece",
         [] {
             std::ofstream(kSite + "/sha256sums", std::ios::app)
                 << std::string(64, '0') << "  pkg_tar.002\n";
         },
         "the piece pkg_tar.002 listed in the checksum file sha256sums is missing"},
        {"an extra piece",
         [] {
             WriteFileText(kSite + "/pkg_tar.002", "extra");
             const std::string disks = ReadFileText(kSite + "/disks");
             WriteFileText(kSite + "/disks", "pkg_tar.002\n" + disks);
         },
         "the piece pkg_tar.002 is not listed in the checksum file sha256sums"},
        {"a damaged checksum file",
         [] { WriteFileText(kSite + "/sha256sums", "not a checksum\n"); },
         "line 1 of the checksum file sha256sums is no checksum line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildSite();
        c.damage();
        fs::remove(kLog);
        const ChildResult r = RunSetup({});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("\nERROR: " + c.error + "\n"), std::string::npos) << r.out;
        const std::string log = ReadFileText(kLog);
        EXPECT_NE(log.find("ERROR: " + c.error + "\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("uncompress"), std::string::npos) << "nothing was unpacked";
        EXPECT_FALSE(fs::exists("/usr/Zorvo"));
    }
    // A site without the checksum file installs as before.
    BuildSite();
    fs::remove(kSite + "/sha256sums");
    std::string disks = ReadFileText(kSite + "/disks");
    disks.erase(disks.find("sha256sums\n"), 11);
    WriteFileText(kSite + "/disks", disks);
    ExpectInstalled(RunSetup({}), "/usr/Zorvo/qvxx");
}

TEST_F(InstallRun, APermissiveUmaskLeavesNoDirectoryWritableByOthers) {
    // uncompress records the modes of the work area and the directory made
    // for it while the archive lies there.
    WriteFileText("/usr/sbin/uncompress",
                  "#!/bin/sh\nstat -c %a /srv/wa /srv/wa/ZorvoInstall > /srv/modes\n"
                  "exec /usr/bin/uncompress \"$@\"\n",
                  0755);
    const ChildResult r = RunInChild([] {
        umask(0);
        if (chdir(kSite.c_str()) != 0)
            _exit(126);
        execl(kSetup.c_str(), kSetup.c_str(), "/srv/wa", static_cast<char*>(nullptr));
        _exit(127);
    });
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(ReadFileText("/srv/modes"), "755\n755\n");
    EXPECT_EQ(Mode("/usr/Zorvo/qvxx/lib/data.txt"), "644");
    EXPECT_EQ(Mode("/var/spool/Zorvo"), "775") << "modes the installer sets stay";
}

TEST_F(InstallRun, OnlyAComponentNamedLikeTheMakerOrProductCutsTheTarget) {
    ExpectInstalled(RunSetup({"install", "/opt/myqvxxtools"}), "/opt/myqvxxtools/Zorvo/qvxx");
    EXPECT_TRUE(IsLinkTo("/usr/Zorvo/qvxx", "/opt/myqvxxtools/Zorvo/qvxx"));
    // The previous installation behind the link is found where it is.
    fs::remove(kCalls);
    const ChildResult again = RunSetup({});
    ExpectInstalled(again, "/opt/myqvxxtools/Zorvo/qvxx");
    EXPECT_EQ(ReadFileText(kLog).find("mv -f"), std::string::npos);
    EXPECT_FALSE(fs::exists("/opt/my"));
}

TEST_F(InstallRun, AWorkAreaDirectoryWithTrailingSlashesIsTakenAsItIs) {
    fs::create_directories("/var/tmp");
    const ChildResult r = RunSetup({"/var/tmp//"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    EXPECT_TRUE(Logged("cp -p /srv/site/disks /var/tmp/ZorvoInstall")) << ReadFileText(kLog);
    EXPECT_EQ(ReadFileText("/usr/Zorvo/qvxx/lib/data.txt"), "new\n");
    EXPECT_FALSE(fs::exists("/var/tmp/ZorvoInstall"));
}

// --- Runs again, upgrades, and how a run ends -----------------------------------

// The summary of an installation in /usr with the count of warnings.
std::string Summary(int warnings) {
    return ::Summary("/usr/Zorvo/qvxx", warnings);
}

// The lines of text.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What an installation leaves on the host, entry by entry below the places
// the demo writes: type, mode, owner, group, and the content of a file or the
// target of a link. The log of the demo's stand-in programs, which the
// clean-up appends to on every run, is left out.
const std::vector<std::string> kDemoPlaces = {"/usr/Zorvo", "/usr/bin/qvqadmin",
                                              "/usr/sbin/OmbrinD", "/usr/share/doc/zorvo-qvxx",
                                              "/var/spool/Zorvo"};

std::map<std::string, std::string> Snapshot(const std::vector<std::string>& places = kDemoPlaces) {
    std::map<std::string, std::string> entries;
    for (const std::string& root : places) {
        std::vector<fs::path> paths{root};
        if (fs::is_directory(fs::symlink_status(root)))
            for (const auto& e : fs::recursive_directory_iterator(root))
                paths.push_back(e.path());
        for (const fs::path& p : paths) {
            if (p == "/usr/Zorvo/qvxx/log/calls.log")
                continue;
            struct stat st {};
            if (lstat(p.c_str(), &st) != 0)
                continue;
            char head[64];
            std::snprintf(head, sizeof head, "%o %u:%u ", static_cast<unsigned>(st.st_mode),
                          static_cast<unsigned>(st.st_uid), static_cast<unsigned>(st.st_gid));
            std::string what = head;
            if (S_ISLNK(st.st_mode))
                what += "-> " + fs::read_symlink(p).string();
            else if (S_ISREG(st.st_mode))
                what += ReadFileText(p);
            // The installation record names the stand-ins' log too.
            if (p == "/usr/Zorvo/qvxx/.qv_record") {
                std::string kept;
                for (const std::string& line : LinesOf(what))
                    if (!line.ends_with(" A/log/calls.log"))
                        kept += line + "\n";
                what = kept;
            }
            entries[p.string()] = what;
        }
    }
    return entries;
}

// Makes an install site at kSite from a copy of the demo, with the files of
// data/demo-v2 laid over it for the second version.
void BuildDemoSite(int version) {
    fs::remove_all(kTree);
    fs::copy(SourceDir() + "/data/demo", kTree, fs::copy_options::recursive);
    if (version == 2)
        fs::copy(SourceDir() + "/data/demo-v2/pkg", kTree + "/pkg",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    BuildSite();
}

// Removes everything an installation of the demo made.
void RemoveDemo() {
    for (const char* path : {"/usr/Zorvo", "/usr/bin/qvqadmin", "/usr/sbin/OmbrinD",
                             "/usr/share/doc/zorvo-qvxx", "/var/spool/Zorvo", "/tmp/setup.log"})
        fs::remove_all(path);
}

// The answer to the question about the older daemon that a second run asks.
constexpr std::string_view kYes = "y\n";

// What lies in the places an installation may touch, one level deep (the
// host's own directories are large): path, mode and owner of each entry.
std::map<std::string, std::string> HostListing() {
    std::map<std::string, std::string> entries;
    const auto note = [&](const fs::path& p) {
        struct stat st {};
        if (lstat(p.c_str(), &st) == 0)
            entries[p.string()] = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) +
                                  ":" + std::to_string(st.st_gid);
    };
    for (const char* dir : {"/usr", "/usr/bin", "/usr/sbin", "/usr/share/doc", "/var/spool"}) {
        note(dir);
        for (const auto& e : fs::directory_iterator(dir))
            note(e.path());
    }
    return entries;
}

// The installation record: what the demo installed is listed, verifies clean
// and is removed again, leaving the host as it was.
TEST_F(InstallRun, TheRecordListsVerifiesAndRemovesAnInstallation) {
    RemoveDemo();
    const std::map<std::string, std::string> before = HostListing();
    BuildDemoSite(1);
    ASSERT_EQ(RunSetup({}).status, 0);

    const ChildResult list = RunSetup({"--list"});
    EXPECT_EQ(list.status, 0) << list.err;
    std::vector<std::string> listed = LinesOf(list.out);
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> installed;
    for (const auto& [path, what] : Snapshot())
        if (path != "/usr/Zorvo/qvxx/.qv_record") // the record itself
            installed.push_back(path);
    installed.push_back("/usr/Zorvo/qvxx/log/calls.log");
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(listed, installed);

    const ChildResult clean = RunSetup({"--verify"});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");

    const ChildResult removed = RunSetup({"--uninstall"}, kYes);
    EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
    EXPECT_EQ(removed.err, "");
    EXPECT_TRUE(removed.out.ends_with(SetupText(SETUP_TEXT_UNINSTALLED, "/usr/Zorvo/qvxx",
                                                static_cast<int>(installed.size()), kLog.c_str())))
        << removed.out;
    EXPECT_EQ(HostListing(), before);
    EXPECT_EQ(RunSetup({"--verify"}).status, 1) << "no record any more";
}

// What the administrator changed is named by --verify and kept by
// --uninstall; "n" removes nothing.
TEST_F(InstallRun, VerifyNamesChangesAndUninstallKeepsChangedFiles) {
    RemoveDemo();
    BuildDemoSite(1);
    ASSERT_EQ(RunSetup({}).status, 0);
    const std::string app = "/usr/Zorvo/qvxx";
    ASSERT_EQ(chmod((app + "/qvsf").c_str(), 0700), 0);
    WriteFileText(app + "/qvxx.conf", "the administrator's own\n", 0640);
    ASSERT_EQ(chown((app + "/qvxx.conf").c_str(), 0, 0), 0);
    fs::remove(app + "/ppd/ZQV100.ppd");
    fs::remove("/usr/sbin/OmbrinD");
    fs::create_symlink("/elsewhere", "/usr/sbin/OmbrinD");
    const ChildResult verify = RunSetup({"--verify"});
    EXPECT_EQ(verify.status, 1);
    EXPECT_EQ(verify.out, app + "/ppd/ZQV100.ppd: missing\n" + app + "/qvsf: mode\n" + app +
                              "/qvxx.conf: content, group\n/usr/sbin/OmbrinD: link target\n");

    const ChildResult no = RunSetup({"--uninstall"}, "n\n");
    EXPECT_EQ(no.status, 0);
    EXPECT_TRUE(no.out.ends_with(SetupText(SETUP_TEXT_UNINSTALL_NOT_CONFIRMED))) << no.out;
    EXPECT_TRUE(fs::exists(app + "/qvsf"));

    const ChildResult yes = RunSetup({"--uninstall"}, kYes);
    EXPECT_EQ(yes.status, 0) << yes.out << yes.err;
    EXPECT_NE(yes.out.find(SetupText(SETUP_TEXT_UNINSTALL_SAVED, (app + "/qvxx.conf").c_str(),
                                     (app + "/qvxx.conf.save").c_str())),
              std::string::npos)
        << yes.out;
    EXPECT_EQ(ReadFileText(app + "/qvxx.conf.save"), "the administrator's own\n");
    EXPECT_FALSE(fs::exists(app + "/qvsf"));
    EXPECT_EQ(fs::read_symlink("/usr/sbin/OmbrinD"), "/elsewhere") << "not the package's link";
}

// The host's trees that an installation may write to, whole, entry by
// entry: type, mode, owner, group, and the size, time and target of a file
// or link. Left out are what the host itself may change meanwhile below
// the sandbox (the logs, caches and scratch of /var, this clone and its
// build) and the times of directories (adding and removing an entry changes
// them).
// An entry of the host as the tree comparisons note it at path p: type and
// permission bits, owner and group, the target of a link, and the size and
// time (the member of stat given) of what sized() takes.
template <typename Sized>
void NoteHostEntry(std::map<std::string, std::string>& entries, const fs::path& p,
                   timespec stat::*time, Sized sized) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0)
        return;
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" +
                       std::to_string(st.st_gid);
    if (S_ISLNK(st.st_mode))
        what += " -> " + fs::read_symlink(p).string();
    else if (sized(st.st_mode))
        what += " " + std::to_string(st.st_size) + " " + std::to_string((st.*time).tv_sec) + "." +
                std::to_string((st.*time).tv_nsec);
    entries[p.string()] = what;
}

std::map<std::string, std::string> WholeHost() {
    const std::vector<std::string> skipped = {"/var/log", "/var/cache", "/var/tmp", SourceDir(),
                                              BinaryDir()};
    std::map<std::string, std::string> entries;
    const auto note = [&entries](const fs::path& p) {
        NoteHostEntry(entries, p, &stat::st_mtim, [](mode_t m) { return S_ISREG(m); });
    };
    for (const char* root : {"/usr", "/etc", "/var", "/opt", "/srv"}) {
        note(root);
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (std::find(skipped.begin(), skipped.end(), it->path().string()) != skipped.end()) {
                it.disable_recursion_pending();
                continue;
            }
            note(it->path());
        }
    }
    return entries;
}

// A package made of real files of several kinds (a program, a script, PPD
// files, a library with its link name, a hard link, an empty directory,
// links placed outside the application directory) installs as the tree
// has them, verifies clean, names each kind of change an administrator can
// make, and its removal leaves the whole host as it was before, but for the
// file the administrator changed, kept as NAME.save.
TEST_F(InstallRun, APackageOfRealFilesIsInstalledVerifiedAndRemovedToTheHostAsBefore) {
    RemoveDemo();
    const std::string app = "/usr/Zorvo/qvxx";
    const std::string ppdRoot = "/usr/share/zorvo-test-ppd";
    const std::string ppd = ppdRoot + "/models";
    fs::remove_all(kTree);
    fs::remove_all(ppdRoot);
    fs::remove_all("/var/lib/zorvo-test");
    fs::remove("/usr/bin/zvfilter");
    WriteFileText(kTree + "/pkg/pkg.list", "c zvfilter mode 755\n"
                                           "c zvwrapper mode 755\n"
                                           "dir lib mode 755\n"
                                           "makedir " +
                                               ppdRoot +
                                               " mode 755\n"
                                               "dirto ppd " +
                                               ppd +
                                               "\n"
                                               "makedir /var/lib/zorvo-test mode 750\n"
                                               "symlink /usr/bin/zvfilter " +
                                               app + "/zvfilter\n");
    fs::copy_file("/bin/true", kTree + "/pkg/zvfilter");
    WriteFileText(kTree + "/pkg/zvwrapper", "#!/bin/sh\nexec " + app + "/zvfilter \"$@\"\n", 0755);
    fs::create_directories(kTree + "/pkg/lib/cache");
    fs::copy_file("/bin/true", kTree + "/pkg/lib/libzv.so.1.0");
    fs::create_symlink("libzv.so.1.0", kTree + "/pkg/lib/libzv.so.1");
    WriteFileText(kTree + "/pkg/lib/zv.dat", "colour tables\n");
    fs::create_hard_link(kTree + "/pkg/lib/zv.dat", kTree + "/pkg/lib/zv-copy.dat");
    for (const char* model : {"ZVT100", "ZVT200"})
        WriteFileText(kTree + "/pkg/ppd/" + model + ".ppd",
                      std::string("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n"
                                  "*Manufacturer: \"Zorvo\"\n*ModelName: \"Zorvo ") +
                          model + "\"\n*cupsFilter: \"application/vnd.cups-raster 0 zvfilter\"\n");
    fs::create_symlink("ZVT100.ppd", kTree + "/pkg/ppd/default.ppd");
    BuildSite();
    const std::map<std::string, std::string> before = WholeHost();

    const ChildResult r = RunSetup({});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(std::system((app + "/zvwrapper").c_str()), 0) << "the program runs";
    EXPECT_EQ(fs::read_symlink(app + "/lib/libzv.so.1"), "libzv.so.1.0");
    EXPECT_EQ(fs::read_symlink(ppd + "/default.ppd"), "ZVT100.ppd");
    EXPECT_EQ(fs::read_symlink("/usr/bin/zvfilter"), app + "/zvfilter");
    EXPECT_TRUE(fs::equivalent(app + "/lib/zv.dat", app + "/lib/zv-copy.dat"));
    EXPECT_TRUE(fs::is_empty(app + "/lib/cache"));
    EXPECT_EQ(Mode("/var/lib/zorvo-test"), "750");
    const ChildResult clean = RunSetup({"--verify"});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");

    // What an administrator may do to it, each named by --verify.
    ASSERT_EQ(chmod((app + "/zvwrapper").c_str(), 0700), 0);
    WriteFileText(ppd + "/ZVT200.ppd", "*PPD-Adobe: \"4.3\"\n");
    ASSERT_EQ(chown((app + "/lib/zv.dat").c_str(), 65534, 0), 0);
    fs::remove(app + "/lib/libzv.so.1.0");
    const ChildResult verify = RunSetup({"--verify"});
    EXPECT_EQ(verify.status, 1);
    EXPECT_EQ(verify.out, app + "/lib/libzv.so.1.0: missing\n" + app + "/lib/zv-copy.dat: owner\n" +
                              app + "/lib/zv.dat: owner\n" + app + "/zvwrapper: mode\n" + ppd +
                              "/ZVT200.ppd: content\n");

    // A second run puts back what it can; the administrator's own content
    // stays, still named, with the package's version beside it.
    ASSERT_EQ(RunSetup({}, kYes).status, 0);
    EXPECT_EQ(RunSetup({"--verify"}).out, ppd + "/ZVT200.ppd: content\n");
    EXPECT_EQ(ReadFileText(ppd + "/ZVT200.ppd"), "*PPD-Adobe: \"4.3\"\n");
    EXPECT_EQ(ReadFileText(ppd + "/ZVT200.ppd.new"), ReadFileText(kTree + "/pkg/ppd/ZVT200.ppd"));

    // The removal keeps that file as NAME.save, and nothing else is left.
    const ChildResult removed = RunSetup({"--uninstall"}, kYes);
    EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
    EXPECT_NE(removed.out.find(SetupText(SETUP_TEXT_UNINSTALL_SAVED, (ppd + "/ZVT200.ppd").c_str(),
                                         (ppd + "/ZVT200.ppd.save").c_str())),
              std::string::npos)
        << removed.out;
    EXPECT_EQ(ReadFileText(ppd + "/ZVT200.ppd.save"), "*PPD-Adobe: \"4.3\"\n");
    std::map<std::string, std::string> after = WholeHost();
    std::vector<std::string> left, gone;
    for (const auto& [path, what] : after)
        if (!before.contains(path))
            left.push_back(path);
    for (const auto& [path, what] : before)
        if (!after.contains(path))
            gone.push_back(path);
    EXPECT_EQ(left, (std::vector<std::string>{ppdRoot, ppd, ppd + "/ZVT200.ppd.save"}));
    EXPECT_EQ(gone, std::vector<std::string>{});
    fs::remove_all(ppdRoot);
    EXPECT_EQ(WholeHost(), before) << "every entry the host had is as it was";
}

// Files that stand where the package list would write outside the
// application directory (a launcher's name, a file of a dirto tree) and that
// are no earlier installation's refuse the installation, with nothing
// changed; --force-overwrite takes them over and the summary counts them.
TEST_F(InstallRun, ForeignFilesAreNeverReplacedUnlessTakenOver) {
    RemoveDemo();
    BuildDemoSite(1);
    WriteFileText("/usr/bin/qvqadmin", "the administrator's own\n", 0755);
    WriteFileText("/usr/share/doc/zorvo-qvxx/README", "another package's\n", 0644);
    const std::map<std::string, std::string> before = HostListing();
    const ChildResult r = RunSetup({});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        r.out.ends_with(".\n" + SetupText(SETUP_TEXT_FOREIGN_PATH, "/usr/bin/qvqadmin") +
                        SetupText(SETUP_TEXT_FOREIGN_PATH, "/usr/share/doc/zorvo-qvxx/README") +
                        SetupText(SETUP_TEXT_REFUSED_FOREIGN, 2, kLog.c_str())))
        << r.out;
    EXPECT_EQ(HostListing(), before);
    EXPECT_FALSE(fs::exists("/usr/Zorvo"));
    EXPECT_FALSE(fs::exists(kWork)) << "the work area is removed";
    EXPECT_EQ(ReadFileText("/usr/bin/qvqadmin"), "the administrator's own\n");
    EXPECT_EQ(ReadFileText("/usr/share/doc/zorvo-qvxx/README"), "another package's\n");

    const ChildResult forced = RunSetup({"--force-overwrite"});
    EXPECT_EQ(forced.status, 0) << forced.out;
    EXPECT_TRUE(forced.out.ends_with(
        SetupText(SETUP_TEXT_SUMMARY_TAKEN_OVER, "/usr/Zorvo/qvxx", 0, 2, kLog.c_str())))
        << forced.out;
    EXPECT_NE(ReadFileText("/usr/bin/qvqadmin"), "the administrator's own\n");
    EXPECT_EQ(RunSetup({"--verify"}).out, "") << "taken over and recorded";
    // From now on they are the package's: a second run replaces them quietly.
    EXPECT_TRUE(RunSetup({}, kYes).out.ends_with(
        SetupText(SETUP_TEXT_SUMMARY_UNCHANGED, "/usr/Zorvo/qvxx", 0, kLog.c_str())));
}

// An upgrade removes what the earlier package installed and the new one no
// longer does, but keeps what the administrator changed and what the
// package's programs wrote; the record is then that of the new version.
TEST_F(InstallRun, AnUpgradeRemovesWhatTheNewPackageNoLongerInstalls) {
    const std::string app = "/usr/Zorvo/qvxx";
    const std::string extra = "c gone.conf\nc changed.conf\nc tool bat zv-tool\n";
    WriteFileText(kTree + "/pkg/pkg.list", ReadFileText(kTree + "/pkg/pkg.list") + extra);
    WriteFileText(kTree + "/pkg/lib/old.txt", "old\n");
    WriteFileText(kTree + "/pkg/gone.conf", "gone\n");
    WriteFileText(kTree + "/pkg/changed.conf", "v1\n");
    WriteFileText(kTree + "/pkg/tool", "#!/bin/sh\n", 0755);
    BuildSite();
    ASSERT_EQ(RunSetup({}).status, 0);
    ASSERT_TRUE(fs::exists("/usr/bin/zv-tool"));
    WriteFileText(app + "/changed.conf", "the administrator's\n");
    WriteFileText(app + "/lib/runtime.dat", "the programs' own\n");

    WritePackage("v2"); // without old.txt, the three files and the launcher
    BuildSite();
    const ChildResult r = RunSetup({});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.out.ends_with(Summary(0))) << r.out;
    for (const std::string& gone :
         {app + "/lib/old.txt", app + "/gone.conf", app + "/tool", std::string("/usr/bin/zv-tool")})
        EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
    EXPECT_EQ(ReadFileText(app + "/changed.conf"), "the administrator's\n");
    EXPECT_EQ(ReadFileText(app + "/lib/runtime.dat"), "the programs' own\n");
    EXPECT_EQ(ReadFileText(app + "/lib/data.txt"), "v2\n");
    const std::string log = ReadFileText(kLog);
    for (const std::string& gone : {app + "/gone.conf", std::string("/usr/bin/zv-tool")})
        EXPECT_NE(log.find("\nremoved " + gone + ": the package no longer installs it\n"),
                  std::string::npos)
            << log;
    const ChildResult verify = RunSetup({"--verify"});
    EXPECT_EQ(verify.status, 0) << verify.out;

    // The same package again: nothing to change, and the summary says so.
    const ChildResult again = RunSetup({});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(
        again.out.ends_with(SetupText(SETUP_TEXT_SUMMARY_UNCHANGED, app.c_str(), 0, kLog.c_str())))
        << again.out;
}

// --report FILE: one JSON object at the end of every run, whatever came of
// it; each outcome with its counts.
TEST_F(InstallRun, TheReportSaysWhatCameOfEachRun) {
    const std::string report = "/srv/report.json";
    const auto field = [&](const std::string& key) {
        const std::string text = ReadFileText(report);
        const std::size_t at = text.find("\n  \"" + key + "\": ");
        if (at == std::string::npos)
            return std::string("(none)");
        const std::size_t from = at + key.size() + 7;
        std::string value = text.substr(from, text.find('\n', from) - from);
        if (value.ends_with(","))
            value.pop_back();
        return value;
    };
    ASSERT_EQ(RunSetup({"--report", report}).status, 0);
    const std::size_t entries = LinesOf(RunSetup({"--list"}).out).size();
    EXPECT_EQ(ReadFileText(report), "{\n"
                                    "  \"outcome\": \"installed\",\n"
                                    "  \"status\": 0,\n"
                                    "  \"version_before\": null,\n"
                                    "  \"version_after\": \"3.01.67\",\n"
                                    "  \"target\": \"/usr/Zorvo/qvxx\",\n"
                                    "  \"created\": " +
                                        std::to_string(entries) +
                                        ",\n"
                                        "  \"changed\": 0,\n"
                                        "  \"removed\": 0,\n"
                                        "  \"kept\": [],\n"
                                        "  \"warnings\": [],\n"
                                        "  \"failed_command\": null,\n"
                                        "  \"failure\": null,\n"
                                        "  \"run_log\": \"/tmp/setup.log\"\n"
                                        "}\n");

    // The keys are those the installed schema requires, in its order.
    const std::string schema = ReadFileText(SourceDir() + "/setup/setup-report.schema.json");
    const std::size_t from = schema.find("\"required\": [");
    const std::string required = schema.substr(from, schema.find(']', from) - from);
    std::string keys, listed;
    for (const std::string& line : LinesOf(ReadFileText(report)))
        if (line.starts_with("  \""))
            keys += line.substr(2, line.find(':') - 2) + ",";
    for (std::size_t at = required.find('"', 12); at != std::string::npos;
         at = required.find('"', required.find('"', at + 1) + 1))
        listed += required.substr(at, required.find('"', at + 1) - at + 1) + ",";
    EXPECT_NE(keys, "");
    EXPECT_EQ(keys, listed);

    // A relative name is taken from where the installer was started (the
    // site), though the run ends in another directory.
    fs::remove("/srv/site/relative.json");
    ASSERT_EQ(RunSetup({"--report", "relative.json"}).status, 0);
    fs::rename("/srv/site/relative.json", report);
    EXPECT_EQ(field("outcome"), "\"unchanged\"");
    EXPECT_EQ(field("version_before"), "\"3.01.67\"");
    EXPECT_EQ(field("created") + field("changed") + field("removed"), "000");

    WritePackage("v2"); // three files of other content, and no lib/data.txt
    fs::remove(kTree + "/pkg/lib/data.txt");
    BuildSite();
    ASSERT_EQ(RunSetup({"--report", report}).status, 0);
    EXPECT_EQ(field("outcome"), "\"upgraded\"");
    EXPECT_EQ(field("created") + field("changed") + field("removed"), "021");

    const pid_t pid = StartProgram("qvsf");
    ASSERT_EQ(RunSetup({"--report", report, "--no-wait"}).status, 0);
    EXPECT_EQ(field("outcome"), "\"refused\"");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    // A package list line whose attribute fails ends the run with status 1.
    WriteFileText(kTree + "/pkg/pkg.list",
                  ReadFileText(kTree + "/pkg/pkg.list") + "c qvsf owner no-such-user\n");
    BuildSite({"--force"});
    ASSERT_EQ(RunSetup({"--report", report}).status, 1);
    EXPECT_EQ(field("outcome"), "\"failed\"");
    EXPECT_EQ(field("status"), "1");
    EXPECT_NE(field("failed_command").find("chown"), std::string::npos) << field("failed_command");

    ASSERT_EQ(RunSetup({"--uninstall", "--yes", "--report", report}).status, 0);
    EXPECT_EQ(field("outcome"), "\"removed\"");
    EXPECT_EQ(field("version_after"), "null");
    EXPECT_NE(field("removed"), "0");
}

// Every entry below the places an installation may touch, by path: type and
// permission bits, owner, and of a file its size and time of change, of a link
// its target (the times of directories change with what they hold, and the
// dry run makes and removes its private directory in /tmp). /etc, /var, /opt,
// /srv and /tmp are walked whole; of /usr (large) the directories the package
// writes into, one level deep (Snapshot holds the package's own places whole).
// /var/tmp is left out: the sandboxes of other tests come and go there.
std::map<std::string, std::string> HostTree() {
    std::map<std::string, std::string> entries;
    const auto note = [&entries](const fs::path& p) {
        NoteHostEntry(entries, p, &stat::st_ctim, [](mode_t m) { return !S_ISDIR(m); });
    };
    for (const char* top : {"/etc", "/var", "/opt", "/srv", "/tmp"}) {
        if (!fs::exists(top))
            continue;
        note(top);
        for (auto it = fs::recursive_directory_iterator(top); it != fs::end(it); ++it) {
            if (it->path() == "/var/tmp")
                it.disable_recursion_pending();
            note(it->path());
        }
    }
    for (const char* dir : {"/usr", "/usr/bin", "/usr/sbin", "/usr/share", "/usr/share/doc"}) {
        note(dir);
        for (const auto& e : fs::directory_iterator(dir))
            note(e.path());
    }
    return entries;
}

// The entries that differ between two trees: "- path what" for the first,
// "+ path what" for the second.
std::vector<std::string> TreeChanges(const std::map<std::string, std::string>& was,
                                     const std::map<std::string, std::string>& is) {
    std::vector<std::string> changes;
    for (const auto& [path, what] : was)
        if (!is.contains(path) || is.at(path) != what)
            changes.push_back("- " + path + " " + what);
    for (const auto& [path, what] : is)
        if (!was.contains(path) || was.at(path) != what)
            changes.push_back("+ " + path + " " + what);
    return changes;
}

// The strings of the array `key` of a report's plan, in their order.
std::vector<std::string> PlanList(const std::string& report, const std::string& key) {
    std::vector<std::string> items;
    const std::size_t from = report.find("\"" + key + "\": [");
    if (from == std::string::npos)
        return {"(no " + key + ")"};
    const std::size_t end = report.find(']', from);
    for (std::size_t at = report.find('"', from + key.size() + 4); at < end;) {
        const std::size_t close = report.find('"', at + 1);
        items.push_back(report.substr(at + 1, close - at - 1));
        at = report.find('"', close + 1);
    }
    return items;
}

std::string ReportField(const std::string& report, const std::string& key) {
    const std::size_t at = report.find("\n  \"" + key + "\": ");
    if (at == std::string::npos)
        return "(none)";
    const std::size_t from = at + key.size() + 7;
    std::string value = report.substr(from, report.find('\n', from) - from);
    if (value.ends_with(","))
        value.pop_back();
    return value;
}

// A dry run shows what the same run then does, and changes nothing: after it
// the host is as it was, file by file, and a real run with the same
// arguments creates, changes and removes exactly the entries of its plan.
TEST_F(InstallRun, ADryRunShowsThePlanOfTheRunAndChangesNothing) {
    struct Case {
        const char* title;
        int installed; // the demo's version installed before (0: none)
        int site;      // the version of the site the run is made from
        std::vector<std::string> args;
        const char* outcome;
    };
    const Case cases[] = {
        {"a first installation", 0, 1, {}, "\"installed\""},
        {"the same package again", 1, 1, {}, "\"unchanged\""},
        {"an upgrade", 1, 2, {}, "\"upgraded\""},
        {"a removal", 1, 1, {"--uninstall"}, "\"removed\""},
    };
    const std::string dry = "/root/dry.json", real = "/root/real.json";
    // What the package's stand-in programs log changes with every run; a
    // removal removes it with the rest.
    const auto without_calls = [](std::vector<std::string> paths) {
        std::erase(paths, "/usr/Zorvo/qvxx/log/calls.log");
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        RemoveDemo();
        if (c.installed) {
            BuildDemoSite(c.installed);
            ASSERT_EQ(RunSetup({"--yes"}).status, 0);
        }
        BuildDemoSite(c.site);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--yes", "--report"});

        const std::map<std::string, std::string> host = HostTree();
        const std::map<std::string, std::string> demo = Snapshot();
        std::vector<std::string> dryArgs = args;
        dryArgs.insert(dryArgs.end(), {dry, "--dry-run"});
        const ChildResult planned = RunSetup(dryArgs);
        EXPECT_EQ(planned.status, 0) << planned.out << planned.err;
        EXPECT_EQ(planned.err, "");
        EXPECT_EQ(TreeChanges(host, HostTree()), std::vector<std::string>{});
        EXPECT_EQ(Snapshot(), demo);

        const std::string report = ReadFileText(dry);
        EXPECT_EQ(ReportField(report, "outcome"), c.outcome);
        EXPECT_EQ(ReportField(report, "run_log"), "null");
        EXPECT_EQ(ReportField(report, "dry_run"), "true");
        const std::vector<std::string> create = PlanList(report, "create"),
                                       change = PlanList(report, "change"),
                                       remove = PlanList(report, "remove");
        EXPECT_EQ(ReportField(report, "created"), std::to_string(create.size()));
        EXPECT_EQ(ReportField(report, "changed"), std::to_string(change.size()));
        EXPECT_EQ(ReportField(report, "removed"), std::to_string(remove.size()));
        std::string shown =
            SetupText(SETUP_TEXT_DRY_RUN_PLAN, static_cast<int>(create.size()),
                      static_cast<int>(change.size()), static_cast<int>(remove.size()));
        for (const auto& [mark, paths] :
             {std::pair{"+", &create}, std::pair{"~", &change}, std::pair{"-", &remove}})
            for (const std::string& p : *paths)
                shown += std::string("  ") + mark + " " + p + "\n";
        EXPECT_TRUE(planned.out.ends_with(shown)) << planned.out;

        args.push_back(real);
        const ChildResult done = RunSetup(args);
        EXPECT_EQ(done.status, 0) << done.out << done.err;
        EXPECT_EQ(ReportField(ReadFileText(real), "outcome"), c.outcome);
        std::vector<std::string> created, changed, removed;
        const std::map<std::string, std::string> after = Snapshot();
        for (const auto& [path, what] : after)
            if (!demo.contains(path))
                created.push_back(path);
            else if (demo.at(path) != what)
                changed.push_back(path);
        for (const auto& [path, what] : demo)
            if (!after.contains(path))
                removed.push_back(path);
        // The record itself is no entry of the record.
        for (auto* list : {&created, &changed, &removed})
            std::erase(*list, "/usr/Zorvo/qvxx/.qv_record");
        EXPECT_EQ(without_calls(create), created);
        EXPECT_EQ(without_calls(change), changed);
        EXPECT_EQ(without_calls(remove), removed);
    }
}

// Without root there is no private copy: the dry run says so and does
// nothing.
TEST_F(InstallRun, ADryRunWithoutRootDoesNothing) {
    RemoveDemo();
    BuildDemoSite(1);
    const std::map<std::string, std::string> host = HostTree();
    const ChildResult r = RunSetup({"--dry-run"}, {}, nullptr, SetupUser::Nobody);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              SetupText(SETUP_TEXT_DRY_RUN_NO_COPY, "setup", "not root", std::strerror(EPERM)));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(TreeChanges(host, HostTree()), std::vector<std::string>{});
}

// A file the administrator changed since it was installed keeps the change
// through an upgrade; the new version lands beside it as NAME.new and the
// end of the run names both.
TEST_F(InstallRun, AnUpgradeKeepsAFileTheAdministratorChanged) {
    const std::string app = "/usr/Zorvo/qvxx";
    ASSERT_EQ(RunSetup({}).status, 0);
    WriteFileText(app + "/lib/data.txt", "the administrator's\n");
    WritePackage("v2");
    BuildSite();
    const ChildResult r = RunSetup({});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadFileText(app + "/lib/data.txt"), "the administrator's\n");
    EXPECT_EQ(ReadFileText(app + "/lib/data.txt.new"), "v2\n");
    EXPECT_EQ(ReadFileText(app + "/qvsf"), "#!/bin/sh\n# v2\n") << "unchanged: replaced";
    EXPECT_TRUE(r.out.ends_with(SetupText(SETUP_TEXT_KEPT_CHANGED, (app + "/lib/data.txt").c_str(),
                                          (app + "/lib/data.txt.new").c_str()) +
                                Summary(0)))
        << r.out;
    // Recorded as the package's version is: the change stays named, and the
    // removal keeps the file.
    EXPECT_EQ(RunSetup({"--verify"}).out, app + "/lib/data.txt: content\n");
    EXPECT_EQ(RunSetup({"--uninstall"}, kYes).status, 0);
    EXPECT_EQ(ReadFileText(app + "/lib/data.txt.save"), "the administrator's\n");
    EXPECT_FALSE(fs::exists(app + "/lib/data.txt.new"));
}

// An installation driven without a terminal: the work area and the target
// as options, the question whether to go on answered by --yes (shown as if
// typed, standard input not read), the removal likewise.
TEST_F(InstallRun, OptionsNameTheDirectoriesAndAnswerTheQuestions) {
    RemoveDemo();
    fs::remove_all("/opt/Zorvo");
    fs::create_directories("/srv/wa");
    BuildDemoSite(1);
    const ChildResult first = RunSetup({"--work-area", "/srv/wa", "--target", "/opt"});
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_TRUE(fs::exists("/opt/Zorvo/qvxx/qvsf"));
    EXPECT_TRUE(Logged("cp -p /srv/site/disks /srv/wa/ZorvoInstall"));

    const ChildResult again = RunSetup({"--yes"}, "n\n");
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find(SetupText(SETUP_TEXT_CONTINUE_QUESTION) + "y\n"), std::string::npos)
        << again.out;
    EXPECT_TRUE(again.out.ends_with(
        "\n" + SetupText(SETUP_TEXT_SUMMARY_UNCHANGED, "/opt/Zorvo/qvxx", 0, kLog.c_str())))
        << again.out;

    const ChildResult removed = RunSetup({"--uninstall", "--yes", "--target", "/opt"}, "n\n");
    EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
    EXPECT_NE(removed.out.find(SetupText(SETUP_TEXT_UNINSTALL_QUESTION) + "y\n"), std::string::npos)
        << removed.out;
    EXPECT_FALSE(fs::exists("/opt/Zorvo/qvxx"));
    EXPECT_EQ(RunSetup({"--list", "/opt", "/usr"}).status, 2) << "one target at most";
}

TEST_F(InstallRun, TheDemoInstalledTwiceIsAFreshInstallation) {
    BuildDemoSite(1);
    ChildResult r = RunSetup({});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n" + Summary(0))) << r.out;
    const std::map<std::string, std::string> fresh = Snapshot();
    const std::string firstLog = ReadFileText(kLog);

    r = RunSetup({}, kYes);
    EXPECT_EQ(r.status, 0) << r.out << ReadFileText(kLog);
    // The same package again: the summary says that nothing changed.
    EXPECT_TRUE(r.out.ends_with(
        "\n" + SetupText(SETUP_TEXT_SUMMARY_UNCHANGED, "/usr/Zorvo/qvxx", 0, kLog.c_str())))
        << r.out;
    EXPECT_EQ(Snapshot(), fresh);
    EXPECT_FALSE(fs::exists("/usr/share/doc/zorvo-qvxx/doc")) << "no copy nested in the tree";
    // The link of the first run is replaced: removed, then made as listed.
    EXPECT_TRUE(Logged("rm -f /usr/sbin/OmbrinD"));
    EXPECT_TRUE(Logged("ln  -s /usr/Zorvo/qvxx/OmbrinD /usr/sbin/OmbrinD"));
    EXPECT_TRUE(Logged("cp -pr /tmp/ZorvoInstall/pkg/doc/. /usr/share/doc/zorvo-qvxx"));
    // The first installation logged its lines as ever.
    EXPECT_EQ(firstLog.find("rm -f /usr/sbin/OmbrinD"), std::string::npos);
    EXPECT_NE(firstLog.find("/cp -pr /tmp/ZorvoInstall/pkg/doc /usr/share/doc/zorvo-qvxx\n"),
              std::string::npos)
        << firstLog;
}

TEST_F(InstallRun, AnUpgradeOfTheDemoIsAFreshInstallationOfTheNewVersion) {
    BuildDemoSite(2);
    ASSERT_EQ(RunSetup({}).status, 0);
    std::map<std::string, std::string> fresh = Snapshot();
    RemoveDemo();

    BuildDemoSite(1);
    ASSERT_EQ(RunSetup({}).status, 0);
    const std::map<std::string, std::string> old = Snapshot();
    BuildDemoSite(2);
    const ChildResult r = RunSetup({}, kYes);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n" + Summary(0))) << r.out;
    const std::map<std::string, std::string> upgraded = Snapshot();
    EXPECT_EQ(upgraded, fresh);
    // The second version changed a file, brought a new one and changed a mode.
    const std::string conf = "/usr/Zorvo/qvxx/qvxx.conf";
    EXPECT_NE(old.at(conf), upgraded.at(conf));
    EXPECT_FALSE(old.contains("/usr/Zorvo/qvxx/ppd/ZQV300.ppd"));
    EXPECT_TRUE(upgraded.contains("/usr/Zorvo/qvxx/ppd/ZQV300.ppd"));
    EXPECT_EQ(Mode("/usr/Zorvo/qvxx/ppd/ZQV100.ppd"), "444");
}

TEST_F(InstallRun, AnUpgradeWithAMoveOfTheDemoReplacesItsLinks) {
    BuildDemoSite(1);
    ASSERT_EQ(RunSetup({}).status, 0);
    const ChildResult r = RunSetup({"install", "/opt"}, kYes);
    EXPECT_EQ(r.status, 0) << r.out << ReadFileText(kLog);
    EXPECT_TRUE(r.out.ends_with("\nInstalled in /opt/Zorvo/qvxx: 0 warning(s) in the run log "
                                "/tmp/setup.log\n"))
        << r.out;
    EXPECT_TRUE(IsLinkTo("/usr/sbin/OmbrinD", "/opt/Zorvo/qvxx/OmbrinD"));
    EXPECT_TRUE(IsLinkTo("/usr/Zorvo/qvxx", "/opt/Zorvo/qvxx"));
}

// A link name of an earlier installation that now holds something else than
// a link (a foreign file at a fresh installation's link name is refused
// before anything changes: see above).
TEST_F(InstallRun, ALinkNameHoldingAnythingButALinkStillFails) {
    BuildDemoSite(1);
    ASSERT_EQ(RunSetup({}).status, 0);
    fs::remove("/usr/sbin/OmbrinD");
    WriteFileText("/usr/sbin/OmbrinD", "the administrator's own\n", 0755);
    const ChildResult r = RunSetup({}, kYes);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFileText("/usr/sbin/OmbrinD"), "the administrator's own\n");
    // The failure starts on a line of its own and names the command and the
    // log; what the run had done before it is undone.
    const std::string log = ReadFileText(kLog);
    const std::size_t at = log.rfind("/ln  -s /usr/Zorvo/qvxx/OmbrinD /usr/sbin/OmbrinD");
    ASSERT_NE(at, std::string::npos) << log;
    const std::size_t start = log.rfind('\n', at) + 1;
    EXPECT_TRUE(r.out.ends_with(".\nERROR: exit status 1\n" +
                                SetupText(SETUP_TEXT_UNDONE_COMMAND,
                                          log.substr(start, log.find('\n', at) - start).c_str(),
                                          kLog.c_str())))
        << r.out;
    EXPECT_EQ(log.find("rm -f /usr/sbin/OmbrinD"), std::string::npos) << "nothing was removed";
}

TEST_F(InstallRun, TheSummaryCountsTheWarningsOfTheRun) {
    WriteFileText(kTree + "/pkg/pkg.list", "c qvrqvxxtty mode 755\n"
                                           "c qvsf mode 755\n"
                                           "c qvqadmin mode 755\n"
                                           "c missing.file\n"
                                           "t no/such/dir/file\n");
    BuildSite({"-f"}); // the missing file is an error of the list
    const ChildResult r = RunSetup({});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.ends_with("...\n" + Summary(2))) << r.out;
}

// The product's own programs (the admin tool, the terminal and spool filter
// programs) are the package's to ship: a driver package without them
// installs without a warning or a shell error about them; the admin tool's
// runs of the clean-up are in the run log.
TEST_F(InstallRun, APackageWithoutTheProductsOwnProgramsInstallsCleanly) {
    WriteFileText(kTree + "/pkg/pkg.list", "dir lib\n");
    for (const char* name : {"qvqadmin", "qvrqvxxtty", "qvsf"})
        fs::remove(kTree + "/pkg/" + name);
    BuildSite();
    const ChildResult r = RunSetup({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.ends_with("..\n" + Summary(0))) << r.out;
    const std::string log = ReadFileText(kLog);
    for (const char* name : {"qvqadmin", "qvrqvxxtty", "qvsf"})
        EXPECT_EQ(log.find(name), std::string::npos) << name << " in\n" << log;
    EXPECT_EQ(ReadFileText("/usr/Zorvo/qvxx/lib/data.txt"), "new\n");

    WritePackage();
    BuildSite();
    ASSERT_EQ(RunSetup({}).status, 0);
    EXPECT_TRUE(ReadFileText(kLog).ends_with("/usr/Zorvo/qvxx/qvqadmin -upgrade\n"
                                             "/usr/Zorvo/qvxx/qvqadmin -clean\n"))
        << ReadFileText(kLog);
}

TEST_F(InstallRun, QuittingAtACheckpsLineSaysTheInstallationIsIncomplete) {
    WriteFileText(kTree + "/pkg/pkg.list", "c qvrqvxxtty mode 755\n"
                                           "checkps ,qvadmin,\n"
                                           "c qvsf mode 755\n");
    BuildSite();
    StartProgram("qvadmin");
    const ChildResult r = RunSetup({}, "2\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.ends_with("...\n" + Ending(SETUP_TEXT_STOPPED_PROGRAMS))) << r.out;
    // What the list had done before its checkps line is undone.
    EXPECT_FALSE(fs::exists("/usr/Zorvo"));
}

TEST_F(InstallRun, TheQuestionTakesTheLettersOfItsPromptInTheUsersLanguage) {
    OldInstallation("/usr");
    WriteFileText("/usr/Zorvo/qvxx/OmbrinD", "#!/bin/sh\n", 0755); // an older daemon
    const struct {
        const char* lang;
        std::string_view answer;
        bool goesOn;
    } cases[] = {
        {"es_ES", "s\n", true},      {"es_ES", "si\n", true},
        {"es_ES", "s\xed\n", true},  {"es_ES.UTF-8", "s\xc3\xad\n", true},
        {"es_ES", "yes\n", true},    {"es_ES", "n\n", false},
        {"es_ES", "x\nno\n", false}, {nullptr, "s\n", false}, // English: asked again, then none
        {"it_IT", "y\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang ? c.lang : "unset") + " " + std::string(c.answer));
        // An older installation of a version without an installation record.
        WriteFileText("/usr/Zorvo/qvxx/qvsf", "#!/bin/sh\n# old\n", 0755);
        fs::remove("/usr/Zorvo/qvxx/.qv_record");
        const ChildResult r = RunSetup({}, c.answer, c.lang);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(ReadFileText("/usr/Zorvo/qvxx/qvsf"),
                  c.goesOn ? "#!/bin/sh\n# new\n" : "#!/bin/sh\n# old\n");
    }
    const ChildResult no = RunSetup({}, "n\n");
    EXPECT_TRUE(no.out.ends_with("[yn] \nNothing was installed: the installation was not "
                                 "confirmed. Run log: /tmp/setup.log\n"))
        << no.out;
}

// --- Faults in the middle of an installation -------------------------------------

// Mounts a tmpfs of the given size at dir (the sandbox's own mount).
void MountTmpfs(const std::string& dir, const std::string& size) {
    fs::create_directories(dir);
    const std::string command = "mount -t tmpfs -o size=" + size + ",mode=755 tmpfs " + dir;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Random bytes: they do not compress.
void WriteRandom(const std::string& path, int kilobytes) {
    const std::string command = "head -c " + std::to_string(kilobytes) + "K /dev/urandom > " + path;
    ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST_F(InstallRun, AWorkAreaTooSmallForTheArchiveEndsTheRunAndLeavesTheTargetAlone) {
    WriteRandom(kTree + "/pkg/lib/big.dat", 400);
    BuildSite();
    OldInstallation("/usr");
    MountTmpfs("/srv/small", "128k");
    const ChildResult r = RunSetup({"/srv/small"}, kYes);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("ERROR: exit status "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("The installation stopped: this command failed:\n"), std::string::npos)
        << r.out;
    const std::string log = ReadFileText(kLog);
    EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
    EXPECT_EQ(ReadFileText("/usr/Zorvo/qvxx/qvsf"), "#!/bin/sh\n# old\n");
    EXPECT_EQ(ReadFileText("/usr/Zorvo/qvxx/old.dat"), "kept\n");
    EXPECT_FALSE(fs::exists("/usr/Zorvo/qvxx/lib"));
}

TEST_F(InstallRun, ATargetThatFillsUpEndsTheRunAndARerunWithRoomCompletesIt) {
    WriteFileText(kTree + "/pkg/pkg.list", "c qvrqvxxtty mode 755\n"
                                           "c qvsf mode 755\n"
                                           "c qvqadmin mode 755\n"
                                           "dir lib\n"
                                           "c big.dat\n"
                                           "t stamp\n");
    WriteRandom(kTree + "/pkg/big.dat", 300);
    BuildSite();
    const std::vector<std::string> places = {"/opt", "/usr/Zorvo", "/var/spool/Zorvo"};
    MountTmpfs("/opt", "4m");
    ExpectInstalled(RunSetup({"install", "/opt"}), "/opt/Zorvo/qvxx");
    const std::map<std::string, std::string> clean = Snapshot(places);
    ASSERT_EQ(std::system("umount /opt"), 0);
    fs::remove_all("/usr/Zorvo");
    fs::remove_all("/var/spool/Zorvo");
    fs::remove(kCalls);

    MountTmpfs("/opt", "200k");
    const ChildResult full = RunSetup({"install", "/opt"});
    EXPECT_EQ(full.status, 1) << full.out;
    const std::string error =
        "ERROR: the file system of /opt/Zorvo/qvxx is full: the installation is incomplete\n";
    EXPECT_NE(full.out.find(error), std::string::npos) << full.out;
    EXPECT_TRUE(ReadFileText(kLog).ends_with(error)) << ReadFileText(kLog);
    EXPECT_FALSE(fs::exists("/opt/Zorvo/qvxx/stamp"));

    ASSERT_EQ(std::system("mount -o remount,size=4m /opt"), 0);
    fs::remove(kCalls);
    ExpectInstalled(RunSetup({"install", "/opt"}), "/opt/Zorvo/qvxx");
    EXPECT_EQ(Snapshot(places), clean);
}

// A stand-in for a tool, first in the search path, that does `action` to the
// installer (the first ancestor named setup, as $p) when its arguments match
// `match`, then runs the real tool or fails.
void StandIn(const std::string& tool, const std::string& match, const std::string& action) {
    WriteFileText("/usr/sbin/" + tool,
                  "#!/bin/sh\n"
                  "case \"$*\" in " +
                      match +
                      ")\n"
                      "  p=$$\n"
                      "  while [ \"$p\" -gt 1 ] && [ \"$(cat /proc/$p/comm)\" != setup ]; do\n"
                      "    p=$(awk '{ print $4 }' /proc/$p/stat)\n"
                      "  done\n"
                      "  " +
                      action +
                      " ;;\n"
                      "esac\n"
                      "exec /usr/bin/" +
                      tool + " \"$@\"\n",
                  0755);
}

TEST_F(InstallRun, ARunKilledAnywhereIsCompletedByARerun) {
    BuildDemoSite(1);
    ASSERT_EQ(RunSetup({}).status, 0);
    const std::map<std::string, std::string> clean = Snapshot();
    // A stand-in for a tool kills the installer (the first ancestor named
    // setup) once, when its arguments match, as it would be killed there.
    struct Point {
        const char* what;
        const char* tool;
        const char* match;
    } points[] = {
        {"while copying", "cp", "*pkg_tar.001*"},
        {"while unpacking", "tar", "*"},
        {"in the middle of the package list", "chgrp", "*qvsf*"},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        RemoveDemo();
        StandIn(p.tool, p.match, "kill -KILL \"$p\"; exit 1");
        const ChildResult killed = RunSetup({});
        EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.out;
        fs::remove(std::string("/usr/sbin/") + p.tool);
        const ChildResult r = RunSetup({}, kYes);
        EXPECT_EQ(r.status, 0) << r.out << ReadFileText(kLog);
        EXPECT_TRUE(r.out.ends_with("\n" + Summary(0))) << r.out;
        EXPECT_EQ(Snapshot(), clean);
    }
}

// The failing command as the last line of a run names it: its line in the
// run log up to the redirections.
std::string FailedLine(const std::string& tail) {
    const std::string log = ReadFileText(kLog);
    const std::size_t at = log.rfind(tail);
    if (at == std::string::npos)
        return "(not in the run log: " + tail + ")";
    const std::size_t start = log.rfind('\n', at) + 1;
    return log.substr(start, log.find('\n', at) - start);
}

// An upgrade that fails in its midst, in place or with a move to a new
// target, brings the earlier installation back exactly: every file's
// content, mode, owner, group and times, the links outside the application
// directory, nothing left aside; the last line says nothing was changed and
// names the command, the report says the run was undone. A rerun then
// upgrades.
TEST_F(InstallRun, AnUpgradeThatFailsLeavesTheEarlierInstallationExactlyAsItWas) {
    BuildDemoSite(1);
    ASSERT_EQ(RunSetup({}).status, 0);
    BuildDemoSite(2);
    StandIn("sed", "*qvxx.conf*", "exit 1");
    const std::map<std::string, std::string> before = WholeHost();
    for (const std::vector<std::string>& target :
         {std::vector<std::string>{}, std::vector<std::string>{"install", "/opt"}}) {
        SCOPED_TRACE(target.empty() ? "in place" : "with a move to /opt");
        std::vector<std::string> args = target;
        args.insert(args.end(), {"--report", "/tmp/report.json"});
        const ChildResult r = RunSetup(args, kYes);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(r.out.ends_with(SetupText(
            SETUP_TEXT_UNDONE_COMMAND, FailedLine("/sed  -e 's|@APPDIR@|").c_str(), kLog.c_str())))
            << r.out;
        EXPECT_EQ(TreeChanges(before, WholeHost()), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists("/var/lib/zorvo-qvxx.journal"));
        const std::string report = ReadFileText("/tmp/report.json");
        EXPECT_EQ(ReportField(report, "outcome"), "\"failed\"") << report;
        EXPECT_EQ(ReportField(report, "undone"), "true") << report;
        EXPECT_EQ(ReportField(report, "changed"), "0") << report;
    }

    fs::remove("/usr/sbin/sed");
    const ChildResult again = RunSetup({}, kYes);
    EXPECT_TRUE(again.out.ends_with("\n" + Summary(0))) << again.out;
    EXPECT_NE(ReadFileText("/usr/Zorvo/qvxx/qvxx.conf").find("1200"), std::string::npos);
}

// SIGTERM and SIGHUP sent to the installer alone, or SIGINT to it and the
// tool it runs (a terminal's Ctrl-C), stop a first installation at its next
// step, and it is undone: the host is as before.
TEST_F(InstallRun, ASignalStopsTheRunAndItIsUndone) {
    BuildDemoSite(1);
    const std::map<std::string, std::string> before = WholeHost();
    const struct {
        const char* signal;
        const char* action;
        const char* number; // in the report of the stop; none when the tool died of it
    } cases[] = {
        {"SIGTERM", "kill -TERM \"$p\"", "15 (Terminated)"},
        {"SIGHUP", "kill -HUP \"$p\"", "1 (Hangup)"},
        {"SIGINT to the installer alone", "kill -INT \"$p\"", "2 (Interrupt)"},
        {"SIGINT to both", "kill -INT \"$p\"; kill -INT $$", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        StandIn("chgrp", "*qvsf*", c.action);
        const ChildResult r = RunSetup({});
        EXPECT_EQ(r.status, 1) << r.out;
        if (c.number) {
            EXPECT_NE(r.out.find(std::string("ERROR: stopped by signal ") + c.number + " before: "),
                      std::string::npos)
                << r.out;
            EXPECT_TRUE(r.out.ends_with(Ending(SETUP_TEXT_UNDONE))) << r.out;
        } else {
            EXPECT_TRUE(r.out.ends_with(
                SetupText(SETUP_TEXT_UNDONE_COMMAND,
                          FailedLine("/chgrp  -R lp /usr/Zorvo/qvxx/qvsf").c_str(), kLog.c_str())))
                << r.out;
        }
        fs::remove("/usr/sbin/chgrp");
        fs::remove(kLog);
        EXPECT_EQ(TreeChanges(before, WholeHost()), std::vector<std::string>{});
    }
}

// A journal that a killed run left is finished by the next run before
// anything else: undone when the run had not begun its commit, the commit
// completed when it had; --verify reports it meanwhile.
TEST_F(InstallRun, AJournalLeftByAKilledRunIsFinishedFirst) {
    BuildDemoSite(1);
    const std::string journal = "/var/lib/zorvo-qvxx.journal";
    // Undone: a directory the killed run made goes, a file it replaced comes
    // back from its copy aside.
    WriteFileText("/opt/made/by/the/run", "x\n");
    WriteFileText("/etc/qvxx.test", "replaced\n");
    WriteFileText("/etc/.qvxx.test.zv-abcdef", "the administrator's\n", 0640);
    // A copy that an undo cut short had put back already: the file stays.
    WriteFileText("/etc/qvxx.back", "put back\n");
    WriteFileText(journal, "# Zorvo qvxx undo journal 1\n"
                           "keep\t/etc/qvxx.back\t/etc/.qvxx.back.zv-abcdef\n"
                           "kept\t/etc/qvxx.back\n"
                           "new\t/opt/made\n"
                           "keep\t/etc/qvxx.test\t/etc/.qvxx.test.zv-abcdef\n"
                           "kept\t/etc/qvxx.test\n"
                           "new\t/opt/cut"); // cut short: counts for nothing
    WriteFileText("/opt/cut", "stays\n");
    const ChildResult verify = RunSetup({"--verify"});
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.out.find(journal + ": a run of the installer was cut short; its next run "
                                        "finishes it\n"),
              std::string::npos)
        << verify.out;
    const ChildResult undone = RunSetup({});
    EXPECT_EQ(undone.status, 0) << undone.out;
    EXPECT_TRUE(undone.out.starts_with(SetupText(SETUP_TEXT_JOURNAL_UNDONE, journal.c_str())))
        << undone.out;
    EXPECT_FALSE(fs::exists("/opt/made"));
    EXPECT_EQ(ReadFileText("/etc/qvxx.test"), "the administrator's\n");
    EXPECT_EQ(Mode("/etc/qvxx.test"), "640");
    EXPECT_FALSE(fs::exists("/etc/.qvxx.test.zv-abcdef"));
    EXPECT_EQ(ReadFileText("/opt/cut"), "stays\n");
    EXPECT_EQ(ReadFileText("/etc/qvxx.back"), "put back\n");
    EXPECT_FALSE(fs::exists(journal));

    // Committed: the copies aside go, what the run made stays.
    WriteFileText("/etc/.qvxx.test.zv-ghijkl", "old\n");
    WriteFileText(journal, "# Zorvo qvxx undo journal 1\n"
                           "new\t/opt/made\n"
                           "keep\t/etc/qvxx.test\t/etc/.qvxx.test.zv-ghijkl\n"
                           "kept\t/etc/qvxx.test\n"
                           "commit\n");
    WriteFileText("/opt/made/by/the/run", "x\n");
    const ChildResult committed = RunSetup({}, kYes);
    EXPECT_EQ(committed.status, 0) << committed.out;
    EXPECT_TRUE(committed.out.starts_with(SetupText(SETUP_TEXT_JOURNAL_COMMITTED, journal.c_str())))
        << committed.out;
    EXPECT_TRUE(fs::exists("/opt/made/by/the/run"));
    EXPECT_FALSE(fs::exists("/etc/.qvxx.test.zv-ghijkl"));
    EXPECT_FALSE(fs::exists(journal));
}

TEST_F(InstallRun, AnUnwritableRunLogAReadOnlySiteAndADeepSite) {
    // A site on a read-only mount installs as ever: nothing is written there.
    ASSERT_EQ(std::system("mount --bind /srv/site /srv/site && "
                          "mount -o remount,bind,ro /srv/site"),
              0);
    ExpectInstalled(RunSetup({}), "/usr/Zorvo/qvxx");
    ASSERT_EQ(std::system("umount /srv/site"), 0);

    // A site many levels deep.
    std::string deep = "/srv";
    for (int i = 0; i < 40; ++i)
        deep += "/level" + std::to_string(i);
    fs::create_directories(deep);
    fs::rename(kSite, deep + "/site");
    fs::create_symlink(deep + "/site", kSite);
    fs::remove(kCalls);
    fs::remove_all("/usr/Zorvo");
    const ChildResult r = RunInChild([&] {
        const std::string setup = deep + "/site/setup";
        if (chdir("/srv") != 0)
            _exit(126);
        execl(setup.c_str(), setup.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    });
    ExpectInstalled(r, "/usr/Zorvo/qvxx");
    EXPECT_TRUE(Logged("cp -p " + deep + "/site/disks /tmp/ZorvoInstall")) << ReadFileText(kLog);
    fs::remove(kSite);
    fs::rename(deep + "/site", kSite);

    // A run log that cannot be written ends the run before anything is done.
    fs::remove_all(kLog);
    fs::remove(kCalls);
    fs::remove_all("/usr/Zorvo");
    WriteFileText("/srv/wa/.keep", "");
    ASSERT_EQ(std::system("mount -o remount,ro /tmp"), 0);
    const ChildResult noLog = RunSetup({"/srv/wa"});
    ASSERT_EQ(std::system("mount -o remount,rw /tmp"), 0);
    EXPECT_EQ(noLog.status, 1) << noLog.out << noLog.err;
    EXPECT_NE(noLog.err.find("setup: the run log /tmp/setup.log cannot be written (Read-only file "
                             "system): nothing was installed\n"),
              std::string::npos)
        << noLog.err;
    EXPECT_EQ(noLog.out, "");
    EXPECT_FALSE(fs::exists("/usr/Zorvo"));
    EXPECT_FALSE(fs::exists("/srv/wa/ZorvoInstall"));
}

// --- The steps of the install site, run on their own ---------------------------

// Sets the globals of a run with the work area /tmp/ZorvoInstall and the site.
void StartUpFor(const std::string& site) {
    flUseLog = 1;
    flSysCmdDots = 1;
    my_name = SaveStr_("setup");
    pZorvoInstallDir = SaveStr_(kWork.c_str());
    pPathToSetup = SaveStr_(site.c_str());
    InitSysCmdList();
}

TEST(InstallSite, GenZFileJoinsTheListedPiecesInOrder) {
    // The pieces pkg_tar.00N hold N, PKG_TAR.00N hold NN.
    struct Case {
        const char* file;
        const char* disks;
        std::string archive;
    } cases[] = {
        {"disks", "disks pkg_tar.002 pkg_tar.001\nend_of_list\n", "21"},
        {"disks", "pkg_tar.001 end_of_list pkg_tar.002\n", "1"},        // the stop word ends it all
        {"disks", "pkg_tar.001\n\npkg_tar.002 end_of_list\n", "12"},    // lines do not count
        {"disks", "pkg_tar.001\tpkg_tar.002 pkg_tar.003\n", "123"},     // tabs separate too
        {"disks", "pkg_tar.009 pkg_tar.003 other pkg_tar.001\n", "31"}, // missing: skipped
        {"disks", "PKG_TAR.002 pkg_tar.001 pkg_tar.0011\n", "221"},
        {"DISKS", "DISKS pkg_tar.002 PKG_TAR.001 end_of_list pkg_tar.003\n", "2211"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disks);
        fs::remove_all(kWork);
        WriteFileText(kWork + "/" + c.file, c.disks);
        for (const char* n : {"1", "2", "3"}) {
            WriteFileText(kWork + "/pkg_tar.00" + n, n);
            WriteFileText(kWork + "/PKG_TAR.00" + n, std::string(n) + n);
        }
        WriteFileText(kWork + "/other", "x");
        const ChildResult r = RunInChild([] {
            StartUpFor(kSite);
            genZFile();
        });
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(ReadFileText(kWork + "/LinuxppcQvxx.tar.Z"), c.archive);
    }
}

TEST(InstallSite, TheJoiningRefusesPieceNamesTheShellWouldInterpret) {
    const std::string name = "pkg_tar.002;touch${IFS}/srv/pwned";
    fs::remove_all(kWork);
    WriteFileText(kWork + "/disks", "pkg_tar.001 " + name + "\n");
    WriteFileText(kWork + "/pkg_tar.001", "1");
    WriteFileText(kWork + "/" + name, "2");
    const ChildResult r = RunInChild([] {
        StartUpFor(kSite);
        genZFile();
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ERROR: the entry '" + name +
                         "' of the disks file /tmp/ZorvoInstall/disks holds characters the "
                         "installer cannot pass to the shell\n");
    EXPECT_FALSE(fs::exists(kWork + "/LinuxppcQvxx.tar.Z"));
    EXPECT_FALSE(fs::exists("/srv/pwned"));
}

TEST(InstallSite, AnUpperCaseDisksFileIsConvertedUpToTheStopWord) {
    ScratchDir dir;
    dir.Write("DISKS", "disks pkg_tar.001 end_of_list Tail end_of_list x\n");
    const ChildResult r = RunInChild([&] {
        GetDisksData(dir.path().c_str());
        std::printf("%s", LineBuf);
    });
    EXPECT_EQ(r.out, "DISKS PKG_TAR.001 end_of_list Tail end_of_list x\n");
    dir.Write("disks", "lower pkg_tar.001\n");
    const ChildResult lower = RunInChild([&] {
        GetDisksData(dir.path().c_str());
        std::printf("%s", LineBuf);
    });
    EXPECT_EQ(lower.out, "lower pkg_tar.001\n") << "disks comes first and stays as it is";
}

TEST(InstallSite, AWorkAreaThatReappearsStopsTheRun) {
    // A remover that leaves the planted link in place, as if it had come back
    // at once: the work area is not made through it.
    WriteFileText("/srv/victim/precious", "precious\n");
    fs::create_symlink("/srv/victim", kWork);
    WriteFileText("/srv/fake/rm", "#!/bin/sh\nexit 0\n", 0755);
    WriteFileText("/srv/emptysite/disks", "disks\nend_of_list\n");
    const ChildResult r = RunInChild([] {
        StartUpFor("/srv/emptysite");
        ComList[CMD_RM_TREE].pPath = "/srv/fake";
        installFromSite(kWork.c_str());
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\nsetup: can't make the work area /tmp/ZorvoInstall afresh : File exists\n");
    EXPECT_FALSE(fs::exists("/srv/victim/disks"));
    EXPECT_TRUE(IsLinkTo(kWork, "/srv/victim"));
}

// --- The Solaris package upgrade ------------------------------------------------

class SolarisUpgrade : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(getuid(), 0u);
        // installf records its arguments; it is found first on the search path.
        WriteFileText("/usr/sbin/installf", "#!/bin/sh\necho \"$*\" >> /srv/installf.calls\n",
                      0755);
        WriteFileText("/srv/pkgs/TDRLqvxx/pkgmap",
                      ": 1 2048\n"
                      "1 d none bin 0755 root sys\n"
                      "1 f none /etc/init.d/qvd 0755 root sys 1234 5678 90\n"
                      "1 i pkginfo 123 4567 890\n"
                      "1 s none /usr/bin/qv=../Zorvo/qvxx/qv\n"
                      "1 f none bin/qvadmin 4755 root sys\n"
                      "1 e none /etc/qv.conf 0644 root sys\n"
                      "1 f none short 0644 root\n");
        WriteFileText(kWork + "/TDRLqvxx/root/etc/init.d/qvd", "daemon\n");
        WriteFileText(kWork + "/TDRLqvxx/reloc/bin/qvadmin", "admin\n");
        fs::create_directories("/etc/init.d");
        fs::create_directories("/srv/target/Zorvo/bin");
        WriteFileText("/var/sadm/pkg/TDRLqvxx/pkginfo",
                      "PKG=TDRLqvxx\nVERSION=3.00.12\nNAME=qv\nVERSION=beta\nARCH=sparc\n");
    }

    static ChildResult Upgrade(const char* pkgDir) {
        return RunInChild([pkgDir] {
            setenv("PATH", "/usr/sbin:/usr/bin:/bin", 1);
            StartUpFor(kSite);
            pTargetInstallDir = SaveStr_("/srv/target");
            std::exit(upgradeSolarisPackage("TDRLqvxx", pkgDir) == 1 ? 0 : 3);
        });
    }
};

TEST_F(SolarisUpgrade, RegistersCopiesAndRewritesTheVersion) {
    const ChildResult r = Upgrade("/srv/pkgs");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ".....") << "a dot per file, for the version and for two logged commands";
    EXPECT_EQ(ReadFileText("/srv/installf.calls"),
              "-c none TDRLqvxx /etc/init.d/qvd f 0755 root sys\n"
              "-c none TDRLqvxx /srv/target/Zorvo/bin/qvadmin f 4755 root sys\n"
              "-f TDRLqvxx\n");
    EXPECT_EQ(ReadFileText("/etc/init.d/qvd"), "daemon\n");
    EXPECT_EQ(ReadFileText("/srv/target/Zorvo/bin/qvadmin"), "admin\n");
    EXPECT_EQ(ReadFileText("/var/sadm/pkg/TDRLqvxx/pkginfo"),
              "PKG=TDRLqvxx\nVERSION=3.01.67\nNAME=qv\nVERSION=beta\nARCH=sparc\n");
    EXPECT_FALSE(fs::exists("/var/sadm/pkg/TDRLqvxx/pkginfo.tmp"));
    EXPECT_TRUE(Logged("rm -f /var/sadm/pkg/TDRLqvxx/pkginfo.tmp"));
    EXPECT_TRUE(Logged("mv -f /var/sadm/pkg/TDRLqvxx/pkginfo.tmp /var/sadm/pkg/TDRLqvxx/pkginfo"));
}

TEST_F(SolarisUpgrade, AnOldScratchCopyIsReplaced) {
    WriteFileText("/var/sadm/pkg/TDRLqvxx/pkginfo.tmp", "stale\n");
    const ChildResult r = Upgrade("/srv/pkgs");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFileText("/var/sadm/pkg/TDRLqvxx/pkginfo").find("stale"), std::string::npos);
}

TEST_F(SolarisUpgrade, AMissingPackageMapEndsWithStatusZero) {
    const ChildResult r = Upgrade("/srv/none");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "ERROR: can't open file, /srv/none/TDRLqvxx/pkgmap\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists("/srv/installf.calls"));
}

} // namespace
