// The generated scripts: what is written (shell line, banner with this year,
// filled template, permission bits), what happens when a script cannot be
// opened or written, and how the queue scripts and a launcher call the
// package's programs when they run. Stand-ins in the tool directory record
// their name, arguments, working directory, the variables they receive and
// their standard input in /srv/calls; a run of the print system is played by
// starting the script with the environment, arguments, directory and input
// it would give.
#include "child.h"
#include "setup.h"
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

char testerName[] = "tester";
char target[] = "/srv/target";
char appDir[] = "/srv/target/Zorvo/qvxx";
const std::string kApp = appDir;
const std::string kCalls = "/srv/calls";

// Returns only the permission bits. 07777 + 1 is a value no mask of permission bits can equal, so
// a path that cannot be stat'ed fails any EXPECT_EQ against a mode such as 0755.
mode_t Mode(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return 07777 + 1;
    return st.st_mode & 07777;
}

// tm_year counts years since 1900, so adding 1900 gives the four-digit year that ExpectHead looks
// for in the banner row, taken from local time.
int ThisYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// A program of the package that records how it was called. `qvsf` fails as
// many times as /srv/failures.qvsf says before it succeeds.
const char* const kRecorder =
    "#!/bin/sh\n"
    "{\n"
    "echo \"call $0\"\n"
    "for a in \"$@\"; do echo \"arg $a\"; done\n"
    "echo \"pwd `pwd`\"\n"
    "for v in PATH PRINTER SPOOL_DIR OmbrinFileSourceDir OmbrinQueue OmbrinPrinter "
    "OmbrinHost_name OmbrinUser_name OmbrinJob_title OmbrinControl_file OmbrinRequest_id "
    "OmbrinTitle OmbrinCopies OmbrinOption_list; do\n"
    "  eval \"if [ -n \\\"\\${$v+set}\\\" ]; then echo \\\"env $v=\\$$v\\\"; fi\"\n"
    "done\n"
    "for a in \"$@\"; do if [ -f \"$a\" ]; then echo \"data $a: `cat \"$a\"`\"; fi; done\n"
    "echo \"stdin `cat`\"\n"
    "} >> /srv/calls\n"
    "f=/srv/failures.`basename $0`\n"
    "if [ -s $f ]; then\n"
    "  n=`cat $f`\n"
    "  if [ $n -gt 0 ]; then echo `expr $n - 1` > $f; exit 1; fi\n"
    "fi\n"
    "exit 0\n";

// What the recorder wrote, the process id in temporary file names
// ("lp1.1234") replaced by "PID".
std::string Calls() {
    // Scans every "/lp" in the record and keeps only those followed by one digit and a dot; the
    // search always resumes one past the last hit, so each occurrence is checked once.
    std::string text = ReadFileText(kCalls);
    for (std::size_t at = text.find("/lp"); at != std::string::npos;
         at = text.find("/lp", at + 1)) {
        // For "/lp1.4321", at points at the slash: at + 3 is '1', at + 4 is '.', and digits starts
        // at '4'.
        std::size_t digits = at + 5; // behind "/lpN."
        // The size test comes first so the reads of at + 3 and at + 4 stay inside the text;
        // "/lp1/" or "/lpd" fail the digit-and-dot test and are left alone, as is a two-digit
        // queue like "/lp12.".
        if (digits > text.size() || !std::isdigit(static_cast<unsigned char>(text[at + 3])) ||
            text[at + 4] != '.')
            continue;
        std::size_t end = digits;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        // Only a non-empty run of digits is replaced, so "/lp1.4321" becomes "/lp1.PID" while a
        // bare "/lp1." at the end stays as it is.
        if (end > digits)
            text.replace(digits, end - digits, "PID");
    }
    return text;
}

// One start of a script as the print system would make it; Start passes these fields to execve and
// to the child's standard input.
struct Run {
    // The path is also argv[0], so a link's own name reaches the script as $0.
    std::string script;            // the script, or a link to it
    std::string cwd;               // the directory it is started in
    std::vector<std::string> args; // its arguments
    std::vector<std::string> env;  // besides PATH=/usr/bin:/bin
    std::string input;             // its standard input
};

// Runs the script in a child: enter the directory, then execve with only the listed environment;
// 126 means the directory could not be entered, 127 that execve failed, and both show up as a
// non-zero status the tests reject.
ChildResult Start(const Run& run) {
    return RunInChild(
        [&] {
            if (chdir(run.cwd.c_str()) != 0)
                _exit(126);
            // execve takes non-const char pointers; the strings belong to run, which outlives the
            // child's call.
            std::vector<char*> argv{const_cast<char*>(run.script.c_str())};
            for (const std::string& a : run.args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            // No HOME or other inherited variable reaches the script, so every "env" line in the
            // record comes either from here or from the script itself.
            std::vector<char*> envp{const_cast<char*>("PATH=/usr/bin:/bin")};
            for (const std::string& e : run.env)
                envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
            // The script's own #! line picks its interpreter; on success control never returns
            // here.
            execve(run.script.c_str(), argv.data(), envp.data());
            _exit(127);
        },
        run.input);
}

class Scripts : public ::testing::Test {
protected:
    // Points the package's globals at the test's names before the command list is built, then
    // removes every directory and file an earlier test may have left, so each test starts without
    // a call record, failure count or spool directories.
    void SetUp() override {
        my_name = testerName;
        flUseLog = 1;
        flSysCmdDots = 1;
        InitSysCmdList();
        pTargetInstallDir = target;
        pAppDir = appDir;
        for (const char* p : {"/srv/target", "/srv/calls", "/srv/failures.qvsf", "/srv/lp",
                              "/srv/work", "/var/spool/lpd", "/var/spool/Zorvo"})
            fs::remove_all(p);
        fs::create_directories(appDir);
        fs::create_directories("/srv/work");
        // Fixed so the permission bits checked later do not depend on the umask this process
        // inherited.
        umask(022);
    }

    // Writes both queue scripts into the tool directory with its stand-ins.
    static void MakeQueueScripts() {
        // Recorder copies under the three program names the queue scripts call, so each call lands
        // in /srv/calls with its own name.
        for (const char* program : {"qvrqvxxtty", "qvsf", "AixInterface"})
            WriteFileText(kApp + "/" + program, kRecorder, 0755);
        // Written in a child so an exit inside the generator cannot end the test; the filter
        // script is expected to get this base plus /qvxx as its SpoolDir.
        const ChildResult r = RunInChild([] { createQueueScripts("/var/spool/Zorvo"); });
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.err, "");
    }
};

// The print-subsystem file; null removes it.
void Configure(const char* content) {
    // The file lives in the tool directory; removing it first means null leaves no file and any
    // content fully replaces what was there.
    const std::string cfg = kApp + "/.qv_cfg";
    fs::remove(cfg);
    if (content)
        WriteFileText(cfg, content);
}

// ---------------------------------------------------------------------------
// What is written.

// The shell line and the banner of this year, in lines.
std::vector<std::string> ExpectedHead() {
    // Both rule rows and the empty rows are 63 characters wide: 2 + 59 + 2. Index 3 is never
    // compared to this text, and the trailing empty line ends the head, so a script's own lines
    // start at index 7.
    const std::string full(63, '#');
    const std::string empty = "##" + std::string(59, ' ') + "##";
    return {"#!/bin/sh", full, empty, "(notice)", empty, full, ""};
}

void ExpectHead(const std::vector<std::string>& lines) {
    const std::vector<std::string> head = ExpectedHead();
    // Checked first so that the loop below can index every head line.
    ASSERT_GE(lines.size(), head.size());
    for (std::size_t i = 0; i < head.size(); ++i) {
        // The banner text row is checked by shape: 63 wide, "## " at the start, " ##" in its last
        // three characters, and the current year standing between spaces.
        if (i == 3) {
            EXPECT_EQ(lines[i].size(), 63u);
            EXPECT_EQ(lines[i].substr(0, 3), "## ");
            EXPECT_EQ(lines[i].substr(60), " ##");
            EXPECT_NE(lines[i].find(" " + std::to_string(ThisYear()) + " "), std::string::npos)
                << lines[i];
        } else {
            EXPECT_EQ(lines[i], head[i]) << "line " << i + 1;
        }
    }
}

TEST_F(Scripts, QueueScriptsCarryTheBannerOfThisYearAndTheirFills) {
    MakeQueueScripts();
    const std::string print = ReadFileText(kApp + "/ZorvoPrintqvxx");
    const std::string filter = ReadFileText(kApp + "/ZorvoQVSF");
    EXPECT_EQ(Mode(kApp + "/ZorvoPrintqvxx"), 0755u);
    EXPECT_EQ(Mode(kApp + "/ZorvoQVSF"), 0755u);

    // Index 7 is the first line after the head: the tool directory the print script calls its
    // programs from.
    const std::vector<std::string> p = Lines(print);
    ExpectHead(p);
    ASSERT_GT(p.size(), 8u);
    EXPECT_EQ(p[7], "ToolPath=\"/srv/target/Zorvo/qvxx\"");
    // The last five characters are "\nesac", so the final esac line carries no newline after it.
    EXPECT_EQ(print.substr(print.size() - 5), "\nesac");

    const std::vector<std::string> f = Lines(filter);
    ExpectHead(f);
    ASSERT_GT(f.size(), 10u);
    EXPECT_EQ(f[7], "ToolPath=\"/srv/target/Zorvo/qvxx\"");
    // In the filter script one line separates ToolPath from SpoolDir, which is the base given to
    // createQueueScripts plus /qvxx.
    EXPECT_EQ(f[9], "SpoolDir=\"/var/spool/Zorvo/qvxx\"");
    EXPECT_EQ(filter.substr(filter.size() - 5), "\nesac");
}

// An existing script with other content and mode 0600 must come out as a fresh script: the head
// and tail checks show that none of the old bytes survive, and the mode is reset to 0755.
TEST_F(Scripts, AnOlderScriptIsReplacedWhole) {
    WriteFileText(kApp + "/ZorvoQVSF", std::string(20000, '#'), 0600);
    MakeQueueScripts();
    const std::string filter = ReadFileText(kApp + "/ZorvoQVSF");
    EXPECT_EQ(filter.substr(0, 10), "#!/bin/sh\n");
    EXPECT_EQ(filter.substr(filter.size() - 5), "\nesac");
    EXPECT_EQ(Mode(kApp + "/ZorvoQVSF"), 0755u);
}

// One path whose directory is missing, so opening fails, and /dev/full, which opens but fails on
// write with ENOSPC; each generator reports its error and returns 0, and the run goes on.
TEST_F(Scripts, AQueueScriptThatCannotBeOpenedOrWrittenIsReported) {
    struct Case {
        const char* path;
        const char* err;
    };
    const Case cases[] = {
        {"/srv/missing/ZorvoPrintqvxx", "ERROR: can't open file, /srv/missing/ZorvoPrintqvxx\n"},
        {"/dev/full", "ERROR: /dev/full: No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ChildResult r = RunInChild([&] {
            std::printf("[%d ",
                        generateZorvoPrintqvxxScript(c.path, ScriptShShell, ZorvoPrintqvxxScript));
            std::printf("%d]", generateZorvoQVSFScript(c.path, ScriptShShell, ZorvoQVSFScript,
                                                       "/var/spool/Zorvo/qvxx"));
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "[0 0]");
        // Both generators fail on the same path, so the same message appears twice.
        EXPECT_EQ(r.err, std::string(c.err) + c.err);
    }
    // A failed open does not create the missing parent directory.
    EXPECT_FALSE(fs::exists("/srv/missing"));
}

TEST_F(Scripts, LauncherIsWrittenAndRunsTheProgramFromTheToolDirectory) {
    WriteFileText(kApp + "/bin/qvtool", kRecorder, 0755);
    const std::string program = kApp + "/bin/qvtool";
    // Arguments: the launcher path, the shell, the template, two directories and the program path
    // relative to them.
    const ChildResult r = RunInChild([] {
        GenSimpleScript("/usr/bin/qvtool", ScriptShShell, SimpleScript, appDir, appDir,
                        "bin/qvtool");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Mode("/usr/bin/qvtool"), 0755u);
    const std::string text = ReadFileText("/usr/bin/qvtool");
    const std::vector<std::string> lines = Lines(text);
    ExpectHead(lines);
    // After the head, the launcher saves the caller's directory in OmbrinFileSourceDir before
    // changing to the tool directory, then execs the program with the launcher's arguments.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.end()),
              (std::vector<std::string>{
                  "", "OmbrinFileSourceDir=`pwd`", "export OmbrinFileSourceDir", "",
                  "cd /srv/target/Zorvo/qvxx", "exec /srv/target/Zorvo/qvxx/bin/qvtool $*"}));
    // Unlike the queue scripts, the launcher ends with a newline.
    EXPECT_EQ(text.back(), '\n');

    // Started from /srv/work: the record shows the program running in the tool directory, still
    // knowing /srv/work through OmbrinFileSourceDir, and the typed input passing through exec.
    const ChildResult run =
        Start({"/usr/bin/qvtool", "/srv/work", {"-x", "report.txt"}, {}, "typed\n"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Calls(), "call " + program +
                           "\narg -x\narg report.txt\npwd /srv/target/Zorvo/qvxx\n"
                           "env PATH=/usr/bin:/bin\nenv OmbrinFileSourceDir=/srv/work\n"
                           "stdin typed\n");
}

// A launcher whose directory is missing produces no output, no error and no exit: the caller's
// next line still runs.
TEST_F(Scripts, ALauncherThatCannotBeOpenedIsLeftOutSilently) {
    const ChildResult r = RunInChild([] {
        GenSimpleScript("/srv/missing/qvtool", ScriptShShell, SimpleScript, appDir, appDir,
                        "bin/qvtool");
        std::printf("[went on]");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[went on]");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists("/srv/missing"));
}

// ---------------------------------------------------------------------------
// The queue scripts at work.

struct QueueCase {
    const char* name;
    const char* cfg; // the print-subsystem file, null for none
    Run run;
    // Written to /srv/failures.qvsf before each run; the recorder counts it down and fails while
    // it is above zero.
    int failures;         // times qvsf fails before it succeeds
    std::string expected; // what the programs recorded
    // Extra checks run after the record has been compared; the default does nothing.
    std::function<void()> after = [] {};
};

const std::string kLp1 = "/var/spool/lpd/lp1";
// Each expected call starts with this prefix, followed by "/" and the program's name.
const std::string kCall = "call " + kApp;

// Each case starts from empty spool queue directories lp1 and lp7, a fresh failure count and its
// own print-subsystem file, so no case sees files or calls left by another.
void RunQueueCases(const std::vector<QueueCase>& cases) {
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(kCalls);
        fs::remove_all("/var/spool/Zorvo/qvxx/lp1");
        fs::create_directories("/var/spool/Zorvo/qvxx/lp1");
        fs::remove_all(kLp1);
        fs::create_directories(kLp1);
        fs::remove_all("/var/spool/lpd/lp7");
        fs::create_directories("/var/spool/lpd/lp7");
        WriteFileText("/srv/failures.qvsf", std::to_string(c.failures) + "\n");
        Configure(c.cfg);
        const ChildResult r = Start(c.run);
        // Every run must end with status 0 and write nothing to standard output, whether or not
        // qvsf failed on the way.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Calls(), c.expected);
        c.after();
    }
}

TEST_F(Scripts, PrintQueueScriptCallsTheTtyProgramAsEachSpoolerNeedsIt) {
    MakeQueueScripts();
    fs::create_directories("/srv/lp/interfaces");
    // A link named lp5 in the interfaces directory: V5 takes the printer from the script's name,
    // so this link's name selects lp5.
    fs::create_symlink(kApp + "/ZorvoPrintqvxx", "/srv/lp/interfaces/lp5");
    const std::string script = kApp + "/ZorvoPrintqvxx";
    // A control file: the expected record shows queue lp2 from the Q line, one -o option per
    // comma-separated Z entry, report.txt as job title and cfA017host1 as the control file's name.
    const std::string control = "Hhost1\nPalice\nJreport.txt\nNreport.txt\nQlp2\n"
                                "Zduplex,landscape\nUdfA017host1\nldfA017host1\n";
    // Request id, user, title, copies and options, then the files; the V5 record shows the title
    // cut at "###", -i before the files, and PATH set to /usr/sbin:/usr/bin.
    const std::vector<std::string> v5args = {"lp5-12",   "alice",        "Quarterly###1", "2",
                                             "nobanner", "/srv/work/f1", "/srv/work/f2"};
    const std::string v5 = kCall +
                           "/qvrqvxxtty\narg -dlp5\narg -i\narg /srv/work/f1\n"
                           "arg /srv/work/f2\npwd " +
                           kApp +
                           "\nenv PATH=/usr/sbin:/usr/bin\nenv OmbrinPrinter=lp5\n"
                           "env OmbrinUser_name=alice\nenv OmbrinRequest_id=lp5-12\n"
                           "env OmbrinTitle=Quarterly\nenv OmbrinCopies=2\n"
                           "env OmbrinOption_list=nobanner\ndata /srv/work/f1: page\n"
                           "data /srv/work/f2: page\nstdin \n";
    WriteFileText("/srv/work/f1", "page\n");
    WriteFileText("/srv/work/f2", "page\n");
    // The spooler chosen by the print-subsystem file decides the printer: the BSD queue
    // directory's name, the LPRng Q line, then PRINTER, then the last part of SPOOL_DIR, the V5
    // script's name, the CUPS PRINTER; the AIX case expects "file 1" to reach the program as two
    // words.
    const std::vector<QueueCase> cases = {
        {"BSD: the queue directory names the printer; output into its log",
         " BSD ",
         {script, kLp1, {"-w132", "-l66", "-i0", "-n", "alice", "-h", "host1"}, {}, "job\n"},
         0,
         kCall + "/qvrqvxxtty\narg -dlp1\narg -f\npwd " + kLp1 +
             "\nenv PATH=/usr/bin:/bin\nstdin job\n",
         [] { EXPECT_TRUE(fs::exists(kLp1 + "/ombrinqvxx.log")); }},
        {"LPRng: the control file gives queue, options, title and job names",
         " LPRng ",
         {script,
          kLp1,
          {"-Apr@host1+17", "-Hhost1", "-Palice"},
          {"PRINTER=lp1", "SPOOL_DIR=" + kLp1, "CONTROL=" + control},
          "job\n"},
         0,
         kCall +
             "/qvrqvxxtty\narg -dlp2\narg -f\narg -oduplex\narg -olandscape\n"
             "arg report.txt\npwd " +
             kApp + "\nenv PATH=/usr/bin:/bin\nenv PRINTER=lp1\nenv SPOOL_DIR=" + kLp1 +
             "\nenv OmbrinFileSourceDir=" + kLp1 +
             "\nenv OmbrinQueue=lp2\nenv OmbrinHost_name=host1\nenv OmbrinUser_name=alice\n"
             "env OmbrinJob_title=report.txt\nenv OmbrinControl_file=cfA017host1\nstdin \n"},
        {"LPRng without a queue line: PRINTER names the queue",
         " LPRng ",
         {script, kLp1, {"-Apr@host1+18"}, {"PRINTER=lp4", "CONTROL=Hhost1\nPbob\n"}, ""},
         0,
         kCall + "/qvrqvxxtty\narg -dlp4\narg -f\npwd " + kApp +
             "\nenv PATH=/usr/bin:/bin\nenv PRINTER=lp4\nenv OmbrinFileSourceDir=" + kLp1 +
             "\nenv OmbrinHost_name=host1\nenv OmbrinUser_name=bob\nstdin \n"},
        {"LPRng without PRINTER: the spool directory names the queue",
         " LPRng ",
         {script, kLp1, {"-Apr@host1+19"}, {"SPOOL_DIR=/var/spool/lpd/lp3", "CONTROL=Pbob\n"}, ""},
         0,
         kCall + "/qvrqvxxtty\narg -dlp3\narg -f\npwd " + kApp +
             "\nenv PATH=/usr/bin:/bin\nenv SPOOL_DIR=/var/spool/lpd/lp3\n"
             "env OmbrinFileSourceDir=" +
             kLp1 + "\nenv OmbrinUser_name=bob\nstdin \n"},
        {"V5: the script's name is the printer's; the title loses its ### tail",
         " V5 ",
         {"/srv/lp/interfaces/lp5", "/srv/work", v5args, {}, ""},
         0,
         v5},
        {"no print-subsystem file: V5",
         nullptr,
         {"/srv/lp/interfaces/lp5", "/srv/work", v5args, {}, ""},
         0,
         v5},
        {"CUPS: PRINTER names the printer",
         " CUPS ",
         {script,
          "/srv/work",
          {"17", "bob", "Quarterly###1", "1", "media=A4", "/srv/work/f1"},
          {"PRINTER=lp6"},
          ""},
         0,
         kCall + "/qvrqvxxtty\narg -dlp6\narg -i\narg /srv/work/f1\npwd " + kApp +
             "\nenv PATH=/usr/sbin:/usr/bin\nenv PRINTER=lp6\nenv OmbrinPrinter=lp6\n"
             "env OmbrinUser_name=bob\nenv OmbrinRequest_id=17\nenv OmbrinTitle=Quarterly###1\n"
             "env OmbrinCopies=1\nenv OmbrinOption_list=media=A4\n"
             "data /srv/work/f1: page\nstdin \n"},
        {"AIX: the interface program gets the arguments",
         " AIX ",
         {script, "/srv/work", {"-x", "file 1"}, {}, "job\n"},
         0,
         kCall + "/AixInterface\narg -x\narg file\narg 1\npwd " + kApp +
             "\nenv PATH=/usr/bin:/bin\nstdin job\n"},
    };
    // Each case is checked in order; its after check runs only once the record matches or has been
    // reported.
    RunQueueCases(cases);
}

TEST_F(Scripts, SpoolFilterScriptCallsQvsfUntilItSucceeds) {
    MakeQueueScripts();
    fs::create_directories("/srv/lp/interfaces");
    // The same lp5 link, this time to the filter script.
    fs::create_symlink(kApp + "/ZorvoQVSF", "/srv/lp/interfaces/lp5");
    const std::string script = kApp + "/ZorvoQVSF";
    const std::string lp7 = "/var/spool/lpd/lp7";
    const std::vector<std::string> v5args = {"lp5-12",   "alice",        "Quarterly###1", "2",
                                             "nobanner", "/srv/work/f1", "/srv/work/f2"};
    WriteFileText("/srv/work/f1", "page\n");
    WriteFileText("/srv/work/f2", "page\n");
    // Only the file arguments reach qvsf, and here the title keeps its "###1".
    const std::string v5call = kCall + "/qvsf\narg /srv/work/f1\narg /srv/work/f2\npwd " + kApp +
                               "\nenv PATH=/usr/sbin:/usr/bin\nenv OmbrinPrinter=lp5\n"
                               "env OmbrinUser_name=alice\nenv OmbrinRequest_id=lp5-12\n"
                               "env OmbrinTitle=Quarterly###1\nenv OmbrinCopies=2\n"
                               "env OmbrinOption_list=nobanner\ndata /srv/work/f1: page\n"
                               "data /srv/work/f2: page\nstdin \n";
    // BSD gives the job on standard input; the filter is expected to keep it in a lp1.<pid> file
    // in the queue's spool directory, which Calls rewrites to lp1.PID.
    const std::string bsdJob = "/var/spool/Zorvo/qvxx/lp1/lp1.PID";
    const std::string bsdCall = kCall + "/qvsf\narg " + bsdJob + "\npwd " + kLp1 +
                                "\nenv PATH=/usr/bin:/bin\ndata " + bsdJob + ": page 1\nstdin \n";
    // LPRng's "(stdin)" job is kept as lp7.<pid> in SPOOL_DIR.
    const std::string lprngJob = lp7 + "/lp7.PID";
    const std::string lprngCall = kCall + "/qvsf\narg " + lprngJob + "\npwd " + lp7 +
                                  "\nenv PATH=/usr/bin:/bin\nenv SPOOL_DIR=" + lp7 + "\ndata " +
                                  lprngJob + ": page 2\nstdin \n";
    // Builds an after check that the given directory is empty once the run ends, showing the kept
    // job file is removed after qvsf succeeds.
    const auto empty = [](const std::string& dir) {
        return [dir] { EXPECT_TRUE(fs::is_empty(dir)) << dir; };
    };
    // With n failures qvsf runs n + 1 times; identical records show each retry gets the same kept
    // file, and in the AIX case the first attempt reads the input, leaving the retry nothing.
    const std::vector<QueueCase> cases = {
        {"BSD: the job is kept in the spool queue directory while qvsf runs",
         " BSD ",
         {script, kLp1, {"-w132", "-l66"}, {}, "page 1\n"},
         1,
         bsdCall + bsdCall,
         empty("/var/spool/Zorvo/qvxx/lp1")},
        {"LPRng: the files of the -f options",
         " LPRng ",
         {script,
          lp7,
          {"-Plp7", "-fdoc1.ps", "-f", "doc2.ps", "-Jtitle"},
          {"SPOOL_DIR=" + lp7},
          "unread\n"},
         0,
         kCall + "/qvsf\narg doc1.ps\narg doc2.ps\npwd " + lp7 +
             "\nenv PATH=/usr/bin:/bin\nenv SPOOL_DIR=" + lp7 + "\nstdin unread\n"},
        {"LPRng: a job on standard input is kept in SPOOL_DIR while qvsf runs",
         " LPRng ",
         {script, lp7, {"-Plp7", "-f", "(stdin)", "-Jtitle"}, {"SPOOL_DIR=" + lp7}, "page 2\n"},
         2,
         lprngCall + lprngCall + lprngCall,
         empty(lp7)},
        {"V5: the script's name is the printer's, the files follow five arguments",
         " V5 ",
         {"/srv/lp/interfaces/lp5", "/srv/work", v5args, {}, ""},
         1,
         v5call + v5call},
        {"no print-subsystem file: V5",
         nullptr,
         {"/srv/lp/interfaces/lp5", "/srv/work", v5args, {}, ""},
         0,
         v5call},
        {"CUPS: PRINTER names the printer",
         " CUPS ",
         {script,
          "/srv/work",
          {"17", "bob", "Quarterly###1", "1", "media=A4", "/srv/work/f1"},
          {"PRINTER=lp6"},
          ""},
         1,
         [] {
             // Built in a lambda that is called at once, so the single call text can be repeated
             // for the two runs qvsf makes with one failure.
             const std::string call =
                 kCall + "/qvsf\narg /srv/work/f1\npwd " + kApp +
                 "\nenv PATH=/usr/sbin:/usr/bin\nenv PRINTER=lp6\nenv OmbrinPrinter=lp6\n"
                 "env OmbrinUser_name=bob\nenv OmbrinRequest_id=17\n"
                 "env OmbrinTitle=Quarterly###1\nenv OmbrinCopies=1\n"
                 "env OmbrinOption_list=media=A4\ndata /srv/work/f1: page\nstdin \n";
             return call + call;
         }()},
        {"AIX: qvsf gets the arguments",
         " AIX ",
         {script, "/srv/work", {"-x", "/srv/work/f1"}, {}, "job\n"},
         1,
         kCall + "/qvsf\narg -x\narg /srv/work/f1\npwd " + kApp +
             "\nenv PATH=/usr/bin:/bin\ndata /srv/work/f1: page\nstdin job\n" + kCall +
             "/qvsf\narg -x\narg /srv/work/f1\npwd " + kApp +
             "\nenv PATH=/usr/bin:/bin\ndata /srv/work/f1: page\nstdin \n"},
    };
    // Runs with the filter script; the failure count of each case sets how many calls the record
    // must hold.
    RunQueueCases(cases);
}

} // namespace
