// Shared steps of the command runner, the pipe readers and the file
// operations: the lazy lookup, the missing-tool end, the judgement of a
// finished command and the report of a failure in a mode.
#pragma once

#include "SysCmd/systemline.h"

#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace syscmd {

// True for an entry number of the table (0 to 81).
bool IsEntry(int n);

// Looks up the tool of entry n while tools are looked up on use.
void LazyLookup(int n);

// True, with errno ENOENT, when entry n (> 1) is a tool whose directory is
// not known; with flMissingToolEnds the process ends there instead, with
// common_034 on standard error and status 0.
bool ToolMissing(int n);

// What a finished command did: code 0 and an empty text on success,
// otherwise the code returned by SysCmd and the text of its failure lines.
struct Outcome {
    int code = 0;
    std::string text;
};

// Judges the value returned by system(); errno is read when it is -1.
Outcome JudgeStatus(int status);

// The failure of a command line of `length` bytes that does not fit in a
// buffer of `size` bytes.
Outcome TooLong(std::size_t length, std::size_t size);

// Reports a failure as a mode says: mode 1 logs "WARNING_MSG: text", mode 2
// logs "ERROR: text", notes command (when given) as the one that ended the
// run, writes the text on standard output and ends the process with status
// 1; other modes report nothing.
void ReportFailure(int mode, const Outcome& failure, const std::string* command = nullptr);

// Notes the command whose failure ends the run, as its last line names it.
void NoteFatalCommand(const std::string& command, const std::string& failure);

// Makes sure that a regular file of this process stands at the log's name, so
// that the shell redirections of a logged command append to it.
void PrepareLog();

// Starting programs (spawn.cpp).

// Where the runner sends a command's standard output and error: nowhere
// else (path null), or path opened as ">path" or ">>path" for each.
struct Redirection {
    const char* path = nullptr;
    bool append = false;
    bool log = false;        // path is the run log: opened as the log is, never through a link
    bool outputOnly = false; // only standard output goes there (the caller's own ">", ">>")
};

// A descriptor open for appending to the run log at path, as the log's own
// writes open it (a link or anything else planted at its name is replaced by
// a fresh log); -1 when that fails.
int OpenLogForAppend(const std::string& path);

// Tools whose command line needs no shell are started directly (tests of
// the shell's command line turn it off).
extern bool flDirectStart;

// The shell a tool started directly does without (shellemulation.cpp).

// Splits text at blanks into its words; false when there is none or a word
// is not one the shell takes literally (shellword::IsPlain).
bool SplitPlainWords(std::string_view text, std::vector<std::string>& words);

// As SplitPlainWords for text whose last two words are ">" or ">>" and a
// plain target: the words before them, and the target as a redirection of
// standard output (into target, which must outlive it).
bool SplitPlainWordsToFile(std::string_view text, std::vector<std::string>& words,
                           std::string& target, Redirection& output);

// The environment that sh hands on to the programs it starts: variables of
// valid names only, the later of two of one name, PWD naming the working
// directory, PPID, OPTIND and IFS as the shell sets them. False when the
// working directory cannot be named.
bool ShellEnvironment(std::vector<std::string>& env);

// Starting and waiting (spawn.cpp).

// The argument or environment vector execve takes: texts' pointers, then null
// (execve does not write through them).
std::vector<char*> Pointers(const std::vector<std::string>& texts);

// The wait status of the child pid once it has ended, or -1 with errno.
int WaitFor(pid_t pid);

// Starts path and waits for it as system() does: SIGINT and SIGQUIT do not
// end the caller meanwhile, the program gets them at their defaults unless
// the caller ignored them, SIGCHLD is blocked. *started tells whether it ran
// at all (when not, errno says why and nothing has happened); the result is
// its wait status, or -1 with errno. *received (may be null) is given the
// SIGINT and SIGQUIT that reached the caller while it waited.
int SpawnAndWait(const char* path, char* const argv[], char* const envp[],
                 const posix_spawn_file_actions_t* actions, bool* started, sigset_t* received);

// Starts the tool words[0] with its words, the redirection and the
// environment the shell would give it, and returns the wait status that the
// shell running it would have ended with. When *started is false, nothing
// has run and the command is to go through the shell.
int StartTool(const std::vector<std::string>& words, const Redirection& redirection, bool* started);

// The standard output of a command line, as popen(line, "re") gives it; the
// tool started without the shell as SystemLine does. The stream is closed
// and the tool waited for at the end of the object's life.
class ToolPipe {
public:
    explicit ToolPipe(const std::string& line);
    ~ToolPipe();
    ToolPipe(const ToolPipe&) = delete;
    ToolPipe& operator=(const ToolPipe&) = delete;

    FILE* get() const { return file_; }

private:
    FILE* file_ = nullptr;
    pid_t pid_ = -1; // the tool started directly; -1: file_ is popen's
};

} // namespace syscmd
