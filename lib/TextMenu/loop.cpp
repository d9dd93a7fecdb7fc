// The menu loop: a menu drawn, a selection line read and dispatched (numbers,
// letters, "h" for help, "s" to store the settings), the items carried out by
// type (actions, submenus, toggles, pick screens, entries), and the leave
// dialogue with its save question. The end of standard input never makes a
// question ask for ever: a question takes its safe answer, the selection
// prompt ends the program.
#include "TextMenu/menu_private.h"
#include <zorvo/HelpTty.h>
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace textmenu;

namespace {

constexpr int kEndOfInput = 1016;
constexpr int kReturnToParent = 1017;
constexpr int kExitProgram = 1018;

constexpr int kStored = 1031;
constexpr int kNameTooLong = 1032;
constexpr int kNotNow = 1038;

constexpr int kSettingsNamePrompt = 1039; // "Enter the settings file name: "
// The longest settings file name, made absolute.
constexpr int kSettingsNameMax = 1023;
constexpr char kStoreExitFile[] = ".settings";

constexpr int kTextValueMax = MENU_TEXT_SIZE - 1;

char emptyOption[] = "";

void CallOnShow(TextMenu* menu) {
    if (menu->OnShow)
        menu->OnShow(menu);
}

void CallOnApply(TextMenu* menu) {
    if (menu->OnApply)
        menu->OnApply(menu);
}

// The columns the first line of the title takes.
int TitleWidth(const TextMenu* menu) {
    const char* const title = menu->pTitle ? menu->pTitle : "";
    return TextWidth(title, std::strcspn(title, "\n\r"));
}

// A yes/no question made of catalogue message 25/number with one argument,
// converted for the terminal.
int AskLeave(int number, const char* argument) {
    Nlssprintf(NlsBuf, pDrvCoreDB, MENU_SET, number, argument ? argument : "");
    char* const question = NlsTerminalText(NlsBuf);
    const int yes = PromptYN("%s", question);
    PutMem(question);
    return yes;
}

// The leave dialogue after an empty line: 1 when the menu is left. With a
// save question and a change, yes applies the values and leaves; otherwise
// the leave question decides, and without a save question a yes there
// applies the values (the values are accepted only once the user leaves).
// The values stay in the items on every way out.
int LeaveDialogue(TextMenu* menu, bool changed) {
    if (menu->pSavePrompt && changed && PromptYN("%s", menu->pSavePrompt)) {
        if (!TestNames(menu))
            return 0;
        CallOnApply(menu);
        return 1;
    }
    const int yes = menu->pParent ? AskLeave(kReturnToParent, menu->pParent->pTitle)
                                  : AskLeave(kExitProgram, my_name);
    if (!yes) {
        CallOnShow(menu);
        return 0;
    }
    if (!menu->pSavePrompt)
        CallOnApply(menu);
    if (!menu->pParent) {
        std::printf("\n");
        std::fflush(stdout);
    }
    return 1;
}

// "s" with MENUFLAG_STORE: asks for a settings file name and stores into it.
// A relative name lies in the current directory; any character may be part
// of a name. An empty answer stores nothing.
void StoreNamed(TextMenu* menu) {
    const std::string prompt = Message(MENU_SET, kSettingsNamePrompt);
    std::fputs(WrapWords(prompt, TerminalCols()).c_str(), stdout);
    std::fflush(stdout);
    SetLinePrompt(prompt);
    char name[LINE_BUF_SIZE];
    const LineRead got = ReadLine(name, sizeof name);
    if (got == LineRead::TooLong) {
        ReportLongLine();
        PostMsg("%s", "");
        return;
    }
    if (got == LineRead::End || name[0] == '\0')
        return;
    std::string path = name;
    if (path[0] != '/') {
        char here[LINE_BUF_SIZE];
        if (!getcwd(here, sizeof here)) {
            PostMsg("%s: cannot store the settings in %s: %s\n", my_name ? my_name : "", name,
                    std::strerror(errno));
            return;
        }
        path = std::string(here) + (here[1] != '\0' ? "/" : "") + path;
    }
    if (static_cast<int>(path.size()) > kSettingsNameMax) {
        Nlsfprintf(stdout, pDrvCoreDB, MENU_SET, kNameTooLong, kSettingsNameMax);
        PostMsg("%s", "");
        return;
    }
    if (!StoreMenuFile(menu, path.c_str())) {
        PostMsg("%s", "");
        return;
    }
    Nlsfprintf(stdout, pDrvCoreDB, MENU_SET, kStored, path.c_str());
    PostMsg("%s", "");
}

// "s" with MENUFLAG_STOREEXIT: stores into .settings here and ends.
void StoreAndExit(TextMenu* menu) {
    if (!StoreMenuFile(menu, kStoreExitFile))
        return;
    std::fflush(stdout);
    std::exit(0);
}

// The item among the first count whose key is key, selectable (mode 0) and
// of the kind asked for (letter or numbered); 1 + its index, or 0.
int FindKey(TextMenu* menu, int count, int key, bool letter) {
    const int n = CountItems(menu);
    for (int i = 0; i < count && i < n; ++i) {
        const TextMenuItem& item = menu->pItems[i];
        if (item.Type < MENUITEM_APPLY || item.Mode != MENUMODE_NORMAL)
            continue;
        if (IsLetterItem(&item) == letter && item.Key == key)
            return i + 1;
    }
    return 0;
}

// Whether a numbered item among the first count is keyed by key but hidden
// or dimmed.
bool Unavailable(TextMenu* menu, int count, int key) {
    const int n = CountItems(menu);
    for (int i = 0; i < count && i < n; ++i) {
        const TextMenuItem& item = menu->pItems[i];
        if (item.Type >= MENUITEM_APPLY && !IsLetterItem(&item) && item.Key == key &&
            item.Mode != MENUMODE_NORMAL)
            return true;
    }
    return false;
}

// The decimal number at the start of text, or -1 when there is none or it
// is too large to name anything.
int LeadingNumber(const char* text) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return end == text || n < 0 || n > INT_MAX ? -1 : static_cast<int>(n);
}

// Whether state k (0-based) of the item exists and is shown.
bool StateShown(const TextMenuItem* item, int k) {
    const char* const state = FetchState(item, k);
    return state && state[0] != ' ';
}

// A pick-one item of at most two states: the option's state, or the next
// shown one.
int Toggle(TextMenu* menu, int index, const char* option) {
    TextMenuItem& item = menu->pItems[index];
    if (item.StateCount <= 0)
        return 0;
    const int n = LeadingNumber(option);
    int value = item.Value.Int();
    bool found = false;
    if (n >= 1 && n <= item.StateCount) {
        value = n - 1;
        found = StateShown(&item, value);
    }
    for (int tries = 0; !found && tries < item.StateCount; ++tries) {
        value = (value + 1) % item.StateCount;
        found = StateShown(&item, value);
    }
    if (!found)
        return 0;
    item.PrevValue = item.Value.Int();
    item.Value.SetInt(value);
    item.pStateText = FetchState(&item, value);
    ProcessStateFormat(menu, index);
    return 1;
}

// An entry item: the option, or an answer to its prompt, validated and
// stored.
int Entry(TextMenuItem& item, const char* option) {
    char answer[LINE_BUF_SIZE];
    const char* text = option;
    if (!text || text[0] == '\0') {
        const std::string prompt =
            std::string(item.pPrompt ? item.pPrompt : ShownLabel(&item)) + ": ";
        std::fputs(WrapWords(prompt, TerminalCols()).c_str(), stdout);
        std::fflush(stdout);
        SetLinePrompt(prompt);
        const LineRead got = ReadLine(answer, sizeof answer);
        if (got == LineRead::End)
            return 0; // the end of input leaves the value as it is
        if (got == LineRead::TooLong) {
            ReportLongLine();
            PostMsg("%s", "");
            return 0;
        }
        text = answer;
    }
    if (text[0] == '\0')
        return 0;
    if (ValidateEntry(text, item.pFormat) != VALID_OK)
        return 0;
    switch (item.Type) {
    case MENUITEM_NAME:
    case MENUITEM_TEXTENTRY: {
        char* const buffer = item.Value.Text();
        if (!buffer)
            return 0;
        std::snprintf(buffer, MENU_TEXT_SIZE, "%.*s", kTextValueMax, text);
        break;
    }
    case MENUITEM_INTEGER:
        item.Value.SetInt(static_cast<int>(std::strtol(text, nullptr, 10)));
        break;
    default:
        item.Value.SetFloat(std::strtof(text, nullptr));
        break;
    }
    return 1;
}

// The item that an empty or blank line chooses in a menu where it is a
// selection: the letter item keyed by a blank (its label begins "~ "), also
// when it is hidden (the menu's answer to Return needs no line of its own);
// 1 + its index, or 0.
int FindReturnItem(TextMenu* menu, int count) {
    const int n = CountItems(menu);
    for (int i = 0; i < count && i < n; ++i) {
        const TextMenuItem& item = menu->pItems[i];
        if (item.Type >= MENUITEM_APPLY && item.Mode != MENUMODE_DIMMED && IsLetterItem(&item) &&
            item.Key == ' ')
            return i + 1;
    }
    return 0;
}

// The dialogue of a menu whose items are prepared: true when a value of its
// tree changed or an action succeeded.
bool MenuLoop(TextMenu* menu, int width) {
    bool changed = false;
    WatchTerminal();
    // After a resize or a return to the foreground, the menu again (its
    // items and title may have been laid out anew for the terminal's size).
    const RedrawScope scope([menu, &width] { RedrawMenu(menu, width, TitleWidth(menu)); });
    for (;;) {
        PrintMenu(menu, width, TitleWidth(menu));
        LineRead got = ReadLine(LineBuf, LINE_BUF_SIZE);
        // A menu longer than the terminal: Return (or blanks) shows its next
        // screenful; any other line is the selection, as at the prompt.
        while (got == LineRead::Line && MenuHasMore() &&
               LineBuf[std::strspn(LineBuf, " ")] == '\0') {
            ShowMoreOfMenu(menu, width, TitleWidth(menu));
            got = ReadLine(LineBuf, LINE_BUF_SIZE);
        }
        const int count = CountItems(menu);
        if (got == LineRead::End) {
            // The input ended: the program ends, saying so in the user's
            // language (a read error names its cause).
            const int error = std::ferror(stdin) ? errno : 0;
            std::string text = Message(MENU_SET, kEndOfInput);
            if (error != 0)
                text = text + ": " + std::strerror(error);
            // It follows the prompt, on a line of its own.
            text = "\n" + std::string(my_name ? my_name : "") + ": " + text + "\n";
            std::fflush(stdout);
            std::fputs(ForTerminal(text.data(), text.size()).c_str(), stderr);
            std::exit(1);
        }
        if (got == LineRead::TooLong) {
            ReportLongLine();
            PostMsg("%s", "");
            continue;
        }
        if (LineBuf[0] == '\0' && !(menu->Flags & MENUFLAG_NOEMPTYEXIT)) {
            pOption = emptyOption;
            if (LeaveDialogue(menu, changed))
                return changed;
            continue;
        }
        const int selected = FindSelection(menu, count);
        if (selected == 0)
            continue;
        const int index = selected - 1;
        int type = menu->pItems[index].Type;
        const int r = ProcessSelection(menu, index, pOption);
        if (!(menu->Flags & MENUFLAG_KEEPTYPE)) {
            const TextMenuItem* const item = ItemAt(menu, index);
            type = item ? item->Type : MENUITEM_TEXT;
        }
        if (flExitTextMenu ||
            (r == 1 && (type == MENUITEM_APPLY || type == MENUITEM_LEAVE || type == MENUITEM_EXIT)))
            return changed || r == 1;
        if (r == 1 && type == MENUITEM_ACTION && (menu->Flags & MENUFLAG_REINIT))
            width = InitMenu(menu);
        else if (r == 1)
            changed = true;
    }
}

// A submenu entered from its parent: its items were prepared with the tree
// (a submenu set in place later is prepared on its first entry).
bool RunSubmenu(TextMenu* menu) {
    CallOnShow(menu);
    if (flExitTextMenu)
        return false;
    int width = 0;
    bool prepared = false;
    const int count = CountItems(menu);
    for (int i = 0; i < count; ++i) {
        const TextMenuItem& item = menu->pItems[i];
        width = std::max(width, item.TextLen);
        prepared = prepared || item.Key != 0 || item.TextLen != 0;
    }
    if (!prepared)
        width = InitMenuTree(menu);
    return MenuLoop(menu, width);
}

} // namespace

int FindSelection(TextMenu* menu, int count) {
    char* p = LineBuf;
    while (*p == ' ')
        ++p;
    while (*p && *p != ' ')
        ++p;
    while (*p == ' ')
        ++p;
    pOption = p;

    const auto first = static_cast<unsigned char>(LineBuf[0]);
    if (std::isdigit(first)) {
        const int key = LeadingNumber(LineBuf);
        const int found = FindKey(menu, count, key, false);
        if (found == 0 && Unavailable(menu, count, key)) {
            Nlssprintf(NlsBuf, pDrvCoreDB, MENU_SET, kNotNow, key);
            PostMsg("%s", NlsBuf);
        }
        return found;
    }
    if (first == ' ' || first == '\0') {
        const bool blank = LineBuf[std::strspn(LineBuf, " ")] == '\0';
        return blank && (menu->Flags & MENUFLAG_NOEMPTYEXIT) ? FindReturnItem(menu, count) : 0;
    }
    const int c = std::tolower(first);
    if (c == 'h' && (menu->Flags & MENUFLAG_HELP)) {
        TtyHtmlHelp(pTtyHtmlName, pTtyHtmlData, pTtyHtmlTitle);
        return 0;
    }
    if (c == 's' && (menu->Flags & MENUFLAG_STORE)) {
        StoreNamed(menu);
        return 0;
    }
    if (c == 's' && (menu->Flags & MENUFLAG_STOREEXIT)) {
        StoreAndExit(menu);
        return 0;
    }
    return FindKey(menu, count, c, true);
}

int ProcessSelection(TextMenu* menu, int index, const char* option) {
    TextMenuItem* const item = ItemAt(menu, index);
    if (!item)
        return 0;
    if (!option)
        option = "";
    int result = 0;
    switch (item->Type) {
    case MENUITEM_APPLY:
        if (!TestNames(menu))
            return 0;
        [[fallthrough]];
    case MENUITEM_LEAVE:
    case MENUITEM_EXIT:
    case MENUITEM_ACTION:
        return !item->Action || item->Action(menu, item) == 0 ? 1 : 0;
    case MENUITEM_SUBMENU: {
        // A change made in the submenu is a change of this menu's tree.
        TextMenu* const sub = ValidateMenu(menu, index).Menu();
        const bool changed = sub && RunSubmenu(sub);
        CallOnShow(menu);
        return changed ? 1 : 0;
    }
    case MENUITEM_PICKONE:
    case MENUITEM_PICKMANY: {
        if (item->Type == MENUITEM_PICKONE && item->StateCount <= 2) {
            result = Toggle(menu, index, option);
            break;
        }
        // The pick screen calls the action itself at each change.
        const int before = item->Value.Int();
        ProcessStateValue(menu, index, option);
        const TextMenuItem* const after = ItemAt(menu, index);
        return after && after->Value.Int() != before ? 1 : 0;
    }
    case MENUITEM_NAME:
    case MENUITEM_TEXTENTRY:
    case MENUITEM_INTEGER:
    case MENUITEM_FLOAT:
        result = Entry(*item, option);
        break;
    default:
        return 0;
    }
    if (result == 1 && item->Action)
        item->Action(menu, item);
    return result;
}

int RunMenu(TextMenu* menu, const char* settingsFile, int interactive) {
    if (!menu)
        return 0;
    CallOnShow(menu);
    if (flExitTextMenu)
        return 0;
    // The whole tree starts from its defaults, submenus not entered yet
    // included; a submenu keeps its values from one entry to the next.
    const int width = InitMenuTree(menu);

    if (settingsFile) {
        if (!LoadSettingsFile(menu, settingsFile)) {
            TextMenuItem* const leave = FindTextMenuItem(menu, MENUITEM_LEAVE);
            if (leave && leave->Action)
                leave->Action(menu, leave);
            return 0;
        }
        // Settings with refused lines are not applied without a dialogue; in
        // a dialogue the user reads the reports before the menu is drawn.
        if (!interactive && nSettingsErrors > 0)
            return 0;
        if (interactive && nSettingsErrors > 0)
            PostMsg("%s", "");
    }
    if (!interactive) {
        // What the apply writes reaches the terminal in its codeset too.
        ConvertOutput();
        CallOnApply(menu);
        return 0;
    }
    MenuLoop(menu, width);
    return 0;
}
