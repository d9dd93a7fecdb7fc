// The state list of a pick item: fetching the current state, moving a pick-one
// value off hidden states, and the markers that hide and show states.
#include "TextMenu/menu_private.h"

#include <cstring>

namespace textmenu {

char* FetchState(const TextMenuItem* item, int k) {
    if (!item->pStates || k < 0)
        return nullptr;
    return GetTokenN(item->pStates, ",", k + 1);
}

bool PickBit(unsigned value, int k) {
    return k >= 0 && k < MENU_PICKMANY_STATES && (value >> k & 1u) != 0;
}

} // namespace textmenu

using namespace textmenu;

namespace {

// The first character of state k (0-based) in pStates, where the marker
// lies; null when there are not that many states. Empty entries are passed
// over as the tokenizer passes them.
char* StateMarker(TextMenuItem* item, int k) {
    if (!item || !item->pStates || k < 0)
        return nullptr;
    char* p = item->pStates;
    for (int n = 0;; ++n) {
        while (*p == ',')
            ++p;
        if (*p == '\0')
            return nullptr;
        if (n == k)
            return p;
        while (*p != '\0' && *p != ',')
            ++p;
    }
}

} // namespace

void UpdateStateSelection(TextMenuItem* item) {
    if (!item)
        return;
    item->pStateText = FetchState(item, item->Value.Int());
    for (int n = 0; n < item->StateCount && item->pStateText && item->pStateText[0] == ' '; ++n) {
        if (item->Type != MENUITEM_PICKMANY) {
            item->PrevValue = item->Value.Int();
            item->Value.SetInt((item->Value.Int() + 1) % item->StateCount);
        }
        item->pStateText = FetchState(item, item->Value.Int());
    }
}

void HideStateSelection(TextMenuItem* item, int k) {
    char* const marker = StateMarker(item, k);
    if (!marker)
        return;
    *marker = ' ';
    UpdateStateSelection(item);
}

void ShowStateSelection(TextMenuItem* item, int k) {
    if (char* const marker = StateMarker(item, k))
        *marker = '_';
}
