// Helpers of the test programs: child processes, scratch directories, files and texts.
#include "child.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads from offset 0 because the child's writes moved the offset it shares with this descriptor
// to the end; the descriptor is closed afterwards, so each capture can be read only once.
std::string ReadFd(int fd) {
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}

// An anonymous in-memory file whose name only labels it; it throws on failure, so callers never
// get a negative descriptor.
int MemFile(const char* name) {
    const int fd = memfd_create(name, 0);
    if (fd < 0)
        throw std::runtime_error("memfd_create failed");
    return fd;
}

} // namespace

ChildResult RunInChild(const std::function<void()>& fn, std::string_view input) {
    const int in = MemFile("stdin");
    const int out = MemFile("stdout");
    const int err = MemFile("stderr");
    if (write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        throw std::runtime_error("cannot fill the child's input");
    lseek(in, 0, SEEK_SET);
    // Flushes before forking so the child, which flushes again before leaving, does not write the
    // parent's pending output a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // After these three copies, the child's standard streams write to and read from the memory
        // files the parent keeps.
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Clears any end-of-file or error state that stdin carried over from the parent.
        std::clearerr(stdin);
        fn();
        std::fflush(nullptr);
        // Leaves with status 0 without running exit handlers or destructors. A child that calls
        // exit itself reports its own status instead.
        _exit(0);
    }
    close(in);
    int status = 0;
    // Retries when a signal interrupts the wait, so the status is never read before the child has
    // ended.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ChildResult r;
    // A child killed by SIGKILL (9) gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFd(out);
    r.err = ReadFd(err);
    return r;
}

ScratchDir::ScratchDir() {
    const std::string root = BinaryDir() + "/test-scratch";
    std::filesystem::create_directories(root);
    std::string templ = root + "/XXXXXX";
    // mkdtemp replaces XXXXXX in place, which is why the string's own buffer is passed.
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = std::filesystem::canonical(templ).string();
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // Gives the owner full rights first so that remove_all can enter directories a test left
    // closed; errors go into ec, so the destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::operator/(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

std::string ScratchDir::Write(std::string_view name, std::string_view content) const {
    const std::string p = *this / name;
    // A name such as "a/b.txt" gets its directory a made first.
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream f(p, std::ios::binary);
    f << content;
    return p;
}

std::string ReadFileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// getline drops each line feed, and text with no final line feed still yields its last line; empty
// text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void WriteFileText(const std::string& path, std::string_view text, mode_t mode) {
    const std::filesystem::path file(path);
    std::error_code ignored; // a missing directory shows as a failed write
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Checked after close so that a failed final flush also counts. The chmod that follows sets
    // the exact mode regardless of umask: 0666 under umask 022 ends as 0666, not 0644.
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
    else if (chmod(path.c_str(), mode) != 0)
        ADD_FAILURE() << "cannot give " << path << " its mode";
}

pid_t StartNamedSleep(const std::string& path, const std::string& seconds) {
    const std::filesystem::path file(path);
    std::filesystem::create_directories(file.parent_path());
    // A copy that runs already cannot be written over; it is the same file.
    if (!std::filesystem::exists(file))
        std::filesystem::copy_file("/usr/bin/sleep", file);
    const std::string name = file.filename().string();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The file's last name becomes argv[0].
        execl(path.c_str(), name.c_str(), seconds.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The process table shows the new name once exec is done.
    const std::string comm = "/proc/" + std::to_string(pid) + "/comm";
    // Polls every millisecond, at most 5000 times; it returns the pid even when the name never
    // appears.
    for (int i = 0; i < 5000 && ReadFileText(comm) != name + "\n"; ++i)
        usleep(1000);
    return pid;
}

void DropFilePrivileges() {
    if (geteuid() != 0)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        _exit(99);
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // Each 32-bit word holds 32 capabilities; CAP_DAC_OVERRIDE (1) is bit 0x2 of word 0.
        const unsigned bit = 1u << (cap % 32);
        data[cap / 32].effective &= ~bit;
        data[cap / 32].permitted &= ~bit;
        data[cap / 32].inheritable &= ~bit;
    }
    // Because the bits are also cleared from the permitted set, the process cannot take these
    // capabilities back later.
    if (syscall(SYS_capset, &header, data) != 0)
        _exit(99);
}
