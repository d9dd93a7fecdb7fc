// State formats of pick items: groups of an op, values and target items, by
// which an item's value dims ("N"), hides ("H"), re-evaluates ("P") or sets
// and restores ("S") other items of its menu.
#include "TextMenu/menu_private.h"

#include <climits>
#include <cstdlib>
#include <cstring>

using namespace textmenu;

namespace {

constexpr const char kFormatDelims[] = "{,.} ";
// The op and its values form one token of at most this many characters;
// characters beyond are not looked at.
constexpr int kOpTokenMax = 79;
// "P" groups re-evaluate other items; a chain deeper than this, or one that
// comes back to an item being evaluated, stops.
constexpr int kMaxChain = 64;

struct Evaluation {
    const TextMenu* menu;
    int index;
};
Evaluation chain[kMaxChain];
int chainDepth = 0;

bool InChain(const TextMenu* menu, int index) {
    for (int i = 0; i < chainDepth; ++i)
        if (chain[i].menu == menu && chain[i].index == index)
            return true;
    return false;
}

// Decimal digits at p (capped), or -1 when p holds none.
long long ReadNumber(const char*& p) {
    if (*p < '0' || *p > '9')
        return -1;
    long long n = 0;
    while (*p >= '0' && *p <= '9') {
        if (n < INT_MAX)
            n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

bool GroupEnds(char delimiter) {
    return delimiter == '}' || delimiter == ' ' || delimiter == '\0';
}

void ApplyTarget(TextMenu* menu, char op, bool match, int target, int value) {
    TextMenuItem* const item = ItemAt(menu, target);
    if (!item)
        return;
    switch (op) {
    case 'N':
        item->Mode = match ? MENUMODE_DIMMED : MENUMODE_NORMAL;
        break;
    case 'H':
        item->Mode = match ? MENUMODE_HIDDEN : MENUMODE_NORMAL;
        break;
    case 'P': {
        // An item whose format is being applied further up is not
        // re-evaluated again: a cycle of "P" groups stops here.
        if (!match || chainDepth >= kMaxChain || InChain(menu, target))
            break;
        char* const position = szTokenIn;
        const char delimiter = chTokenDel;
        ProcessStateFormat(menu, target);
        if (item->Action)
            item->Action(menu, item);
        SetTokenBuf(position);
        chTokenDel = delimiter;
        break;
    }
    case 'S':
        if (match) {
            item->SavedValue = item->Value.Int();
            item->Value.SetInt(value);
        } else if (item->SavedValue >= 0) {
            item->Value.SetInt(item->SavedValue);
            item->SavedValue = -1;
        }
        break;
    default:
        break;
    }
}

void ApplyFormat(TextMenu* menu, TextMenuItem& owner) {
    for (char* token = GetToken(owner.pFormat, kFormatDelims); token;
         token = GetToken(nullptr, kFormatDelims)) {
        char op[kOpTokenMax + 1];
        std::strncpy(op, token, kOpTokenMax);
        op[kOpTokenMax] = '\0';
        const bool match = TestFormatState(op + 1, owner.Value.Int()) != 0;
        if (chTokenDel == ' ')
            continue; // an op without targets
        for (;;) {
            char* const target = GetToken(nullptr, kFormatDelims);
            if (!target)
                return;
            char delimiter = chTokenDel;
            const int t = std::atoi(target);
            int value = 0;
            if (op[0] == 'S' && !GroupEnds(delimiter)) {
                char* const v = GetToken(nullptr, kFormatDelims);
                if (!v)
                    return;
                value = std::atoi(v);
                delimiter = chTokenDel;
            }
            ApplyTarget(menu, op[0], match, t, value);
            if (GroupEnds(delimiter))
                break;
        }
    }
}

} // namespace

int TestFormatState(const char* values, int value) {
    const char* p = values ? values : "";
    while (*p) {
        if (*p == '*')
            return 1;
        const long long n = ReadNumber(p);
        if (n >= 0 && n == value)
            return 1;
        while (*p && (*p < '0' || *p > '9'))
            ++p;
    }
    return 0;
}

void ProcessStateFormat(TextMenu* menu, int index) {
    TextMenuItem* const item = ItemAt(menu, index);
    if (!item || !item->pFormat || item->Mode != MENUMODE_NORMAL)
        return;
    if (chainDepth >= kMaxChain || InChain(menu, index))
        return;
    chain[chainDepth++] = {menu, index};
    ApplyFormat(menu, *item);
    --chainDepth;
}
