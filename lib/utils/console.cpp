// The console's last byte, kept by the one writer of the progress dots and
// the reports that follow them.
#include "utils/console.h"
#include "utils/format.h"

#include <cstdarg>
#include <string>

namespace console {

namespace {

char lastByte = '\n';
bool freshLines = false;

} // namespace

void StartReportsOnFreshLines() {
    freshLines = true;
}

void Write(std::FILE* stream, std::string_view text) {
    if (text.empty())
        return;
    if (freshLines && lastByte == '.' && text.starts_with("ERROR"))
        std::fputc('\n', stream);
    std::fwrite(text.data(), 1, text.size(), stream);
    lastByte = text.back();
}

void Printf(std::FILE* stream, const char* fmt, ...) {
    std::string text;
    va_list ap;
    va_start(ap, fmt);
    AppendFormatV(text, fmt, ap);
    va_end(ap);
    Write(stream, text);
}

void Dot() {
    Write(stdout, ".");
    std::fflush(stdout);
}

char LastByte() {
    return lastByte;
}

} // namespace console
