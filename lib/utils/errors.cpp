// Error reports: the fatal reporter with the system's error text, the
// levelled reporter and the plain one.
#include "utils/console.h"
#include <zorvo/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// ProgramName prints this in front of each report. While it is null, the prefix is empty and only
// ": " is printed.
char* my_name = nullptr;
// This buffer is shared by every ErrorMsg call; a longer message is cut to LINE_SIZE - 1
// characters.
char Line[LINE_SIZE];

namespace {
const char* ProgramName() {
    return my_name ? my_name : "";
}
} // namespace

void SysError(const char* fmt, ...) {
    // errno is saved first because the fprintf and vfprintf calls may change it, and perror must
    // still print the text of the error that led here.
    const int saved = errno;
    std::fprintf(stderr, "\n%s: ", ProgramName());
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputs(" : ", stderr);
    errno = saved;
    std::perror(nullptr);
    std::exit(1);
}

void ErrorMsg(int level, int status, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(Line, sizeof Line, fmt, ap);
    va_end(ap);
    // Level 1 warns and returns, and level 2 reports and exits with status. Any other level
    // formats into Line and prints nothing.
    if (level == 1) {
        console::Printf(stderr, "WARNING: %s\n", Line);
    } else if (level == 2) {
        console::Printf(stderr, common_116, Line);
        std::exit(status);
    }
}

void errormsg(const char* fmt, ...) {
    std::fprintf(stderr, "%s: ", ProgramName());
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
}

void exit_app(int status) {
    std::exit(status);
}
