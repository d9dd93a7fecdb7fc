// How a run of the installer ends, as its user sees it: standard output and
// error streams that put a failure report on a line of its own after the
// progress dots, and the last line of the run, written when the process
// ends: the summary of an installation (where, how many warnings), the reason
// of a refusal, or the command that stopped the installation, each with the
// run log's name.
#include "ending.h"
#include "globals.h"
#include "messages.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

SetupOutcome outcome = SetupOutcome::Running;
std::string unloggedCommand; // a fatal command that the run log does not show

// --- Standard output and error -----------------------------------------------
// Both usually show on one terminal. Every "." of a logged command is flushed
// on its own; a report that begins with "ERROR" right after one, on either
// stream, is moved to the next line.
char lastByte = '\n'; // the last byte written to either stream

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The write function of the two streams; the cookie is the descriptor.
ssize_t WriteOut(void* cookie, const char* data, std::size_t size) {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(cookie));
    constexpr std::string_view kError = "ERROR";
    std::size_t from = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char before = i == 0 ? lastByte : data[i - 1];
        if (before == '.' && std::string_view(data + i, size - i).starts_with(kError)) {
            if (!WriteAll(fd, data + from, i - from) || !WriteAll(fd, "\n", 1))
                return -1;
            from = i;
        }
    }
    if (!WriteAll(fd, data + from, size - from))
        return -1;
    if (size > 0)
        lastByte = data[size - 1];
    return static_cast<ssize_t>(size);
}

// --- The last line ----------------------------------------------------------
std::string LogName() {
    return std::string(pLogPath ? pLogPath : "/tmp") + "/" + (my_name ? my_name : "") + ".log";
}

std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    if (!flUseLog)
        return lines;
    std::ifstream in(LogName(), std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int Warnings(const std::vector<std::string>& lines) {
    const std::string mark = std::string(common_036) + ":";
    int n = 0;
    for (const std::string& line : lines)
        n += line.starts_with(mark);
    return n;
}

// The command line of the failure that the run log ends with: the last
// logged command line before the runner's "ERROR: " line, when that line
// reports the end of a command; empty when the log does not tell.
std::string FailedCommand(const std::vector<std::string>& lines) {
    const std::string error = std::string(common_035) + ": ";
    std::size_t at = lines.size();
    while (at > 0 && !lines[at - 1].starts_with(error))
        --at;
    if (at == 0)
        return {};
    const std::string_view what = std::string_view(lines[at - 1]).substr(error.size());
    const bool ofACommand =
        what.starts_with("exit status") || what.starts_with("killed by signal") ||
        what.starts_with("cannot run the command") || what.starts_with("command line too long");
    if (!ofACommand)
        return {};
    if (!unloggedCommand.empty())
        return unloggedCommand;
    if (!ComList[CMD_SH].pPath)
        return {};
    const std::string shell =
        std::string(ComList[CMD_SH].pPath) + "/" + ComList[CMD_SH].pCommand + " -c \"";
    for (std::size_t i = at - 1; i > 0; --i)
        if (lines[i - 1].starts_with(shell))
            return lines[i - 1];
    return {};
}

int RefusalText(SetupOutcome o) {
    switch (o) {
    case SetupOutcome::NotEnoughSpace:
        return SETUP_TEXT_REFUSED_SPACE;
    case SetupOutcome::NoSizeFile:
        return SETUP_TEXT_REFUSED_SIZE_FILE;
    case SetupOutcome::NotConfirmed:
        return SETUP_TEXT_REFUSED_NOT_CONFIRMED;
    case SetupOutcome::ProgramsRunning:
        return SETUP_TEXT_REFUSED_PROGRAMS;
    case SetupOutcome::NotRoot:
        return SETUP_TEXT_REFUSED_NOT_ROOT;
    default:
        return -1;
    }
}

void AtEnd(int status, void*) {
    std::fflush(stdout);
    if (outcome == SetupOutcome::Quiet)
        return;
    if (lastByte != '\n') // a text without a line feed at its end
        std::fputc('\n', stdout);
    const std::vector<std::string> lines = LogLines();
    const std::string log = LogName();
    if (status == 1) {
        const std::string command = FailedCommand(lines);
        if (!command.empty())
            SetupSay(SETUP_TEXT_FAILED_COMMAND, command.c_str(), log.c_str());
        else
            SetupSay(SETUP_TEXT_FAILED, log.c_str());
    } else if (status == 0) {
        if (outcome == SetupOutcome::Installed)
            SetupSay(SETUP_TEXT_SUMMARY, pAppDir, Warnings(lines), log.c_str());
        else if (outcome == SetupOutcome::StoppedForPrograms)
            SetupSay(SETUP_TEXT_STOPPED_PROGRAMS, log.c_str());
        else if (const int text = RefusalText(outcome); text >= 0)
            SetupSay(text, log.c_str());
        else
            SetupSay(SETUP_TEXT_ENDED_EARLY, log.c_str());
    }
    std::fflush(stdout);
}

// A stream that writes to fd through WriteOut, buffered as mode says; null
// when it cannot be made (the standard stream then stays as it is).
FILE* Filtered(int fd, int mode) {
    cookie_io_functions_t io{};
    io.write = WriteOut;
    FILE* const stream =
        fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "w", io);
    if (stream)
        setvbuf(stream, nullptr, mode, mode == _IONBF ? 0 : BUFSIZ);
    return stream;
}

} // namespace

void StartSetupOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (FILE* const out = Filtered(STDOUT_FILENO, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF))
        stdout = out;
    if (FILE* const err = Filtered(STDERR_FILENO, _IONBF))
        stderr = err;
    on_exit(AtEnd, nullptr);
}

void SetSetupOutcome(SetupOutcome o) {
    // The first reason to stop counts; an installation is only complete once.
    if (outcome == SetupOutcome::Running || o == SetupOutcome::Quiet)
        outcome = o;
}

void NoteUnloggedCommand(const std::string& line) {
    unloggedCommand = line;
}

void SetupFatal(const char* fmt, ...) {
    std::va_list ap;
    va_start(ap, fmt);
    const int size = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    va_start(ap, fmt);
    std::vsnprintf(text.data(), text.size() + 1, fmt, ap);
    va_end(ap);
    PutLogMsg("%s: %s\n", common_035, text.c_str());
    std::printf("%s: %s\n", common_035, text.c_str());
    std::fflush(stdout);
    std::exit(1);
}
