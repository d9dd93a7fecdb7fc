// The pick screen dialogue: pages of a pick item's states shown one after the
// other, numbers typed to choose states (pick-one) or to switch them
// (pick-many), and the keys that keep or restore the value. The end of input
// restores the value the screen started with.
#include "TextMenu/menu_private.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

using namespace textmenu;

namespace {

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

// Applies the numbers of line to value; true when a number named a state.
bool ApplyNumbers(const TextMenuItem& item, char* line, int* value) {
    bool changed = false;
    const bool many = item.Type == MENUITEM_PICKMANY;
    for (char* piece = line; *piece;) {
        const std::size_t len = std::strcspn(piece, ", \t");
        if (len > 0 && std::isalnum(static_cast<unsigned char>(*piece))) {
            const long v = std::strtol(piece, nullptr, 10);
            const bool usable = v >= 1 && v <= item.StateCount &&
                                !(v != 1 && StateHidden(item, static_cast<int>(v) - 1)) &&
                                !(many && v > MENU_PICKMANY_STATES);
            if (usable) {
                changed = true;
                const int k = static_cast<int>(v) - 1;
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
    return changed;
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
    bool changed = false;
    bool useOption = option && option[0] != '\0';
    char line[LINE_BUF_SIZE];
    for (;;) {
        if (changed)
            first = pageFirst;
        changed = false;
        const int n = PrintPickOneManyScreen(item, &hidden, first);
        if (n == -1)
            return;
        pageFirst = first;
        first = n == 0 ? 0 : first + n;

        if (useOption) {
            std::snprintf(line, sizeof line, "%s", option);
            useOption = false;
        } else if (!Gets(line, sizeof line)) {
            // The end of input: the value the screen started with.
            if (item->Value.Int() != orig)
                SetPickValue(menu, index, orig);
            return;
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
        if (!std::isalnum(static_cast<unsigned char>(line[0])))
            continue;
        int value = item->Value.Int();
        changed = ApplyNumbers(*item, line, &value);
        if (changed)
            SetPickValue(menu, index, value);
    }
}
