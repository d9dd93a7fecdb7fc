// Conditions of submenu items: terms "N.V" (absolute), "+N.V" and "-N.V"
// (relative to the owning item), "A" (the named item is dimmed or hidden),
// "!", groups and "&"/"|" evaluated strictly from left to right; and the
// choice of the submenu that a submenu item opens.
#include "TextMenu/menu_private.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

using namespace textmenu;

namespace {

// A term holds at most this many characters; characters beyond are consumed
// and not looked at.
constexpr int kTermMax = 79;
// Groups and negations nested deeper than this make the rest of the
// condition false.
constexpr int kMaxNesting = 200;

bool EndsTerm(char c) {
    return c == '\0' || std::strchr("&|!()A", c) != nullptr;
}

class Condition {
public:
    Condition(TextMenu* menu, const char* text, int index) : menu_(menu), p_(text), index_(index) {}

    bool Evaluate() { return Expression(true, 0); }

private:
    // An operand followed by "&" or "|" operand pairs; stops at the end or at
    // the ")" that closes its group.
    bool Expression(bool evaluate, int depth) {
        bool value = Operand(evaluate, depth);
        for (;;) {
            const char c = *p_;
            if (c == '\0')
                return value;
            if (c == ')')
                return value;
            ++p_;
            if (c == '&') {
                const bool right = Operand(evaluate && value, depth);
                value = value && right;
            } else if (c == '|') {
                const bool right = Operand(evaluate && !value, depth);
                value = value || right;
            }
            // Any other character between operands is passed over.
        }
    }

    bool Operand(bool evaluate, int depth) {
        if (depth > kMaxNesting) {
            p_ += std::strlen(p_);
            return false;
        }
        if (*p_ == '!') {
            ++p_;
            return !Operand(evaluate, depth + 1);
        }
        if (*p_ == '(') {
            ++p_;
            const bool value = Expression(evaluate, depth + 1);
            if (*p_ == ')')
                ++p_;
            return value;
        }
        char term[kTermMax + 1];
        int n = 0;
        for (; !EndsTerm(*p_); ++p_)
            if (n < kTermMax)
                term[n++] = *p_;
        term[n] = '\0';
        const bool active = *p_ == 'A';
        if (active)
            ++p_;
        if (!evaluate)
            return false;
        const int state = TestState(menu_, term, index_);
        return active ? state == 2 : state != 0;
    }

    TextMenu* menu_;
    const char* p_;
    int index_;
};

} // namespace

int TestState(TextMenu* menu, const char* term, int index) {
    if (!term)
        return 0;
    const char* p = term;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char sign = (*p == '+' || *p == '-') ? *p++ : '\0';
    if (*p < '0' || *p > '9')
        return 0;
    // "N.V": N right before the dot, V after blanks and a sign, as scanf's
    // %ld%c%d reads them. A number too large for its type names no item and
    // no state value.
    long long n = 0;
    const char* const end = p + std::strlen(p);
    auto [at, error] = std::from_chars(p, end, n);
    if (error != std::errc() || *at != '.' || n > INT_MAX)
        return 0;
    ++at;
    while (std::isspace(static_cast<unsigned char>(*at)))
        ++at;
    if (*at == '+' && at[1] != '-')
        ++at;
    int value = 0;
    if (std::from_chars(at, end, value).ec != std::errc())
        return 0;
    const long long target = sign == '+' ? index + n : sign == '-' ? index - n : n;
    if (target < 0 || target >= CountItems(menu))
        return 0;
    const TextMenuItem& item = menu->pItems[target];
    if (item.Value.Int() != value)
        return 0;
    return item.Mode == MENUMODE_NORMAL ? 1 : 2;
}

int TestStateCondition(TextMenu* menu, const char* condition, int index) {
    if (!condition || condition[0] == '\0')
        return 0;
    // A ")" without an open group is left out.
    std::string text;
    int open = 0;
    for (const char* p = condition; *p; ++p) {
        if (*p == '(')
            ++open;
        else if (*p == ')' && open-- == 0) {
            open = 0;
            continue;
        }
        text += *p;
    }
    return Condition(menu, text.c_str(), index).Evaluate() ? 1 : 0;
}

MenuValue ValidateMenu(TextMenu* menu, int index) {
    TextMenuItem* const item = ItemAt(menu, index);
    if (!item || item->Mode != MENUMODE_NORMAL)
        return 0;
    if (!item->pFormat)
        return item->Value;
    auto* const menus = static_cast<TextMenu**>(item->Value.Ptr());
    if (!menus)
        return 0;
    int k = 0;
    for (char* c = GetToken(item->pFormat, " "); c; c = GetToken(nullptr, " "), ++k) {
        const std::string one = c;
        if (TestStateCondition(menu, one.c_str(), index))
            return menus[k];
    }
    return 0;
}
