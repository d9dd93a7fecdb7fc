// The terminal the menus are shown on: its capabilities from terminfo for
// the terminal named by TERM (clear the screen, move the cursor), its size,
// and what happens when it cannot do either (TERM unset or "dumb", output
// that is not a terminal): no escape sequence at all, screens separated by a
// blank line. A window resize (SIGWINCH) and a return to the foreground
// (SIGCONT) redraw the screen shown last, at the terminal's new size, with
// the question that was asked on it.
//
// Every text the menus and the help write reaches the terminal through one
// conversion, to the codeset of the user's locale (LC_ALL, LC_CTYPE, LANG):
// once a menu is shown, standard output is a stream that converts what is
// written to it. Texts are taken as UTF-8 where they are valid UTF-8 and as
// ISO 8859-1 (the message catalogue's codeset) byte by byte where they are
// not; a character the codeset lacks is written as its nearest equivalent or
// "?".
#include "TextMenu/menu_private.h"
#include <zorvo/NlsUtils.h>

#include "utils/fdwrite.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iconv.h>
#include <locale.h>
#include <string>
#include <strings.h>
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
std::vector<void (*)()> resizeListeners;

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
    textmenu::ConvertOutput();
    const char* const term = std::getenv("TERM");
    if (!term || !term[0] || std::strcmp(term, "dumb") == 0)
        return;
    if (!textmenu::OutputIsTerminal())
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

// --- Codesets ------------------------------------------------------------------

// The codeset named by the locale variables: UTF-8, ISO-8859-1 (also for a
// locale that names none, as the catalogue's texts are), or another for
// iconv.
std::string LocaleCodeset() {
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* const value = std::getenv(name);
        if (value && value[0]) {
            locale = value;
            break;
        }
    }
    const char* const dot = locale ? std::strchr(locale, '.') : nullptr;
    if (!dot)
        return "ISO-8859-1";
    const std::string codeset(dot + 1, std::strcspn(dot + 1, "@"));
    if (strcasecmp(codeset.c_str(), "UTF-8") == 0 || strcasecmp(codeset.c_str(), "utf8") == 0)
        return "UTF-8";
    for (const char* latin1 : {"ISO-8859-1", "ISO8859-1", "iso88591", "latin1"})
        if (strcasecmp(codeset.c_str(), latin1) == 0)
            return "ISO-8859-1";
    return codeset.empty() ? "ISO-8859-1" : codeset;
}

const std::string& Codeset() {
    static const std::string codeset = LocaleCodeset();
    return codeset;
}

// The length of the valid UTF-8 sequence at text (n bytes left) and its
// character; 0 when the bytes there are not one; -1 when they may be the
// start of one that ends beyond n.
int Utf8At(const unsigned char* text, std::size_t n, char32_t* c) {
    const unsigned char b = text[0];
    int length = 0;
    char32_t value = 0;
    if (b < 0x80) {
        *c = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        value = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        value = b & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= n)
            return -1;
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (text[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) ||
        (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    *c = value;
    return length;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The characters of n bytes of text (UTF-8 where valid, ISO 8859-1 byte by
// byte elsewhere) as UTF-8. With rest, an unfinished sequence at the end is
// left there for the next piece.
std::string AsUtf8(const char* text, std::size_t n, std::string* rest) {
    std::string out;
    out.reserve(n);
    const auto* const p = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < n;) {
        char32_t c = 0;
        int length = Utf8At(p + i, n - i, &c);
        if (length == -1 && rest) {
            rest->assign(text + i, n - i);
            break;
        }
        if (length <= 0) {
            c = p[i];
            length = 1;
        }
        AppendUtf8(out, c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// UTF-8 text in the terminal's codeset.
std::string FromUtf8(const std::string& utf8) {
    const std::string& codeset = Codeset();
    if (codeset == "UTF-8")
        return utf8;
    std::string out;
    out.reserve(utf8.size());
    if (codeset == "ISO-8859-1") {
        const auto* const p = reinterpret_cast<const unsigned char*>(utf8.data());
        for (std::size_t i = 0; i < utf8.size();) {
            char32_t c = 0;
            const int length = Utf8At(p + i, utf8.size() - i, &c);
            out += c <= 0xFF ? static_cast<char>(c) : '?';
            i += static_cast<std::size_t>(std::max(length, 1));
        }
        return out;
    }
    static const iconv_t cd = iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return utf8;
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    std::string chunk(64, '\0');
    while (inLeft > 0) {
        char* dst = chunk.data();
        std::size_t dstLeft = chunk.size();
        const std::size_t done = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(chunk.data(), chunk.size() - dstLeft);
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A character the codeset cannot show: "?" in its place.
            out += '?';
            char32_t c = 0;
            const int length = Utf8At(reinterpret_cast<const unsigned char*>(in), inLeft, &c);
            const std::size_t skip = static_cast<std::size_t>(std::max(length, 1));
            in += std::min(skip, inLeft);
            inLeft -= std::min(skip, inLeft);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

// The stream that standard output becomes: what is written to it goes to
// descriptor 1 in the terminal's codeset.
std::string pending; // an unfinished UTF-8 sequence of the last write

ssize_t WriteConverted(void*, const char* buf, std::size_t size) {
    std::string text = pending;
    pending.clear();
    text.append(buf, size);
    const std::string out = FromUtf8(AsUtf8(text.data(), text.size(), &pending));
    if (!fdwrite::WriteAll(STDOUT_FILENO, out.data(), out.size()))
        return -1;
    return static_cast<ssize_t>(size);
}

int CloseConverted(void*) {
    if (!pending.empty()) {
        const std::string out = FromUtf8(AsUtf8(pending.data(), pending.size(), nullptr));
        pending.clear();
        fdwrite::WriteAll(STDOUT_FILENO, out.data(), out.size());
    }
    return 0;
}

} // namespace

namespace textmenu {

bool assumeTerminal = false;

void ConvertOutput() {
    static bool converting = false;
    if (converting)
        return;
    converting = true;
    std::fflush(stdout);
    cookie_io_functions_t functions{};
    functions.write = WriteConverted;
    functions.close = CloseConverted;
    FILE* const stream = fopencookie(nullptr, "w", functions);
    if (!stream)
        return; // the texts go out as they are
    setvbuf(stream, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    stdout = stream;
}

std::string ForTerminal(const char* text, std::size_t n) {
    return FromUtf8(AsUtf8(text, n, nullptr));
}

bool OutputIsTerminal() {
    return assumeTerminal || isatty(STDOUT_FILENO);
}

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

void OnResize(void (*listener)()) {
    resizeListeners.push_back(listener);
}

bool RedrawPending() {
    return resized || continued;
}

void RedrawNow() {
    const bool wasResized = resized != 0;
    resized = 0;
    continued = 0;
    if (wasResized)
        for (void (*const listener)() : resizeListeners)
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

int DecodeChar(const char* text, std::size_t n, char32_t* c) {
    const int length = Utf8At(reinterpret_cast<const unsigned char*>(text), n, c);
    if (length > 0)
        return length;
    *c = static_cast<unsigned char>(text[0]);
    return 1;
}

int CharWidth(char32_t c) {
    if (c < 0x80)
        return 1;
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (!utf8)
        return 1;
    const locale_t previous = uselocale(utf8);
    const int w = wcwidth(static_cast<wchar_t>(c));
    uselocale(previous);
    return w < 0 ? 1 : w;
}

void PutUtf8(std::string& out, char32_t c) {
    AppendUtf8(out, c);
}

int TextWidth(const char* text, std::size_t n) {
    if (!text)
        return 0;
    // Characters as the conversion takes them; wide ones take two columns,
    // combining ones none.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    const auto* const p = reinterpret_cast<const unsigned char*>(text);
    int width = 0;
    for (std::size_t i = 0; i < n;) {
        char32_t c = 0;
        int length = Utf8At(p + i, n - i, &c);
        if (length <= 0) {
            c = p[i];
            length = 1;
        }
        i += static_cast<std::size_t>(length);
        if (c < 0x80 || !utf8) {
            ++width;
            continue;
        }
        const locale_t previous = uselocale(utf8);
        const int w = wcwidth(static_cast<wchar_t>(c));
        uselocale(previous);
        width += w < 0 ? 1 : w;
    }
    return width;
}

std::size_t CutToWidth(const char* text, std::size_t n, int room) {
    const auto* const p = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < n) {
        char32_t c = 0;
        int length = Utf8At(p + i, n - i, &c);
        if (length <= 0)
            length = 1;
        if (TextWidth(text, i + static_cast<std::size_t>(length)) > room)
            break;
        i += static_cast<std::size_t>(length);
    }
    return i;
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
