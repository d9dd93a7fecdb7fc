// Settings files: the values of a menu tree written as text lines
// "index[value] type mode" with "index{" ... "}" around each submenu, read
// back into the menu, and stored through a work file that replaces the old
// settings only when complete. The reader takes any file: lines it cannot
// use are passed over.
#include "TextMenu/menu_private.h"
#include "utils/attributes.h"
#include "utils/format.h"
#include "utils/safewrite.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace textmenu;

int nSettingsErrors = 0;

namespace {

constexpr int kTextValueMax = MENU_TEXT_SIZE - 1;

// A report on standard error, in the terminal's codeset as every other text
// of the menus (an item's label and a reason from the catalogue are ISO
// 8859-1, a file's name may be UTF-8), after what standard output holds.
void ErrorLine(const char* format, ...) ZV_PRINTF(1, 2);
void ErrorLine(const char* format, ...) {
    std::string text;
    va_list ap;
    va_start(ap, format);
    AppendFormatV(text, format, ap);
    va_end(ap);
    std::fflush(stdout);
    std::fputs(ForTerminal(text.data(), text.size()).c_str(), stderr);
    std::fflush(stderr);
}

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

// The longest settings line read (longer ones are refused whole).
constexpr std::size_t kLineMax = LINE_BUF_SIZE - 1;

// The settings file being read: its name for the reports, the number of the
// line last read, and whether reading it failed.
struct Reader {
    std::FILE* in = nullptr;
    std::string name;
    int line = 0;
    bool failed = false;
    bool tooLong = false;
};

// The next line without its line feed; false at the end of the file or when
// it cannot be read (failed).
bool NextLine(Reader& r, std::string& text) {
    text.clear();
    r.tooLong = false;
    int c = 0;
    bool any = false;
    while ((c = std::getc(r.in)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (text.size() < kLineMax)
            text += static_cast<char>(c);
        else
            r.tooLong = true;
    }
    if (c == EOF && std::ferror(r.in)) {
        r.failed = true;
        return false;
    }
    if (!any)
        return false;
    ++r.line;
    return true;
}

void Report(const Reader& r, const char* format, ...) ZV_PRINTF(2, 3);
void Report(const Reader& r, const char* format, ...) {
    std::string message;
    va_list ap;
    va_start(ap, format);
    AppendFormatV(message, format, ap);
    va_end(ap);
    ErrorLine("%s: %s:%d: %s\n", my_name ? my_name : "", r.name.c_str(), r.line, message.c_str());
    ++nSettingsErrors;
}

// Passes over the lines of a block up to and including its "}" (blocks
// nested inside it included).
void SkipBlock(Reader& r) {
    int depth = 1;
    std::string text;
    while (depth > 0 && NextLine(r, text)) {
        const std::size_t len = text.find_first_of("[{}");
        if (!text.empty() && text[0] == '}')
            --depth;
        else if (len != std::string::npos && text[len] == '{')
            ++depth;
    }
}

bool Blank(const std::string& text) {
    return text.find_first_not_of(" \t\r") == std::string::npos;
}

// A whole decimal int (an optional sign and digits, nothing else).
bool WholeInt(const std::string& text, int* value) {
    if (text.empty() || text.size() > 12)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX ||
        !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '+'))
        return false;
    *value = static_cast<int>(v);
    return true;
}

// The label of an item for the reports.
std::string Label(const TextMenuItem& item) {
    return ShownLabel(&item);
}

// The stored type and mode after the value's "]": both or neither (the
// type 0 keeps the item's type, no numbers keep its mode). False (after a
// report) when they are not numbers or do not fit the item.
bool ReadTypeAndMode(const TextMenuItem& item, int index, const std::string& rest, const Reader& r,
                     int* type, int* mode) {
    *type = 0;
    *mode = item.Mode;
    if (Blank(rest))
        return true;
    const char* const text = rest.c_str();
    char* end = nullptr;
    errno = 0;
    const long t = std::strtol(text, &end, 0);
    const char* const modeText = end;
    const long m = end != text ? std::strtol(modeText, &end, 0) : 0;
    if (end == text || end == modeText || errno != 0 ||
        std::strspn(end, " \t\r") != std::strlen(end)) {
        Report(r, "item %d (%s): \"%s\" is not a type and a mode", index, Label(item).c_str(),
               text + std::strspn(text, " "));
        return false;
    }
    if (t != 0 &&
        (t < 0 || t > MENUITEM_FLOAT || KindOf(static_cast<int>(t)) != KindOf(item.Type))) {
        Report(r, "item %d (%s) cannot be of type %ld", index, Label(item).c_str(), t);
        return false;
    }
    if (m < MENUMODE_NORMAL || m > MENUMODE_HIDDEN) {
        Report(r, "item %d (%s): no mode %ld (0, 1 or 2)", index, Label(item).c_str(), m);
        return false;
    }
    *type = static_cast<int>(t);
    *mode = static_cast<int>(m);
    return true;
}

// Whether the item's entry format takes value; else a report with the
// format's reason after the value as shown.
bool FormatTakes(const TextMenuItem& item, int index, const std::string& value,
                 const std::string& shown, const Reader& r) {
    std::string why;
    if (CheckEntry(value.c_str(), item.pFormat, &why) == VALID_OK)
        return true;
    Report(r, "item %d (%s): %s %s", index, Label(item).c_str(), shown.c_str(), why.c_str());
    return false;
}

// A state of a pick-one item: chosen as the user would choose it, so that
// its state format acts.
bool TakeState(TextMenu* menu, int index, const std::string& value, const Reader& r) {
    TextMenuItem& item = menu->pItems[index];
    int v = 0;
    if (!WholeInt(value, &v) || v < 0 || v >= item.StateCount) {
        Report(r, "item %d (%s): \"%s\" is not one of its states (0 to %d)", index,
               Label(item).c_str(), value.c_str(), item.StateCount - 1);
        return false;
    }
    item.PrevValue = item.Value.Int();
    item.Value.SetInt(v);
    UpdateStateSelection(&item);
    ProcessStateFormat(menu, index);
    return true;
}

bool TakeNumber(TextMenuItem& item, int index, const std::string& value, const Reader& r) {
    int v = 0;
    if (!WholeInt(value, &v)) {
        Report(r, "item %d (%s): \"%s\" is not a whole number", index, Label(item).c_str(),
               value.c_str());
        return false;
    }
    if (!FormatTakes(item, index, value, value, r))
        return false;
    item.Value.SetInt(v);
    return true;
}

bool TakeFloat(TextMenuItem& item, int index, const std::string& value, const Reader& r) {
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(value.c_str(), &end);
    if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(v)) {
        Report(r, "item %d (%s): \"%s\" is not a number", index, Label(item).c_str(),
               value.c_str());
        return false;
    }
    if (!FormatTakes(item, index, value, value, r))
        return false;
    item.Value.SetFloat(v);
    return true;
}

bool TakeText(TextMenuItem& item, int index, const std::string& value, const Reader& r) {
    if (value.size() > static_cast<std::size_t>(kTextValueMax)) {
        Report(r, "item %d (%s): the text is longer than %d characters", index, Label(item).c_str(),
               kTextValueMax);
        return false;
    }
    // An empty text is what an item not filled in stores.
    if (!value.empty() && !FormatTakes(item, index, value, "\"" + value + "\"", r))
        return false;
    if (item.Value.Text())
        std::snprintf(item.Value.Text(), MENU_TEXT_SIZE, "%s", value.c_str());
    return true;
}

// One value line "index[value] type mode" for the item; false (after a
// report) when the item cannot take it. The mode and the type are taken
// with the value only.
bool LoadValue(TextMenu* menu, int index, const std::string& value, const std::string& rest,
               const Reader& r) {
    TextMenuItem& item = menu->pItems[index];
    const Kind kind = KindOf(item.Type);
    if (kind == Kind::None) {
        Report(r, "item %d (%s) holds no value", index, Label(item).c_str());
        return false;
    }
    int type = 0;
    int mode = 0;
    if (!ReadTypeAndMode(item, index, rest, r, &type, &mode))
        return false;
    // The mode first: a state format acts only for an item in mode 0.
    const int oldMode = item.Mode;
    item.Mode = mode;
    bool taken = false;
    switch (kind) {
    case Kind::State:
        taken = TakeState(menu, index, value, r);
        break;
    case Kind::Number:
        taken = TakeNumber(item, index, value, r);
        break;
    case Kind::Float:
        taken = TakeFloat(item, index, value, r);
        break;
    case Kind::Text:
        taken = TakeText(item, index, value, r);
        break;
    case Kind::None:
        break;
    }
    if (!taken) {
        item.Mode = oldMode;
        return false;
    }
    if (type != 0)
        item.Type = type;
    return true;
}

void LoadBlock(TextMenu* menu, Reader& r, int depth, int* taken);

// A line that is not a settings line, shown with "?" for bytes that cannot
// be shown and cut after 40 characters.
void ReportNotSettings(const Reader& r, const std::string& text) {
    std::string shown;
    for (const char c : text.substr(0, 40))
        shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    Report(r, "\"%s%s\" is not a settings line", shown.c_str(), text.size() > 40 ? "..." : "");
}

// A "}" line: true when it ends the block being read (its apply item's
// action runs, as when the submenu is applied).
bool CloseBlock(TextMenu* menu, const Reader& r, const std::string& text, int depth) {
    if (!Blank(text.substr(1))) {
        ReportNotSettings(r, text);
        return false;
    }
    if (depth == 0) {
        Report(r, "\"}\" closes no block");
        return false;
    }
    TextMenuItem* const apply = FindTextMenuItem(menu, MENUITEM_APPLY);
    if (apply && apply->Action)
        apply->Action(menu, apply);
    return true;
}

// An "index{" line: the submenu's lines, or the block passed over when the
// item opens no submenu now.
void OpenBlock(TextMenu* menu, Reader& r, int index, const std::string& rest, int depth,
               int* taken) {
    TextMenuItem* const item = ItemAt(menu, index);
    TextMenu* const sub =
        item && item->Type == MENUITEM_SUBMENU ? ValidateMenu(menu, index).Menu() : nullptr;
    if (!Blank(rest))
        ReportNotSettings(r, std::to_string(index) + "{" + rest);
    else if (!item)
        Report(r, "the menu has no item %d: its block is passed over", index);
    else if (!sub)
        Report(r, "item %d (%s) opens no submenu here: its block is passed over", index,
               Label(*item).c_str());
    if (sub && Blank(rest))
        LoadBlock(sub, r, depth + 1, taken);
    else
        SkipBlock(r);
}

// An "index[value] type mode" line, its value up to the line's last "]".
void ValueLine(TextMenu* menu, const Reader& r, int index, const std::string& rest, int* taken) {
    const TextMenuItem* const item = ItemAt(menu, index);
    if (!item) {
        Report(r, "the menu has no item %d", index);
        return;
    }
    const std::size_t close = rest.rfind(']');
    if (close == std::string::npos) {
        Report(r, "item %d (%s): the value has no closing \"]\"", index, Label(*item).c_str());
        return;
    }
    if (LoadValue(menu, index, rest.substr(0, close), rest.substr(close + 1), r))
        ++*taken;
}

// Reads the lines of one menu: up to its "}" inside a block (depth > 0), or
// to the end of the file. Counts the value lines taken in *taken.
void LoadBlock(TextMenu* menu, Reader& r, int depth, int* taken) {
    std::string text;
    const int opened = r.line;
    while (NextLine(r, text)) {
        if (r.tooLong) {
            Report(r, "the line is longer than %zu characters", kLineMax);
            continue;
        }
        if (Blank(text))
            continue;
        if (text[0] == '}') {
            if (CloseBlock(menu, r, text, depth))
                return;
            continue;
        }
        const std::size_t digits = std::strspn(text.c_str(), "0123456789");
        const char mark = digits > 0 && digits < text.size() ? text[digits] : '\0';
        if (digits == 0 || digits > 9 || (mark != '[' && mark != '{') ||
            text.find('\0') != std::string::npos) {
            ReportNotSettings(r, text);
            continue;
        }
        const int index = std::atoi(text.substr(0, digits).c_str());
        if (mark == '{')
            OpenBlock(menu, r, index, text.substr(digits + 1), depth, taken);
        else
            ValueLine(menu, r, index, text.substr(digits + 1), taken);
    }
    if (depth > 0 && !r.failed)
        Report(r, "the block opened at line %d is not closed", opened);
}

// Reads the settings of menu from pIn and closes it; false when the file
// could not be read (after a report).
bool LoadFromInput(TextMenu* menu) {
    nSettingsErrors = 0;
    if (!menu || !pIn) {
        flLoadedSettings = 1;
        return true;
    }
    Reader r;
    r.in = pIn;
    r.name = InputFileName;
    int taken = 0;
    LoadBlock(menu, r, 0, &taken);
    const int error = errno;
    CloseInputFile();
    if (r.failed) {
        ErrorLine("%s: cannot read the settings file %s: %s\n", my_name ? my_name : "",
                  r.name.c_str(), std::strerror(error));
        ++nSettingsErrors;
        return false;
    }
    flLoadedSettings = 1;
    if (taken == 0 && nSettingsErrors == 0) {
        ErrorLine("%s: %s holds no settings\n", my_name ? my_name : "", r.name.c_str());
        ++nSettingsErrors;
    }
    return true;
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
    LoadFromInput(menu);
}

bool textmenu::LoadSettingsFile(TextMenu* menu, const char* path) {
    if (!OpenInputFile(path, 1))
        return false;
    return LoadFromInput(menu);
}

int StoreMenuFile(TextMenu* menu, const char* path) {
    if (!path || !*path)
        return 0;
    const std::string work = std::string(path) + ".new";
    std::FILE* const out = safewrite::OpenWork(path, work.c_str(), "w");
    if (!out) {
        ErrorLine("%s: cannot store the settings in %s: %s\n", my_name ? my_name : "", path,
                  std::strerror(errno));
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
        ErrorLine("%s: cannot store the settings in %s: %s\n", my_name ? my_name : "", path,
                  std::strerror(error));
        return 0;
    }
    return 1;
}
