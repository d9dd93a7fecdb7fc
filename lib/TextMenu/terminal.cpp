// The terminal the menus are shown on: its capabilities from terminfo for
// the terminal named by TERM (clear the screen, move the cursor), its size,
// and what happens when it cannot do either (TERM unset or "dumb", output
// that is not a terminal): no escape sequence at all, screens separated by a
// blank line. A window resize (SIGWINCH) and a return to the foreground
// (SIGCONT) redraw the screen shown last, at the terminal's new size, with
// the question that was asked on it.
#include "TextMenu/menu_private.h"
#include <zorvo/NlsUtils.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include <curses.h>
#include <term.h>

namespace {

constexpr int kDefaultCols = 80;
constexpr int kDefaultLines = 24;

// Whether the capabilities were looked up, and what they gave.
bool looked = false;
bool capable = false;

volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
bool watching = false;

std::function<void()> redraw;
std::string linePrompt;
std::vector<std::function<void()>> resizeListeners;

void CatchResize(int) {
    resized = 1;
}

void CatchContinue(int) {
    continued = 1;
}

// A capability string that the description holds.
bool Has(const char* capability) {
    return capability && capability != reinterpret_cast<const char*>(-1) && capability[0];
}

void LookUp() {
    if (looked)
        return;
    looked = true;
    const char* const term = std::getenv("TERM");
    if (!term || !term[0] || std::strcmp(term, "dumb") == 0)
        return;
    if (!textmenu::assumeTerminal && !isatty(STDOUT_FILENO))
        return;
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK)
        return; // a terminal terminfo does not know: plain lines
    capable = Has(clear_screen) && Has(cursor_address);
}

// A positive number from the environment variable name, or 0.
int FromEnvironment(const char* name) {
    const char* const text = std::getenv(name);
    if (!text || !text[0])
        return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return *end == '\0' && n > 0 && n < 100000 ? static_cast<int>(n) : 0;
}

} // namespace

namespace textmenu {

bool assumeTerminal = false;

bool TerminalCapable() {
    LookUp();
    return capable;
}

void TerminalSize(int* colsOut, int* linesOut) {
    LookUp();
    // LINES and COLUMNS first, then the terminal's window, then terminfo's
    // description, then 80 x 24.
    int c = FromEnvironment("COLUMNS");
    int l = FromEnvironment("LINES");
    winsize size{};
    if ((c == 0 || l == 0) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        c = c ? c : size.ws_col;
        l = l ? l : size.ws_row;
    }
    if ((c == 0 || l == 0) && capable) {
        const int termCols = tigetnum("cols");
        const int termLines = tigetnum("lines");
        c = c ? c : std::max(termCols, 0);
        l = l ? l : std::max(termLines, 0);
    }
    *colsOut = c > 0 ? c : kDefaultCols;
    *linesOut = l > 0 ? l : kDefaultLines;
}

int TerminalCols() {
    int c = 0;
    int l = 0;
    TerminalSize(&c, &l);
    return c;
}

int TerminalLines() {
    int c = 0;
    int l = 0;
    TerminalSize(&c, &l);
    return l;
}

void TerminalClear() {
    std::fflush(stdout);
    if (TerminalCapable())
        putp(clear_screen);
    else
        std::putchar('\n'); // ends the line of the last answer
    std::fflush(stdout);
}

void TerminalMove(int x, int y) {
    if (!TerminalCapable())
        return;
    std::fflush(stdout);
    putp(tparm(cursor_address, static_cast<long>(y), static_cast<long>(x)));
    std::fflush(stdout);
}

void WatchTerminal() {
    if (watching)
        return;
    if (!assumeTerminal && !isatty(STDIN_FILENO) && !isatty(STDOUT_FILENO))
        return;
    watching = true;
    // Without SA_RESTART: a read waiting for the user's line returns, and the
    // screen is drawn again before it waits once more.
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = CatchResize;
    sigaction(SIGWINCH, &action, nullptr);
    action.sa_handler = CatchContinue;
    sigaction(SIGCONT, &action, nullptr);
}

RedrawScope::RedrawScope(std::function<void()> draw) : saved_(std::move(redraw)) {
    redraw = std::move(draw);
}

RedrawScope::~RedrawScope() {
    redraw = std::move(saved_);
}

void SetLinePrompt(const std::string& text) {
    linePrompt = text;
}

void OnResize(std::function<void()> listener) {
    resizeListeners.push_back(std::move(listener));
}

bool RedrawPending() {
    return resized || continued;
}

void RedrawNow() {
    const bool wasResized = resized != 0;
    resized = 0;
    continued = 0;
    if (wasResized)
        for (const auto& listener : resizeListeners)
            listener();
    if (!redraw)
        return;
    const std::string prompt = linePrompt;
    redraw();
    if (!prompt.empty()) {
        std::fputs("\n", stdout);
        std::fputs(WrapWords(prompt, TerminalCols()).c_str(), stdout);
    }
    linePrompt = prompt;
    std::fflush(stdout);
}

int TextWidth(const char* text, std::size_t n) {
    if (!text)
        return 0;
    if (!NlsTerminalIsUtf8())
        return static_cast<int>(n);
    std::mbstate_t state{};
    int width = 0;
    for (std::size_t i = 0; i < n;) {
        wchar_t c = 0;
        const std::size_t length = std::mbrtowc(&c, text + i, n - i, &state);
        if (length == 0 || length > n - i) {
            // Not a character of the locale: each byte of a UTF-8 sequence
            // after its first takes no column.
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                ++width;
            ++i;
            state = {};
            continue;
        }
        const int w = wcwidth(c);
        width += w < 0 ? 1 : w;
        i += length;
    }
    return width;
}

std::string WrapWords(const std::string& text, int cols) {
    // Each line keeps to cols - 1 columns, so that the cursor stays on it.
    const int room = std::max(cols - 1, 10);
    std::string out;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        const std::size_t feed = text.find('\n', lineStart);
        const std::size_t end = feed == std::string::npos ? text.size() : feed;
        std::size_t start = lineStart;
        while (TextWidth(text.data() + start, end - start) > room) {
            // The last blank before the room runs out; a word longer than the
            // line is cut where the room ends.
            std::size_t cut = std::string::npos;
            for (std::size_t i = start; i < end; ++i) {
                if (TextWidth(text.data() + start, i - start) > room)
                    break;
                if (text[i] == ' ' && i > start)
                    cut = i;
            }
            if (cut == std::string::npos) {
                // A word longer than the line stays whole (the terminal
                // wraps it); the line ends after it.
                cut = text.find(' ', start);
                if (cut == std::string::npos || cut >= end)
                    break;
            }
            out.append(text, start, cut - start);
            out += '\n';
            start = cut + 1;
        }
        out.append(text, start, end - start);
        if (feed == std::string::npos)
            break;
        out += '\n';
        lineStart = feed + 1;
    }
    return out;
}

} // namespace textmenu
