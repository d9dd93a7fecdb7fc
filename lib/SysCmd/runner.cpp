// The command runner: composes a shell command line from a table entry, a
// mode and the caller's arguments, logs it, runs it and judges its end, each
// step a function of its own.
#include "SysCmd/runner_private.h"
#include "utils/attributes.h"
#include "utils/console.h"
#include "utils/format.h"
#include "utils/steps.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWaitSeconds = 10;

void AppendF(std::string& text, const char* fmt, ...) ZV_PRINTF(2, 3);
void AppendF(std::string& text, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    AppendFormatV(text, fmt, ap);
    va_end(ap);
}

// After the command: a Wait of -1 waits up to ten seconds for a process of
// the tool's name, a positive one sleeps that long.
void AfterCommand(const SysCmdEntry& e) {
    if (e.Wait == -1) {
        char* list = GetSysPsIdList(e.pCommand);
        for (int i = 0; !list && i < kWaitSeconds; ++i) {
            sleep(1);
            list = GetSysPsIdList(e.pCommand);
        }
        if (list)
            PutMem(list);
        else
            PutLogMsg("ERROR: Time out for command %s\n", e.pCommand);
    } else if (e.Wait > 0) {
        sleep(static_cast<unsigned>(e.Wait));
    }
}

} // namespace

namespace syscmd {

Outcome JudgeStatus(int status) {
    Outcome o;
    char text[64];
    if (status == -1) {
        const int err = errno;
        o.code = -1;
        o.text = std::string("cannot run the command: ") + std::strerror(err);
        errno = err;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        o.code = WEXITSTATUS(status);
        std::snprintf(text, sizeof text, "exit status %d", o.code);
        o.text = text;
    } else if (WIFSIGNALED(status)) {
        o.code = 128 + WTERMSIG(status);
        std::snprintf(text, sizeof text, "killed by signal %d", WTERMSIG(status));
        o.text = text;
    }
    return o;
}

Outcome TooLong(std::size_t length, std::size_t size) {
    char text[96];
    std::snprintf(text, sizeof text, "command line too long (%zu bytes, at most %zu), not run",
                  length, size - 1);
    errno = E2BIG;
    return {-1, text};
}

void ReportFailure(int mode, const Outcome& failure, const std::string* command) {
    if (mode == SYSCMD_WARN) {
        PutLogMsg("%s: %s\n", common_036, failure.text.c_str());
    } else if (mode == SYSCMD_FATAL) {
        PutLogMsg("%s: %s\n", common_035, failure.text.c_str());
        if (command)
            NoteFatalCommand(*command, failure.text);
        console::Printf(stdout, "%s: %s\n", "ERROR", failure.text.c_str());
        std::fflush(stdout);
        std::exit(1);
    }
}

} // namespace syscmd

namespace {

// A command as the runner composed it from its entry, mode and the caller's
// text. The redirection points into the record itself, which therefore is
// never copied.
struct Composed {
    Composed() = default;
    Composed(const Composed&) = delete;
    Composed& operator=(const Composed&) = delete;

    int entry = 0;
    bool logged = false;   // its line and output go to the log
    std::string text;      // the caller's text
    std::string line;      // the command line as system() would run it
    std::size_t inner = 0; // where the shell's quoted command starts in line
    std::size_t shown = 0; // the end of what the log shows of line
    // The tool's own words (its path, its flags, the caller's words) when
    // every one is plain, so that it can be started without the shell.
    std::vector<std::string> words;
    std::string target; // the caller's own "> file" or ">> file" target
    syscmd::Redirection redirection;
    std::string logPath;
};

// The words of a table command, when no shell is needed to start it: the
// tool's path, its flags and the caller's words all plain, and the
// redirection's target a plain word. The caller's own "> file" or ">> file"
// at the end (where the runner adds no redirection of its own) becomes the
// redirection of its standard output.
void ComposeWords(Composed& c) {
    const SysCmdEntry& e = ComList[c.entry];
    const std::string tool = std::string(e.pPath) + "/" + e.pCommand;
    std::vector<std::string> flags, callers, target;
    if (!syscmd::SplitPlainWords(tool, c.words) || c.words.size() != 1 ||
        (e.pFlags[0] && !syscmd::SplitPlainWords(e.pFlags, flags))) {
        c.words.clear();
        return;
    }
    const bool noWords = c.text.find_first_not_of(' ') == std::string::npos;
    const bool plain = noWords || syscmd::SplitPlainWords(c.text, callers);
    if (c.redirection.path
            ? !plain || !syscmd::SplitPlainWords(c.redirection.path, target) ||
                  target.size() != 1 || target[0] != c.redirection.path
            : !plain && !syscmd::SplitPlainWordsToFile(c.text, callers, c.target, c.redirection)) {
        c.words.clear();
        return;
    }
    c.words.insert(c.words.end(), flags.begin(), flags.end());
    c.words.insert(c.words.end(), callers.begin(), callers.end());
}

// How a failed command is named at the end of the run: its line as the log
// shows it, or, when it ran unlogged, its tool, flags and the caller's text.
std::string FailedAs(const Composed& c) {
    if ((c.logged && flUseLog && flSysCmdLog) || c.entry <= 1)
        return c.line.substr(0, c.shown);
    const SysCmdEntry& e = ComList[c.entry];
    std::string shown = e.pCommand;
    if (e.pFlags[0])
        shown += std::string(" ") + e.pFlags;
    return shown + " " + c.text;
}

// Composes the command line of entry n (its tool found) in a mode: the
// table's shell with the quoted command, the log's or /dev/null's
// redirections, and the words of a direct start.
void Compose(Composed& c, int n, int mode, bool logging, const char* fmt, va_list ap) {
    c.entry = n;
    c.logged = logging && (mode == SYSCMD_WARN || mode == SYSCMD_FATAL);
    AppendFormatV(c.text, fmt, ap);
    if (n > 1) {
        const SysCmdEntry& e = ComList[n];
        AppendF(c.line, "%s/%s -c \"", ComList[CMD_SH].pPath, ComList[CMD_SH].pCommand);
        c.inner = c.line.size();
        AppendF(c.line, "%s/%s %s ", e.pPath, e.pCommand, e.pFlags);
    }
    c.line += c.text;
    c.shown = c.line.size();

    if (mode == SYSCMD_QUIET) {
        c.line += " 1>/dev/null 2>/dev/null";
        c.redirection = {"/dev/null", false};
    } else if (c.logged && flUseLog) {
        c.logPath = RunLogPath();
        AppendF(c.line, " 1>>%s 2>>%s", c.logPath.c_str(), c.logPath.c_str());
        c.redirection = {c.logPath.c_str(), true, true};
    } else if (c.logged) {
        c.line += " 1>>/dev/null 2>>/dev/null";
        c.redirection = {"/dev/null", true};
    }
    if (n > 1) {
        c.line += '"';
        ComposeWords(c);
    }
}

// Shows the progress dot when the program asked for it and logs the command
// line without its redirections and closing quote; makes sure the log stands
// ready for the shell's own redirections when the line itself was not
// written to it.
void Log(const Composed& c) {
    if (!c.logged)
        return;
    if (flSysCmdDots)
        console::Dot();
    if (!flUseLog)
        return;
    const bool ready =
        flSysCmdLog && PutLogMsg("%.*s\n", static_cast<int>(c.shown), c.line.c_str()) == 0;
    if (!ready)
        syscmd::PrepareLog();
}

// Runs the shell's quoted command with the table's shell directly: when
// nothing in it means anything to the outer shell inside double quotes ($,
// `, \, "), system()'s sh would pass it on unchanged. Otherwise the whole
// line goes to system().
int RunThroughShell(const Composed& c) {
    const std::string command = c.line.substr(c.inner, c.line.size() - c.inner - 1);
    if (command.find_first_of("$`\\\"") != std::string::npos)
        return std::system(c.line.c_str());
    const std::string shell = std::string(ComList[CMD_SH].pPath) + "/" + ComList[CMD_SH].pCommand;
    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                          const_cast<char*>(command.c_str()), nullptr};
    bool started = false;
    return syscmd::SpawnAndWait(shell.c_str(), argv, environ, nullptr, &started, nullptr);
}

// Runs a composed command: a table tool whose words need no shell is
// started directly; otherwise, or when the tool cannot be started, the
// shell runs it and reports what went wrong exactly as it would have.
int Run(const Composed& c) {
    if (c.entry <= 1)
        return std::system(c.line.c_str());
    if (syscmd::flDirectStart && !c.words.empty()) {
        bool started = false;
        const int status = syscmd::StartTool(c.words, c.redirection, &started);
        if (started)
            return status;
    }
    return RunThroughShell(c);
}

} // namespace

int SysCmd(int n, int mode, const char* fmt, ...) {
    bool logging = true;
    if (n < 0) {
        logging = false;
        n = n == INT_MIN ? INT_MAX : -n;
    }
    if (n == 0)
        logging = false;
    if (!syscmd::IsEntry(n)) {
        errno = EINVAL;
        syscmd::ReportFailure(mode, {-1, "no such command table entry: " + std::to_string(n)});
        return -1;
    }
    syscmd::LazyLookup(n);
    if (n > 1) {
        syscmd::LazyLookup(CMD_SH);
        for (const int tool : {n, static_cast<int>(CMD_SH)}) {
            if (!syscmd::ToolMissing(tool))
                continue;
            char text[128];
            std::snprintf(text, sizeof text, "unable to locate system command '%s'",
                          ComList[tool].pCommand);
            syscmd::ReportFailure(mode, {-1, text});
            errno = ENOENT;
            return -1;
        }
    }
    va_list ap;
    va_start(ap, fmt);
    Composed c;
    Compose(c, n, mode, logging, fmt, ap);
    va_end(ap);

    if (c.line.size() >= static_cast<std::size_t>(SYSCMD_LINE_SIZE)) {
        const syscmd::Outcome refused = syscmd::TooLong(c.line.size(), SYSCMD_LINE_SIZE);
        const std::string failed = FailedAs(c);
        syscmd::ReportFailure(mode, refused, &failed);
        return refused.code;
    }
    Log(c);
    // A step the gate refuses fails as a tool that exits with status 1.
    const int refused = steps::Before(c.line.c_str());
    const syscmd::Outcome outcome = syscmd::JudgeStatus(refused != 0 ? 1 << 8 : Run(c));
    if (outcome.code != 0) {
        const std::string failed = FailedAs(c);
        syscmd::ReportFailure(mode, outcome, &failed);
    }
    AfterCommand(ComList[n]);
    return outcome.code;
}
