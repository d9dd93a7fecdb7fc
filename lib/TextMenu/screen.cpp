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
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTextSize = 512; // WriteString formats at most 511 characters
constexpr int kNumberCells = 1920;

// A cell of the image holds a character of ISO 8859-1 as its byte. A
// character beyond it holds kWideCell and lies in the image's wide cells
// (UTF-8, with the combining characters that follow it); a wide character
// takes two cells, the second kWideCell with nothing in its wide cell. A cell
// written over with another byte no longer reads its wide cell.
constexpr char kWideCell = '\x1a';
struct WideCells {
    const char* image = nullptr;
    std::vector<std::string> cells;
};
std::map<const ScreenImage*, WideCells> wideCells;

// The wide cells of the image, made afresh for a new image or size.
std::vector<std::string>& WideOf(const ScreenImage* image, long size) {
    WideCells& w = wideCells[image];
    if (w.image != image->pImage || static_cast<long>(w.cells.size()) != size) {
        w.image = image->pImage;
        w.cells.assign(static_cast<std::size_t>(size), std::string());
    }
    return w.cells;
}

// Appends the character of cell k of the image (UTF-8); afterWide tells
// whether the cell before held a wide character, and is set for the next.
void AppendCell(std::string& out, const ScreenImage* image, std::vector<std::string>& wide, long k,
                bool& afterWide) {
    const char ch = image->pImage[k];
    if (ch != kWideCell) {
        textmenu::PutUtf8(out, static_cast<unsigned char>(ch));
        afterWide = false;
        return;
    }
    const std::string& c = wide[static_cast<std::size_t>(k)];
    if (c.empty()) {
        if (!afterWide)
            out += ' '; // half of a wide character written over
        afterWide = false;
        return;
    }
    out += c;
    char32_t first = 0;
    textmenu::DecodeChar(c.data(), c.size(), &first);
    afterWide = textmenu::CharWidth(first) == 2;
}

// The characters of n cells of the image from cell from, in UTF-8, up to a
// line feed.
std::string CellText(const ScreenImage* image, long from, long n) {
    const long size = static_cast<long>(image->Cols) * image->Lines;
    std::vector<std::string>& wide = WideOf(image, size);
    std::string out;
    bool afterWide = false;
    for (long k = from; k < from + n && k < size && image->pImage[k] != '\n'; ++k)
        AppendCell(out, image, wide, k, afterWide);
    return out;
}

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
    std::vector<std::string>& wide = WideOf(image, size);
    // A character a cell, two for a wide one: the text takes as many cells
    // as columns on the terminal.
    const std::size_t n = std::strlen(text);
    for (std::size_t i = 0; i < n && at < size;) {
        char32_t c = 0;
        i += static_cast<std::size_t>(textmenu::DecodeChar(text + i, n - i, &c));
        const int width = textmenu::CharWidth(c);
        if (width == 0 && c >= 0x300) {
            // A combining character joins the one before it.
            const long before = at - 1;
            if (before < 0)
                continue;
            std::string& cell = wide[static_cast<std::size_t>(before)];
            if (image->pImage[before] != kWideCell) {
                cell.clear();
                textmenu::PutUtf8(cell, static_cast<unsigned char>(image->pImage[before]));
                image->pImage[before] = kWideCell;
            }
            if (!cell.empty())
                textmenu::PutUtf8(cell, c);
            continue;
        }
        if (c <= 0xFF) {
            image->pImage[at++] = static_cast<char>(c);
            continue;
        }
        std::string& cell = wide[static_cast<std::size_t>(at)];
        cell.clear();
        textmenu::PutUtf8(cell, c);
        image->pImage[at++] = kWideCell;
        if (width == 2 && at < size) {
            wide[static_cast<std::size_t>(at)].clear();
            image->pImage[at++] = kWideCell;
        }
    }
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
        std::string row = CellText(image, from, image->Cols);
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
    // The image is read as one run of cells: a line feed ends a row, and the
    // next row takes the cells after it.
    const long size = ImageSize(image);
    std::vector<std::string>& wide = WideOf(image, size);
    long k = 0;
    for (int r = 0; r < image->Lines; ++r) {
        std::string row;
        bool afterWide = false;
        for (int c = 0; c < image->Cols && k < size; ++c) {
            const long cell = k++;
            if (image->pImage[cell] == '\n')
                break;
            if (r == image->Lines - 1 && c == image->Cols - 1)
                break; // the last cell: writing it would scroll the terminal
            AppendCell(row, image, wide, cell, afterWide);
        }
        const std::string out = textmenu::ForTerminal(row.data(), row.size());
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
