// The help menu: its items built from the current page (the page text, one
// item per link, the command bar), long labels and many links, and the whole
// dialogue as a user drives it: a link, Back, Contents, Exit Help, and "h"
// from a program's menu.
#include "html_test_support.h"
#include "menu_support.h"
#include <zorvo/HelpTty.h>

#include "HelpTty/helptty_private.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kHelp[] = "<html page=\"a\"><head><title>First</title></head><body>"
                     "Intro <a href=\"#b\">To B</a> and <a href=\"other.html\">Next</a>"
                     "<a name=\"here\"></a> and <a href=\"#a\">Top</a>.</body></html>"
                     "<html page=\"b\"><head><title>Second</title></head><body>"
                     "Page B.</body></html>";

const char kUntitled[] = "<html><body>Intro <a href=\"#b\">To B</a> and <a href=\"o.html\">Next</a>"
                         " and <a href=\"#a\">Top</a>.</body></html>";

// The help menu's title without the blanks that centre it.
std::string Title() {
    std::string title = HelpMenu.pTitle ? HelpMenu.pTitle : "(null)";
    title.erase(0, title.find_first_not_of(' '));
    title.erase(title.find_last_not_of(' ') + 1);
    return title;
}

// Each item as "type key [label]".
std::string Items() {
    std::string out;
    for (int i = 0; HelpMenuItems && i < HelpMenuItemCnt && HelpMenuItems[i].pText; ++i) {
        const TextMenuItem& item = HelpMenuItems[i];
        char line[64];
        std::snprintf(line, sizeof line, "%d %d ", item.Type, item.Key);
        out += line;
        out += i == 0 ? "(page)" : "[" + std::string(item.pText) + "]";
        out += "\n";
    }
    return out;
}

TEST(HelpMenu, ItemsOfAPageWithLinksAndWithout) {
    const ChildResult r = InMenuChild([] {
        if (!HtmlHelp("mem.html", kHelp))
            return;
        TtyHelpBuildMenuItems();
        std::printf("%s|%s|%d|%s\n", Title().c_str(), Items().c_str(), HelpMenuItemCnt,
                    HelpMenuItems[0].pText == pCurrentPage->pText ? "page text" : "other");
        TtyHelpGotoLink(&HelpMenu, &HelpMenuItems[1]); // To B: page b has no links
        std::printf("%s|%d\n", Items().c_str(), HelpMenuItemCnt);
        std::printf("%d\n", HelpMenu.Flags);
    });
    // The page's title is the help's title.
    EXPECT_EQ(r.out, "First|0 0 (page)\n"
                     "7 1 [To B]\n7 2 [Next]\n7 3 [Top]\n"
                     "3 0 []\n3 0 []\n6 101 [~e Exit Help]\n7 99 [~c Contents]\n7 98 [~b Back]\n"
                     "|11|page text\n"
                     "0 0 (page)\n3 0 []\n3 0 []\n6 101 [~e Exit Help]\n7 99 [~c Contents]\n"
                     "7 98 [~b Back]\n|11\n449\n");
}

TEST(HelpMenu, CatalogueTextsAsTheTerminalWantsThem) {
    // The German labels are ISO 8859-1 in the catalogue; a UTF-8 terminal
    // gets them in UTF-8.
    const auto labels = [](const char* lang) {
        return RunInChild([lang] {
                   static std::string tool;
                   tool = BinaryDir() + "/share/zorvo";
                   pToolPath = tool.data();
                   setenv("LANG", lang, 1);
                   pDrvCoreDB = NlsOpenDB("CoreString", 0);
                   // A page without a title: the catalogue's title.
                   if (!HtmlHelp("mem.html", kUntitled))
                       return;
                   TtyHelpBuildMenuItems();
                   std::printf("%s|%s|%c", HelpMenuItems[8].pText, Title().c_str(),
                               HelpMenuItems[8].Key);
               })
            .out;
    };
    EXPECT_EQ(labels("de_DE.UTF-8"), "~b Zur\xc3\xbc"
                                     "ck|Hilfe zu Zorvo|b");
    EXPECT_EQ(labels("de_DE"), "~b Zur\xfc"
                               "ck|Hilfe zu Zorvo|b");
}

TEST(HelpMenu, LongLabelsAndManyLinks) {
    std::string body;
    for (int i = 0; i < 150; ++i)
        body += "<a href=\"#x" + std::to_string(i) + "\">L" + std::to_string(i) + "</a> ";
    const std::string longLink = "<a href=\"#y\">" + std::string(200, 'w') + "</a>";
    static std::string many;
    many = "<html><body>" + body + "</body></html><html page=\"s\"><body>" + longLink +
           "</body></html>";
    const ChildResult r = InMenuChild([] {
        TtyHelpLines = 200; // every link an item of one screen
        TtyHelpCols = 80;
        if (!HtmlHelp("many.html", many.c_str()))
            return;
        TtyHelpBuildMenuItems();
        std::printf("%d %s %s %d\n", HelpMenuItemCnt, HelpMenuItems[150].pText,
                    HelpMenuItems[153].pText, HelpMenuItems[156].pText == nullptr);
        GoToTarget("#s");
        TtyHelpBuildMenuItems();
        std::printf("%d %zu %s\n", HelpMenuItemCnt, std::strlen(HelpMenuItems[1].pText),
                    HelpMenuItems[6].pText);
    });
    EXPECT_EQ(r.out, "157 L149 ~e Exit Help 1\n157 127 ~b Back\n");
}

TEST(HelpMenu, ALinkWrappedOverLinesIsALabelOfOneLine) {
    static std::string wrapped;
    wrapped = "<html><body>" + std::string(70, 'x') +
              " <a href=\"#t\">a link text that wraps</a></body></html>";
    const ChildResult r = InMenuChild([] {
        HtmlWrapWidth = 80;
        if (!HtmlHelp("wrapped.html", wrapped.c_str()))
            return;
        TtyHelpBuildMenuItems();
        std::printf("%s|%s", pCurrentPage->pText, HelpMenuItems[1].pText);
    });
    EXPECT_EQ(r.out, std::string(70, 'x') + " <a link\ntext that wraps>\n|a link text that wraps");
}

TEST(HelpMenu, PagesWrapToTheTerminalUnlessTheProgramSetAWidth) {
    const ChildResult r = InMenuChild([] {
        TtyHelpSetWidth(); // the terminal's 80 columns, short of the last
        std::printf("%d ", HtmlWrapWidth);
        HtmlWrapWidth = 50;
        TtyHelpSetWidth();
        std::printf("%d", HtmlWrapWidth);
    });
    EXPECT_EQ(r.out, "79 50");
}

TEST(HelpMenu, NothingWithoutATitleOrAReadableFile) {
    const ChildResult r = InMenuChild([] {
        TtyHtmlHelp("mem.html", kHelp, nullptr);
        TtyHtmlHelp(nullptr, kHelp, "t");
        TtyHtmlHelp("missing.html", nullptr, "t");
    });
    EXPECT_EQ(r.out, "Error in reading HTML file missing.html\n");
    EXPECT_EQ(r.status, 0);
}

TEST(HelpMenu, LinkBackContentsAndExitFromAProgramsMenu) {
    ScratchDir dir;
    static std::string path;
    path = dir.Write("help.html", kHelp);
    const ChildResult r = InMenuChild(
        [] {
            setenv("TERM", "dumb", 1);
            pTtyHtmlName = path.data();
            static char title[] = "test";
            pTtyHtmlTitle = title;
            static TextMenuItem items[] = {{.pText = "~q Quit", .Type = MENUITEM_EXIT}, {}};
            static TextMenu menu{"Printer", 0};
            menu.pItems = items;
            menu.Flags = MENUFLAG_HELP;
            RunMenu(&menu, nullptr, 1);
            std::printf("<left>");
        },
        "h\n1\nb\nc\n2\nb\nE\nq\n");
    const std::string& out = r.out;
    const std::string prompt = "Enter your selection: ";
    const std::string bar = " e) Exit Help             c) Contents              b) Back"
                            "                 \n";
    // The first page, page B after the link (no links), Back to the first,
    // Contents (the first), Next to other.html (missing: the page stays),
    // Back with nothing to go back to, Exit Help, then the menu again.
    std::vector<std::size_t> at;
    // The program's title, centred on a line of 80 columns.
    const std::string title = "\n\n" + std::string(38, ' ') + "test" + std::string(38, ' ') + "\n";
    for (std::size_t p = out.find(title); p != std::string::npos; p = out.find(title, p + 1))
        at.push_back(p);
    ASSERT_EQ(at.size(), 6u) << out;
    EXPECT_NE(out.find(" 1) To B \n 2) Next \n 3) Top \n\n" + bar + prompt, at[0]),
              std::string::npos);
    EXPECT_NE(out.find("Page B.", at[1]), std::string::npos);
    EXPECT_LT(out.find("\n\n" + bar + prompt, at[1]), at[2]); // no link items on page B
    EXPECT_NE(out.find(" 1) To B ", at[2]), std::string::npos);
    // The message stays on the screen of the page, above the commands.
    EXPECT_NE(out.find(" 3) Top \nError in reading file other.html \n\n" + bar + prompt, at[4]),
              std::string::npos);
    EXPECT_NE(out.find(prompt + "\n\nPrinter:\n\n q) Quit \n\n", at[5]), std::string::npos);
    EXPECT_TRUE(out.ends_with("<left>")) << out;
    EXPECT_EQ(r.status, 0);
}

// The screen the help menu shows, item by item: the page's lines, the
// line of lines, each link as "k) label", a message, "[Return]" for the item
// that Return chooses; the commands left out.
std::string Screen() {
    std::string out;
    for (int i = 0; HelpMenuItems && i < HelpMenuItemCnt && HelpMenuItems[i].pText; ++i) {
        const TextMenuItem& item = HelpMenuItems[i];
        if (item.Type == MENUITEM_BAR)
            break;
        if (item.Action == TtyHelpGotoLink && item.Mode == MENUMODE_HIDDEN)
            continue; // a link of another screenful
        if (item.Type == MENUITEM_TEXT)
            out += std::string(item.pText) + "\n";
        else if (item.Key == ' ')
            out += std::string(item.Mode == MENUMODE_HIDDEN ? "" : "(shown) ") + "[Return]\n";
        else
            out += std::to_string(item.Key) + ") " + item.pText + "\n";
    }
    return out;
}

// Return, as the menu chooses it: the item keyed by a blank; false when the
// screen has none.
bool Return() {
    for (int i = 0; HelpMenuItems && i < HelpMenuItemCnt && HelpMenuItems[i].pText; ++i)
        if (HelpMenuItems[i].Key == ' ' && HelpMenuItems[i].Action) {
            HelpMenuItems[i].Action(&HelpMenu, &HelpMenuItems[i]);
            return true;
        }
    return false;
}

// The help menu's item of link number k of the page.
TextMenuItem* LinkItem(int k) {
    for (int i = 0; HelpMenuItems && i < HelpMenuItemCnt && HelpMenuItems[i].pText; ++i)
        if (HelpMenuItems[i].Action == TtyHelpGotoLink && HelpMenuItems[i].Key == k)
            return &HelpMenuItems[i];
    return nullptr;
}

// A page of twenty lines: links on lines 2 (two of them), 5 and 11, and a
// named anchor on line 9; and a short page with links that lead nowhere.
const char kTwenty[] =
    "<html page=\"p\"><body>L1<br><a href=\"#a\">A</a> <a href=\"#b\">B</a><br>L3<br>L4<br>"
    "<a href=\"#c\">C</a><br>L6<br>L7<br>L8<br><a name=\"nine\"></a>L9<br>L10<br>"
    "<a href=\"#nine\">To nine</a><br>L12<br>L13<br>L14<br>L15<br>L16<br>L17<br>L18<br>L19<br>"
    "L20</body></html>"
    "<html page=\"a\"><body>Page A <a href=\"#gone\">Gone</a> <a href=\"nofile.html\">No file</a>"
    "</body></html>";

TEST(HelpMenu, ALongPageIsShownAScreenfulAtATimeWithItsLinks) {
    // A terminal of 13 lines leaves 6 to the page's lines and the links on
    // them, besides the title, the line of lines, the commands and the prompt.
    const ChildResult r = InMenuChild([] {
        TtyHelpLines = 13;
        TtyHelpCols = 80;
        if (!HtmlHelp("twenty.html", kTwenty))
            return;
        TtyHelpBuildMenuItems();
        do
            std::printf("%s----\n", Screen().c_str());
        while (Return());
    });
    EXPECT_EQ(r.out, "L1\n<A> <B>\nL3\nL4\n"
                     "-- Lines 1 to 4 of 20: <Return> for more --\n"
                     "1) A\n2) B\n[Return]\n----\n"
                     "<C>\nL6\nL7\nL8\nL9\n"
                     "-- Lines 5 to 9 of 20: <Return> for more --\n"
                     "3) C\n[Return]\n----\n"
                     "L10\n<To nine>\nL12\nL13\nL14\n"
                     "-- Lines 10 to 14 of 20: <Return> for more --\n"
                     "4) To nine\n[Return]\n----\n"
                     "L15\nL16\nL17\nL18\nL19\nL20\n"
                     "-- Lines 15 to 20 of 20: the end of the page --\n----\n");
}

TEST(HelpMenu, APageIsShownWholeOnlyWhenItFitsWithItsFrameOrNoTerminalPagesIt) {
    // The twenty lines and four link items take 24 lines; the title, the
    // bar and the prompt of a whole page 6 more.
    struct Case {
        int lines;         // chosen by the program, else 0: the terminal's
        bool terminal;     // whether standard output is a terminal
        const char* shown; // the line of lines, or "whole"
    };
    const Case cases[] = {
        {30, true, "whole"},
        {29, true, "-- Lines 1 to 18 of 20: <Return> for more --"},
        {29, false, "-- Lines 1 to 18 of 20: <Return> for more --"},
        {0, true, "-- Lines 1 to 13 of 20: <Return> for more --"}, // 80 x 24
        {0, false, "whole"},                                       // into a pipe
    };
    for (const Case& c : cases) {
        const ChildResult r = InMenuChild([&c] {
            textmenu::assumeTerminal = c.terminal;
            TtyHelpLines = c.lines;
            TtyHelpCols = c.lines ? 80 : 0;
            if (!HtmlHelp("twenty.html", kTwenty))
                return;
            TtyHelpBuildMenuItems();
            const std::string screen = Screen();
            const auto at = screen.find("\n-- Lines ");
            std::printf("%s",
                        at == std::string::npos
                            ? "whole"
                            : screen.substr(at + 1, screen.find('\n', at + 1) - at - 1).c_str());
        });
        EXPECT_EQ(r.out, c.shown) << c.lines << " lines, terminal " << c.terminal;
    }
}

TEST(HelpMenu, ALinkKeepsItsNumberOnEveryScreenful) {
    // Typed on the first screenful, the number of C (on the second) is
    // refused; on the second, C is listed and followed by that number.
    ScratchDir dir;
    static std::string path;
    path = dir.Write("twenty.html", kTwenty);
    const ChildResult r = InMenuChild(
        [] {
            setenv("TERM", "dumb", 1);
            TtyHelpLines = 13;
            TtyHelpCols = 80;
            TtyHtmlHelp(path.c_str(), nullptr, "test");
        },
        "3\n\n\n3\ne\n"); // 3, Return to go on, Return for more, 3, Exit Help
    const std::string& out = r.out;
    const std::size_t refused = out.find("Item 3 cannot be chosen now.");
    const std::size_t second = out.find("-- Lines 5 to 9 of 20: <Return> for more -- \n 3) C \n");
    const std::size_t followed = out.find("No page or anchor named c in twenty.html");
    EXPECT_NE(refused, std::string::npos) << out;
    EXPECT_LT(out.find("-- Lines 1 to 4 of 20: <Return> for more -- \n 1) A \n 2) B \n\n"), refused)
        << out;
    EXPECT_LT(refused, second) << out;
    EXPECT_LT(second, followed) << out;
    EXPECT_NE(followed, std::string::npos) << out;
    EXPECT_EQ(r.status, 0);
}

TEST(HelpMenu, ALineWithMoreLinksThanFitIsShownAgainWithTheRest) {
    static std::string page;
    page = "<html><body>Top<br>";
    for (int i = 1; i <= 9; ++i)
        page += "<a href=\"#x" + std::to_string(i) + "\">" + std::to_string(i) + "</a> ";
    page += "<br>";
    for (int i = 0; i < 20; ++i)
        page += "Filler<br>";
    page += "</body></html>";
    const ChildResult r = InMenuChild([] {
        TtyHelpLines = 13; // room for 6 lines and links
        TtyHelpCols = 80;
        if (!HtmlHelp("many.html", page.c_str()))
            return;
        TtyHelpBuildMenuItems();
        for (int k = 0; k < 3; ++k) {
            std::printf("%s----\n", Screen().c_str());
            Return();
        }
    });
    // The first screenful has no room for the line with nine links; the next
    // two show that line, each with what fits of its links.
    EXPECT_EQ(r.out, "Top\n"
                     "-- Lines 1 to 1 of 22: <Return> for more --\n"
                     "[Return]\n----\n"
                     "<1> <2> <3> <4> <5> <6> <7> <8> <9>\n"
                     "-- Lines 2 to 2 of 22: <Return> for more --\n"
                     "1) 1\n2) 2\n3) 3\n4) 4\n5) 5\n[Return]\n----\n"
                     "<1> <2> <3> <4> <5> <6> <7> <8> <9>\nFiller\n"
                     "-- Lines 2 to 3 of 22: <Return> for more --\n"
                     "6) 6\n7) 7\n8) 8\n9) 9\n[Return]\n----\n");
}

TEST(HelpMenu, LinksBackAndContentsOnALongPage) {
    const ChildResult r = InMenuChild([] {
        TtyHelpLines = 13;
        TtyHelpCols = 80;
        if (!HtmlHelp("twenty.html", kTwenty))
            return;
        TtyHelpBuildMenuItems();
        Return();
        Return();                                // the third screenful
        TtyHelpGotoLink(&HelpMenu, LinkItem(4)); // To nine: its line first
        std::printf("%s----\n", Screen().c_str());
        TtyHelpBack(&HelpMenu, nullptr); // the screenful the link was chosen on
        std::printf("%s----\n", Screen().c_str());
        TtyHelpContents(&HelpMenu, nullptr); // the page's top
        std::printf("%s----\n", Screen().c_str());
    });
    EXPECT_EQ(r.out, "L9\nL10\n<To nine>\nL12\nL13\n"
                     "-- Lines 9 to 13 of 20: <Return> for more --\n"
                     "4) To nine\n[Return]\n----\n"
                     "L10\n<To nine>\nL12\nL13\nL14\n"
                     "-- Lines 10 to 14 of 20: <Return> for more --\n"
                     "4) To nine\n[Return]\n----\n"
                     "L1\n<A> <B>\nL3\nL4\n"
                     "-- Lines 1 to 4 of 20: <Return> for more --\n"
                     "1) A\n2) B\n[Return]\n----\n");
}

TEST(HelpMenu, ALinkThatLeadsNowhereLeavesAMessageUntilTheNextSelection) {
    // A short page: all its links, the message below them.
    const ChildResult r = InMenuChild([] {
        if (!HtmlHelp("twenty.html", kTwenty))
            return;
        GoToTarget("#a");
        TtyHelpBuildMenuItems();
        TtyHelpGotoLink(&HelpMenu, LinkItem(1));
        std::printf("%s----\n", Screen().c_str());
        TtyHelpGotoLink(&HelpMenu, LinkItem(2));
        std::printf("%s----\n", Screen().c_str());
        TtyHelpBack(&HelpMenu, nullptr);
        std::printf("%s----\n", Screen().substr(0, 3).c_str());
    });
    EXPECT_EQ(r.out, "Page A <Gone> <No file>\n\n1) Gone\n2) No file\n"
                     "No page or anchor named gone in twenty.html\n----\n"
                     "Page A <Gone> <No file>\n\n1) Gone\n2) No file\n"
                     "Error in reading file nofile.html\n----\n"
                     "L1\n----\n");
}

TEST(HelpMenu, TheTitleIsTheProgramsThenThePagesThenTheCatalogues) {
    struct Case {
        const char* programTitle;
        const char* help;
        const char* title;
    } const cases[] = {
        {"menudemo", kHelp, "menudemo"},
        {nullptr, kHelp, "First"},
        {"", kHelp, "First"},
        {nullptr, "<html><head><title> Two\n words </title></head><body>x</body></html>",
         "Two words"},
        {nullptr, kUntitled, "Zorvo Help"},
    };
    for (const Case& c : cases) {
        const ChildResult r = InMenuChild([&c] {
            static std::string title;
            title = c.programTitle ? c.programTitle : "";
            pTtyHtmlTitle = c.programTitle ? title.data() : nullptr;
            if (!HtmlHelp("mem.html", c.help))
                return;
            TtyHelpBuildMenuItems();
            // Centred on a line of 80 columns, blanks after it too.
            std::printf("%s|%zu", Title().c_str(), std::strlen(HelpMenu.pTitle));
        });
        EXPECT_EQ(r.out, std::string(c.title) + "|80");
    }
}

TEST(HelpMenu, TheLinesAndTheMessagesInTheUsersLanguage) {
    // ISO 8859-1 in the catalogue, UTF-8 for a UTF-8 terminal.
    const ChildResult r = RunInChild([] {
        static std::string tool;
        tool = BinaryDir() + "/share/zorvo";
        pToolPath = tool.data();
        setenv("LANG", "de_DE.UTF-8", 1);
        pDrvCoreDB = NlsOpenDB("CoreString", 0);
        TtyHelpLines = 13;
        TtyHelpCols = 80;
        if (!HtmlHelp("twenty.html", kTwenty))
            return;
        TtyHelpBuildMenuItems();
        std::printf("%s", HelpMenuItems[1].pText);
        GoToTarget("#a");
        TtyHelpBuildMenuItems();
        TtyHelpGotoLink(&HelpMenu, LinkItem(1));
        std::printf("|%s", HelpMenuItems[3].pText);
    });
    EXPECT_EQ(r.out, "-- Zeilen 1 bis 4 von 20: <Return> f\xc3\xbcr mehr --"
                     "|Keine Seite und kein Anker namens gone in twenty.html");
}

} // namespace
