// The help menu: the current help page shown as a menu of the menu framework
// (the page text, one numbered item for each link, and the bar of Exit Help,
// Contents and Back), its items rebuilt whenever a link, Contents or Back
// moves to another page.
#include <zorvo/HelpTty.h>
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/html.h>

#include "html/html_private.h" // the width pages are wrapped to

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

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

namespace {

constexpr int kHelpSet = 20;
constexpr int kExitHelpLabel = 150; // 150, 151, 152: Exit Help, Contents, Back
constexpr int kTitleSet = 30;
constexpr int kTitle = 22;
constexpr char kProductName[] = "Zorvo";
constexpr char kUnnamedPage[] = "contents";
// The page text item, the link items and the six common items.
constexpr int kFixedItems = 7;
constexpr int kLabelMax = 127;
constexpr int kNarrowest = 20; // pages are never wrapped narrower

// The texts this file fetched or made (as the terminal wants them: UTF-8
// when LANG asks for it), released when made again.
char* title = nullptr;
char* commandLabels[3] = {};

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

} // namespace

void TtyHelpBuildMenuItems() {
    HtmlPage* const page = pCurrentPage;
    if (!page)
        return;
    int n = 0;
    for (const ListLink* l = page->Links.pFirst; l; l = l->pNext)
        ++n;
    if (HelpMenuItems)
        ReleaseLinkLabels();
    GrowItems(std::max(n + kFixedItems, HelpMenuItemCnt));

    HelpMenuItems[0] = TextMenuItem{};
    HelpMenuItems[0].pText = page->pText ? page->pText : "";
    HelpMenuItems[0].Type = MENUITEM_TEXT;
    if (!page->pName)
        page->pName = SaveStr_(kUnnamedPage);

    int next = 1;
    for (const ListLink* l = page->Links.pFirst; l && next <= n; l = l->pNext) {
        HtmlLink* const link = l->pItem ? *static_cast<HtmlLink**>(l->pItem) : nullptr;
        if (!link)
            break;
        if (link->Kind != HTMLLINK_HREF &&
            (!link->pTarget || std::strcmp(link->pTarget, page->pName) == 0))
            continue;
        if (link->TextWidth == 0)
            continue;
        TextMenuItem& item = HelpMenuItems[next];
        item = TextMenuItem{};
        item.pText = LinkLabel(page, link);
        item.Type = MENUITEM_ACTION;
        item.Mode = MENUMODE_NORMAL;
        item.Action = TtyHelpGotoLink;
        item.pUserData = link;
        item.Key = next;
        ++next;
    }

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
    std::copy(std::begin(HelpCommonItems), std::end(HelpCommonItems), HelpMenuItems + next);

    Nlssprintf(NlsBuf, pDrvCoreDB, kTitleSet, kTitle, kProductName);
    PutMem(title);
    title = NlsTerminalText(NlsBuf);
    HelpMenu.pTitle = title;
}

int TtyHelpGotoLink(TextMenu*, TextMenuItem* item) {
    if (item && item->pUserData)
        ProcessLink(static_cast<HtmlLink*>(item->pUserData));
    TtyHelpBuildMenuItems();
    return 0;
}

int TtyHelpContents(TextMenu*, TextMenuItem*) {
    if (HtmlSetHistory(0))
        TtyHelpBuildMenuItems();
    return 0;
}

int TtyHelpBack(TextMenu*, TextMenuItem*) {
    if (HtmlSetHistory(-1))
        TtyHelpBuildMenuItems();
    return 0;
}

void TtyHelpSetWidth() {
    if (HtmlWrapWidth > 0)
        return;
    ScreenImage screen{};
    GetTermInfo(&screen);
    HtmlWrapWidth = std::max(screen.Cols - 1, kNarrowest);
    PutMem(screen.pImage);
}

void TtyHtmlHelp(const char* path, const char* content, const char* helpTitle) {
    if (!path || !helpTitle)
        return;
    TtyHelpSetWidth();
    if (!HtmlHelp(path, content))
        return;
    TtyHelpBuildMenuItems();
    RunMenu(&HelpMenu, nullptr, 1);
}
