// The dry run: a child process in a mount namespace of its own lays an
// overlay over every file system of the host (the upper layers in a tmpfs
// on a directory only root can enter, made afresh with mkdtemp), changes its
// root to that copy and runs the installer there as usual. The host's files
// stay as they were; the overlays vanish with the namespace when the child
// ends, and the parent removes the empty directory. The report and the plan
// come back through a pipe.
#include "dryrun.h"
#include "messages.h"
#include "report.h"
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool gDryRun = false;
int gReportFd = -1;

// File system types that hold none of the host's files: the copy mounts
// /proc afresh and binds /dev and /sys; the others are left out.
constexpr std::string_view kVirtualTypes =
    " proc sysfs cgroup cgroup2 devtmpfs devpts mqueue debugfs tracefs securityfs pstore bpf "
    "configfs fusectl binfmt_misc autofs hugetlbfs efivarfs rpc_pipefs nsfs ramfs ";

bool Below(const std::string& path, std::string_view dir) {
    return path == dir ||
           (path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/');
}

// A field of /proc/self/mountinfo with its octal escapes (\040 for a blank)
// decoded.
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The mount points below / that hold files of the host, parents before
// children (a later mount at the same place hides an earlier one).
std::vector<std::string> HostMounts(const std::string& scratch) {
    std::map<std::string, bool> points;
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        // ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER
        std::vector<std::string> f;
        for (std::size_t at = 0; at <= line.size();) {
            const std::size_t end = std::min(line.find(' ', at), line.size());
            f.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        const auto dash = std::find(f.begin(), f.end(), "-");
        if (f.size() < 5 || dash == f.end() || dash + 1 == f.end())
            continue;
        const std::string point = Unescape(f[4]);
        const std::string type = " " + *(dash + 1) + " ";
        if (point == "/" || Below(point, "/proc") || Below(point, "/sys") || Below(point, "/dev") ||
            Below(point, scratch))
            continue;
        points[point] = kVirtualTypes.find(type) == std::string_view::npos;
    }
    std::vector<std::string> kept;
    for (const auto& [point, real] : points)
        if (real)
            kept.push_back(point);
    return kept; // a map's order: every parent before what lies below it
}

// A path as a value of overlay's options: its separators escaped.
std::string OverlayPath(const std::string& path) {
    std::string out;
    for (const char c : path) {
        if (c == ',' || c == ':' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

bool MountOverlay(const std::string& lower, const std::string& layer, const std::string& target) {
    const std::string upper = layer + "/upper", work = layer + "/work";
    if (mkdir(layer.c_str(), 0700) != 0 || mkdir(upper.c_str(), 0755) != 0 ||
        mkdir(work.c_str(), 0700) != 0)
        return false;
    const std::string options =
        "lowerdir=" + OverlayPath(lower) + ",upperdir=" + OverlayPath(upper) +
        ",workdir=" + OverlayPath(work) + ",redirect_dir=off,metacopy=off,index=off";
    return mount("overlay", target.c_str(), "overlay", 0, options.c_str()) == 0;
}

// In the child: the private copy of the host at scratch/root, entered.
// Returns the failing step (errno tells why), or empty.
std::string EnterPrivateCopy(const std::string& scratch, const std::string& cwd) {
    if (unshare(CLONE_NEWNS) != 0)
        return "unshare";
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "mount --make-rprivate /";
    const std::vector<std::string> mounts = HostMounts(scratch);
    // The scratch directory was made by this run with mkdtemp (mode 0700,
    // owned by root, in a directory where nobody else may replace it).
    if (mount("zorvo-dry-run", scratch.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0700") != 0)
        return "mount tmpfs";
    const std::string root = scratch + "/root";
    if (mkdir(root.c_str(), 0755) != 0 || !MountOverlay("/", scratch + "/layer0", root))
        return "mount overlay /";
    int n = 0;
    for (const std::string& point : mounts) {
        struct stat st;
        if (lstat((root + point).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue; // below a mount left out, or a file bound over a file
        if (!MountOverlay(point, scratch + "/layer" + std::to_string(++n), root + point)) {
            const int err = errno;
            std::string step = "mount overlay " + point;
            errno = err;
            return step;
        }
    }
    if (mount("proc", (root + "/proc").c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC,
              nullptr) != 0)
        return "mount proc";
    for (const char* dir : {"/dev", "/sys"})
        if (mount(dir, (root + dir).c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
            return "mount --rbind";
    if (chroot(root.c_str()) != 0)
        return "chroot";
    if (chdir(cwd.c_str()) != 0 && chdir("/") != 0)
        return "chdir";
    return {};
}

// The value of --report FILE in argv (the last one counts), from where the
// installer was started.
std::string ReportFileOf(int argc, char** argv, const std::string& cwd) {
    std::string file;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--report") == 0)
            file = argv[++i];
    if (!file.empty() && file[0] != '/')
        file = cwd + "/" + file;
    return file;
}

std::string ReadAll(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            text.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            return text;
    }
}

int StatusOf(int wstatus) {
    if (WIFEXITED(wstatus))
        return WEXITSTATUS(wstatus);
    return WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus) : 1;
}

// The report file of the dry run, when one was named and the run sent one.
void SaveReport(const std::string& file, const std::string& text) {
    if (!file.empty() && !text.empty())
        WriteReportFile(file, text);
}

} // namespace

bool TakeDryRunOption(int& argc, char** argv) {
    bool found = false;
    int to = 1;
    for (int i = 1; i < argc; ++i) {
        // The value of --report or --target is never an option.
        const bool valued =
            std::strcmp(argv[i], "--report") == 0 || std::strcmp(argv[i], "--target") == 0 ||
            std::strcmp(argv[i], "--work-area") == 0 || std::strcmp(argv[i], "install") == 0;
        if (valued && i + 1 < argc) {
            argv[to++] = argv[i++];
            argv[to++] = argv[i];
            continue;
        }
        if (std::strcmp(argv[i], "--dry-run") == 0) {
            found = true;
            continue;
        }
        argv[to++] = argv[i];
    }
    argv[to] = nullptr;
    argc = to;
    return found;
}

bool IsDryRun() {
    return gDryRun;
}

int DryRunReportDescriptor() {
    return gReportFd;
}

int RunDryRun(int argc, char** argv, int (*run)(int, char**)) {
    my_name = SaveStr_(StripPath(argv[0]));
    char here[4096];
    const std::string cwd = getcwd(here, sizeof here) ? here : "/";
    const std::string reportFile = ReportFileOf(argc, argv, cwd);
    const auto refuse = [&](const char* step, int err) {
        SetupSay(SETUP_TEXT_DRY_RUN_NO_COPY, my_name, step, std::strerror(err));
        std::fflush(stdout);
        SaveReport(reportFile, DryRunRefusalReport());
        return 1;
    };
    if (geteuid() != 0)
        return refuse("not root", EPERM);
    char scratch[] = "/tmp/setup-dry-run.XXXXXX";
    if (!mkdtemp(scratch))
        return refuse("mkdtemp", errno);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        const int err = errno;
        rmdir(scratch);
        return refuse("pipe", err);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (const std::string step = EnterPrivateCopy(scratch, cwd); !step.empty()) {
            const int err = errno;
            SetupSay(SETUP_TEXT_DRY_RUN_NO_COPY, my_name, step.c_str(), std::strerror(err));
            const std::string text = DryRunRefusalReport();
            (void)!write(fds[1], text.data(), text.size());
            std::fflush(stdout);
            _exit(1);
        }
        gDryRun = true;
        gReportFd = fds[1];
        // After the run's own last line (handlers run in reverse order).
        on_exit([](int, void*) { PrintPlan(); }, nullptr);
        std::exit(run(argc, argv));
    }
    close(fds[1]);
    if (pid < 0) {
        const int err = errno;
        close(fds[0]);
        rmdir(scratch);
        return refuse("fork", err);
    }
    const std::string sent = ReadAll(fds[0]);
    close(fds[0]);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    rmdir(scratch); // empty here: the tmpfs was the child's alone
    SaveReport(reportFile, sent);
    return StatusOf(wstatus);
}
