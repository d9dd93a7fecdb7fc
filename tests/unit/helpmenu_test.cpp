// The help menu: its items built from the current page (the page text, one
// item per link, the command bar), long labels and many links, and the whole
// dialogue as a user drives it: a link, Back, Contents, Exit Help, and "h"
// from a program's menu.
#include "html_test_support.h"
#include "menu_support.h"
#include <zorvo/HelpTty.h>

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
    const std::string title = "\f\n" + std::string(38, ' ') + "test" + std::string(38, ' ') + "\n";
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
    EXPECT_NE(out.find(prompt + "\f\nPrinter:\n\n q) Quit \n\n", at[5]), std::string::npos);
    EXPECT_TRUE(out.ends_with("<left>")) << out;
    EXPECT_EQ(r.status, 0);
}

} // namespace
