// Starting programs for the runner: the table's shell with a command, or a
// table tool itself when its command line needs no shell. Both are started
// and waited for the way system() does it (SIGINT and SIGQUIT do not end
// the caller meanwhile, SIGCHLD is blocked; the program gets them at their
// defaults). What a tool started directly sees of the shell it replaces
// (words, environment, redirections, signal reports) is shellemulation.cpp's.
#include "SysCmd/runner_private.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace syscmd {

bool flDirectStart = true;

namespace {

// SIGINT and SIGQUIT that reached the caller while it waited.
constexpr int kNotedInt = 1;
constexpr int kNotedQuit = 2;
volatile std::sig_atomic_t gReceived = 0;

void NoteSignal(int sig) {
    gReceived = gReceived | (sig == SIGINT ? kNotedInt : kNotedQuit);
}

} // namespace

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& t : texts)
        pointers.push_back(const_cast<char*>(t.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

int SpawnAndWait(const char* path, char* const argv[], char* const envp[],
                 const posix_spawn_file_actions_t* actions, bool* started, sigset_t* received) {
    // SIGINT and SIGQUIT do not end the caller while it waits; one that was
    // not ignored before is noted instead, and the program gets it at its
    // default.
    gReceived = 0;
    struct sigaction oldInt {
    }, oldQuit{};
    sigaction(SIGINT, nullptr, &oldInt);
    sigaction(SIGQUIT, nullptr, &oldQuit);
    struct sigaction note {};
    note.sa_handler = NoteSignal;
    note.sa_flags = SA_RESTART;
    sigemptyset(&note.sa_mask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    const bool intIgnored = oldInt.sa_handler == SIG_IGN;
    const bool quitIgnored = oldQuit.sa_handler == SIG_IGN;
    sigaction(SIGINT, intIgnored ? &ignore : &note, nullptr);
    sigaction(SIGQUIT, quitIgnored ? &ignore : &note, nullptr);
    sigset_t block, oldMask;
    sigemptyset(&block);
    sigaddset(&block, SIGCHLD);
    sigprocmask(SIG_BLOCK, &block, &oldMask);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (!intIgnored)
        sigaddset(&defaults, SIGINT);
    if (!quitIgnored)
        sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &oldMask);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    int status = -1;
    const int err = posix_spawn(&pid, path, actions, &attr, argv, envp);
    posix_spawnattr_destroy(&attr);
    *started = err == 0;
    if (err == 0) {
        status = WaitFor(pid);
    } else {
        errno = err;
    }
    const int saved = errno;
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    if (received) {
        sigemptyset(received);
        if (gReceived & kNotedInt)
            sigaddset(received, SIGINT);
        if (gReceived & kNotedQuit)
            sigaddset(received, SIGQUIT);
    }
    // A caller with a handler of its own (not the default, not ignored)
    // gets the signal now that the program has ended: it asked to hear it.
    const auto handled = [](const struct sigaction& a) {
        return (a.sa_flags & SA_SIGINFO) != 0 ||
               (a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN);
    };
    if ((gReceived & kNotedInt) && handled(oldInt))
        raise(SIGINT);
    if ((gReceived & kNotedQuit) && handled(oldQuit))
        raise(SIGQUIT);
    errno = saved;
    return status;
}

namespace {

// The words of line when the shell would start its first word, an absolute
// path, with them as they stand; false when the line needs the shell.
bool DirectWords(const std::string& line, std::vector<std::string>& words) {
    return flDirectStart && SplitPlainWords(line, words) && words[0][0] == '/';
}

} // namespace

int SystemLine(const std::string& line) {
    std::vector<std::string> words;
    if (DirectWords(line, words)) {
        bool started = false;
        const int status = StartTool(words, Redirection{}, &started);
        if (started)
            return status;
    }
    return std::system(line.c_str());
}

ToolPipe::ToolPipe(const std::string& line) {
    std::vector<std::string> words, env;
    int ends[2];
    if (DirectWords(line, words) && ShellEnvironment(env) && pipe2(ends, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        const std::vector<char*> argv = Pointers(words);
        const std::vector<char*> envp = Pointers(env);
        pid_t pid = -1;
        const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (err == 0 && (file_ = fdopen(ends[0], "r")) != nullptr) {
            pid_ = pid;
            return;
        }
        close(ends[0]);
        if (err == 0) // started, but its output cannot be read: let it end
            WaitFor(pid);
    }
    // Through the shell, which reports a tool that cannot be started.
    file_ = popen(line.c_str(), "re");
}

ToolPipe::~ToolPipe() {
    if (!file_)
        return;
    if (pid_ < 0) {
        pclose(file_);
        return;
    }
    std::fclose(file_);
    WaitFor(pid_);
}

} // namespace syscmd
