// The shell that a table tool started directly does without, emulated: the
// words it would split the command into (plain words only: anything the
// shell would read as more than its bytes sends the command to the shell),
// the environment it hands on, its redirections and its report of a tool
// killed by a signal.
#include "SysCmd/runner_private.h"
#include "utils/fdwrite.h"
#include "utils/shellword.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace syscmd {

namespace {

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

} // namespace

// PWD is kept when it already names the working directory, else it becomes
// the physical path; PPID, OPTIND and IFS are set only when passed in.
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

namespace {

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
    fdwrite::WriteAll(fd, text.data(), text.size());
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
        // A word holding "=" is left to the shell, which alone knows when
        // it is an assignment.
        if (!shellword::IsPlain(word) || word.find('=') != std::string_view::npos)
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

} // namespace syscmd
