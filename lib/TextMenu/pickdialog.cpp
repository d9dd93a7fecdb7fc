// The pick screen dialogue: pages of a pick item's states shown one after the
// other, numbers typed to choose states (pick-one) or to switch them
// (pick-many), and the keys that keep or restore the value. The end of input
// restores the value the screen started with.
#include "TextMenu/menu_private.h"

#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace textmenu;

namespace {

constexpr int kLongLine = 1030;
constexpr int kNoSuchChoice = 1033;
constexpr int kNotNow = 1034;

// Sets a new value and lets the menu react to it.
void SetPickValue(TextMenu* menu, int index, int value) {
    TextMenuItem& item = menu->pItems[index];
    item.PrevValue = item.Value.Int();
    item.Value.SetInt(value);
    ProcessStateFormat(menu, index);
    if (item.Action)
        item.Action(menu, &item);
}

bool StateHidden(const TextMenuItem& item, int k) {
    const char* const state = FetchState(&item, k);
    return state && state[0] == ' ';
}

// What the numbers of a line did: whether one named a usable state, the
// last such state (0-based), and the first piece that named none.
struct Numbers {
    bool changed = false;
    int last = -1;
    std::string bad;     // a piece that is not the number of a state
    int hiddenState = 0; // a state (1-based) that cannot be chosen now
};

// Applies the numbers of line to value.
Numbers ApplyNumbers(const TextMenuItem& item, char* line, int* value) {
    Numbers result;
    const bool many = item.Type == MENUITEM_PICKMANY;
    const int states = many ? std::min(item.StateCount, MENU_PICKMANY_STATES) : item.StateCount;
    for (char* piece = line; *piece;) {
        const std::size_t len = std::strcspn(piece, ", \t");
        if (len > 0) {
            const std::string text(piece, len);
            const bool digits = text.find_first_not_of("0123456789") == std::string::npos;
            const long v = digits && len <= 9 ? std::strtol(text.c_str(), nullptr, 10) : -1;
            if (v < 1 || v > states) {
                if (result.bad.empty())
                    result.bad = text.substr(0, 10) + (len > 10 ? "..." : "");
            } else if (v != 1 && StateHidden(item, static_cast<int>(v) - 1)) {
                if (result.hiddenState == 0)
                    result.hiddenState = static_cast<int>(v);
            } else {
                result.changed = true;
                const int k = static_cast<int>(v) - 1;
                result.last = k;
                if (!many)
                    *value = k;
                else if (!StateHidden(item, k))
                    *value = static_cast<int>(static_cast<unsigned>(*value) ^ (1u << k));
            }
        }
        piece += len;
        if (*piece)
            ++piece;
    }
    return result;
}

// Puts message 25/number with its arguments on the next page's message row.
void PickMessage(int number, ...) {
    char* const format = NlsFetchString(pDrvCoreDB, nullptr, 0, MENU_SET, number);
    char text[512];
    va_list ap;
    va_start(ap, number);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(text, sizeof text, format ? format : "", ap);
#pragma GCC diagnostic pop
    va_end(ap);
    PutMem(format);
    char* const shown = NlsTerminalText(text);
    pickMessage = shown ? shown : text;
    PutMem(shown);
    // The message row holds one line.
    for (char& c : pickMessage)
        if (c == '\n' || c == '\r')
            c = ' ';
    pickMessage.erase(0, pickMessage.find_first_not_of(' '));
}

} // namespace

void ProcessStateValue(TextMenu* menu, int index, const char* option) {
    TextMenuItem* const item = ItemAt(menu, index);
    if (!item)
        return;
    const int orig = item->Value.Int();
    int first = 0;
    int pageFirst = 0;
    int hidden = 0;
    bool stay = false;
    bool useOption = option && option[0] != '\0';
    pickMessage.clear();
    char line[LINE_BUF_SIZE];
    WatchTerminal();
    // After a resize the states are laid out anew; the page shown is the
    // one that holds the first state of the page shown before.
    const RedrawScope scope([item, &hidden, &first, &pageFirst] {
        const int n = PickScreenAgain(item, &hidden, pageFirst);
        if (n < 0)
            return;
        pageFirst = PickPageOf(item, pageFirst);
        first = n == 0 ? 0 : pageFirst + n;
    });
    for (;;) {
        if (stay)
            first = pageFirst;
        stay = false;
        const int n = PrintPickOneManyScreen(item, &hidden, first);
        if (n == -1)
            return;
        pageFirst = first;
        first = n == 0 ? 0 : first + n;

        if (useOption) {
            std::snprintf(line, sizeof line, "%s", option);
            useOption = false;
        } else {
            const LineRead got = ReadLine(line, sizeof line);
            if (got == LineRead::End) {
                // The end of input: the value the screen started with.
                if (item->Value.Int() != orig)
                    SetPickValue(menu, index, orig);
                return;
            }
            if (got == LineRead::TooLong) {
                PickMessage(kLongLine, LINE_BUF_SIZE - 1);
                stay = true;
                continue;
            }
        }
        if (line[0] == '\0') {
            if (first >= item->StateCount)
                first = 0;
            continue;
        }
        if (QVATTYMENU_SAVE && line[0] == QVATTYMENU_SAVE[0])
            return;
        if (QVATTYMENU_CANCEL && line[0] == QVATTYMENU_CANCEL[0]) {
            SetPickValue(menu, index, orig);
            return;
        }
        int value = item->Value.Int();
        const Numbers numbers = ApplyNumbers(*item, line, &value);
        const int states = item->Type == MENUITEM_PICKMANY
                               ? std::min(item->StateCount, MENU_PICKMANY_STATES)
                               : item->StateCount;
        if (!numbers.bad.empty())
            PickMessage(kNoSuchChoice, numbers.bad.c_str(), states);
        else if (numbers.hiddenState != 0)
            PickMessage(kNotNow, numbers.hiddenState);
        else if (!numbers.changed)
            PickMessage(kNoSuchChoice, line, states);
        stay = true;
        if (numbers.changed) {
            SetPickValue(menu, index, value);
            // The page that shows the state chosen last.
            pageFirst = PickPageOf(item, numbers.last);
        }
    }
}
