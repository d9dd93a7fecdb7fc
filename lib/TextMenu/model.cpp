// The menu model: preparing a menu's items (values, state counts, label
// lengths, keys), releasing their text buffers, lookups by type, the check of
// name items, and menu texts filled in from the message catalogue.
#include "TextMenu/menu_private.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace textmenu {

// Counts up to the first item whose label is null; a null menu or a null item array gives 0.
int CountItems(const TextMenu* menu) {
    int n = 0;
    if (menu && menu->pItems)
        while (menu->pItems[n].pText)
            ++n;
    return n;
}

// Each call walks the whole array through CountItems to find its end, so a negative index or one
// at or past the null label gives null.
TextMenuItem* ItemAt(TextMenu* menu, int index) {
    if (index < 0 || index >= CountItems(menu))
        return nullptr;
    return &menu->pItems[index];
}

// A letter item's label starts with '~' and at least one more character; that second character is
// the letter the user types and the item's Key.
bool IsLetterItem(const TextMenuItem* item) {
    return item->pText && item->pText[0] == '~' && item->pText[1] != '\0';
}

const char* ShownLabel(const TextMenuItem* item) {
    if (!IsLetterItem(item))
        return item->pText ? item->pText : "";
    // The label shown skips the first three characters: "~abHelp" shows "Help". A letter label
    // shorter than three characters shows as empty.
    return std::strlen(item->pText) >= 3 ? item->pText + 3 : "";
}

// The fetched text is copied before PutMem releases it; a failed fetch gives an empty string.
std::string Message(int set, int number) {
    char* const text = NlsFetchString(pDrvCoreDB, nullptr, 0, set, number);
    std::string result = text ? text : "";
    PutMem(text);
    return result;
}

// "100%%" writes "100%", "%d" is written as "%d", and a lone '%' at the end is written too, since
// the character after it is the terminating null.
void PutPlainFormat(const char* text) {
    for (const char* p = text; p && *p; ++p) {
        if (p[0] == '%' && p[1] == '%')
            ++p;
        std::putchar(*p);
    }
}

} // namespace textmenu

using namespace textmenu;

namespace {

// Relies on the item types from MENUITEM_APPLY to MENUITEM_FLOAT being contiguous; only these get
// keys in InitMenu.
bool Selectable(int type) {
    return type >= MENUITEM_APPLY && type <= MENUITEM_FLOAT;
}

void InitTextValue(TextMenuItem& item) {
    // The buffer is taken only when there is none, so preparing the menu again reuses it and
    // resets it to the default; FreeMenu releases it and clears the pointer.
    if (!item.Value.Ptr())
        item.Value.SetPtr(GetMem(MENU_TEXT_SIZE));
    char* const buf = item.Value.Text();
    const char* const from = item.Default.Text();
    std::snprintf(buf, MENU_TEXT_SIZE, "%s", from ? from : "");
}

// A saved copy of message 25/number, cut to 127 characters as the 128-byte
// scratch of the item fetches holds.
char* FetchItemText(int number) {
    char scratch[128];
    char* const text = NlsFetchString(pDrvCoreDB, nullptr, 0, MENU_SET, number);
    std::snprintf(scratch, sizeof scratch, "%s", text ? text : "");
    PutMem(text);
    return SaveStr("%s", scratch);
}

// The submenus that a submenu item may open: its Value, or with conditions
// one entry of its array per condition.
std::vector<TextMenu*> SubmenusOf(const TextMenuItem& item) {
    std::vector<TextMenu*> subs;
    if (item.Type != MENUITEM_SUBMENU || !item.Value.Ptr())
        return subs;
    if (!item.pFormat) {
        subs.push_back(item.Value.Menu());
        return subs;
    }
    auto* const array = static_cast<TextMenu**>(item.Value.Ptr());
    std::size_t conditions = 0;
    // Conditions are the space-separated words of pFormat: "a  b " counts 2, so two entries of the
    // array are read and null ones skipped.
    for (const char* p = item.pFormat; *p;) {
        p += std::strspn(p, " ");
        if (!*p)
            break;
        ++conditions;
        p += std::strcspn(p, " ");
    }
    for (std::size_t k = 0; k < conditions; ++k)
        if (array[k])
            subs.push_back(array[k]);
    return subs;
}

// Every menu of the tree below menu (menu included), each once.
void CollectTree(TextMenu* menu, std::vector<TextMenu*>& seen) {
    // The seen check keeps a submenu reached twice, or a cycle of menus, from being walked again;
    // menu is pushed first, so it is always seen[0].
    if (!menu || std::find(seen.begin(), seen.end(), menu) != seen.end())
        return;
    seen.push_back(menu);
    const int count = CountItems(menu);
    for (int i = 0; i < count; ++i)
        for (TextMenu* sub : SubmenusOf(menu->pItems[i]))
            CollectTree(sub, seen);
}

} // namespace

int textmenu::InitMenuTree(TextMenu* menu) {
    std::vector<TextMenu*> tree;
    CollectTree(menu, tree);
    // The submenus first: the top menu's state formats and actions may read
    // them.
    for (std::size_t k = tree.size(); k-- > 1;)
        InitMenu(tree[k]);
    // tree[0] is menu itself, so the loop above stops at 1 and menu is prepared last, giving its
    // longest label. A null menu collects nothing and InitMenu counts 0 items, giving 0.
    return InitMenu(menu);
}

// Keys: selectable unlettered items are numbered 1, 2, 3 in order, letter items take their
// letter's code, others 0. TEXT, APPLY, "~x..." letter item, INTEGER gives 0, 1, 'x', 2.
int InitMenu(TextMenu* menu) {
    int longest = 0;
    int number = 0;
    const int count = CountItems(menu);
    for (int i = 0; i < count; ++i) {
        TextMenuItem& item = menu->pItems[i];
        // Columns on the terminal: a character of several bytes takes one.
        item.TextLen = TextWidth(item.pText, std::strlen(item.pText));
        if (item.TextLen > longest)
            longest = item.TextLen;
        switch (item.Type) {
        case MENUITEM_PICKONE:
        case MENUITEM_PICKMANY:
            // A null state list counts 0 states.
            item.StateCount = item.pStates ? GetTokenCount(item.pStates, ",") : 0;
            if (item.Type == MENUITEM_PICKMANY) {
                // A pick-many value of 0 becomes 1, which the menu screen shows as none chosen;
                // Default is set too, so PrevValue below is also 1.
                if (item.Value.Int() == 0) {
                    item.Default.SetInt(1);
                    item.Value.SetInt(1);
                }
            } else {
                // A pick-one value is reset to its default on every prepare, while a nonzero
                // pick-many value is kept.
                item.Value.SetInt(item.Default.Int());
            }
            item.PrevValue = item.Default.Int();
            // Called only after StateCount, Value and PrevValue are set for this item.
            UpdateStateSelection(&item);
            ProcessStateFormat(menu, i);
            break;
        case MENUITEM_NAME:
        case MENUITEM_TEXTENTRY:
            InitTextValue(item);
            break;
        case MENUITEM_INTEGER:
            item.Value.SetInt(item.Default.Int());
            break;
        case MENUITEM_FLOAT:
            item.Value.SetFloat(item.Default.Float());
            break;
        default:
            break;
        }
        if (!Selectable(item.Type))
            item.Key = 0;
        else if (IsLetterItem(&item))
            item.Key = static_cast<unsigned char>(item.pText[1]);
        else
            item.Key = ++number;
    }
    return longest;
}

void FreeMenu(TextMenu* menu) {
    std::vector<TextMenu*> tree;
    CollectTree(menu, tree);
    for (TextMenu* m : tree) {
        const int count = CountItems(m);
        for (int i = 0; i < count; ++i) {
            TextMenuItem& item = m->pItems[i];
            if (item.Type != MENUITEM_NAME && item.Type != MENUITEM_TEXTENTRY)
                continue;
            // Clearing the pointer lets a later InitMenu take a fresh buffer.
            PutMem(item.Value.Ptr());
            item.Value.SetPtr(nullptr);
        }
    }
}

TextMenuItem* FindTextMenuItem(TextMenu* menu, int type) {
    const int count = CountItems(menu);
    for (int i = 0; i < count; ++i)
        if (menu->pItems[i].Type == type)
            return &menu->pItems[i];
    return nullptr;
}

// Returns 1 when every visible, undimmed name is filled. The first hidden item ends the check with
// 1, so items after it are not looked at.
int TestNames(TextMenu* menu) {
    const int count = CountItems(menu);
    for (int i = 0; i < count; ++i) {
        const TextMenuItem& item = menu->pItems[i];
        if (item.Mode == MENUMODE_HIDDEN)
            return 1;
        // A dimmed name does not take part in the apply.
        if (item.Type != MENUITEM_NAME || item.Mode == MENUMODE_DIMMED)
            continue;
        const char* const text = item.Value.Text();
        if (text && text[0] != '\0')
            continue;
        Nlsfprintf(stdout, pDrvCoreDB, MENU_SET, 1011);
        std::fflush(stdout);
        // The line read only waits for the user; its text is not used.
        ReadLine(LineBuf, LINE_BUF_SIZE);
        return 0;
    }
    return 1;
}

void NlsTtyMenuCvt(char** out, int number) {
    if (!out)
        return;
    char* const text = NlsFetchString(pDrvCoreDB, nullptr, 0, MENU_SET, number);
    *out = SaveStr("%s", text ? text : "");
    PutMem(text);
}

// Item i gets message first + i: first 300, count 3 reads messages 300, 301 and 302, each cut to
// 127 characters.
void NlsTtyMenuItemCvt(TextMenuItem* items, int first, int count) {
    for (int i = 0; items && i < count; ++i)
        items[i].pText = FetchItemText(first + i);
}

void NlsTtyMenuItemStateCvt(TextMenuItem* items, int first, int count) {
    for (int i = 0; items && i < count; ++i)
        items[i].pStates = FetchItemText(first + i);
}

void NlsTtyMenuItemPromptCvt(TextMenuItem* items, int first, int count) {
    for (int i = 0; items && i < count; ++i)
        items[i].pPrompt = FetchItemText(first + i);
}
