// The menu as scrolling text: the title in its style, one line per item with
// its number or letter, dotted leaders and values, menu bars in columns, and
// the closing selection prompt.
#include "TextMenu/menu_private.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>

#include <cstdio>
#include <cstring>
#include <string>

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

int PrintMenu(TextMenu* menu, int width, int titleWidth) {
    TerminalClear();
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
    const auto hint = [](bool on, int message) {
        return on ? NlsFetchString(pDrvCoreDB, nullptr, 0, MENU_SET, message) : nullptr;
    };
    char* const store =
        hint((menu->Flags & (MENUFLAG_STORE | MENUFLAG_STOREEXIT)) != 0, kStoreHint);
    char* const help = hint((menu->Flags & MENUFLAG_HELP) != 0, kHelpHint);
    char* const exit = hint((menu->Flags & MENUFLAG_NOEMPTYEXIT) == 0, kExitHint);
    char* const prompt = NlsFetchString(pDrvCoreDB, nullptr, 0, MENU_SET, kSelectionPrompt);
    // The prompt wraps between words at the terminal's width.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(NlsBuf, NLS_BUF_SIZE, prompt ? prompt : "", store ? store : "", help ? help : "",
                  exit ? exit : "");
#pragma GCC diagnostic pop
    std::fputs(WrapWords(NlsBuf, TerminalCols()).c_str(), stdout);
    std::fflush(stdout);
    PutMem(store);
    PutMem(help);
    PutMem(exit);
    PutMem(prompt);
    return index;
}
