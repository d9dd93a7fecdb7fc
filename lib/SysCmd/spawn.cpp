// Starting programs for the runner: the table's shell with a command, or a
// table tool itself when its command line needs no shell. Both are started
// and waited for the way system() does it (SIGINT and SIGQUIT do not end
// the caller meanwhile, SIGCHLD is blocked; the program gets them at their
// defaults). A tool started directly sees what it would see under the shell:
// the same words, the runner's redirections, the environment the shell hands
// on, and the same end: a tool killed by a signal is reported as the shell
// reports it.
#include "runner_private.h"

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

// Characters that make a word mean more to the shell than its bytes.
constexpr std::string_view kShellSpecial = "'\"\\$`;&|<>()*?[~#=\n\t";

bool IsPlainWord(std::string_view word) {
    for (const char c : word) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f || kShellSpecial.find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

bool IsShellName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (c >= '0' && c <= '9')))
            return false;
    return true;
}

// True when path names the working directory, as the shell checks PWD.
bool NamesWorkingDirectory(const char* path) {
    struct stat there, here;
    return path[0] == '/' && stat(path, &there) == 0 && stat(".", &here) == 0 &&
           there.st_dev == here.st_dev && there.st_ino == here.st_ino;
}

// The environment that sh hands on to the programs it starts: variables of
// valid names only, the later of two of one name, PWD naming the working
// directory (kept when it already does, else the physical path), and PPID,
// OPTIND and IFS as the shell sets them when they were passed in. False when
// the working directory cannot be named.
bool ShellEnvironment(std::vector<std::string>& env) {
    bool pwdSeen = false;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos || !IsShellName(entry.substr(0, eq)))
            continue;
        const std::string_view name = entry.substr(0, eq);
        std::string value(entry);
        if (name == "PWD") {
            pwdSeen = true;
            if (!NamesWorkingDirectory(*e + eq + 1)) {
                char cwd[PATH_MAX];
                if (!getcwd(cwd, sizeof cwd))
                    return false;
                value = std::string("PWD=") + cwd;
            }
        } else if (name == "PPID") {
            value = "PPID=" + std::to_string(getpid());
        } else if (name == "OPTIND") {
            value = "OPTIND=1";
        } else if (name == "IFS") {
            value = "IFS= \t\n";
        }
        bool replaced = false;
        for (std::string& known : env) {
            if (known.size() > eq && known.compare(0, eq + 1, entry.substr(0, eq + 1)) == 0) {
                known = std::move(value);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            env.push_back(std::move(value));
    }
    if (!pwdSeen) {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return false;
        env.push_back(std::string("PWD=") + cwd);
    }
    return true;
}

// SIGINT and SIGQUIT that reached the caller while it waited.
constexpr int kNotedInt = 1;
constexpr int kNotedQuit = 2;
volatile std::sig_atomic_t gReceived = 0;

void NoteSignal(int sig) {
    gReceived = gReceived | (sig == SIGINT ? kNotedInt : kNotedQuit);
}

// Opens a redirection target as the shell does: ">>" appends, ">" truncates;
// the run log as the log's own writes open it, so that a link planted at its
// name after the runner prepared it is not followed.
int OpenTarget(const Redirection& r) {
    if (r.log)
        return OpenLogForAppend(r.path);
    return open(r.path, O_WRONLY | O_CREAT | (r.append ? O_APPEND : O_TRUNC) | O_CLOEXEC, 0666);
}

// The shell's report of a program killed by a signal, on the program's
// standard error: the signal's name, nothing for SIGINT and SIGPIPE.
void ReportSignal(int fd, int status) {
    const int sig = WTERMSIG(status);
    if (sig == SIGINT || sig == SIGPIPE)
        return;
    std::string text = strsignal(sig);
    if (WCOREDUMP(status))
        text += " (core dumped)";
    text += '\n';
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// The argument or environment vector execve takes: texts' pointers, then null
// (execve does not write through them).
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& t : texts)
        pointers.push_back(const_cast<char*>(t.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The wait status of the child pid once it has ended, or -1 with errno.
int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

} // namespace

bool SplitPlainWords(std::string_view text, std::vector<std::string>& words) {
    words.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        const std::string_view word = text.substr(pos, end - pos);
        if (!IsPlainWord(word))
            return false;
        words.emplace_back(word);
        pos = end;
    }
    return !words.empty();
}

namespace {

// Takes the last blank-separated word off text, blanks after it first; empty
// when text holds fewer than two words.
std::string_view PopLastWord(std::string_view& text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const std::size_t blank = text.rfind(' ');
    if (blank == std::string_view::npos)
        return {};
    const std::string_view word = text.substr(blank + 1);
    text = text.substr(0, blank);
    return word;
}

} // namespace

bool SplitPlainWordsToFile(std::string_view text, std::vector<std::string>& words,
                           std::string& target, Redirection& output) {
    const std::string_view path = PopLastWord(text);
    const std::string_view op = PopLastWord(text);
    std::vector<std::string> file;
    if ((op != ">" && op != ">>") || !SplitPlainWords(path, file) || !SplitPlainWords(text, words))
        return false;
    target = path;
    output = {target.c_str(), op == ">>", false, true};
    return true;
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
    errno = saved;
    return status;
}

int StartTool(const std::vector<std::string>& words, const Redirection& redirection,
              bool* started) {
    *started = false;
    std::vector<std::string> env;
    if (!ShellEnvironment(env))
        return -1;
    // The shell opens ">>file" once for each descriptor it redirects.
    int out = -1, err = -1;
    if (redirection.path) {
        out = OpenTarget(redirection);
        err = out >= 0 && !redirection.outputOnly ? OpenTarget(redirection) : -1;
        if (out < 0 || (err < 0 && !redirection.outputOnly)) {
            if (out >= 0)
                close(out);
            return -1;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (err >= 0)
        posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    const std::vector<char*> argv = Pointers(words);
    const std::vector<char*> envp = Pointers(env);

    sigset_t received;
    int status = SpawnAndWait(argv[0], argv.data(), envp.data(), &actions, started, &received);
    posix_spawn_file_actions_destroy(&actions);
    // A SIGINT or SIGQUIT that the caller received too came from the
    // terminal and would have ended the shell along with the tool. A signal
    // that ended only the tool, the shell reports and ends with 128 + its
    // number.
    if (*started && status != -1 && WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sigismember(&received, sig) != 1) {
            ReportSignal(err >= 0 ? err : STDERR_FILENO, status);
            status = W_EXITCODE(128 + sig, 0);
        }
    }
    const int saved = errno;
    if (out >= 0)
        close(out);
    if (err >= 0)
        close(err);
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
