// The help menu: the current help page shown as a menu of the menu framework
// (the page text, one numbered item for each link, and the bar of Exit Help,
// Contents and Back), its items rebuilt whenever a link, Contents or Back
// moves to another page.
//
// A page longer than the terminal is shown a screenful at a time: the lines
// that fit together with the items of the links that start on them (each
// numbered as on the whole page), a line that says which lines these are, and
// Return (or a blank line) for the next screenful. A link that leads nowhere
// leaves a message above the bar until the next selection.
#include <zorvo/HelpTty.h>
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/html.h>

#include "HelpTty/helptty_private.h"
#include "TextMenu/menu_private.h" // the terminal
#include "html/html_private.h"     // the width pages are wrapped to, link resolution

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

char* pTtyHtmlName = nullptr;
char* pTtyHtmlData = nullptr;
char* pTtyHtmlTitle = nullptr;

TextMenu HelpMenu = {nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x01c1};
TextMenuItem* HelpMenuItems = nullptr;
int HelpMenuItemCnt = 0;

TextMenuItem HelpCommonItems[6] = {
    {.pText = "", .Type = MENUITEM_BAR, .Value = 1},
    {.pText = "", .Type = MENUITEM_BAR, .Value = 3},
    {.pText = "~e Exit Help", .Type = MENUITEM_EXIT, .Key = 'e'},
    {.pText = "~c Contents", .Type = MENUITEM_ACTION, .Action = TtyHelpContents, .Key = 'c'},
    {.pText = "~b Back", .Type = MENUITEM_ACTION, .Action = TtyHelpBack, .Key = 'b'},
    {},
};

int TtyHelpLines = 0;
int TtyHelpCols = 0;

namespace {

constexpr int kHelpSet = 20;
constexpr int kExitHelpLabel = 150; // 150, 151, 152: Exit Help, Contents, Back
constexpr int kMoreLines = 153;     // lines shown of a long page, more to come
constexpr int kLastLines = 154;     // the last screenful of a long page
constexpr int kNoTarget = 155;      // a link to a page or anchor that is not there
constexpr int kUnreadable = 156;    // a link to a file that cannot be read
constexpr int kExternal = 157;      // a link outside the help files
constexpr int kTitleSet = 30;
constexpr int kTitle = 22;
constexpr int kTitleWidth = 80; // the width the menu centres titles in
constexpr char kProductName[] = "Zorvo";
constexpr char kUnnamedPage[] = "contents";
// The page text item, the link items and the six common items.
constexpr int kFixedItems = 7;
// What a screenful of a long page adds: its line of lines, a message, and
// the item that Return chooses.
constexpr int kScreenItems = 3;
constexpr int kLabelMax = 127;
constexpr int kNarrowest = 20; // pages are never wrapped narrower
// The lines of the terminal a screenful of a long page takes besides the
// page's lines, the link items and a message: the title with a blank line
// above it and one below, the line that says which lines are shown, the blank
// line and the bar of commands, the prompt (on the terminal's last line).
constexpr int kFrameLines = 7;
// The rows a screenful gives the page's lines and the link items, however
// small the terminal.
constexpr int kFewestLines = 2;
constexpr char kMoreLabel[] = "~  more";

// The texts this file fetched or made (as the terminal wants them: UTF-8
// when LANG asks for it), released when made again.
char* title = nullptr;
char* commandLabels[3] = {};
char* screenText = nullptr; // the lines of a screenful
char* linesText = nullptr;  // which lines they are
char* message = nullptr;    // what became of the last link, shown once

// Where the screenful of a long page starts: a line of the page text, and
// among the page's link items, the first that this screenful lists (a
// line with more links than fit is shown again with the rest).
struct ScreenStart {
    int line = 0;
    int link = 0;
};
const HtmlPage* screenPage = nullptr;
ScreenStart screen;
ScreenStart nextScreen; // where Return leads
bool lastScreen = true;

// Whether the terminal's size, and the width pages are wrapped to, came
// from the terminal (rather than from the program): then they follow it
// when it is resized.
bool sizeFromTerminal = false;
bool wrapFromTerminal = false;
// Whether a page longer than TtyHelpLines is shown a screenful at a time.
bool pagedHere = true;
// Set while the help menu runs.
bool helpShown = false;

void AskTerminal() {
    if (TtyHelpLines > 0 && TtyHelpCols > 0)
        return;
    // A height the program chose pages wherever the help is written; the
    // terminal's only when the help is written to it, as menus page.
    pagedHere = TtyHelpLines > 0 || textmenu::OutputIsTerminal();
    sizeFromTerminal = true;
    int cols = 0;
    int lines = 0;
    textmenu::TerminalSize(&cols, &lines);
    TtyHelpLines = TtyHelpLines > 0 ? TtyHelpLines : lines;
    TtyHelpCols = TtyHelpCols > 0 ? TtyHelpCols : cols;
}

// The catalogue's message set 20/number, formatted with up to two texts of
// the help file (UTF-8) and made ready for the terminal.
char* Message(int number, const char* a = "", const char* b = "") {
    // The catalogue's texts are ISO 8859-1: so are the arguments until the
    // whole is converted for the terminal.
    const auto latin1 = [](const char* text) {
        std::string out;
        const int n = static_cast<int>(std::strlen(text));
        for (int i = 0; i < n;) {
            char32_t c;
            const int length = HtmlGetUtf8(text + i, n - i, &c);
            i += length ? length : 1;
            HtmlEncode(out, length ? c : U'?', false);
        }
        return out;
    };
    Nlssprintf(NlsBuf, pDrvCoreDB, kHelpSet, number, latin1(a).c_str(), latin1(b).c_str());
    return NlsTerminalText(NlsBuf);
}

// The link's text between its "<" and ">" markers on one line, at most 127
// bytes, cut between characters (the page text is UTF-8 when the terminal
// wants it).
char* LinkLabel(const HtmlPage* page, const HtmlLink* link) {
    const int length = page->pText ? static_cast<int>(std::strlen(page->pText)) : 0;
    const int start = std::clamp(link->Start + 1, 0, length);
    const int end = std::clamp(link->End - 1, start, length);
    int n = std::min(end - start, kLabelMax);
    if (n < end - start && NlsTerminalIsUtf8())
        while (n > 0 && (static_cast<unsigned char>(page->pText[start + n]) & 0xC0) == 0x80)
            --n;
    char* const label = SaveStr("%.*s", n, page->pText ? page->pText + start : "");
    for (char* p = label; *p; ++p)
        if (*p == '\n')
            *p = ' '; // a link's text wrapped over lines is one label
    return label;
}

// Makes room for count items (new items zero-filled).
void GrowItems(int count) {
    if (count <= HelpMenuItemCnt && HelpMenuItems)
        return;
    const int bytes = count * static_cast<int>(sizeof(TextMenuItem));
    auto* const items =
        static_cast<TextMenuItem*>(HelpMenuItems ? AdjustMem(HelpMenuItems, bytes) : GetMem(bytes));
    for (int i = HelpMenuItemCnt; i < count; ++i)
        items[i] = TextMenuItem{};
    HelpMenuItems = items;
    HelpMenuItemCnt = count;
    HelpMenu.pItems = HelpMenuItems;
}

// Releases the labels of the link items of the array as it stands.
void ReleaseLinkLabels() {
    for (int i = 1; i < HelpMenuItemCnt && HelpMenuItems[i].pText; ++i) {
        if (HelpMenuItems[i].Action == TtyHelpGotoLink)
            PutMem(const_cast<char*>(HelpMenuItems[i].pText));
        HelpMenuItems[i].pText = nullptr;
    }
}

// The links of the page that are items of the menu, in text order: links,
// and named anchors with text that name something else than the page.
std::vector<HtmlLink*> MenuLinks(const HtmlPage* page) {
    std::vector<HtmlLink*> links;
    for (const ListLink* l = page->Links.pFirst; l; l = l->pNext) {
        HtmlLink* const link = l->pItem ? *static_cast<HtmlLink**>(l->pItem) : nullptr;
        if (!link)
            break;
        if (link->Kind != HTMLLINK_HREF &&
            (!link->pTarget ||
             std::strcmp(link->pTarget, page->pName ? page->pName : kUnnamedPage) == 0))
            continue;
        if (link->TextWidth == 0)
            continue;
        links.push_back(link);
    }
    return links;
}

// The lines of a page text: the offset at which each starts.
std::vector<int> LineStarts(const char* text) {
    std::vector<int> starts{0};
    for (const char* p = text; *p; ++p)
        if (*p == '\n' && p[1])
            starts.push_back(static_cast<int>(p + 1 - text));
    return starts;
}

// The line (of starts) that holds offset.
int LineOf(const std::vector<int>& starts, int offset) {
    const auto at = std::upper_bound(starts.begin(), starts.end(), offset);
    return at == starts.begin() ? 0 : static_cast<int>(at - starts.begin()) - 1;
}

// The terminal lines a text of n bytes takes: one more each time it passes
// the terminal's width.
int Rows(const char* text, int n) {
    const int width = HtmlWidth(text, n);
    return width <= TtyHelpCols ? 1 : (width + TtyHelpCols - 1) / TtyHelpCols;
}

// The terminal lines the item of a link takes.
int LinkRows(const HtmlPage* page, const HtmlLink* link) {
    char* const label = LinkLabel(page, link);
    const std::string item = " 1) " + std::string(label) + " ";
    PutMem(label);
    return Rows(item.data(), static_cast<int>(item.size()));
}

// A screenful of a long page: its lines and its link items.
struct Screenful {
    int firstLine = 0;
    int lines = 0; // lines of the page text shown
    int firstLink = 0;
    int links = 0; // link items listed
    ScreenStart next;
    bool last = false;
};

// The screenful of the page that starts at from, for a terminal of
// TtyHelpLines lines of which room are left to the page's lines and link
// items.
Screenful LayScreen(const char* text, const std::vector<int>& starts,
                    const std::vector<HtmlLink*>& links, ScreenStart from, int room) {
    const int lineCount = static_cast<int>(starts.size());
    const int textLength = static_cast<int>(std::strlen(text));
    const auto lineRows = [&](int line) {
        const int end = line + 1 < lineCount ? starts[line + 1] - 1 : textLength;
        return Rows(text + starts[line], end - starts[line]);
    };
    room = std::max(room, kFewestLines);
    const int linkCount = static_cast<int>(links.size());
    Screenful s;
    s.firstLine = std::clamp(from.line, 0, lineCount - 1);
    s.firstLink = std::clamp(from.link, 0, linkCount);
    int used = 0;
    int link = s.firstLink;
    for (int line = s.firstLine; line < lineCount; ++line) {
        int rows = lineRows(line);
        int end = link;
        for (; end < linkCount && LineOf(starts, links[end]->Start) <= line; ++end)
            rows += LinkRows(screenPage, links[end]);
        if (s.lines > 0 && used + rows > room)
            break;
        ++s.lines;
        used += rows;
        link = end;
        if (used >= room)
            break;
    }
    // The first line may hold more links than fit: the rest follow on the
    // next screenful, which shows that line again.
    used = 0;
    for (int line = s.firstLine; line < s.firstLine + s.lines; ++line)
        used += lineRows(line);
    s.links = 0;
    for (int k = s.firstLink; k < link; ++k) {
        const int rows = LinkRows(screenPage, links[k]);
        if (s.links > 0 && used + rows > room)
            break;
        used += rows;
        ++s.links;
    }
    const int after = s.firstLink + s.links;
    if (after < link)
        s.next = {LineOf(starts, links[after]->Start), after};
    else
        s.next = {s.firstLine + s.lines, after};
    s.last = s.next.line >= lineCount && after >= linkCount;
    return s;
}

// The title of the help: the program's, else the page's own, else the
// catalogue's.
void SetTitle(const HtmlPage* page) {
    PutMem(title);
    title = nullptr;
    if (pTtyHtmlTitle && pTtyHtmlTitle[0]) {
        title = SaveStr_(pTtyHtmlTitle);
    } else {
        std::string text;
        bool inTitle = false;
        for (const ListLink* l = page->Head.pFirst; l; l = l->pNext) {
            const auto* const e = static_cast<const HtmlElem*>(l->pItem);
            if (e->pTag) {
                if (const int k = FindTokenC(e->pTag, ",title,/title,"))
                    inTitle = k == 1;
                continue;
            }
            if (!inTitle || !e->pValue)
                continue;
            // Its words on one line, one blank between them.
            for (const char* p = static_cast<const char*>(e->pValue); *p; ++p) {
                if (!HtmlIsSpace(*p))
                    text += *p;
                else if (!text.empty() && text.back() != ' ')
                    text += ' ';
            }
            if (!text.empty() && text.back() != ' ')
                text += ' ';
        }
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        if (!text.empty()) {
            std::string shown;
            const bool utf8 = HtmlOutputIsUtf8();
            const int n = static_cast<int>(text.size());
            for (int i = 0; i < n;) {
                char32_t c;
                const int length = HtmlGetUtf8(text.data() + i, n - i, &c);
                i += length ? length : 1;
                HtmlEncode(shown, length ? c : U'?', utf8);
            }
            title = SaveStr_(shown.c_str());
        }
    }
    if (!title) {
        Nlssprintf(NlsBuf, pDrvCoreDB, kTitleSet, kTitle, kProductName);
        title = NlsTerminalText(NlsBuf);
    }
    // The menu loop centres the title by the width of the one it started
    // with; each title of the help is centred here, on a line of the whole
    // width, so that it is centred whatever came before it.
    const int length = static_cast<int>(std::strlen(title));
    const int width = NlsTerminalIsUtf8() ? HtmlWidth(title, length) : length;
    // On a terminal narrower than that line, a line of its width.
    const int across = TtyHelpCols > 0 ? std::min(kTitleWidth, TtyHelpCols) : kTitleWidth;
    if (width < across && !std::strpbrk(title, "\n\r")) {
        const int before = (across - width) / 2;
        char* const centred = SaveStr("%*s%s%*s", before, "", title, across - width - before, "");
        PutMem(title);
        title = centred;
    }
    HelpMenu.pTitle = title;
}

// The labels of Exit Help, Contents and Back from the catalogue.
void SetCommandLabels() {
    for (int k = 0; k < 3; ++k) {
        PutMem(commandLabels[k]);
        char* const label = NlsFetchString(pDrvCoreDB, nullptr, 0, kHelpSet, kExitHelpLabel + k);
        commandLabels[k] = NlsTerminalText(label ? label : "");
        PutMem(label);
        TextMenuItem& command = HelpCommonItems[2 + k];
        command.pText = commandLabels[k];
        command.Key = commandLabels[k] && commandLabels[k][0]
                          ? static_cast<unsigned char>(commandLabels[k][1])
                          : 0;
    }
}

// The line that says which lines of a long page are shown, as the terminal
// gets it: wrapped between words at its width.
std::string LinesLine(const char* text) {
    return TtyHelpCols > 0 ? textmenu::WrapWords(text, TtyHelpCols) : std::string(text);
}

// The lines of the terminal the frame of a screenful takes: kFrameLines on
// a terminal wide enough, more where the title, the line of lines of a page
// of lineCount lines or the bar of commands wrap; one less when the page is
// shown whole, without its line of lines.
int FrameRows(bool whole, int lineCount) {
    int rows = kFrameLines - (whole ? 1 : 0);
    rows += textmenu::TextRows(title ? title : "", TtyHelpCols) - 1;
    if (!whole) {
        Nlssprintf(NlsBuf, pDrvCoreDB, kHelpSet, kMoreLines, lineCount, lineCount, lineCount);
        char* const widest = NlsTerminalText(NlsBuf);
        rows += textmenu::TextRows(LinesLine(widest) + " ", TtyHelpCols) - 1;
        PutMem(widest);
    }
    // The bar as the menu writes it: a line feed, then the commands' cells.
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* const bar = open_memstream(&data, &size);
    if (!bar)
        return rows;
    std::FILE* const out = stdout;
    stdout = bar;
    PrintMenuBarItem(HelpCommonItems, MENUITEM_BAR, nullptr, nullptr);
    stdout = out;
    std::fclose(bar);
    const std::string cells = size > 0 ? std::string(data + 1, size - 1) : std::string();
    std::free(data);
    return rows + textmenu::TextRows(cells, TtyHelpCols) - 1;
}

void BuildItems();

// Return on a screenful of a long page: the next one.
int NextScreen(TextMenu*, TextMenuItem*) {
    if (screenPage == pCurrentPage && !lastScreen)
        screen = nextScreen;
    PutMem(message);
    message = nullptr;
    BuildItems();
    return 0;
}

// Builds the items for the screenful at screen of the current page.
void BuildItems() {
    HtmlPage* const page = pCurrentPage;
    if (!page)
        return;
    if (!page->pName)
        page->pName = SaveStr_(kUnnamedPage);
    AskTerminal();
    const std::vector<HtmlLink*> links = MenuLinks(page);
    const int n = static_cast<int>(links.size());
    if (HelpMenuItems)
        ReleaseLinkLabels();
    PutMem(screenText);
    PutMem(linesText);
    screenText = linesText = nullptr;

    const char* const text = page->pText ? page->pText : "";
    const std::vector<int> starts = LineStarts(text);
    int rows = 0;
    for (std::size_t k = 0; k < starts.size() && rows <= TtyHelpLines; ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : std::strlen(text);
        rows += Rows(text + starts[k], static_cast<int>(end - starts[k]));
    }
    const int messageRows = message ? Rows(message, static_cast<int>(std::strlen(message))) : 0;
    // The page is shown whole when it fits together with its link items and
    // the frame (which has no line of lines then), or when there is no
    // terminal whose height could page it.
    int linkRows = 0;
    for (std::size_t k = 0; k < links.size() && rows + linkRows <= TtyHelpLines; ++k)
        linkRows += LinkRows(page, links[k]);
    SetCommandLabels();
    SetTitle(page);
    const bool whole =
        !pagedHere || rows + linkRows + messageRows + FrameRows(true, 0) <= TtyHelpLines;
    // Room for every anchor of the page, as the array has always had.
    GrowItems(std::max(page->Links.Count + kFixedItems + (whole ? (message ? 1 : 0) : kScreenItems),
                       HelpMenuItemCnt));

    int firstLink = 0;
    int linkItems = n;
    int next = 1;
    HelpMenuItems[0] = TextMenuItem{};
    HelpMenuItems[0].Type = MENUITEM_TEXT;
    screenPage = page;
    lastScreen = true;
    if (whole) {
        HelpMenuItems[0].pText = text; // the whole page, as it fits
    } else {
        const Screenful s = LayScreen(
            text, starts, links, screen,
            TtyHelpLines - FrameRows(false, static_cast<int>(starts.size())) - messageRows);
        screen = {s.firstLine, s.firstLink};
        nextScreen = s.next;
        lastScreen = s.last;
        firstLink = s.firstLink;
        linkItems = s.links;
        const int from = starts[s.firstLine];
        const int last = s.firstLine + s.lines;
        int to = last < static_cast<int>(starts.size()) ? starts[last] - 1
                                                        : static_cast<int>(std::strlen(text));
        if (to > from && text[to - 1] == '\n')
            --to; // the line feed that ends the page's last line
        screenText = SaveStr("%.*s", to - from, text + from);
        HelpMenuItems[0].pText = screenText;
        Nlssprintf(NlsBuf, pDrvCoreDB, kHelpSet, s.last ? kLastLines : kMoreLines, s.firstLine + 1,
                   last, static_cast<int>(starts.size()));
        // Wrapped between words on a narrow terminal, as a menu's line of
        // lines is.
        char* const shown = NlsTerminalText(NlsBuf);
        linesText = SaveStr_(LinesLine(shown).c_str());
        PutMem(shown);
        TextMenuItem& lines = HelpMenuItems[next++];
        lines = TextMenuItem{};
        lines.pText = linesText;
        lines.Type = MENUITEM_TEXT;
    }

    // Every link of the page is an item, so that each keeps its number on
    // every screenful; those that start on other screenfuls are hidden.
    for (int k = 0; k < n; ++k) {
        TextMenuItem& item = HelpMenuItems[next];
        item = TextMenuItem{};
        item.pText = LinkLabel(page, links[k]);
        item.Type = MENUITEM_ACTION;
        item.Mode = k >= firstLink && k < firstLink + linkItems ? MENUMODE_NORMAL : MENUMODE_HIDDEN;
        item.Action = TtyHelpGotoLink;
        item.pUserData = links[k];
        item.Key = k + 1;
        ++next;
    }
    if (message) {
        TextMenuItem& item = HelpMenuItems[next++];
        item = TextMenuItem{};
        item.pText = message;
        item.Type = MENUITEM_TEXT;
    }
    if (!lastScreen) {
        TextMenuItem& more = HelpMenuItems[next++];
        more = TextMenuItem{};
        more.pText = kMoreLabel;
        more.Type = MENUITEM_ACTION;
        more.Mode = MENUMODE_HIDDEN;
        more.Action = NextScreen;
        more.Key = ' ';
    }

    std::copy(std::begin(HelpCommonItems), std::end(HelpCommonItems), HelpMenuItems + next);
}

// Shows the current page from the line that holds offset (its first
// screenful when the page fits the terminal).
void ShowAt(int offset) {
    const HtmlPage* const page = pCurrentPage;
    screen = {};
    if (page && page->pText) {
        const std::vector<int> starts = LineStarts(page->pText);
        screen.line = LineOf(starts, std::max(offset, 0));
        const std::vector<HtmlLink*> links = MenuLinks(pCurrentPage);
        while (screen.link < static_cast<int>(links.size()) &&
               LineOf(starts, links[screen.link]->Start) < screen.line)
            ++screen.link;
    }
    BuildItems();
}

// Where the reader is: the offset of the screenful's first line.
int ReadingAt() {
    const HtmlPage* const page = pCurrentPage;
    if (!page || !page->pText || page != screenPage)
        return 0;
    const std::vector<int> starts = LineStarts(page->pText);
    return starts[std::clamp(screen.line, 0, static_cast<int>(starts.size()) - 1)];
}

// Every page of every help file read laid out again at the width
// HtmlWrapWidth; the reader stays at the same part of the current page.
void LayOutAgain() {
    HtmlPage* const current = pCurrentPage;
    const int currentFile = CurrentFile;
    const int lineBefore = screen.line;
    const int linesBefore = current ? std::max(current->LineCount, 1) : 1;
    for (int i = 0; i < FileIndex; ++i) {
        HtmlFile* const file = aFile[i];
        if (!file)
            continue;
        CurrentFile = i;
        for (ListLink* l = file->Pages.pFirst; l; l = l->pNext) {
            auto* const page = static_cast<HtmlPage*>(l->pItem);
            ListDelAllItems(&page->Links); // the layout lists them again
            // Tables are measured again for the new width.
            for (ListLink* b = page->Body.pFirst; b; b = b->pNext)
                HtmlUnmeasureTable(static_cast<HtmlElem*>(b->pItem));
            PutMem(page->pText);
            page->pText = nullptr;
            pCurrentPage = page;
            PrintTextImage(file);
            if (!page->pText)
                page->pText = SaveStr_("");
        }
    }
    pCurrentPage = current;
    CurrentFile = currentFile;
    if (!current)
        return;
    const std::vector<int> starts = LineStarts(current->pText);
    const int line = static_cast<int>(static_cast<long>(lineBefore) *
                                      static_cast<long>(starts.size()) / linesBefore);
    ShowAt(starts[std::clamp(line, 0, static_cast<int>(starts.size()) - 1)]);
}

// After a resize: the terminal's new size, the pages wrapped to its width
// (unless the program chose the width), and the screenful laid out anew.
void Resized() {
    if (sizeFromTerminal)
        TtyHelpLines = TtyHelpCols = 0;
    if (!helpShown || !pCurrentPage)
        return;
    AskTerminal();
    const int width = std::max(textmenu::TerminalCols() - 1, kNarrowest);
    if (wrapFromTerminal && width != HtmlWrapWidth) {
        HtmlWrapWidth = width;
        LayOutAgain();
        return;
    }
    BuildItems();
}

} // namespace

void TtyHelpBuildMenuItems() {
    ShowAt(TargetPos);
}

int TtyHelpGotoLink(TextMenu*, TextMenuItem* item) {
    PutMem(message);
    message = nullptr;
    auto* const link = item ? static_cast<HtmlLink*>(item->pUserData) : nullptr;
    if (!link || !link->pTarget) {
        BuildItems();
        return 0;
    }
    // The history keeps the screenful the link was chosen on, for Back.
    TargetPos = ReadingAt();
    char path[HTML_PATH_SIZE];
    char target[HTML_PATH_SIZE];
    switch (HtmlFollowLink(link, path, target)) {
    case LinkResult::Followed:
        break;
    case LinkResult::NoTarget:
        message = Message(kNoTarget, target, StripPath(path));
        break;
    case LinkResult::Unreadable:
        message = Message(kUnreadable, link->pTarget);
        break;
    case LinkResult::External:
        message = Message(kExternal, link->pTarget);
        break;
    }
    if (message && pCurrentPage == screenPage)
        BuildItems(); // the same screenful, with the message
    else
        ShowAt(TargetPos);
    return 0;
}

int TtyHelpContents(TextMenu*, TextMenuItem*) {
    PutMem(message);
    message = nullptr;
    // With nothing to go back over, the page is the first: its top.
    HtmlSetHistory(0);
    ShowAt(0);
    return 0;
}

int TtyHelpBack(TextMenu*, TextMenuItem*) {
    PutMem(message);
    message = nullptr;
    if (HtmlSetHistory(-1))
        ShowAt(History[HistoryI].Pos); // the screenful the jump was made from
    else
        BuildItems();
    return 0;
}

void TtyHelpSetWidth() {
    if (HtmlWrapWidth > 0)
        return;
    HtmlWrapWidth = std::max(textmenu::TerminalCols() - 1, kNarrowest);
    wrapFromTerminal = true;
}

void TtyHtmlHelp(const char* path, const char* content, const char* helpTitle) {
    if (!path || !helpTitle)
        return;
    TtyHelpSetWidth();
    TargetPos = 0; // a target named in path sets it
    if (!HtmlHelp(path, content))
        return;
    PutMem(message);
    message = nullptr;
    ShowAt(TargetPos);
    static bool listening = false;
    if (!listening) {
        textmenu::OnResize(Resized);
        listening = true;
    }
    const bool wasShown = helpShown;
    helpShown = true;
    textmenu::selfPagedMenu = &HelpMenu; // its screenfuls are its own
    RunMenu(&HelpMenu, nullptr, 1);
    helpShown = wasShown;
}
