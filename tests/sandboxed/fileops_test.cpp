// File creation and removal through the command table, the one-text file
// writer and the direct shell runner, seen through the run log and the
// files they leave. Runs inside the sandbox; every case runs in a child.
#include "child.h"
#include "runlog.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The run log every test reads back; SetUp deletes it, so a test sees only the lines of its own
// run, and a logged run writes kHead first.
constexpr const char* kLog = "/tmp/zvtest.log";
constexpr const char* kHead = "initializing system\n";

// lstat does not follow links. When nothing stands at path the mode is 0, so a mode comparison
// fails instead of matching, and every other field stays zero.
struct stat StatOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        st.st_mode = 0;
    return st;
}

// SetUp starts each test from an empty /opt/d with mode 0700 and no /opt/x, so a changed mode or a
// leftover file shows up.
class FileOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove(kLog);
        fs::remove_all("/opt/x");
        fs::remove_all("/opt/d");
        fs::create_directories("/opt/d");
        chmod("/opt/d", 0700);
    }
    // Runs fn after the start of a logged run; the log lines the commands
    // are expected to give are formed in the child, where the table is full.
    ChildResult Run(const std::function<void()>& fn) {
        // The child sets up a logged run before fn. Its stdout gets one dot for each command
        // started, as the expected "..." outputs count, and its exit status is r.status.
        return RunInChild([&] {
            my_name = SaveStr_("zvtest");
            flUseLog = 1;
            flSysCmdDots = 1;
            // LoggedCommand in the tests reads this table, so it may only be called after this
            // line, inside the child.
            InitSysCmdList();
            fn();
        });
    }
};

// Under umask 077 a file would come out 0600 at most; the expected 0644 shows that the chmod step
// sets the mode whatever the mask.
TEST_F(FileOpsTest, CreateFileMakesDirectoryFileAndMode) {
    std::string expected;
    const ChildResult r = Run([&] {
        umask(077);
        CreateFile("/opt/x/y", "f", "644", nullptr, nullptr);
        // The child prints the lines it expects on stderr, so the parent can compare the log with
        // kHead + r.err.
        std::fprintf(stderr, "%s",
                     (LoggedCommand(CMD_MKDIR, "/opt/x/y") +
                      LoggedCommand(CMD_TOUCH, "/opt/x/y/f") +
                      LoggedCommand(CMD_CHMOD, "644 /opt/x/y/f"))
                         .c_str());
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "...");
    EXPECT_EQ(ReadFileText(kLog), kHead + r.err);
    // A literal line, so the check does not rest only on two texts formed by the library.
    EXPECT_NE(r.err.find("mkdir -p /opt/x/y\n"), std::string::npos);
    EXPECT_EQ(StatOf("/opt/x/y/f").st_mode, S_IFREG | 0644);
}

// With no name the mode, owner and group steps apply to the directory itself: 0700 becomes 0775,
// with the numeric owner and group as given.
TEST_F(FileOpsTest, CreateFileWithoutNameWorksOnTheDirectory) {
    const ChildResult r = Run([] {
        CreateFile("/opt/d", nullptr, "775", "1234", "5678");
        std::fprintf(stderr, "%s",
                     (LoggedCommand(CMD_CHMOD, "775 /opt/d") +
                      LoggedCommand(CMD_CHOWN, "1234 /opt/d") +
                      LoggedCommand(CMD_CHGRP, "5678 /opt/d"))
                         .c_str());
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "...");
    EXPECT_EQ(ReadFileText(kLog), kHead + r.err);
    const struct stat st = StatOf("/opt/d");
    EXPECT_EQ(st.st_mode, S_IFDIR | 0775);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
}

// "999" is not an octal mode, so the chmod fails. The run exits with status 1 before "went on" is
// printed, and the chown step is never logged.
TEST_F(FileOpsTest, CreateFileEndsAtTheFirstFailure) {
    const ChildResult r = Run([] {
        CreateFile("/opt/d", "f", "999", "root", nullptr);
        std::puts("went on");
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "..ERROR: exit status 1\n");
    const std::string log = ReadFileText(kLog);
    EXPECT_TRUE(log.ends_with("\nERROR: exit status 1\n")) << log;
    EXPECT_EQ(log.find("chown"), std::string::npos);
}

// In the warning mode the caller decides: the first failing step is a
// warning line in the log, the result -1 with errno, and the program goes on.
TEST_F(FileOpsTest, CreateFileModeWarnsAndReturnsAtTheFirstFailure) {
    // "/opt/d/" is 7 bytes, plus 600 gives 607, over the 511 limit named in the warning.
    const std::string name(600, 'n');
    const ChildResult r = Run([&name] {
        // Cleared so that the errno printed can only come from the call.
        errno = 0;
        int result = CreateFileMode(SYSCMD_WARN, "/opt/d", "f", "999", "root", nullptr);
        std::printf("%d %s|", result, std::strerror(errno));
        result = CreateFileMode(SYSCMD_WARN, "/opt/d", name.c_str(), "644", nullptr, nullptr);
        std::printf("%d %s|", result, std::strerror(errno));
        // Runs after two warnings. Its three dots (mkdir, touch, chmod) and 0640 mode show that
        // warnings stop nothing later.
        result = CreateFileMode(SYSCMD_WARN, "/opt/e", "g", "640", nullptr, nullptr);
        std::printf("%d|went on", result);
    });
    EXPECT_EQ(r.status, 0);
    // The long path gives ENAMETOOLONG with no dot: it is refused before any command starts.
    EXPECT_EQ(r.out, std::string("..-1 ") + std::strerror(EIO) + "|-1 " +
                         std::strerror(ENAMETOOLONG) + "|...0|went on");
    const std::string log = ReadFileText(kLog);
    EXPECT_NE(log.find("\nWARNING_MSG: exit status 1\nWARNING_MSG: path too long (607 bytes, "
                       "at most 511)\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("chown"), std::string::npos);
    EXPECT_EQ(StatOf("/opt/e/g").st_mode, S_IFREG | 0640);
}

// Without the warning mode the same 607-byte path ends the run with status 1. Nothing is created
// and no command is logged.
TEST_F(FileOpsTest, CreateFileRefusesAPathThatDoesNotFit) {
    const std::string name(600, 'n');
    const ChildResult r = Run([&] { CreateFile("/opt/d", name.c_str(), "644", nullptr, nullptr); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ERROR: path too long (607 bytes, at most 511)\n");
    EXPECT_EQ(ReadFileText(kLog),
              std::string(kHead) + "ERROR: path too long (607 bytes, at most 511)\n");
    EXPECT_TRUE(fs::is_empty("/opt/d"));
}

// Each call names something that does not stand, so no dot, output or log line appears. The last
// check shows that neither DeleteFile_ call naming /opt/d removed it.
TEST_F(FileOpsTest, MissingFilesRunNothing) {
    const ChildResult r = Run([] {
        DeleteFile(nullptr, "/tmp/gone");
        DeleteFile("/opt/d", "gone");
        DeleteFile(nullptr, nullptr);
        DeleteFile_("/opt/d/gone", nullptr);
        DeleteFile_("/opt/d", "gone");
        DeleteFile_(nullptr, "/opt/d");
        RenameFile("/opt/d", "gone", "new");
        RenameFile(nullptr, "/opt/d/gone", "/opt/d/new");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileText(kLog), kHead);
    EXPECT_TRUE(fs::exists("/opt/d"));
}

// Only the three tree removals are logged and counted as dots; the two renames leave no trace but
// their new names.
TEST_F(FileOpsTest, DeleteRemovesTreesAndRenameMovesUnlogged) {
    for (const char* dir : {"/opt/d/t1/a", "/opt/d/t2/b", "/opt/d/t3"})
        fs::create_directories(dir);
    std::FILE* f = std::fopen("/opt/d/old", "w");
    std::fclose(f);
    f = std::fopen("/opt/d/old2", "w");
    std::fclose(f);
    const ChildResult r = Run([] {
        DeleteFile("/opt/d", "t1");
        DeleteFile_("/opt/d/t2", nullptr);
        DeleteFile(nullptr, "/opt/d/t3");
        RenameFile("/opt/d", "old", "new");
        RenameFile(nullptr, "/opt/d/old2", "/opt/d/new2");
        std::fprintf(stderr, "%s",
                     (LoggedCommand(CMD_RM_TREE, "/opt/d/t1") +
                      LoggedCommand(CMD_RM_TREE, "/opt/d/t2") +
                      LoggedCommand(CMD_RM_TREE, "/opt/d/t3"))
                         .c_str());
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "...");
    EXPECT_EQ(ReadFileText(kLog), kHead + r.err);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("/opt/d"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"new", "new2"}));
}

// Masks 077 and 022 do not change the given permission. With perm 0 the mask decides: under 027
// the file comes out 0640.
TEST_F(FileOpsTest, CreateTextFileSetsItsPermissionWhateverTheMask) {
    struct Case {
        mode_t mask;
        int perm;
        mode_t mode;
    };
    const Case cases[] = {{077, 0644, 0644}, {0, 0644, 0644}, {022, 0600, 0600}, {027, 0, 0640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Removed before each case, so every case creates the file afresh.
        fs::remove("/opt/d/cfg");
        const ChildResult r = RunInChild([&] {
            umask(c.mask);
            std::printf("%d", CreateTextFile("/opt/d/cfg", "w", c.perm, "%s=%d\n", "lpd", 1));
        });
        EXPECT_EQ(r.out, "1");
        EXPECT_EQ(ReadFileText("/opt/d/cfg"), "lpd=1\n");
        EXPECT_EQ(StatOf("/opt/d/cfg").st_mode, S_IFREG | c.mode);
    }
    // When the file cannot be opened the result is 0 and the error goes to stderr.
    const ChildResult r = RunInChild(
        [] { std::printf("%d", CreateTextFile("/opt/none/cfg", "w", 0644, "%s", "x")); });
    EXPECT_EQ(r.out, "0");
    EXPECT_EQ(r.err, "ERROR: couldn't open /opt/none/cfg\n");
}

// A level 1 call echoes the line and reports a nonzero status but returns it. Level 0 returns it
// silently. At level 2 a failure exits the run with status 1 before the code is printed.
TEST(SysCmdP, JudgesTheStatusAndPauses) {
    struct Case {
        int level;
        const char* line;
        int status;
        const char* out;
        const char* err;
    };
    // 5 bytes of "echo " plus 600 gives 605, over 511, so the line is refused, nothing runs and
    // the result is -1.
    const std::string huge = "echo " + std::string(600, 'a');
    const Case cases[] = {
        {1, "true", 0, "true\n0\n", ""},
        {1, "exit 3", 0, "exit 3\n3\n", "ERROR: exit status 3\n"},
        {0, "exit 3", 0, "3\n", ""},
        {5, "echo hi", 0, "hi\n0\n", ""},
        {2, "/usr/bin/false -x", 1, "/usr/bin/false -x\n",
         "ERROR: unable to locate system command '/usr/bin/false': exit status 1\n"},
        {2, "kill -9 $$", 1, "kill -9 $$\n",
         "ERROR: unable to locate system command 'kill': killed by signal 9\n"},
        {1, huge.c_str(), 0, "-1\n",
         "ERROR: command line too long (605 bytes, at most 511), not run\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        double seconds = 0;
        const ChildResult r = RunInChild([&] {
            // At level 1 errno is set to EIO first; the expected texts show the exit status, not
            // errno.
            errno = c.level == 1 ? EIO : 0;
            const auto start = std::chrono::steady_clock::now();
            const int code = SysCmdP(c.level, "%s", c.line);
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%d\n", code);
            // Exit 9 marks a call that returned in under a second. Every case that returns expects
            // status 0, so each of them must pause at least that long.
            std::exit(seconds >= 1.0 ? 0 : 9);
        });
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

} // namespace
