// The menu as scrolling text: the title in its style, one line per item with
// its number or letter, dotted leaders and values, menu bars in columns, and
// the closing selection prompt.
#include "TextMenu/menu_private.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace textmenu;

namespace {

constexpr int kScreenWidth = 80;
constexpr int kStoreHint = 230;
constexpr int kHelpHint = 231;
constexpr int kExitHint = 232;
constexpr int kPickManyOpen = 270;
constexpr int kPickManyNone = 271;
constexpr int kSelectionPrompt = 510;

bool Numbered(const TextMenuItem& item) {
    return item.Type >= MENUITEM_APPLY && item.Type <= MENUITEM_FLOAT && !IsLetterItem(&item);
}

// The title in its style, after the screen is cleared; centred and
// right-aligned titles keep to the terminal's width.
void PrintTitle(const TextMenu* menu, int titleWidth) {
    const char* const title = menu->pTitle ? menu->pTitle : "";
    const int cols = TerminalCols();
    switch (menu->TitleStyle) {
    case 0:
        std::printf("\n%s:\n\n", title);
        break;
    case 1:
        std::printf("\n%*s%s\n\n", titleWidth > cols ? 0 : (cols - titleWidth) / 2, "", title);
        break;
    case 2:
        std::printf("\n%*s%s\n\n", titleWidth > cols ? 0 : cols - titleWidth, "", title);
        break;
    default:
        break;
    }
}

void PrintValue(TextMenuItem& item, int width) {
    for (int n = TextWidth(item.pText, std::strlen(item.pText)); n < width; ++n)
        std::putchar('.');
    switch (item.Type) {
    case MENUITEM_PICKONE: {
        const int value = item.Value.Int();
        const char* const state = FetchState(&item, value);
        if (state && state[0] != ' ')
            std::printf(" [%i. %s]", value + 1, state[0] == '_' ? state + 1 : state);
        else
            std::printf(" [ ]");
        break;
    }
    case MENUITEM_PICKMANY: {
        Nlsfprintf(stdout, pDrvCoreDB, MENU_SET, kPickManyOpen);
        auto rest = static_cast<unsigned>(item.Value.Int());
        if (rest == 1) {
            Nlsfprintf(stdout, pDrvCoreDB, MENU_SET, kPickManyNone);
        } else {
            // The labels of the chosen states.
            const char* separator = "";
            for (int k = 0; rest != 0 && k < MENU_PICKMANY_STATES; ++k, rest >>= 1) {
                if ((rest & 1u) == 0)
                    continue;
                const char* state = FetchState(&item, k);
                if (!state)
                    break;
                if (state[0] == '_' || state[0] == ' ')
                    ++state;
                std::printf("%s%s", separator, state);
                separator = ", ";
            }
        }
        std::printf("]");
        break;
    }
    case MENUITEM_NAME:
    case MENUITEM_TEXTENTRY:
        std::printf(" [%s]", item.Value.Text() ? item.Value.Text() : "");
        break;
    case MENUITEM_INTEGER:
        std::printf(" [%i]", item.Value.Int());
        break;
    case MENUITEM_FLOAT:
        std::printf(" [%.3f]", static_cast<double>(item.Value.Float()));
        break;
    default:
        break;
    }
}

// Writes an item's line (without its line end); false when nothing was
// written for it.
bool PrintItem(TextMenu* menu, int index, int number, int width) {
    TextMenuItem& item = menu->pItems[index];
    if (item.Mode == MENUMODE_HIDDEN)
        return false;
    if (item.Type == MENUITEM_SUBMENU) {
        TextMenu* const sub = ValidateMenu(menu, index).Menu();
        if (!sub)
            return false;
        if (IsLetterItem(&item))
            std::printf(" %c) %s ", item.pText[1], sub->pTitle ? sub->pTitle : "");
        else
            std::printf("%2i) %s ", item.Key, sub->pTitle ? sub->pTitle : "");
        return true;
    }
    if (item.Type == MENUITEM_TEXT)
        std::printf("%s ", item.pText);
    else if (item.Mode == MENUMODE_DIMMED)
        std::printf("%*s  %s ", 2, " ", ShownLabel(&item));
    else if (IsLetterItem(&item))
        std::printf(" %c) %s ", item.pText[1], ShownLabel(&item));
    else
        std::printf("%2i) %s ", item.Type == MENUITEM_BLANK ? number : item.Key, item.pText);
    if (item.Type >= MENUITEM_PICKONE && item.Type <= MENUITEM_FLOAT)
        PrintValue(item, width);
    return true;
}

// One cell of a bar, cut to w - 1 characters with a space at its end.
std::string BarCell(const TextMenuItem& item, int number, int w) {
    const int len = static_cast<int>(std::strlen(item.pText));
    const int pad = w - (len + 5);
    char head[16];
    std::string cell;
    if (item.Type == MENUITEM_TEXT || item.Type == MENUITEM_TEXTBAR) {
        cell = item.pText;
    } else if (IsLetterItem(&item)) {
        std::snprintf(head, sizeof head, " %c) ", item.pText[1]);
        cell = std::string(head) + ShownLabel(&item);
        cell.append(static_cast<std::size_t>(pad + 2 > 1 ? pad + 2 : 1), ' ');
        cell += ' ';
    } else {
        std::snprintf(head, sizeof head, "%2i) ", number);
        cell = std::string(head) + item.pText;
        cell.append(static_cast<std::size_t>(pad > 1 ? pad : 1), ' ');
    }
    if (w - 1 <= 0)
        return {};
    cell.resize(static_cast<std::size_t>(w - 1), ' ');
    cell.back() = ' ';
    return cell;
}

} // namespace

TextMenuItem* PrintMenuBarItem(TextMenuItem* item, int barType, int* index, int* number) {
    int columns = item->Value.Int() != 0 ? item->Value.Int() : 3;
    int w = kScreenWidth / columns;
    int position = 0;
    TextMenuItem* last = item;
    for (TextMenuItem* next = item + 1; next->pText; ++next) {
        if (barType != MENUITEM_BAR &&
            !(barType == MENUITEM_TEXTBAR && next->Type == MENUITEM_TEXT))
            break;
        last = next;
        if (index)
            ++*index;
        if (barType == MENUITEM_BAR && next->Type == MENUITEM_BAR) {
            std::printf("\n");
            columns = next->Value.Int() != 0 ? next->Value.Int() : 3;
            w = kScreenWidth / columns;
            position = 0;
            continue;
        }
        if (Numbered(*next) && number)
            *number = next->Key;
        if (next->Mode == MENUMODE_HIDDEN)
            continue;
        const int len = TextWidth(next->pText, std::strlen(next->pText));
        if (position + len > kScreenWidth || (position != 0 && len > w - 5)) {
            std::printf("\n");
            position = 0;
        }
        std::printf("%s", BarCell(*next, number ? *number : next->Key, w).c_str());
        if (len > w - columns) {
            std::printf("\n");
            position = 0;
        } else {
            position += w;
        }
    }
    return last;
}

namespace {

constexpr int kMoreLines = 1040; // "-- Lines %d to %d of %d: <Return> for more --"

// The title and the items (without the prompt) as PrintMenu writes them;
// count receives the items walked.
void PrintItems(TextMenu* menu, int width, int titleWidth, int* count) {
    PrintTitle(menu, titleWidth);
    const bool compact = (menu->Flags & MENUFLAG_COMPACT) != 0;
    int number = 0;
    int index = 0;
    for (; menu->pItems && menu->pItems[index].pText; ++index) {
        TextMenuItem& item = menu->pItems[index];
        bool written;
        if (item.Type == MENUITEM_TEXTBAR || item.Type == MENUITEM_BAR) {
            PrintMenuBarItem(&item, item.Type, &index, &number);
            written = true;
        } else {
            if (Numbered(item))
                number = item.Key;
            written = PrintItem(menu, index, number, width);
        }
        if (written)
            std::printf(compact ? "\n" : "\n\n");
    }
    *count = index;
}

// The selection prompt, wrapped between words at the terminal's width.
std::string SelectionPrompt(const TextMenu* menu) {
    const auto hint = [](bool on, int message) {
        return on ? NlsFetchString(pDrvCoreDB, nullptr, 0, MENU_SET, message) : nullptr;
    };
    char* const store =
        hint((menu->Flags & (MENUFLAG_STORE | MENUFLAG_STOREEXIT)) != 0, kStoreHint);
    char* const help = hint((menu->Flags & MENUFLAG_HELP) != 0, kHelpHint);
    char* const exit = hint((menu->Flags & MENUFLAG_NOEMPTYEXIT) == 0, kExitHint);
    char* const prompt = NlsFetchString(pDrvCoreDB, nullptr, 0, MENU_SET, kSelectionPrompt);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(NlsBuf, NLS_BUF_SIZE, prompt ? prompt : "", store ? store : "", help ? help : "",
                  exit ? exit : "");
#pragma GCC diagnostic pop
    PutMem(store);
    PutMem(help);
    PutMem(exit);
    PutMem(prompt);
    return WrapWords(NlsBuf, TerminalCols());
}

// text cut into its lines; the last one is what follows the last line feed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t feed = text.find('\n', start);
        lines.push_back(text.substr(start, feed == std::string::npos ? feed : feed - start));
        if (feed == std::string::npos)
            return lines;
        start = feed + 1;
    }
}

// The rows of the terminal a line takes (the terminal wraps a long one).
int Rows(const std::string& line, int cols) {
    const int width = TextWidth(line.data(), line.size());
    return width <= cols ? 1 : (width + cols - 1) / cols;
}

// The menu as laid out for the terminal now: its lines, the last of them
// holding the prompt's first line, and whether it is shown a screenful at a
// time (it is longer than a terminal the user reads it on).
struct Layout {
    std::vector<std::string> lines;
    int count = 0;
    bool paged = false;
};

// What is shown of a menu shown a screenful at a time.
struct Paging {
    const TextMenu* menu = nullptr;
    int from = 0; // the first line of the screenful shown
    int to = 0;   // one past its last line
    bool more = false;
} paging;

Layout LayOut(TextMenu* menu, int width, int titleWidth) {
    // The terminal is looked at before standard output is borrowed.
    const int cols = TerminalCols();
    const int rows = TerminalLines();
    Layout layout;
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* const text = open_memstream(&data, &size);
    std::FILE* const out = stdout;
    if (text)
        stdout = text;
    PrintItems(menu, width, titleWidth, &layout.count);
    if (!text) { // written as it came
        std::fputs(SelectionPrompt(menu).c_str(), stdout);
        std::fflush(stdout);
        return layout;
    }
    stdout = out;
    std::fclose(text);
    layout.lines = Lines(std::string(data, size) + SelectionPrompt(menu));
    std::free(data);
    int total = 0;
    for (const std::string& line : layout.lines)
        total += Rows(line, cols);
    layout.paged = total > rows && menu != selfPagedMenu && OutputIsTerminal();
    return layout;
}

// Shows the screenful of the menu's lines that starts at line from: as many
// lines as leave room for the line that says there is more, or the rest
// with the prompt when it fits.
void ShowFrom(const Layout& layout, int from) {
    const int cols = TerminalCols();
    const int rows = TerminalLines();
    const int n = static_cast<int>(layout.lines.size());
    from = std::clamp(from, 0, n - 1);
    int rest = 0;
    for (int i = from; i < n; ++i)
        rest += Rows(layout.lines[static_cast<std::size_t>(i)], cols);
    paging.from = from;
    if (!layout.paged || rest <= rows || from == n - 1) {
        // The last screenful of a long menu is filled with the lines before
        // it that fit, so that the prompt stands under as much of the menu
        // as the terminal holds.
        while (layout.paged && from > 0 &&
               rest + Rows(layout.lines[static_cast<std::size_t>(from - 1)], cols) <= rows) {
            --from;
            rest += Rows(layout.lines[static_cast<std::size_t>(from)], cols);
        }
        paging.from = from;
        for (int i = from; i < n; ++i)
            std::fputs(
                (layout.lines[static_cast<std::size_t>(i)] + (i + 1 < n ? "\n" : "")).c_str(),
                stdout);
        paging.to = n;
        paging.more = false;
        std::fflush(stdout);
        return;
    }
    // The line of more, as wide as it will be for the last line's number.
    Nlssprintf(NlsBuf, pDrvCoreDB, MENU_SET, kMoreLines, n, n, n);
    const int moreRows = static_cast<int>(Lines(WrapWords(NlsBuf, cols)).size());
    int used = 0;
    int to = from;
    while (to < n - 1) {
        const int r = Rows(layout.lines[static_cast<std::size_t>(to)], cols);
        if (to > from && used + r > rows - moreRows)
            break;
        used += r;
        ++to;
    }
    for (int i = from; i < to; ++i)
        std::fputs((layout.lines[static_cast<std::size_t>(i)] + "\n").c_str(), stdout);
    Nlssprintf(NlsBuf, pDrvCoreDB, MENU_SET, kMoreLines, from + 1, to, n);
    std::fputs(WrapWords(NlsBuf, cols).c_str(), stdout);
    paging.to = to;
    paging.more = true;
    std::fflush(stdout);
}

void Show(TextMenu* menu, int width, int titleWidth, int from) {
    TerminalClear();
    const Layout layout = LayOut(menu, width, titleWidth);
    paging.menu = menu;
    if (layout.lines.empty()) { // written already
        paging.more = false;
        return;
    }
    ShowFrom(layout, layout.paged ? from : 0);
}

} // namespace

int PrintMenu(TextMenu* menu, int width, int titleWidth) {
    Show(menu, width, titleWidth, 0);
    return CountItems(menu);
}

namespace textmenu {

const TextMenu* selfPagedMenu = nullptr;

int TextRows(const std::string& text, int cols) {
    int rows = 0;
    for (const std::string& line : Lines(text))
        rows += Rows(line, cols);
    return rows;
}

bool MenuHasMore() {
    return paging.more;
}

void ShowMoreOfMenu(TextMenu* menu, int width, int titleWidth) {
    if (!paging.more || paging.menu != menu)
        return;
    Show(menu, width, titleWidth, paging.to);
}

void RedrawMenu(TextMenu* menu, int width, int titleWidth) {
    Show(menu, width, titleWidth, paging.menu == menu ? paging.from : 0);
}

} // namespace textmenu
