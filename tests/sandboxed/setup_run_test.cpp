// The installer run from an install site inside the sandbox: the command
// line, the previous installation, the free-space check, the question about
// running programs and the language of its texts. Stub df and du in /usr/sbin
// (searched first) report the sizes; named copies of sleep stand for the
// package's programs.
#include "setup_runs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The English texts the installer shows here.
const std::string kNoSpace = Ending(SETUP_TEXT_REFUSED_SPACE);
// These three texts end the expected output of the refusal tests, after the message that names the
// reason: the free-space refusal, the missing size file and the running programs.
const std::string kNoSizeFile = Ending(SETUP_TEXT_REFUSED_SIZE_FILE);
const std::string kProgramsRun = Ending(SETUP_TEXT_REFUSED_PROGRAMS);

// A disk-free report per path prefix: the longest prefix of the asked path
// that has an entry answers with its file system name and available space.
// A disk-usage report per path.
struct Disks {
    // The df stub matches keys as plain string prefixes of the asked path, so "/" matches every
    // absolute path and "/usr" would match "/usrx" too. Keys are unique, so the longest match is
    // never tied.
    std::map<std::string, std::pair<std::string, long>> df; // prefix -> fs, avail
    // Only an exact path match counts here. Any path without an entry is reported by the du stub
    // as 0.
    std::map<std::string, long> du;

    // Each call rewrites both tables and both stubs, so a later Install replaces everything an
    // earlier one set up. /srv/stub/df.asked is only ever appended to here, never cleared.
    void Install() const {
        std::string table;
        for (const auto& [prefix, entry] : df)
            table += prefix + " " + entry.first + " " + std::to_string(entry.second) + "\n";
        // One "prefix fs avail" line per entry, read back by the stub's `read prefix f n`.
        // Prefixes and file system names must therefore hold no spaces.
        WriteFileText("/srv/stub/df.table", table);
        std::string usage;
        for (const auto& [path, size] : du)
            usage += path + " " + std::to_string(size) + "\n";
        WriteFileText("/srv/stub/du.table", usage);
        // The stub takes its last argument as the path and logs it to df.asked. It keeps the
        // longest matching prefix and prints a df-style header plus one line: fs name, 1000000
        // blocks, 0 used, the available count, then /fs as mount point. With no match only the
        // header is printed; the exit status is 0 either way.
        WriteFileText("/usr/sbin/df",
                      "#!/bin/sh\n"
                      "for a; do p=$a; done\n"
                      "echo \"$p\" >> /srv/stub/df.asked\n"
                      "best=; fs=; avail=\n"
                      "while read prefix f n; do\n"
                      "  case \"$p\" in \"$prefix\"*) if [ ${#prefix} -ge ${#best} ]; then "
                      "best=$prefix; fs=$f; avail=$n; fi;; esac\n"
                      "done < /srv/stub/df.table\n"
                      "echo 'Filesystem     1K-blocks    Used Available Use% Mounted on'\n"
                      "[ -n \"$fs\" ] && echo \"$fs 1000000 0 $avail 0% /$fs\"\n"
                      "exit 0\n",
                      0755);
        // Answers like `du -s`, printing "size<TAB>path" for the last argument. For example, a du
        // entry "/usr/Zorvo/qvxx 40" gives "40\t/usr/Zorvo/qvxx".
        WriteFileText(
            "/usr/sbin/du",
            "#!/bin/sh\n"
            "for a; do p=$a; done\n"
            "while read path n; do [ \"$path\" = \"$p\" ] && { printf '%s\\t%s\\n' \"$n\" "
            "\"$p\"; exit 0; }; done < /srv/stub/du.table\n"
            "printf '0\\t%s\\n' \"$p\"\n",
            0755);
    }
};

// An install site of a package without files (tools/mksite), with the given
// size files in place of those the site builder writes.
void MakeSite(const char* isize = "100\n", const char* tsize = "200\n") {
    // A pkg.list holding only a comment line gives a package with no files to install.
    WriteFileText("/srv/emptypkg/pkg/pkg.list", "# no files\n");
    BuildSite("/srv/emptypkg");
    // The builder's size files are removed first so that only the given texts remain. A null
    // argument leaves that file missing, and the text is written byte for byte, newline or not.
    fs::remove(kSite + "/isize");
    fs::remove(kSite + "/tsize");
    if (isize)
        WriteFileText(kSite + "/isize", isize);
    if (tsize)
        WriteFileText(kSite + "/tsize", tsize);
}

// Plenty of room everywhere, on one file system.
Disks Roomy() {
    Disks d;
    // A single "/" entry matches every path, so the work area and the target share one file system
    // with room to spare.
    d.df["/"] = {"root", 1000000};
    return d;
}

// Each test starts from the default site (isize 100, tsize 200) and the roomy disks. A test that
// wants other sizes installs its own Disks afterwards, replacing these tables.
class SetupRun : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT failing in SetUp stops the test before its body runs.
        ASSERT_EQ(getuid(), 0u) << "runs as root inside the sandbox";
        MakeSite();
        Roomy().Install();
    }

    // Starts a copy of sleep under the given name.
    pid_t StartProgram(const std::string& name) { return programs_.Start(name); }

    // SIGKILL cannot be caught by the program. The waitpid then waits until the process has ended
    // before Stop returns.
    static void Stop(pid_t pid) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    RunningPrograms programs_;
};

// -v prints to standard error and ends the run before any work area is made.
TEST_F(SetupRun, VersionEndsTheRun) {
    const ChildResult r = RunSetup({"-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "setup 3.01.67\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists("/tmp/ZorvoInstall")) << "nothing was made";
}

// A work-area directory named before -v is still created, though the run ends before its
// subdirectory is made.
TEST_F(SetupRun, VersionAfterAWorkAreaDirectoryThatIsMadeFirst) {
    ASSERT_FALSE(fs::exists("/var/tmp/work"));
    const ChildResult r = RunSetup({"/var/tmp/work/", "-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "setup 3.01.67\n");
    EXPECT_TRUE(fs::is_directory("/var/tmp/work"));
    EXPECT_FALSE(fs::exists("/var/tmp/work/ZorvoInstall"));
}

// /etc/passwd is a regular file, so no directory can be made below it. Status 2 is the
// no-work-area status of the usage text.
TEST_F(SetupRun, AWorkAreaThatCannotBeMadeEndsWithStatusTwo) {
    const ChildResult r = RunSetup({"/etc/passwd/work"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, ".\n" + SetupText(SETUP_TEXT_CANNOT_OPEN, "/etc/passwd/work") + "\n\n")
        << "the dot of the logged mkdir, then the text on a line of its own";
}

// After a -v run the log holds only its first line. Masking with 0777 drops the file-type bits so
// that only the permission bits are compared.
TEST_F(SetupRun, TheLogStartsWithTheSystemInitialisation) {
    const ChildResult r = RunSetup({"-v"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(ReadFileText("/tmp/setup.log"), "initializing system\n");
    struct stat st {};
    ASSERT_EQ(stat("/tmp/setup.log", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
}

// The target that the installer settles on shows in the free-space text of
// the target's file system.
std::string TargetNamedBy(std::vector<std::string> args) {
    // Only /tmp has room, so the work area fits and the refusal names the target alone. The root,
    // /usr and /opt are all kept far too small to pass.
    Disks d;
    d.df["/"] = {"root", 100};
    d.df["/tmp"] = {"tmpfs", 1000000};
    d.df["/usr"] = {"usrfs", 100};
    d.df["/opt"] = {"optfs", 100};
    d.Install();
    const ChildResult r = RunSetup(std::move(args));
    EXPECT_EQ(r.status, 0);
    const std::string prefix = "There isn't enough space in ";
    // When the output is not a free-space refusal, it is returned whole so that the failing
    // EXPECT_EQ shows it.
    if (r.out.rfind(prefix, 0) != 0)
        return "unexpected: " + r.out;
    // Cuts from the end of the prefix up to " to perform". For example, "There isn't enough space
    // in /opt to perform..." gives "/opt".
    return r.out.substr(prefix.size(), r.out.find(" to perform") - prefix.size());
}

TEST_F(SetupRun, TheCommandLineSettlesTheTarget) {
    // /opt has to exist, because a missing target is measured at the root instead (see
    // AMissingTargetIsMeasuredAtTheRoot).
    fs::create_directories("/opt");
    struct Case {
        std::vector<std::string> args;
        std::string target;
    } cases[] = {
        {{}, "/usr"},
        {{"install"}, "/usr"}, // install with nothing after it is ignored
        {{"install", "/opt/Zorvo/qvxx/"}, "/opt"},
        {{"install", "/opt/"}, "/opt"},
        {{"install", "/usr", "install", "/opt"}, "/opt"}, // the last one wins
        {{"install", "/"}, "/"},
    };
    // PrintToString adds the argument list to any failure, so it shows which case went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(TargetNamedBy(c.args), c.target) << ::testing::PrintToString(c.args);
}

TEST_F(SetupRun, APreviousInstallationSettlesTheTarget) {
    fs::create_directories("/opt/Zorvo/qvxx");
    fs::create_directories("/usr/Zorvo");
    struct Case {
        const char* link; // null: a real directory
        std::string target;
    } cases[] = {
        {"/opt/Zorvo/qvxx", "/opt"},
        {"../opt/Zorvo/qvxx", "/usr/../opt"}, // read relative to /usr
        {nullptr, "/usr"},
    };
    for (const Case& c : cases) {
        // remove_all on a symlink removes only the link, so /opt/Zorvo/qvxx survives from one case
        // to the next.
        fs::remove_all("/usr/Zorvo/qvxx");
        if (c.link)
            fs::create_symlink(c.link, "/usr/Zorvo/qvxx");
        else
            fs::create_directories("/usr/Zorvo/qvxx");
        EXPECT_EQ(TargetNamedBy({}), c.target) << (c.link ? c.link : "directory");
        // Run in every case: an explicit target wins over any previous installation.
        EXPECT_EQ(TargetNamedBy({"install", "/opt"}), "/opt") << "the command line comes first";
    }
}

// Each pair leaves out one of the two size files. Status 0 matches the usage text: nothing
// installed, for a reason shown.
TEST_F(SetupRun, MissingSizeFilesRefuse) {
    for (const auto& [isize, tsize] :
         std::vector<std::pair<const char*, const char*>>{{nullptr, "200"}, {"100", nullptr}}) {
        MakeSite(isize, tsize);
        const ChildResult r = RunSetup({});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, SetupText(SETUP_TEXT_NO_ISIZE) + kNoSizeFile)
            << "the text speaks of isize in both cases";
    }
}

TEST_F(SetupRun, OneFileSystemNeedsBothSizesTogether) {
    // I = 100 + 40, T = 200 + 40: 380 in all.
    for (const auto& [avail, refused] :
         std::vector<std::pair<long, bool>>{{379, true}, {380, false}}) {
        // 379 is one short of the 380 needed, and 380 itself is just enough.
        Disks d;
        d.df["/"] = {"root", avail};
        d.Install();
        const ChildResult r = RunSetup({});
        EXPECT_EQ(r.status, 0);
        if (refused)
            EXPECT_EQ(r.out,
                      SetupText(SETUP_TEXT_NO_ROOM_SHARED, "/tmp/ZorvoInstall", "/usr", 380.0) +
                          "\n" + kNoSpace);
        else
            EXPECT_EQ(r.out.find("There isn't"), std::string::npos) << r.out;
    }
    EXPECT_EQ(Format("%e", 380.0), "3.800000e+02");
}

// The old work area and the previous installation are both measured by du, and their sizes count
// as free space on the shared file system.
TEST_F(SetupRun, ReclaimableSpaceCountsOnOneFileSystem) {
    // 300 free, an old work area of 50 and a previous installation of 40.
    fs::create_directories("/tmp/ZorvoInstall");
    fs::create_directories("/usr/Zorvo/qvxx");
    Disks d;
    d.df["/"] = {"root", 300};
    d.du["/tmp/ZorvoInstall"] = 50;
    d.du["/usr/Zorvo/qvxx"] = 40;
    d.Install();
    ChildResult r = RunSetup({}, "2\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("There isn't"), std::string::npos) << "300 + 50 + 40 >= 380: " << r.out;

    // With 29 the sum is 379, one short of 380, so the run refuses.
    d.du["/usr/Zorvo/qvxx"] = 29;
    d.Install();
    r = RunSetup({}, "2\n");
    EXPECT_EQ(r.out, SetupText(SETUP_TEXT_NO_ROOM_SHARED, "/tmp/ZorvoInstall", "/usr", 380.0) +
                         "\n" + kNoSpace)
        << "300 + 50 + 29 < 380";
}

// The root has 1000, so only the /tmp and /opt entries decide. Each limit is tried one short and
// exactly met: 239 against 240, then 139 against 140.
TEST_F(SetupRun, TwoFileSystemsAreCheckedApart) {
    fs::create_directories("/opt");
    struct Case {
        long work, target;
        std::string out;
    } cases[] = {
        {239, 1000,
         SetupText(SETUP_TEXT_NO_ROOM_WORK, "/tmp/ZorvoInstall", 240.0) + kNoSpace}, // T = 240
        {240, 139, SetupText(SETUP_TEXT_NO_ROOM_TARGET, "/opt", 140.0) + kNoSpace},  // I = 140
        {240, 140, ""},
    };
    for (const Case& c : cases) {
        Disks d;
        d.df["/"] = {"root", 1000};
        d.df["/tmp"] = {"tmpfs", c.work};
        d.df["/opt"] = {"optfs", c.target};
        d.Install();
        const ChildResult r = RunSetup({"install", "/opt"});
        EXPECT_EQ(r.status, 0);
        if (c.out.empty())
            EXPECT_EQ(r.out.find("There isn't"), std::string::npos) << r.out;
        else
            EXPECT_EQ(r.out, c.out);
    }
}

// The work area lies on "/" with 1000, apart from /opt, yet both values refuse with different
// texts. At 17 the shared text with 380 appears; at 18 the target text with 140 appears.
TEST_F(SetupRun, AFullTargetFileSystemRefuses) {
    fs::create_directories("/opt");
    for (const auto& [avail, refused] :
         std::vector<std::pair<long, bool>>{{17, true}, {18, false}}) {
        Disks d;
        d.df["/"] = {"root", 1000};
        d.df["/opt"] = {"optfs", avail};
        d.Install();
        const ChildResult r = RunSetup({"install", "/opt"});
        EXPECT_EQ(r.status, 0);
        if (refused)
            EXPECT_EQ(r.out,
                      SetupText(SETUP_TEXT_NO_ROOM_SHARED, "/tmp/ZorvoInstall", "/opt", 380.0) +
                          "\n" + kNoSpace);
        else
            EXPECT_EQ(r.out, SetupText(SETUP_TEXT_NO_ROOM_TARGET, "/opt", 140.0) + kNoSpace)
                << "18 is not full, but too small";
    }
}

// /var has room and / does not. The run can only refuse this way if the size is taken at the root.
TEST_F(SetupRun, AMissingTargetIsMeasuredAtTheRoot) {
    Disks d;
    d.df["/"] = {"root", 100};
    d.df["/tmp"] = {"tmpfs", 1000};
    d.df["/var"] = {"varfs", 1000};
    d.Install();
    const ChildResult r = RunSetup({"install", "/var/new/place"});
    EXPECT_EQ(r.out, SetupText(SETUP_TEXT_NO_ROOM_TARGET, "/var/new/place", 140.0) + kNoSpace)
        << "neither the target nor target/Zorvo exists: / is measured, not /var";
    // df.asked holds every path the df stub was given, so /var not appearing there shows it was
    // never asked about.
    const std::string asked = ReadFileText("/srv/stub/df.asked");
    EXPECT_EQ(asked.find("/var"), std::string::npos) << asked;
}

// The question needs a previous installation below /usr and a running program with a matching
// name. The answer "2" quits with status 0.
TEST_F(SetupRun, QuitAtTheProcessQuestion) {
    fs::create_directories("/usr/Zorvo/qvxx");
    const pid_t pid = StartProgram("qvadmin");
    const ChildResult r = RunSetup({}, "2\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, RunningQuestion("qvadmin", pid) + "...\n" + kProgramsRun);
}

// Empty input is end of file at the first read, and the run quits as if "2" had been typed.
TEST_F(SetupRun, EndOfInputAtTheProcessQuestionQuits) {
    fs::create_directories("/usr/Zorvo/qvxx");
    const pid_t pid = StartProgram("ombrin");
    const ChildResult r = RunSetup({}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, RunningQuestion("ombrin", pid) + "...\n" + kProgramsRun);
}

// "x" is not an accepted answer, so the question is shown a second time before "2" quits.
TEST_F(SetupRun, OtherAnswersAskAgain) {
    fs::create_directories("/usr/Zorvo/qvxx");
    const pid_t pid = StartProgram("qvsf");
    const std::string shown = RunningQuestion("qvsf", pid);
    const ChildResult r = RunSetup({}, "x\n2\n");
    EXPECT_EQ(r.out, shown + shown + "...\n" + kProgramsRun);
}

TEST_F(SetupRun, ProgramsThatEndDuringTheWaitLetTheRunGoOn) {
    fs::create_directories("/usr/Zorvo/qvxx");
    const pid_t pid = StartProgram("qvadmin");
    // The program is killed two seconds in, while RunSetup is still waiting after the answer "1".
    std::thread stopper([pid] {
        sleep(2);
        Stop(pid);
    });
    const auto start = std::chrono::steady_clock::now();
    const ChildResult r = RunSetup({}, "1\n");
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    stopper.join();
    EXPECT_EQ(r.status, 0);
    const std::string shown = RunningQuestion("qvadmin", pid);
    EXPECT_EQ(r.out.substr(0, shown.size()), shown);
    // The search starts at 1, which skips the question at the very start of the output.
    EXPECT_EQ(r.out.find(kRunning, 1), std::string::npos) << "the question is not shown again";
    EXPECT_TRUE(fs::exists("/usr/Zorvo/qvxx/.qv_cfg")) << "the installation went on";
    // Killed at 2 s but first looked at after 5 s, the run takes at least 5 s. The upper bound
    // shows that it did not need a second look.
    EXPECT_GE(seconds, 5) << "the first look comes after 5 seconds";
    EXPECT_LT(seconds, 10);
}

// The answer to the question about running programs may come from the
// command line, shown as if typed: --no-wait stops as "2" does (standard
// input is not read), --wait waits as "1" does.
TEST_F(SetupRun, NoWaitAndWaitAnswerTheProgramsQuestion) {
    fs::create_directories("/usr/Zorvo/qvxx");
    const pid_t pid = StartProgram("qvadmin");
    // Standard input says "1", but --no-wait decides, and its "2" is echoed after the question.
    const ChildResult quit = RunSetup({"--no-wait"}, "1\n");
    EXPECT_EQ(quit.status, 0);
    EXPECT_EQ(quit.out, RunningQuestion("qvadmin", pid) + "2\n...\n" + kProgramsRun);

    std::thread stopper([pid] {
        sleep(2);
        Stop(pid);
    });
    // This time standard input says "2", and --wait decides instead, echoing "1".
    const ChildResult wait = RunSetup({"--wait"}, "2\n");
    stopper.join();
    EXPECT_EQ(wait.status, 0);
    const std::string shown = RunningQuestion("qvadmin", pid) + "1\n";
    EXPECT_EQ(wait.out.substr(0, shown.size()), shown);
    EXPECT_TRUE(fs::exists("/usr/Zorvo/qvxx/.qv_cfg")) << "the installation went on";
}

// The program runs, but with no installation below /usr there is nothing to ask about, and the
// install goes ahead.
TEST_F(SetupRun, NoQuestionWithoutAPreviousInstallation) {
    StartProgram("qvadmin");
    const ChildResult r = RunSetup({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find(kRunning), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists("/usr/Zorvo/qvxx/.qv_cfg")) << "installed";
}

TEST_F(SetupRun, CleanUpRemovesTheWorkAreaAndRunsTheQueueTool) {
    fs::create_directories("/tmp/ZorvoInstall/old");
    // The stub queue tool records its own path and arguments for each call. The expected calls
    // show -upgrade coming before -clean.
    WriteFileText("/usr/Zorvo/qvxx/qvqadmin", "#!/bin/sh\necho \"$0 $*\" >> /srv/qvqadmin.calls\n",
                  0755);
    const ChildResult r = RunSetup({}, "2\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(fs::exists("/tmp/ZorvoInstall"));
    EXPECT_EQ(ReadFileText("/srv/qvqadmin.calls"),
              "/usr/Zorvo/qvxx/qvqadmin -upgrade\n/usr/Zorvo/qvxx/qvqadmin -clean\n");
    const std::string log = ReadFileText("/tmp/setup.log");
    // The log line is matched with its two spaces after "rm -rf".
    EXPECT_NE(log.find("rm -rf  /tmp/ZorvoInstall\n"), std::string::npos) << log;
}

// The run log takes the program's name: an installer renamed on its site
// logs to /tmp/NAME.log, and its last steps (the summary, the exit handlers)
// still have that path, however long the name.
TEST_F(SetupRun, ARenamedInstallerLogsUnderItsNameToTheEnd) {
    // The copy sits in the site directory, and the child runs it from there. Exit codes 126 and
    // 127 mark a failed chdir and a failed exec.
    const std::string renamed = kSite + "/setup-for-the-qvxx-printers";
    fs::copy_file(kSetup, renamed);
    const ChildResult r = RunInChild([&] {
        if (chdir(kSite.c_str()) != 0)
            _exit(126);
        execl(renamed.c_str(), renamed.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    });
    const std::string log = "/tmp/setup-for-the-qvxx-printers.log";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(SetupText(SETUP_TEXT_SUMMARY, "/usr/Zorvo/qvxx", 0, log.c_str())),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::exists(log));
    // kLog, the log under the default name, must not appear when the installer runs under another
    // name.
    EXPECT_FALSE(fs::exists(kLog));
}

// ISO 8859-1 bytes as UTF-8, written out here as the terminal expects them.
std::string Utf8(std::string_view latin1) {
    std::string out;
    for (const char c : latin1) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x80 are ASCII and pass through unchanged.
        if (b < 0x80) {
            out += c;
        } else {
            // Each Latin-1 byte equals its code point, so two UTF-8 bytes always suffice. For
            // example, 0xE4 gives 0xC0|3 = 0xC3 and then 0x80|0x24 = 0xA4.
            out += static_cast<char>(0xc0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3f));
        }
    }
    return out;
}

TEST_F(SetupRun, TextsInTheLanguageOfLang) {
    // Dropping isize makes every run refuse, so the whole output is the two texts of the selected
    // table.
    MakeSite(nullptr, "200");
    // Text 65 and the refusal line, in the table of the language.
    const auto refusal = [](const char* const* table) {
        return std::string(table[SETUP_TEXT_NO_ISIZE]) +
               Format(table[SETUP_TEXT_REFUSED_SIZE_FILE], kLog.c_str());
    };
    const struct {
        const char* lang;
        std::string out;
    } cases[] = {
        {"de_DE", refusal(NLS_GERMAN)},
        {"ge_GE", refusal(NLS_GERMAN)},
        {"de_DE.UTF-8", Utf8(refusal(NLS_GERMAN))},
        {"de_DE.utf8", Utf8(refusal(NLS_GERMAN))},
        {"pt_BR", refusal(NLS_PORTUGUESE)},
        {"pr_BR.UTF-8", Utf8(refusal(NLS_PORTUGUESE))},
        {"fr_FR.ISO8859-1", refusal(NLS_FRENCH)},
        {"fr_FR", refusal(NLS_FRENCH)},
        {"es_ES.UTF-8", Utf8(refusal(NLS_SPANISH))},
        {"en_US.UTF-8", refusal(NLS_ENGLISH)},
        {"sv_SE.UTF-8", refusal(NLS_ENGLISH)},
    };
    for (const auto& c : cases) {
        const ChildResult r = RunSetup({}, {}, c.lang);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out) << "LANG=" << c.lang;
    }
    // The tables hold ISO 8859-1: the UTF-8 output differs from it.
    EXPECT_NE(Utf8(refusal(NLS_GERMAN)), refusal(NLS_GERMAN));
}

TEST_F(SetupRun, HelpShowsTheUsageInTheLanguageOfLang) {
    // Both spellings give the same English text on standard output, with an empty standard error.
    for (const char* option : {"--help", "-h"}) {
        const ChildResult r = RunSetup({option});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "Usage: setup [DIR] [install TARGET] [-v]\n"
                         "Installs the print package from the install site that holds this "
                         "program.\n"
                         "  DIR             make the work area in DIR (default /tmp)\n"
                         "  install TARGET  install below TARGET (default: where the package is, "
                         "else /usr)\n"
                         "  -v              show the version 3.01.67\n"
                         "  -h, --help      show this text\n"
                         "  --list [TARGET]       list what the installation below TARGET holds\n"
                         "  --verify [TARGET]     name what differs from the installation "
                         "record\n"
                         "  --uninstall [TARGET]  remove the package installed below TARGET\n"
                         "  --force-overwrite     take over files of others that the package "
                         "would replace\n"
                         "  --target TARGET       the same as install TARGET\n"
                         "  --work-area DIR       the same as DIR\n"
                         "  --yes                 answer y to every question whether to go on\n"
                         "  --wait, --no-wait     answer the question about running programs of "
                         "the\n"
                         "                        package: wait for them to end, or stop\n"
                         "  --report FILE         write what came of the run to FILE, as JSON\n"
                         "  --dry-run             show what the run would create, change and "
                         "remove,\n"
                         "                        changing nothing\n"
                         "The answers to questions are read from standard input. Exit status: 0 "
                         "installed\n"
                         "or nothing installed for a reason shown, 1 a command failed, 2 no work "
                         "area.\n"
                         "See setup(1) and pkg.list(5).\n")
            << option;
    }
    // The German usage is its table entry, filled with the program name and the version and
    // converted for the UTF-8 locale.
    const ChildResult german = RunSetup({"--help"}, {}, "de_DE.UTF-8");
    EXPECT_EQ(german.status, 0);
    EXPECT_EQ(german.out, Utf8(Format(NLS_GERMAN[SETUP_TEXT_USAGE], "setup", "3.01.67")));
    // Help, like -v, ends the run before any work area is made.
    EXPECT_FALSE(fs::exists("/tmp/ZorvoInstall")) << "nothing was made";
}

} // namespace
