// Line prompts: the yes/no question, a message that waits for Return, a free
// text question and the check of a name's characters. Lines are read into
// LineBuf; the end of input never makes a prompt ask for ever.
#include "TextMenu/menu_private.h"
#include <zorvo/NlsUtils.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace textmenu;

namespace {

constexpr int kQuestionSize = 4096;
constexpr const char kYesNo[] = "? [y/n] ";
constexpr int kLongLine = 1030;

} // namespace

namespace textmenu {

LineRead ReadLine(char* buf, int size) {
    int used = 0;
    bool over = false;
    int c = 0;
    while ((c = std::getchar()) != EOF && c != '\n') {
        if (used < size - 1)
            buf[used++] = static_cast<char>(c);
        else
            over = true;
    }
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
    // The question and its suffix form one format; a question too long for
    // the buffer is written whole, followed by the suffix.
    char format[kQuestionSize];
    const bool fits = std::strlen(question) + sizeof kYesNo <= sizeof format;
    if (fits)
        std::snprintf(format, sizeof format, "%s%s", question, kYesNo);
    va_list ap;
    va_start(ap, question);
    int answer = 0;
    for (;;) {
        va_list again;
        va_copy(again, ap);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::vprintf(fits ? format : question, again);
#pragma GCC diagnostic pop
        va_end(again);
        if (!fits)
            std::fputs(kYesNo, stdout);
        std::fflush(stdout);
        const LineRead got = ReadLine(LineBuf, LINE_BUF_SIZE);
        if (got == LineRead::End) {
            answer = 0; // the end of input answers "no"
            break;
        }
        if (got == LineRead::TooLong)
            ReportLongLine();
        if (LineBuf[0] == 'y' || LineBuf[0] == 'n') {
            answer = LineBuf[0] == 'y';
            break;
        }
    }
    va_end(ap);
    return answer;
}

void PostMsg(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vprintf(format, ap);
    va_end(ap);
    Nlsfprintf(stdout, pDrvCoreDB, MENU_SET, 1001);
    std::fflush(stdout);
    ReadLine(LineBuf, LINE_BUF_SIZE); // any line, however long, is Return here
}

char* PromptUser(const char* prompt, char* buf) {
    PutPlainFormat(prompt);
    std::fflush(stdout);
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
