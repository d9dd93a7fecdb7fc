// Settings files: the values of a menu tree written as text lines
// "index[value] type mode" with "index{" ... "}" around each submenu, read
// back into the menu, and stored through a work file that replaces the old
// settings only when complete. The reader takes any file: lines it cannot
// use are passed over.
#include "TextMenu/menu_private.h"
#include "utils/safewrite.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace textmenu;

namespace {

constexpr int kTextValueMax = MENU_TEXT_SIZE - 1;

// What kind of value an item type holds in a settings line; types of
// different kinds never take each other's values.
enum class Kind { None, State, Number, Text, Float };

Kind KindOf(int type) {
    switch (type) {
    case MENUITEM_PICKONE:
        return Kind::State;
    case MENUITEM_INTEGER:
        return Kind::Number;
    case MENUITEM_NAME:
    case MENUITEM_TEXTENTRY:
        return Kind::Text;
    case MENUITEM_FLOAT:
        return Kind::Float;
    default:
        return Kind::None;
    }
}

// Passes over the lines of a block up to and including its "}" (blocks
// nested inside it included).
void SkipBlock() {
    int depth = 1;
    while (depth > 0 && GetFileLine()) {
        const std::size_t len = std::strcspn(LineBuf, "[{}");
        if (LineBuf[0] == '}')
            --depth;
        else if (LineBuf[len] == '{')
            ++depth;
    }
}

// One value line for the item: the value word and, after the line's first
// "]", the stored type and mode.
void LoadValue(TextMenuItem& item, const char* word, const char* line) {
    int storedType = 0;
    int mode = 0;
    bool typed = false;
    const char* const bracket = std::strchr(line, ']');
    if (!bracket || bracket[1] == '\0')
        return;
    char* end = nullptr;
    errno = 0;
    const long t = std::strtol(bracket + 1, &end, 0);
    if (end != bracket + 1) {
        const char* const modeText = end;
        const long m = std::strtol(modeText, &end, 0);
        if (end != modeText && t >= 0 && t <= 0xffff && m >= -0xffff && m <= 0xffff) {
            storedType = static_cast<int>(t);
            mode = static_cast<int>(m);
            typed = true;
        }
    }
    const Kind kind = KindOf(item.Type);
    // A stored type of another kind (a text for a number) would misread the
    // value: such a line is refused whole.
    if (typed && storedType != 0 && kind != Kind::None && KindOf(storedType) != kind)
        return;
    if (typed)
        item.Mode = mode;
    switch (kind) {
    case Kind::State:
    case Kind::Number:
        item.Value.SetInt(static_cast<int>(std::strtol(word, nullptr, 10)));
        break;
    case Kind::Text:
        if (item.Value.Text())
            std::snprintf(item.Value.Text(), MENU_TEXT_SIZE, "%.*s", kTextValueMax, word);
        break;
    case Kind::Float:
        item.Value.SetFloat(std::strtof(word, nullptr));
        break;
    case Kind::None:
        return;
    }
    if (typed && storedType != 0)
        item.Type = storedType;
}

} // namespace

void StoreMenu(TextMenu* menu) {
    if (!menu || !pOut)
        return;
    const int n = CountItems(menu);
    for (int i = 0; i < n; ++i) {
        const TextMenuItem& item = menu->pItems[i];
        switch (item.Type) {
        case MENUITEM_PICKONE:
        case MENUITEM_INTEGER:
            std::fprintf(pOut, "%i[%i] %i %i\n", i, item.Value.Int(), item.Type, item.Mode);
            break;
        case MENUITEM_NAME:
        case MENUITEM_TEXTENTRY:
            std::fprintf(pOut, "%i[%s] %i %i\n", i, item.Value.Text() ? item.Value.Text() : "",
                         item.Type, item.Mode);
            break;
        case MENUITEM_FLOAT:
            std::fprintf(pOut, "%i[%.3f] %i %i\n", i, static_cast<double>(item.Value.Float()),
                         item.Type, item.Mode);
            break;
        default:
            break;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (menu->pItems[i].Type != MENUITEM_SUBMENU)
            continue;
        TextMenu* const sub = ValidateMenu(menu, i).Menu();
        if (!sub)
            continue;
        std::fprintf(pOut, "%i{\n", i);
        StoreMenu(sub);
        std::fprintf(pOut, "}\n");
    }
}

void LoadMenu(TextMenu* menu) {
    flLoadedSettings = 1;
    if (!menu)
        return;
    while (GetFileLine()) {
        if (LineBuf[0] == '}') {
            TextMenuItem* const apply = FindTextMenuItem(menu, MENUITEM_APPLY);
            if (apply && apply->Action)
                apply->Action(menu, apply);
            return;
        }
        char* end = nullptr;
        const long index = std::strtol(LineBuf, &end, 10);
        if (end == LineBuf || (*end != '[' && *end != '{'))
            continue; // not a settings line
        const bool block = *end == '{';
        TextMenuItem* const item = index >= 0 && index < CountItems(menu)
                                       ? &menu->pItems[static_cast<int>(index)]
                                       : nullptr;
        if (block) {
            TextMenu* const sub = item && item->Type == MENUITEM_SUBMENU
                                      ? ValidateMenu(menu, static_cast<int>(index)).Menu()
                                      : nullptr;
            if (sub)
                LoadMenu(sub);
            else
                SkipBlock(); // a submenu not offered now: its lines are not ours
            continue;
        }
        if (!item)
            continue;
        // The value: one word, without one closing "]" at its end.
        const char* const word = end + 1;
        std::string value(word, std::strcspn(word, " \t\r\n"));
        if (!value.empty() && value.back() == ']')
            value.pop_back();
        LoadValue(*item, value.c_str(), LineBuf);
    }
}

int StoreMenuFile(TextMenu* menu, const char* path) {
    if (!path || !*path)
        return 0;
    const std::string work = std::string(path) + ".new";
    std::FILE* const out = safewrite::OpenWork(path, work.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "%s: cannot store the settings in %s: %s\n", my_name ? my_name : "",
                     path, std::strerror(errno));
        return 0;
    }
    std::FILE* const saved = pOut;
    pOut = out;
    StoreMenu(menu);
    pOut = saved;
    const bool ok = !std::ferror(out);
    if (!safewrite::Finish(out) || !ok || !safewrite::Commit(work.c_str(), path)) {
        const int error = errno ? errno : EIO;
        safewrite::Abandon(work.c_str());
        std::fprintf(stderr, "%s: cannot store the settings in %s: %s\n", my_name ? my_name : "",
                     path, std::strerror(error));
        return 0;
    }
    return 1;
}
