// The pick screen: the states of a pick item in columns on a full-screen page
// composed in the screen image, with the current states marked "->", the
// title and the three bottom lines, page after page.
#include "TextMenu/menu_private.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

char* QVATTYMENU_SAVE = nullptr;
char* QVATTYMENU_CANCEL = nullptr;
char* QVATTYMENU_CURSEL = nullptr;
char* QVATTYMENU_CURSELTRUNC = nullptr;
char* QVATTYMENU_OPTION = nullptr;

using namespace textmenu;

namespace {

constexpr int kMaxColumns = 512;
constexpr int kSelectionSize = 64; // at most 63 characters
constexpr int kFrameLines = 6;     // title, blank, blank and the three bottom lines
constexpr int kColumnGap = 7;      // " ->", the number and its space

constexpr int kTooSmall = 206;
constexpr int kTerminalSize = 207;
constexpr int kSizeNeeded = 208;
constexpr int kNeededLines = 7;
constexpr int kNextPage = 1035;
constexpr int kFirstPage = 1036;

ScreenImage* image = nullptr;
int pageFirstColumn = 0;
int nextFirstColumn = 0;
char selection[kSelectionSize];
int widths[kMaxColumns];

// The columns a text takes on the terminal.
int Width(const char* text) {
    return text ? TextWidth(text, std::strlen(text)) : 0;
}

char* Fetch(int number) {
    return NlsFetchString(pDrvCoreDB, nullptr, 0, MENU_SET, number);
}

void FetchScreenTexts() {
    if (QVATTYMENU_SAVE)
        return;
    QVATTYMENU_SAVE = Fetch(201);
    QVATTYMENU_CANCEL = Fetch(202);
    QVATTYMENU_CURSEL = Fetch(203);
    QVATTYMENU_CURSELTRUNC = Fetch(204);
    QVATTYMENU_OPTION = Fetch(205);
}

// Appends the whole characters of text that fit into the selection text.
void AppendSelection(const char* text) {
    std::size_t used = std::strlen(selection);
    const std::size_t n = std::strlen(text);
    for (std::size_t i = 0; i < n;) {
        char32_t c = 0;
        const auto length = static_cast<std::size_t>(DecodeChar(text + i, n - i, &c));
        if (used + length >= sizeof selection)
            break;
        std::memcpy(selection + used, text + i, length);
        used += length;
        i += length;
    }
    selection[used] = '\0';
}

// The state first of pStates, found by passing over first commas; null when
// there are not that many.
char* StateStart(TextMenuItem* item, int first) {
    char* p = item->pStates;
    for (int n = 0; p && n < first; ++n) {
        p = std::strchr(p, ',');
        if (p)
            ++p;
    }
    return p;
}

// Reports a terminal too small for the page and, with wait, waits for one
// character.
// Without wait (the terminal was resized) the screen is cleared first.
int TooSmall(int need, bool wait) {
    if (!wait)
        TerminalClear();
    std::string text = Message(MENU_SET, kTooSmall);
    Nlssprintf(NlsBuf, pDrvCoreDB, MENU_SET, kTerminalSize, image->Cols, image->Lines);
    text += NlsBuf;
    Nlssprintf(NlsBuf, pDrvCoreDB, MENU_SET, kSizeNeeded, need, kNeededLines);
    text += NlsBuf;
    std::fputs(WrapWords(text, image->Cols).c_str(), stdout);
    std::fflush(stdout);
    if (wait)
        std::getchar();
    return -1;
}

// Lays the item's states out for the terminal's size as it is now: 0, or -1
// after the report of a terminal too small.
int Prepare(TextMenuItem* item, int* hiddenMask, bool wait) {
    image = GetTermInfo(image);
    pageFirstColumn = 0;
    FetchScreenTexts();
    if (hiddenMask)
        *hiddenMask = 0;
    const int hintWidth = Width(QVATTYMENU_SAVE) + Width(QVATTYMENU_CANCEL);
    std::fill(std::begin(widths), std::end(widths), 0);
    const int maxWidth = GetColumnWidths(image, item, widths);
    const int needWidth = maxWidth / 2 + 20;
    if (image->Lines - kFrameLines <= 0 || image->Cols < hintWidth || image->Cols < needWidth)
        return TooSmall(std::max(hintWidth, needWidth), wait);
    return 0;
}

// The columns of the page that starts at column start: how many fit, and
// the width they use (the terminal's width when one wide column is cut).
int ColumnsOnPage(int start, int* usedOut) {
    int used = 0;
    int n = 0;
    int column = start;
    while (used < image->Cols && column < kMaxColumns && widths[column] != 0) {
        const int width = widths[column];
        if (used + width + kColumnGap <= image->Cols) {
            ++n;
            used += width + kColumnGap;
            ++column;
            continue;
        }
        if (n == 0 && used + width / 2 + kColumnGap <= image->Cols) {
            used = image->Cols;
            n = 1;
        }
        break;
    }
    if (usedOut)
        *usedOut = used;
    return n;
}

// The first states of the pages of the list, in order.
std::vector<int> PageStarts(const TextMenuItem* item) {
    std::vector<int> starts;
    if (!image || !item)
        return starts;
    const int rows = image->Lines - kFrameLines;
    if (rows <= 0)
        return starts;
    int column = 0;
    while (column * rows < item->StateCount) {
        starts.push_back(column * rows);
        const int n = ColumnsOnPage(column, nullptr);
        if (n == 0)
            break;
        column += n;
    }
    return starts;
}

// The current selection over the whole list: the label of the chosen state
// (pick one), or the labels of the chosen states each followed by a blank
// (pick many).
void FillSelection(const TextMenuItem* item) {
    selection[0] = '\0';
    const auto value = static_cast<unsigned>(item->Value.Int());
    const char* p = item->pStates;
    for (int k = 0; p && *p; ++k) {
        const std::size_t len = std::strcspn(p, ",");
        std::string state(p, len);
        p += len;
        if (*p == ',')
            ++p;
        if (state.empty()) {
            --k; // empty entries are not states
            continue;
        }
        if (state[0] == ' ' || state[0] == '_')
            state.erase(0, 1);
        if (item->Type == MENUITEM_PICKMANY) {
            if (PickBit(value, k)) {
                AppendSelection(state.c_str());
                AppendSelection(" ");
            }
        } else if (item->Value.Int() == k) {
            selection[0] = '\0';
            AppendSelection(state.c_str());
        }
    }
}

// The message row above the hints: the pending message, and on a list of
// several pages which page this is and where Return leads.
void WriteMessageRow(const TextMenuItem* item, int first) {
    const int row = image->Lines - 3;
    std::string text = pickMessage;
    pickMessage.clear();
    const std::vector<int> starts = PageStarts(item);
    if (starts.size() > 1) {
        int page = 0;
        while (page + 1 < static_cast<int>(starts.size()) && starts[page + 1] <= first)
            ++page;
        const int pages = static_cast<int>(starts.size());
        Nlssprintf(NlsBuf, pDrvCoreDB, MENU_SET, page + 1 < pages ? kNextPage : kFirstPage,
                   page + 1, pages);
        const std::string hint = NlsBuf;
        const int at = std::max(image->Cols - Width(hint.c_str()) - 1, 0);
        SetPosition(image, at, row);
        WriteString(image, "%s", hint.c_str());
        // The message keeps to the room before the hint.
        const int room = at - 2;
        if (Width(text.c_str()) > room)
            text = room > 3 ? text.substr(0, CutToWidth(text.data(), text.size(), room - 3)) + "..."
                            : "";
    }
    if (!text.empty()) {
        SetPosition(image, 0, row);
        WriteString(image, "%.*s", image->Cols - 1, text.c_str());
    }
}

} // namespace

std::string textmenu::pickMessage;

int textmenu::PickPageOf(const TextMenuItem* item, int k) {
    int page = 0;
    for (const int start : PageStarts(item))
        if (start <= k)
            page = start;
    return page;
}

int textmenu::PickScreenAgain(TextMenuItem* item, int* hiddenMask, int state) {
    if (!item)
        return -1;
    if (Prepare(item, hiddenMask, false) < 0)
        return -1;
    return PrintPickOneManyScreen(item, hiddenMask, PickPageOf(item, std::max(state, 0)));
}

int textmenu::PickPageCount(const TextMenuItem* item) {
    return static_cast<int>(PageStarts(item).size());
}

int GetColumnWidths(ScreenImage* screen, TextMenuItem* item, int* columnWidths) {
    if (!screen || !item || !columnWidths || !item->pStates)
        return 0;
    const int perColumn = std::min(item->StateCount, screen->Lines - kFrameLines);
    if (perColumn <= 0)
        return 0;
    int widest = 0;
    int k = 0;
    for (char* state = GetToken(item->pStates, ","); state; state = GetToken(nullptr, ","), ++k) {
        const int column = k / perColumn;
        if (column >= kMaxColumns)
            break;
        // Columns on the terminal, not bytes.
        const int len = Width(state);
        columnWidths[column] = std::max(columnWidths[column], len);
        widest = std::max(widest, len);
    }
    return widest;
}

void WriteScreenFrame(ScreenImage* screen, TextMenuItem* item, const char* current) {
    SetPosition(screen, (screen->Cols - item->TextLen) / 2, 1);
    WriteString(screen, "%s", item->pText);
    SetPosition(screen, 0, screen->Lines - 2);
    WriteString(screen, "%s", QVATTYMENU_SAVE);
    SetPosition(screen, screen->Cols / 2, screen->Lines - 2);
    WriteString(screen, "%s", QVATTYMENU_CANCEL);
    SetPosition(screen, 0, screen->Lines - 1);
    const int room = screen->Cols - Width(QVATTYMENU_CURSEL) + 2;
    if (TextWidth(current, std::strlen(current)) > room) {
        char cut[kSelectionSize];
        std::snprintf(cut, sizeof cut, "%.*s",
                      static_cast<int>(CutToWidth(current, std::strlen(current), room - 3)),
                      current);
        WriteString(screen, QVATTYMENU_CURSELTRUNC, cut);
    } else {
        WriteString(screen, QVATTYMENU_CURSEL, current);
    }
    SetPosition(screen, 0, screen->Lines);
    WriteString(screen, "%s", QVATTYMENU_OPTION);
}

int PrintPickOneManyScreen(TextMenuItem* item, int* hiddenMask, int first) {
    if (!item || first < 0)
        return -1;
    if (first == 0 && Prepare(item, hiddenMask, true) < 0)
        return -1;
    if (!image)
        return -1;
    const int rows = image->Lines - kFrameLines;
    if (rows <= 0)
        return -1;
    if (first > 0)
        pageFirstColumn = first / rows;
    char* const start = StateStart(item, first);
    if (!start)
        return -1;
    SetTokenBuf(start);

    ClearScreen(image);
    SetPosition(image, 0, 0);
    FillSelection(item);

    int used = 0;
    const int n = ColumnsOnPage(pageFirstColumn, &used);
    nextFirstColumn = pageFirstColumn + n;

    int total = item->StateCount > rows * n ? rows * n : item->StateCount - first;
    const auto value = static_cast<unsigned>(item->Value.Int());
    int row = 3;
    int x = 0;
    int column = pageFirstColumn;
    for (int i = 0; i < total; ++i) {
        const int pad = n > 1 && i >= rows ? (image->Cols - used) / n : 0;
        char* state = GetToken(nullptr, ",");
        if (!state) {
            total = 0;
            break;
        }
        if (i > 0 && i % rows == 0) {
            row = 3;
            x += (column < kMaxColumns ? widths[column] : 0) + kColumnGap;
            ++column;
        }
        const int k = first + i;
        bool hidden = false;
        if (state[0] == ' ') {
            hidden = true;
            if (hiddenMask && k < MENU_PICKMANY_STATES)
                *hiddenMask = static_cast<int>(static_cast<unsigned>(*hiddenMask) | 1u << k);
            ++state;
        } else if (state[0] == '_') {
            ++state;
        }
        const bool current =
            item->Type == MENUITEM_PICKMANY ? PickBit(value, k) : item->Value.Int() == k;
        if (current) {
            SetPosition(image, x + pad, row);
            WriteString(image, " ->");
        }
        if (!hidden) {
            SetPosition(image, x + pad + 4, row);
            WriteString(image, "%2d) ", k + 1);
        }
        // The label starts at x + pad + 8; the room is what is left of the
        // row from there, so that a cut label never runs into the next row.
        SetPosition(image, x + pad + 8, row);
        const int avail = image->Cols - 8 - (x + pad);
        const int len = TextWidth(state, std::strlen(state));
        if (avail > 0 && avail < len && i < rows) {
            // Cut between characters, in no more cells than the room.
            const std::size_t n = CutToWidth(state, std::strlen(state), std::max(avail - 3, 0));
            WriteString(image, "%.*s...", static_cast<int>(n), state);
        } else
            WriteString(image, "%s", state);
        ++row;
    }
    WriteScreenFrame(image, item, selection);
    WriteMessageRow(item, first);
    Refresh(image);
    MoveCursor(image, Width(QVATTYMENU_OPTION), image->Lines - 1);
    std::fflush(stdout);
    return total;
}
