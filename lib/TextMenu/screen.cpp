// The screen image: a page composed in memory at the terminal's size and sent
// out whole (as plain lines to a terminal that cannot move its cursor), the
// terminal's clear and cursor movement through terminfo for TERM, and the
// framed overlay box drawn on the terminal.
#include "TextMenu/menu_private.h"
#include "utils/fdwrite.h"
#include <zorvo/MemMgr.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr int kTextSize = 512;    // WriteString formats at most 511 characters
constexpr int kRowBufSize = 4096; // Refresh assembles a row here
constexpr int kNumberCells = 1920;

char rowBuf[kRowBufSize];

int ImageSize(const ScreenImage* image) {
    return image->Cols > 0 && image->Lines > 0 ? image->Cols * image->Lines : 0;
}

void WriteOut(const char* text, std::size_t n) {
    fdwrite::WriteAll(STDOUT_FILENO, text, n); // a failed write: the terminal is gone
}

void Repeat(char c, int n) {
    for (int i = 0; i < n; ++i)
        std::putchar(c);
}

} // namespace

ScreenImage* GetTermInfo(ScreenImage* image) {
    if (!image)
        image = static_cast<ScreenImage*>(GetMem(sizeof(ScreenImage)));
    textmenu::TerminalSize(&image->Cols, &image->Lines);
    if (image->pImage)
        PutMem(image->pImage);
    image->pImage = static_cast<char*>(GetMem(std::max(ImageSize(image), 1)));
    return image;
}

void ClearScreen(ScreenImage* image) {
    textmenu::TerminalClear();
    FillArea(image, 0, 0, image->Cols, image->Lines, ' ');
}

void MoveCursor(ScreenImage* image, int x, int y) {
    textmenu::TerminalMove(x, y);
    image->CurCol = x;
    image->CurRow = y;
}

void SetPosition(ScreenImage* image, int x, int y) {
    image->CurCol = x;
    image->CurRow = y;
}

void SetOvlInfo(ScreenImage* image, int x, int y, int w, int h) {
    image->OvlX = x;
    image->OvlY = y;
    image->OvlWidth = w;
    image->OvlHeight = h;
}

void FillArea(ScreenImage* image, int x, int y, int w, int h, char c) {
    if (!image || !image->pImage)
        return;
    // Only the part of the rectangle inside the image is filled.
    const long left = std::max(0, x);
    const long right = std::min(static_cast<long>(image->Cols), static_cast<long>(x) + w);
    const long top = std::max(0, y);
    const long bottom = std::min(static_cast<long>(image->Lines), static_cast<long>(y) + h);
    for (long row = top; row < bottom; ++row)
        if (left < right)
            std::memset(image->pImage + row * image->Cols + left, c,
                        static_cast<std::size_t>(right - left));
}

void WriteString(ScreenImage* image, const char* format, ...) {
    if (!image || !image->pImage)
        return;
    if (image->CurRow > image->Lines || image->CurRow < 1)
        image->CurRow = 1;
    if (image->CurCol > image->Cols || image->CurCol < 1)
        image->CurCol = 0;
    char text[kTextSize];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    const long size = ImageSize(image);
    long at = static_cast<long>(image->CurRow - 1) * image->Cols + image->CurCol;
    for (const char* p = text; *p && at < size; ++p)
        image->pImage[at++] = *p;
}

namespace {

// The image as plain lines, for a terminal that cannot move its cursor: a
// blank line first, each row without its trailing blanks and ended by a line
// feed, runs of empty rows as one, the last row (the prompt) keeping one
// blank after its text and no line feed.
void RefreshPlain(ScreenImage* image) {
    const long size = ImageSize(image);
    std::string out = "\n";
    bool blank = true;
    for (int r = 0; r < image->Lines; ++r) {
        const long from = static_cast<long>(r) * image->Cols;
        if (from >= size)
            break;
        std::string row(image->pImage + from, static_cast<std::size_t>(image->Cols));
        row = row.substr(0, row.find('\n'));
        const bool last = r == image->Lines - 1;
        const std::size_t end = row.find_last_not_of(' ');
        const bool spaceAfter = end != std::string::npos && end + 1 < row.size();
        row.erase(end == std::string::npos ? 0 : end + 1);
        if (last) {
            out += row + (spaceAfter ? " " : "");
            break;
        }
        if (row.empty() && blank)
            continue;
        blank = row.empty();
        out += row + "\n";
    }
    const std::string converted = textmenu::ForTerminal(out.data(), out.size());
    WriteOut(converted.data(), converted.size());
}

} // namespace

int Refresh(ScreenImage* image) {
    std::fflush(stdout);
    if (!textmenu::TerminalCapable()) {
        RefreshPlain(image);
        return 0;
    }
    const long size = ImageSize(image);
    long k = 0;
    for (int r = 0; r < image->Lines; ++r) {
        int n = 0;
        std::string row;
        for (int c = 0; c < image->Cols && k < size; ++c) {
            const char ch = image->pImage[k++];
            if (ch == '\n')
                break;
            if (r == image->Lines - 1 && c == image->Cols - 1)
                break;              // the last cell: writing it would scroll the terminal
            if (n == kRowBufSize) { // a row wider than the buffer goes out in pieces
                row.append(rowBuf, static_cast<std::size_t>(n));
                n = 0;
            }
            rowBuf[n++] = ch;
        }
        row.append(rowBuf, static_cast<std::size_t>(n));
        // A character of several bytes takes several cells but one column:
        // a full row keeps its width with a blank for each cell saved.
        const int saved =
            static_cast<int>(row.size()) - textmenu::TextWidth(row.data(), row.size());
        std::string out = textmenu::ForTerminal(row.data(), row.size());
        if (saved > 0 && static_cast<int>(row.size()) >= image->Cols - 1)
            out.append(static_cast<std::size_t>(saved), ' ');
        if (!out.empty())
            WriteOut(out.data(), out.size());
    }
    std::fflush(stdout);
    return 0;
}

void Overlay(ScreenImage* image, const char* text, int wait) {
    const int savedCol = image->CurCol;
    const int savedRow = image->CurRow;
    const int x = image->OvlX;
    const int y = image->OvlY;
    const int width = image->OvlWidth;
    const char* p = text ? text : "";
    MoveCursor(image, x, y);
    int pressRow = -1;
    for (int i = 0; i < image->OvlHeight + 4; ++i) {
        MoveCursor(image, x, y + i);
        if (i == 0) {
            Repeat('*', width + 4);
            std::putchar('\n');
            continue;
        }
        std::fputs("* ", stdout);
        bool ended = *p == '\0';
        bool lineFeed = false;
        for (int cell = 0; cell < width; ++cell) {
            if (ended || lineFeed || *p == '\0') {
                ended = ended || *p == '\0';
                std::putchar(' ');
            } else if (*p == '\n') {
                lineFeed = true; // the text goes on in the next box row
                ++p;
                std::putchar(' ');
            } else {
                std::putchar(*p++);
            }
        }
        ended = *p == '\0';
        std::fputs(" *", stdout);
        if (!ended)
            continue;
        int bottom = y + i + 1;
        if (wait) {
            pressRow = y + i + 1;
            MoveCursor(image, x, pressRow);
            std::string line = "* Press enter";
            line.resize(static_cast<std::size_t>(std::max(width + 3, 0)), ' ');
            std::fputs((line + "*").c_str(), stdout);
            ++bottom;
        }
        MoveCursor(image, x, bottom);
        Repeat('*', width + 4);
        break;
    }
    if (wait) {
        // A text cut short has no press-enter line; the wait is on its last row.
        MoveCursor(image, x + 15, pressRow >= 0 ? pressRow : y + image->OvlHeight + 3);
        std::fflush(stdout);
        std::getchar();
    }
    MoveCursor(image, savedCol, savedRow);
    std::fflush(stdout);
}

void NumberScreen(ScreenImage* image) {
    if (!image || !image->pImage)
        return;
    const int cells = std::min(kNumberCells, ImageSize(image));
    for (int i = 0; i < cells; ++i)
        image->pImage[i] = static_cast<char>('0' + i % 10);
}
