// Line prompts: the yes/no question, a message that waits for Return, a free
// text question and the check of a name's characters. Lines are read into
// LineBuf; the end of input never makes a prompt ask for ever.
#include "TextMenu/menu_private.h"
#include <zorvo/NlsUtils.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

using namespace textmenu;

namespace {

constexpr const char kYesNo[] = "? [y/n] ";
constexpr int kLongLine = 1030;
constexpr int kYesOrNo = 1037;

// format with its arguments, however long.
std::string Formatted(const char* format, va_list ap) {
    va_list again;
    va_copy(again, ap);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::vsnprintf(nullptr, 0, format ? format : "", again);
    va_end(again);
    std::string text(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format ? format : "", ap);
#pragma GCC diagnostic pop
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return text;
}

} // namespace

namespace textmenu {

LineRead ReadLine(char* buf, int size) {
    int used = 0;
    bool over = false;
    int c = 0;
    for (;;) {
        c = std::getchar();
        if (c == EOF && std::ferror(stdin) && errno == EINTR) {
            // A signal: after a resize or a return to the foreground the
            // screen is drawn again; then the line is read on.
            std::clearerr(stdin);
            if (RedrawPending())
                RedrawNow();
            continue;
        }
        if (c == EOF || c == '\n')
            break;
        if (used < size - 1)
            buf[used++] = static_cast<char>(c);
        else
            over = true;
    }
    SetLinePrompt("");
    buf[used] = '\0';
    if (over) {
        buf[0] = '\0';
        return LineRead::TooLong;
    }
    return c == EOF && used == 0 ? LineRead::End : LineRead::Line;
}

void ReportLongLine() {
    Nlsfprintf(stdout, pDrvCoreDB, MENU_SET, kLongLine, LINE_BUF_SIZE - 1);
    std::fflush(stdout);
}

} // namespace textmenu

int PromptYN(const char* question, ...) {
    // The question with its directives expanded, once; it wraps between
    // words at the terminal's width.
    va_list ap;
    va_start(ap, question);
    const std::string text = Formatted(question, ap);
    va_end(ap);
    const std::string asked = WrapWords(text + kYesNo, TerminalCols());
    for (;;) {
        std::fputs(asked.c_str(), stdout);
        std::fflush(stdout);
        SetLinePrompt(text + kYesNo);
        const LineRead got = ReadLine(LineBuf, LINE_BUF_SIZE);
        if (got == LineRead::End)
            return 0; // the end of input answers "no"
        if (got == LineRead::TooLong) {
            ReportLongLine();
            continue;
        }
        if (LineBuf[0] == 'y' || LineBuf[0] == 'n')
            return LineBuf[0] == 'y';
        // Anything else: what is expected, and the question again.
        Nlsfprintf(stdout, pDrvCoreDB, MENU_SET, kYesOrNo);
    }
}

void PostMsg(const char* format, ...) {
    ConvertOutput(); // the message reaches the terminal in its codeset
    va_list ap;
    va_start(ap, format);
    const std::string text = Formatted(format, ap);
    va_end(ap);
    Nlssprintf(NlsBuf, pDrvCoreDB, MENU_SET, 1001);
    const std::string shown = text + NlsBuf;
    std::fputs(shown.c_str(), stdout);
    std::fflush(stdout);
    SetLinePrompt(shown);
    ReadLine(LineBuf, LINE_BUF_SIZE); // any line, however long, is Return here
}

char* PromptUser(const char* prompt, char* buf) {
    PutPlainFormat(prompt);
    std::fflush(stdout);
    SetLinePrompt(prompt ? prompt : "");
    // A line too long for the buffer is refused whole: the answer is empty.
    if (buf) {
        if (ReadLine(buf, LINE_BUF_SIZE) == LineRead::TooLong)
            ReportLongLine();
        return buf;
    }
    char line[1024];
    if (ReadLine(line, sizeof line) == LineRead::TooLong)
        ReportLongLine();
    return SaveStr_(line);
}

int TestName(const char* name) {
    for (const char* p = name ? name : ""; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (std::isalnum(c) || c == '_' || c == '-')
            continue;
        Nlsfprintf(stdout, pDrvCoreDB, MENU_SET, 1002, *p);
        Nlsfprintf(stdout, pDrvCoreDB, MENU_SET, 1000);
        std::fflush(stdout);
        ReadLine(LineBuf, LINE_BUF_SIZE);
        return 0;
    }
    return 1;
}
