// The text-terminal menu framework: menus written as static tables of typed
// items, the state formats and conditions through which a menu reacts to its
// own values, line prompts and the pass-phrase reader, entry validation, the
// screen image sent out through terminfo, and the menu and pick screens.
//
// A menu is a TextMenu header and an array of TextMenuItem records ended by an
// item whose pText is null. Both belong to the menu's author; the framework
// changes values, modes, keys and the state markers of pStates (so state
// strings must be writable). The 256-byte text buffers of name and text items
// come from the memory pool (InitMenu) and go back to it (FreeMenu).
//
// Texts come from the message catalogue (NlsUtils.h), sets 25 and 30, read
// from pDrvCoreDB.
//
// The terminal: clear and cursor moves come from terminfo for the terminal
// that TERM names, the size from LINES and COLUMNS, else the terminal's
// window. With TERM unset or "dumb", a terminal terminfo does not know, or a
// standard output that is not a terminal, no escape sequence is written:
// screens follow each other after a blank line and pick screens are plain
// lines. While a menu runs, SIGWINCH and SIGCONT are caught (when standard
// input or output is a terminal): after a resize or Ctrl-Z and fg the screen
// shown is drawn again at the terminal's size with the question waiting on
// it. Prompts wrap between words at the terminal's width.
//
// Characters: from the first screen drawn on, standard output converts all
// that is written to it to the codeset of the locale (the first of LC_ALL,
// LC_CTYPE and LANG that is set; ISO 8859-1 when it names none). Texts are
// read as UTF-8 where they are valid UTF-8 and as ISO 8859-1 (the
// catalogue's codeset) elsewhere, so a program's labels may be either;
// widths and cuts count characters.
#pragma once

#include <zorvo/utils.h>

#include <cstdint>

// The compiler checks the printf formats of the functions below; the macro
// is this header's own and undefined at its end.
#define ZORVO_PRINTF_(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

// The library exports the names declared here, and only those (it is built
// with hidden visibility).
#pragma GCC visibility push(default)

// The framework's exit flag: 0 at load. While it is set, every running menu
// returns to its caller (the installer sets it when the user may not install).
extern char flExitTextMenu;
// Set to 1 when a menu's values are loaded from a settings file.
extern char flLoadedSettings;
// The option text of the last selection line: what follows its first word.
extern char* pOption;
// The lines of the last settings file read that were refused (each reported
// on standard error with the file's name and the line's number), a file
// that could not be read and a file without settings included.
extern int nSettingsErrors;

struct TextMenu;
struct TextMenuItem;

// One word of an item that holds an int, a float or a pointer (Default and
// Value), without loss on any host. Tables write plain values: 3, 1.5f,
// "lp0", &SubMenu, nullptr.
struct MenuValue {
    constexpr MenuValue() : i(0) {}
    constexpr MenuValue(int v) : i(v) {}
    constexpr MenuValue(float v) : f(v) {}
    constexpr MenuValue(double v) : f(static_cast<float>(v)) {}
    constexpr MenuValue(std::nullptr_t) : p(nullptr) {}
    constexpr MenuValue(const char* s) : p(const_cast<char*>(s)) {}
    constexpr MenuValue(void* q) : p(q) {}
    constexpr MenuValue(TextMenu* m) : p(m) {}
    constexpr MenuValue(TextMenu** m) : p(m) {}

    int Int() const { return static_cast<int>(i); }
    float Float() const { return f; }
    void* Ptr() const { return p; }
    char* Text() const { return static_cast<char*>(p); }
    TextMenu* Menu() const { return static_cast<TextMenu*>(p); }

    void SetInt(int v) { i = v; }
    void SetFloat(float v) {
        i = 0;
        f = v;
    }
    void SetPtr(void* q) { p = q; }

private:
    union {
        std::intptr_t i;
        float f;
        void* p;
    };
};

using MenuCallback = void (*)(TextMenu* menu);
using MenuAction = int (*)(TextMenu* menu, TextMenuItem* item);

// Menu flags (TextMenu::Flags).
// MENUFLAG_NOEMPTYEXIT: an empty line is a selection: it does not leave the
// menu, and an empty or blank line chooses the letter item keyed by a blank
// (label "~ ...", shown or hidden) when the menu has one.
inline constexpr unsigned MENUFLAG_NOEMPTYEXIT = 0x0001; // an empty line is a selection
inline constexpr unsigned MENUFLAG_HELP = 0x0002;        // "h" opens help
// MENUFLAG_KEEPVALUES: kept for the tables that name it; a menu keeps its
// values on every way out whether it is set or not (see RunMenu).
inline constexpr unsigned MENUFLAG_KEEPVALUES = 0x0004; // values kept on leaving
inline constexpr unsigned MENUFLAG_STORE = 0x0008;      // "s" stores into a named file
inline constexpr unsigned MENUFLAG_STOREEXIT = 0x0010;  // "s" stores into .settings, exits
inline constexpr unsigned MENUFLAG_REINIT = 0x0040;     // InitMenu after a good action
inline constexpr unsigned MENUFLAG_KEEPTYPE = 0x0080;   // leave decision on the type read before
inline constexpr unsigned MENUFLAG_COMPACT = 0x0100;    // no blank line after an item line

// Item types (TextMenuItem::Type).
inline constexpr int MENUITEM_TEXT = 0;
inline constexpr int MENUITEM_TEXTBAR = 1;
inline constexpr int MENUITEM_BLANK = 2;
inline constexpr int MENUITEM_BAR = 3;
inline constexpr int MENUITEM_APPLY = 4;
inline constexpr int MENUITEM_LEAVE = 5;
inline constexpr int MENUITEM_EXIT = 6;
inline constexpr int MENUITEM_ACTION = 7;
inline constexpr int MENUITEM_SUBMENU = 8;
inline constexpr int MENUITEM_PICKONE = 9;
inline constexpr int MENUITEM_PICKMANY = 10;
inline constexpr int MENUITEM_NAME = 11;
inline constexpr int MENUITEM_TEXTENTRY = 12;
inline constexpr int MENUITEM_INTEGER = 13;
inline constexpr int MENUITEM_FLOAT = 14;

// Display modes (TextMenuItem::Mode).
inline constexpr int MENUMODE_NORMAL = 0; // shown, selectable
inline constexpr int MENUMODE_DIMMED = 1; // shown without a number, not selectable
inline constexpr int MENUMODE_HIDDEN = 2; // not shown, not selectable

// Published one-character answers; the framework itself does not read them.
inline constexpr char MENUVAL_SAVE[] = "s";
inline constexpr char MENUVAL_CANCEL[] = "c";
inline constexpr char MENUVAL_DEFAULT[] = "d";

// Size of the text buffer of name and text items (255 characters and a NUL).
inline constexpr int MENU_TEXT_SIZE = 256;
// A pick-many value is a bit set of this many states; later states cannot be set.
inline constexpr int MENU_PICKMANY_STATES = 32;

struct TextMenu {
    const char* pTitle = nullptr;      // title; may hold several lines
    int TitleStyle = 0;                // 0 "title:", 1 centred, 2 right-aligned, else none
    const char* pSavePrompt = nullptr; // question asked on leaving after a change
    MenuCallback OnApply = nullptr;    // the values are accepted
    void* pReserved = nullptr;         // not used by the framework
    TextMenu* pParent = nullptr;       // the menu this one is entered from
    MenuCallback OnShow = nullptr;     // the menu starts, a submenu returned, leaving declined
    TextMenuItem* pItems = nullptr;    // the item array, ended by a null pText
    std::uint16_t Flags = 0;           // MENUFLAG_ bits
};

struct TextMenuItem {
    const char* pText = nullptr;   // label; "~k label" is a letter item with key k; null ends
    int Type = MENUITEM_TEXT;      // MENUITEM_ type
    int Mode = MENUMODE_NORMAL;    // MENUMODE_ display mode
    const char* pPrompt = nullptr; // question of an entry item ("%s: ")
    char* pStates = nullptr;       // pick items: "_shown, hidden" states, changed in place
    char* pStateText = nullptr;    // the current state as last fetched (in GetTokenBuf)
    MenuValue Default = 0;         // initial value
    MenuValue Value = 0;           // current value; for type 8 the submenu (or their array)
    int PrevValue = 0;             // value before the latest change (types 9, 10)
    MenuAction Action = nullptr;   // selection or value change; 0 is success
    int TextLen = 0;               // length of pText (InitMenu)
    const char* pFormat = nullptr; // entry format (11-14), state format (9, 10), conditions (8)
    int SavedValue = -1;           // value saved by an "S" group; -1 none
    int StateCount = 0;            // states of a pick item (InitMenu)
    void* pUserData = nullptr;     // not read by the framework
    int Key = 0;                   // number or letter code that selects the item (InitMenu)
};

// ---------------------------------------------------------------------------
// Menu model.

// Prepares every item (values from defaults, state counts, label lengths,
// keys; applies state formats); returns the length of the longest label.
int InitMenu(TextMenu* menu);
// Returns the text buffers of name and text items of menu and of every
// submenu reachable from it to the pool; their values read null afterwards.
void FreeMenu(TextMenu* menu);
// The first item of the type, or null.
TextMenuItem* FindTextMenuItem(TextMenu* menu, int type);
// 1 when every name item before the first hidden item holds text (a dimmed
// one does not take part); else tells the user (25/1011), waits for Return
// and gives 0.
int TestNames(TextMenu* menu);
// Fetches the current state into pStateText; a pick-one item whose state is
// hidden moves on to the next shown one.
void UpdateStateSelection(TextMenuItem* item);
// Marks the k-th state (0-based) hidden or shown.
void HideStateSelection(TextMenuItem* item, int k);
void ShowStateSelection(TextMenuItem* item, int k);

// Applies the state format of item index: groups "N" (dim), "H" (hide), "P"
// (re-evaluate) and "S" (set and restore), for example "H0{4,5} S1{7,3}".
void ProcessStateFormat(TextMenu* menu, int index);
// 1 when value is one of the listed values ("*" is any value).
int TestFormatState(const char* values, int value);

// One condition term "N.V", "+N.V" or "-N.V" for item index: 0 false, 1 true
// and the named item in mode 0, 2 true and the named item dimmed or hidden.
int TestState(TextMenu* menu, const char* term, int index);
// A condition of terms, "A", "!", "(", ")", "&" and "|", evaluated strictly
// from left to right; 1 or 0.
int TestStateCondition(TextMenu* menu, const char* condition, int index);
// The effective value of item index (for a submenu item the submenu to open),
// or 0.
MenuValue ValidateMenu(TextMenu* menu, int index);

// Store saved copies (never released by the library) of messages of set 25.
void NlsTtyMenuCvt(char** out, int number);
void NlsTtyMenuItemCvt(TextMenuItem* items, int first, int count);
void NlsTtyMenuItemStateCvt(TextMenuItem* items, int first, int count);
void NlsTtyMenuItemPromptCvt(TextMenuItem* items, int first, int count);

// ---------------------------------------------------------------------------
// Line prompts and the pass-phrase reader. Lines are read into LineBuf.

// "question? [y/n] " until the answer begins with "y" (1) or "n" (0); another
// answer is told what is expected (25/1037) and asked again; the end of input
// answers "no".
int PromptYN(const char* question, ...) ZORVO_PRINTF_(1, 2);
// The message, then 25/1001; waits for a line (or the end of input).
void PostMsg(const char* format, ...) ZORVO_PRINTF_(1, 2);
// Shows prompt and reads a line into buf (4096 bytes) or, without buf, into a
// new saved string.
char* PromptUser(const char* prompt, char* buf);
// 1 when name holds only letters, digits, "_" and "-"; else tells the user
// (25/1002, 25/1000), waits for a line and gives 0.
int TestName(const char* name);
// Reads a phrase of at most 256 characters without echo from /dev/tty (or
// standard input, prompting on standard error), within 60 seconds for the
// whole phrase; a saved string. A stop signal while reading prompts again once
// the process continues; other signals are raised again after the terminal
// settings and the signal actions are restored.
char* GetPassPhrase(const char* prompt);

// ---------------------------------------------------------------------------
// Entry validation. Result codes of ValidateEntry.
inline constexpr int VALID_OK = 0;
inline constexpr int VALID_RANGE = 1;     // number out of range, or more than one "."
inline constexpr int VALID_LENGTH = 2;    // length out of range
inline constexpr int VALID_CHARACTER = 3; // a character not allowed, a literal missing
inline constexpr int VALID_FORBIDDEN = 4; // the entry is a forbidden value

// The range texts 25/1003, 25/1004 and 25/1024, fetched at the first
// validation and kept.
extern char* pErrIntRange;
extern char* pErrFloatRange;
extern char* pErrLongRange;

// Tests entry against format; a mismatch is shown with PostMsg.
int ValidateEntry(const char* entry, const char* format);
// Digits only, with a length range "(min,max)" (4 to 4 without spec): 0, 2 or 3.
int ValidateEntryTty(const char* entry, const char* spec);
// Null when the length fits "(min,max)"; else the length message in NlsBuf.
char* ValidateEntryLen(const char* entry, const char* spec);
// The first character that is not a decimal digit, or 0.
int ValidateEntryDigit(const char* entry);
// Reads "(min,max)" or "min,max": min into *min, max returned.
int getMinMax(const char* spec, int* min);

// ---------------------------------------------------------------------------
// Screen image: a page composed in memory and sent out whole. Terminal facts
// come from terminfo for TERM (see the top of this header).
struct ScreenImage {
    int Cols = 0;
    int Lines = 0;
    int Unused[8] = {};
    int CurCol = 0; // write position: 0-based column
    int CurRow = 0; // 1-based row for WriteString, 0-based for MoveCursor
    int OvlX = 0;   // overlay box: left column, top row, text width and height
    int OvlY = 0;
    int OvlWidth = 0;
    int OvlHeight = 0;
    char* pImage = nullptr; // Cols x Lines characters, row after row
    void* pUnused = nullptr;
};

// Sets up terminfo and (re)allocates the image; a new image when null.
ScreenImage* GetTermInfo(ScreenImage* image);
void ClearScreen(ScreenImage* image);
void MoveCursor(ScreenImage* image, int x, int y);
void SetPosition(ScreenImage* image, int x, int y);
void SetOvlInfo(ScreenImage* image, int x, int y, int w, int h);
// Fills the part of the rectangle that lies inside the image.
void FillArea(ScreenImage* image, int x, int y, int w, int h, char c);
// Formats at most 511 characters into the image at the write position.
void WriteString(ScreenImage* image, const char* format, ...) ZORVO_PRINTF_(2, 3);
// Sends the image to standard output, one write per row; the last cell is
// never written.
int Refresh(ScreenImage* image);
// A framed box with text on the terminal; with wait, reads one character.
void Overlay(ScreenImage* image, const char* text, int wait);
void NumberScreen(ScreenImage* image);

// ---------------------------------------------------------------------------
// Menu and pick screens.

// The pick screen's texts (25/201 to 25/205), fetched on the first page drawn
// and kept: the keep and restore hints (their first characters are the keys),
// the current selection, the same cut short, the input prompt.
extern char* QVATTYMENU_SAVE;
extern char* QVATTYMENU_CANCEL;
extern char* QVATTYMENU_CURSEL;
extern char* QVATTYMENU_CURSELTRUNC;
extern char* QVATTYMENU_OPTION;

// Writes the menu and the selection prompt; returns the number of items.
int PrintMenu(TextMenu* menu, int width, int titleWidth);
// Writes the bar that item heads; returns the last item consumed.
TextMenuItem* PrintMenuBarItem(TextMenuItem* item, int barType, int* index, int* number);
// Draws the page of states starting at first: the states shown, 0 when the
// list ended on this page, -1 for a terminal too small or first past the end.
int PrintPickOneManyScreen(TextMenuItem* item, int* hiddenMask, int first);
// Widths of the state columns (at most 512) and the widest.
int GetColumnWidths(ScreenImage* image, TextMenuItem* item, int* widths);
// Title and the three bottom lines of a pick page.
void WriteScreenFrame(ScreenImage* image, TextMenuItem* item, const char* selection);

// ---------------------------------------------------------------------------
// The menu loop, selections and settings files.
//
// A settings file holds the values of a menu tree as text, one line each:
// "index[value] type mode" for pick-one, name, text, integer and float items
// (floats with three decimals), and "index{" ... "}" around the lines of a
// submenu. A value is read up to the line's last "]" and checked against its
// item: its kind, its states, its entry format, the mode 0 to 2. A line
// that does not fit is reported on standard error as "name: file:line:
// reason" and the item keeps the value it had.

// Runs the whole dialogue of menu (submenus included) until the user leaves
// it. The menu and every submenu reachable from it start from their defaults
// (once: a submenu keeps its values from one entry to the next); the values
// stay in the items after the return until the caller calls FreeMenu.
// Any change made in the dialogue (an entry, a toggle, a pick screen, a
// submenu) counts for the save question. Leaving with Return: with
// pSavePrompt and a change, yes applies (OnApply) and leaves, no goes on to
// the leave question; without pSavePrompt, yes at the leave question calls
// OnApply and leaves.
// With settingsFile its values are loaded from that file first; a file
// that cannot be opened or read runs the action of the first MENUITEM_LEAVE
// item instead of the menu. Not interactive: the values are loaded and
// OnApply is called, without a dialogue, unless lines of the file were
// refused (nSettingsErrors). In a dialogue refused lines are shown before
// the menu, which waits for Return. The end of standard input while the
// menu waits for a selection ends the program (25/1016). Returns 0.
int RunMenu(TextMenu* menu, const char* settingsFile, int interactive);
// Finds the item that the selection line in LineBuf names among the first
// count items (a number or a letter) and sets pOption; 1 + its index, or 0
// when nothing was selected or a command ("h" help, "s" store) was carried
// out. "s" with MENUFLAG_STORE asks for a file name (a relative one lies in
// the current directory) and says where it stored the settings, or why not.
int FindSelection(TextMenu* menu, int count);
// Carries out the selection of item index with the option text of the
// selection line; 1 when a value changed (on a pick screen or in a submenu
// too) or an action succeeded, else 0.
int ProcessSelection(TextMenu* menu, int index, const char* option);
// The pick screen dialogue of pick item index; option is taken as the first
// answer when it is not empty. A choice turns to the page that shows it; an
// answer that names no state is told on the page, which stays.
void ProcessStateValue(TextMenu* menu, int index, const char* option);
// Writes the menu's value lines and submenu blocks to pOut.
void StoreMenu(TextMenu* menu);
// Reads value lines for menu from the current input file (pIn) and closes
// it; sets flLoadedSettings once the file was read and nSettingsErrors to
// the lines refused (a file without settings counts as one).
void LoadMenu(TextMenu* menu);
// Stores the values of menu into the settings file path, replacing it only
// once the new content is complete (an existing file keeps its mode, owner
// and group; a new one gets 0666 less the umask). 1 when stored; else 0
// after a message on standard error.
int StoreMenuFile(TextMenu* menu, const char* path);

#pragma GCC visibility pop

#undef ZORVO_PRINTF_
