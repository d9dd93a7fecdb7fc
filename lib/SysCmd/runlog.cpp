// The run log: one file in the log directory pLogPath (/tmp unless the
// program names another) named after the program, started afresh by the
// first message of a run and appended to afterwards, also by the shell
// redirections of the logged commands.
//
// The program runs as root and the name lies in a directory everybody may
// write, so the log is only ever written when the name holds a regular file
// with a single link that belongs to this process's user. Anything else
// standing there (a symbolic link, a device, a hard link to another file, a
// file of another user) is removed and a fresh file is made in its place; a
// directory that holds something is moved aside to a fresh name, which the
// first line of the fresh log names.
#include "SysCmd/runner_private.h"
#include "utils/console.h"
#include "utils/format.h"
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

char flUseLog = 0;
const char* pLogPath = "/tmp";
FILE* pLog = nullptr;

namespace {

constexpr std::size_t kLogNameSize = 256;
constexpr mode_t kLogMode = 0666;

// What the runner has seen of this run.
SysCmdRun gRun{};
std::string gFailedCommand, gFailure;

// Counts the warnings among the lines of text (its beginning and the byte
// after each line feed) and drops a noted fatal command when a line reports
// an error: the run's last error is then not that command's.
void NoteLoggedText(std::string_view text) {
    const std::string warning = std::string(common_036) + ":";
    const std::string error = std::string(common_035) + ": ";
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view line = text.substr(at);
        if (line.starts_with(warning))
            ++gRun.Warnings;
        else if (line.starts_with(error))
            gRun.pFailedCommand = gRun.pFailure = nullptr;
        const std::size_t feed = text.find('\n', at);
        at = feed == std::string_view::npos ? text.size() : feed + 1;
    }
}

bool IsOwnRegularFile(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid();
}

// Renames the directory planted at path (one that is not empty and so cannot
// simply be removed) to a fresh name beside it, never over anything that
// stands there. Returns the new name, or an empty string when it could not
// be moved.
std::string MoveAside(const std::string& path) {
    for (int n = 1; n <= 100; ++n) {
        const std::string to =
            path + ".aside." + std::to_string(getpid()) + "." + std::to_string(n);
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// A descriptor open for appending to the log at path, or -1. With truncate
// the log is emptied first.
int OpenLog(const std::string& path, bool truncate) {
    int fd =
        open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && IsOwnRegularFile(fd)) {
        if (truncate && ftruncate(fd, 0) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    if (fd >= 0)
        close(fd);

    std::string aside;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            if (unlink(path.c_str()) != 0)
                return -1;
        } else if (rmdir(path.c_str()) != 0) {
            aside = MoveAside(path);
            if (aside.empty())
                return -1;
        }
    }
    fd = open(path.c_str(),
              O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, kLogMode);
    if (fd < 0)
        return -1;
    if (fchmod(fd, kLogMode) != 0) {
        close(fd);
        return -1;
    }
    if (!aside.empty()) {
        const std::string note =
            "WARNING_MSG: a directory stood at " + path + ", moved aside to " + aside + "\n";
        if (write(fd, note.data(), note.size()) != static_cast<ssize_t>(note.size())) {
            close(fd);
            return -1;
        }
        NoteLoggedText(note);
    }
    return fd;
}

} // namespace

namespace {

// The name the log takes after the program: the base name of my_name, so
// that a program that sets my_name to argv[0] logs to the same file however
// it was started.
std::string_view ProgramName() {
    const std::string_view name = my_name ? my_name : "";
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

} // namespace

const char* RunLogPath() {
    // Never destroyed: the installer's exit handlers still ask for it.
    static std::string& path = *new std::string;
    path = std::string(pLogPath && *pLogPath ? pLogPath : "/tmp") + "/" +
           std::string(ProgramName()) + ".log";
    return path.c_str();
}

const SysCmdRun* GetSysCmdRun() {
    return &gRun;
}

namespace syscmd {

int OpenLogForAppend(const std::string& path) {
    return OpenLog(path, false);
}

void PrepareLog() {
    if (!flUseLog)
        return;
    const std::string path = RunLogPath();
    const int fd = OpenLog(path, false);
    if (fd < 0)
        console::Printf(stderr, common_007, path.c_str());
    else
        close(fd);
}

void NoteFatalCommand(const std::string& command, const std::string& failure) {
    gFailedCommand = command;
    gFailure = failure;
    gRun.pFailedCommand = gFailedCommand.c_str();
    gRun.pFailure = gFailure.c_str();
}

} // namespace syscmd

int PutLogMsg(const char* fmt, ...) {
    static char flInit = 1;
    if (!flUseLog)
        return 0;
    const bool first = flInit != 0;
    flInit = 0;

    const std::string path = RunLogPath();
    int fd = -1;
    if (ProgramName().size() + 4 >= kLogNameSize)
        errno = ENAMETOOLONG;
    else
        fd = OpenLog(path, first);
    if (fd >= 0)
        pLog = fdopen(fd, "a");
    if (!pLog) {
        gRun.LogErrno = errno ? errno : EIO;
        if (fd >= 0)
            close(fd);
        console::Printf(stderr, common_007, path.c_str());
        errno = gRun.LogErrno;
        return -1;
    }
    std::string text;
    va_list ap;
    va_start(ap, fmt);
    AppendFormatV(text, fmt, ap);
    va_end(ap);
    std::fwrite(text.data(), 1, text.size(), pLog);
    const bool written = std::fclose(pLog) == 0;
    pLog = nullptr;
    gRun.LogErrno = written ? 0 : (errno ? errno : EIO);
    if (!written)
        return -1;
    NoteLoggedText(text);
    return 0;
}
