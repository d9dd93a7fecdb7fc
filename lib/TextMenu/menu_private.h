// Internals of the menu framework shared by its files, and the hooks that the
// tests use.
#pragma once

#include <zorvo/TextMenu.h>

#include <cstddef>
#include <functional>
#include <string>

namespace textmenu {

// Message sets of the catalogue.
inline constexpr int MENU_SET = 25;
inline constexpr int VALID_SET = 30;

// The time allowed for typing a whole pass phrase, in milliseconds (60
// seconds; the tests shorten it).
extern long PassPhraseAllowanceMs;
// The number of the last signal caught while a pass phrase was read, 0 none.
extern volatile int signo;
// The signal catcher of GetPassPhrase.
void handler(int s);

// Items of the menu's array (up to the null label).
int CountItems(const TextMenu* menu);
// Item index of the menu, or null when index lies outside the array.
TextMenuItem* ItemAt(TextMenu* menu, int index);
// The label as shown: a letter item's label starts at its fourth character.
const char* ShownLabel(const TextMenuItem* item);
bool IsLetterItem(const TextMenuItem* item);

// State k (0-based) of a pick item through the shared tokenizer (GetTokenBuf),
// or null.
char* FetchState(const TextMenuItem* item, int k);
// Whether state k of a pick-many value is set; states past the 32nd never are.
bool PickBit(unsigned value, int k);

// How a line of standard input was read by ReadLine.
enum class LineRead { Line, TooLong, End };
// Reads one line of standard input into buf (size bytes, the line feed
// dropped). A line with more than size - 1 characters is read to its end and
// refused whole (buf is left empty); End when the input ended before any
// character.
LineRead ReadLine(char* buf, int size);
// Tells the user that a line was too long and not taken (no wait).
void ReportLongLine();

// Checks entry against format as ValidateEntry does, without a word to the
// user: VALID_OK, or the code with the message in *why (one line).
int CheckEntry(const char* entry, const char* format, std::string* why);

// Prepares menu and every submenu reachable from it (each once), as a run of
// the menu tree starts; returns the longest label of menu.
int InitMenuTree(TextMenu* menu);

// Opens the settings file path and loads menu from it: false when it cannot
// be opened or read (after a warning).
bool LoadSettingsFile(TextMenu* menu, const char* path);

// A line for the pick screen's message row, shown on its next page (empty:
// none).
extern std::string pickMessage;
// The first state of the page that shows state k of the item drawn last, and
// the number of pages of its list (1 when it fits on one page, 0 before the
// first page is drawn).
int PickPageOf(const TextMenuItem* item, int k);
int PickPageCount(const TextMenuItem* item);
// The item's states laid out anew for the terminal's size, and the page that
// shows state k drawn (as PrintPickOneManyScreen; the report of a terminal
// too small does not wait).
int PickScreenAgain(TextMenuItem* item, int* hiddenMask, int k);

// Message set/number of the core store as a std::string (in English when the
// user's language lacks it).
std::string Message(int set, int number);
// Writes text as a format without arguments: "%%" is one "%", any other
// directive is written as it stands.
void PutPlainFormat(const char* text);

// A menu longer than the terminal it is read on is shown a screenful at a
// time by PrintMenu: whether the screenful shown has more after it, the
// next screenful (its last one ends with the selection prompt), and the
// screenful shown drawn again at the terminal's size now.
// The help menu lays out its own screenfuls (selfPagedMenu): it is never
// shown a screenful at a time by the menus.
extern const TextMenu* selfPagedMenu;
bool MenuHasMore();
void ShowMoreOfMenu(TextMenu* menu, int width, int titleWidth);
void RedrawMenu(TextMenu* menu, int width, int titleWidth);

// --- The terminal ---------------------------------------------------------------

// Standard output counts as a terminal even when it is not one (for the
// tests: TERM still decides what it can do).
extern bool assumeTerminal;
// Whether standard output is a terminal, or counts as one.
bool OutputIsTerminal();
// Whether escape sequences may be written: standard output is a terminal,
// TERM names one other than "dumb", and terminfo describes how it clears its
// screen and moves its cursor.
bool TerminalCapable();
// The terminal's size now: LINES and COLUMNS, else the window's size, else
// terminfo's, else 80 x 24.
void TerminalSize(int* cols, int* lines);
int TerminalCols();
int TerminalLines();
// The rows of a terminal cols wide that text takes: each of its lines, a long
// one as many as the terminal wraps it over.
int TextRows(const std::string& text, int cols);
// Clears the screen; without the capability, ends the current line (the
// next screen follows a blank line).
void TerminalClear();
// Moves the cursor to column x of row y (0-based); nothing without the
// capability.
void TerminalMove(int x, int y);
// Catches SIGWINCH and SIGCONT (once, when standard input or output is a
// terminal), so that the screen shown is drawn again after them.
void WatchTerminal();
// While a scope lives, draw is how the screen shown is drawn again; the
// previous way is restored at its end.
class RedrawScope {
public:
    explicit RedrawScope(std::function<void()> draw);
    ~RedrawScope();
    RedrawScope(const RedrawScope&) = delete;
    RedrawScope& operator=(const RedrawScope&) = delete;

private:
    std::function<void()> saved_;
};
// The question written under the screen and waiting for its answer: written
// again after a redraw. ReadLine forgets it when a line is read.
void SetLinePrompt(const std::string& text);
// Called after a resize, before the screen is drawn again.
void OnResize(void (*listener)());
// Whether a resize or a return to the foreground waits to be drawn, and the
// drawing.
bool RedrawPending();
void RedrawNow();
// From now on standard output converts what is written to it to the
// terminal's codeset (done once, when the terminal is first looked at).
void ConvertOutput();
// n bytes of text (UTF-8 where valid, ISO 8859-1 elsewhere) in the terminal's
// codeset, for text written past standard output's stream.
std::string ForTerminal(const char* text, std::size_t n);
// The character at text (n bytes, n > 0): UTF-8 where valid, else one byte
// of ISO 8859-1; returns the bytes it takes.
int DecodeChar(const char* text, std::size_t n, char32_t* c);
// The columns a character takes: two for a wide one, none for a combining
// one, one for any other.
int CharWidth(char32_t c);
// Appends c in UTF-8.
void PutUtf8(std::string& out, char32_t c);
// The columns n bytes of text take on the terminal: one a character (UTF-8
// where valid, ISO 8859-1 elsewhere), two for a wide one.
int TextWidth(const char* text, std::size_t n);
// The bytes of the longest start of text (n bytes) that takes at most
// columns columns, never part of a character.
std::size_t CutToWidth(const char* text, std::size_t n, int columns);
// text with line feeds put in place of blanks so that no line takes more
// than cols - 1 columns; a word longer than a line stays whole on a line of
// its own (the terminal wraps it).
std::string WrapWords(const std::string& text, int cols);

} // namespace textmenu
