// The menu as the user sees it: every item type, title styles, letter and
// numbered keys, dimmed and hidden items, dotted leaders and values, menu bars
// and the closing prompt.
#include "menu_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

int Nothing(TextMenu*, TextMenuItem*) {
    return 0;
}

TEST(MenuPrint, EveryItemType) {
    const ChildResult r = InMenuChild([] {
        static char paper[] = "_Letter,_A4, Legal";
        // A terminal that holds the whole menu.
        setenv("LINES", "40", 1);
        static char trays[] = "_Tray 1,_Tray 2,_Tray 3";
        static TextMenu queue{"Queue settings", 0};
        static TextMenuItem items[] = {
            {"Printer setup", MENUITEM_TEXT},
            {"Copies", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 2},
            {"Paper", MENUITEM_PICKONE, 0, nullptr, paper, nullptr, 1},
            {"Trays", MENUITEM_PICKMANY, 0, nullptr, trays, nullptr, 0, 5},
            {"Name", MENUITEM_NAME, 0, nullptr, nullptr, nullptr, "lp0"},
            {"Note", MENUITEM_TEXTENTRY},
            {"Scale", MENUITEM_FLOAT, 0, nullptr, nullptr, nullptr, 1.5f},
            {"Dimmed", MENUITEM_INTEGER, MENUMODE_DIMMED, nullptr, nullptr, nullptr, 9},
            {"Hidden", MENUITEM_INTEGER, MENUMODE_HIDDEN},
            {"Hidden text", MENUITEM_TEXT, MENUMODE_HIDDEN},
            {"", MENUITEM_BLANK},
            {"Queue", MENUITEM_SUBMENU, 0, nullptr, nullptr, nullptr, 0, &queue},
            {"None", MENUITEM_SUBMENU},
            {"Run test", MENUITEM_ACTION, 0, nullptr, nullptr, nullptr, 0, 0, 0, Nothing},
            {"~a Apply", MENUITEM_APPLY},
            {"~q Quit", MENUITEM_EXIT},
            {nullptr},
        };
        TextMenu menu{"Printer", 0};
        menu.pItems = items;
        menu.Flags = MENUFLAG_STORE | MENUFLAG_HELP;
        const int width = InitMenu(&menu);
        std::printf("=%d\n", PrintMenu(&menu, width, 7));
        // A hidden current state shows no state; a pick-many value 1 shows none.
        items[2].Value = 2;
        items[3].Value = 1;
        menu.Flags = MENUFLAG_COMPACT | MENUFLAG_NOEMPTYEXIT;
        menu.TitleStyle = 3;
        std::printf("=%d\n", PrintMenu(&menu, width, 7));
    });
    const std::string body = " 1) Copies ....... [2]\n\n"
                             " 2) Paper ........ [2. A4]\n\n"
                             " 3) Trays ........ [Tray 1, Tray 3]\n\n"
                             " 4) Name ......... [lp0]\n\n"
                             " 5) Note ......... []\n\n"
                             " 6) Scale ........ [1.500]\n\n"
                             "    Dimmed ....... [9]\n\n"
                             " 8)  \n\n"
                             " 9) Queue settings \n\n"
                             "11) Run test \n\n"
                             " a) Apply \n\n"
                             " q) Quit \n\n";
    EXPECT_EQ(r.out, "\x1b[H\x1b[J\nPrinter:\n\nPrinter setup \n\n" + body +
                         // The prompt wraps between words at the terminal's 80 columns.
                         "Enter your selection or s for store settings in a file or h for help or\n"
                         "<Return> to exit: =16\n"
                         "\x1b[H\x1b[JPrinter setup \n"
                         " 1) Copies ....... [2]\n"
                         " 2) Paper ........ [ ]\n"
                         " 3) Trays ........ [none]\n"
                         " 4) Name ......... [lp0]\n"
                         " 5) Note ......... []\n"
                         " 6) Scale ........ [1.500]\n"
                         "    Dimmed ....... [9]\n"
                         " 8)  \n"
                         " 9) Queue settings \n"
                         "11) Run test \n"
                         " a) Apply \n"
                         " q) Quit \n"
                         "Enter your selection: =16\n");
    EXPECT_EQ(r.status, 0);
}

TEST(MenuPrint, TitleStyles) {
    const ChildResult r = InMenuChild([] {
        static TextMenuItem items[] = {{"Only", MENUITEM_TEXT}, {nullptr}};
        TextMenu menu{"Twenty character tit", 1};
        menu.pItems = items;
        menu.Flags = MENUFLAG_NOEMPTYEXIT | MENUFLAG_COMPACT;
        for (const int style : {1, 2}) {
            menu.TitleStyle = style;
            PrintMenu(&menu, 4, 20);
            std::printf("|");
        }
        menu.pTitle = "Line one\nLine two";
        PrintMenu(&menu, 4, 8);
    });
    const std::string tail = "Only \nEnter your selection: ";
    EXPECT_EQ(r.out, "\x1b[H\x1b[J\n" + std::string(30, ' ') + "Twenty character tit\n\n" + tail +
                         "|\x1b[H\x1b[J\n" + std::string(60, ' ') + "Twenty character tit\n\n" +
                         tail + "|\x1b[H\x1b[J\n" + std::string(72, ' ') +
                         "Line one\nLine two\n\n" + tail);
}

TEST(MenuPrint, MenuBars) {
    const ChildResult r = InMenuChild([] {
        static TextMenuItem items[] = {
            {"Commands", MENUITEM_TEXT},
            {"", MENUITEM_BAR, 0, nullptr, nullptr, nullptr, 0, 3},
            {"Start", MENUITEM_ACTION},
            {"Stop", MENUITEM_ACTION},
            {"~r Restart", MENUITEM_ACTION},
            {"Hidden", MENUITEM_ACTION, MENUMODE_HIDDEN},
            {"A label much too long for its cell", MENUITEM_ACTION},
            {"Status", MENUITEM_ACTION},
            {nullptr},
        };
        TextMenu menu{"Bars", 3};
        menu.pItems = items;
        menu.Flags = MENUFLAG_NOEMPTYEXIT;
        InitMenu(&menu);
        std::printf("=%d\n", PrintMenu(&menu, 10, 4));
        // The help menu's bar: a one-column bar heading a bar of three letter cells.
        static TextMenuItem help[] = {
            {"Page text", MENUITEM_TEXT},
            {"", MENUITEM_BAR, 0, nullptr, nullptr, nullptr, 0, 1},
            {"", MENUITEM_BAR, 0, nullptr, nullptr, nullptr, 0, 3},
            {"~e Exit Help", MENUITEM_EXIT},
            {"~c Contents", MENUITEM_ACTION},
            {"~b Back", MENUITEM_ACTION},
            {nullptr},
        };
        TextMenu helpMenu{"Zorvo Help", 1};
        helpMenu.pItems = help;
        helpMenu.Flags = 0x01c1;
        InitMenu(&helpMenu);
        std::printf("=%d\n", PrintMenu(&helpMenu, 12, 10));
    });
    const auto cell = [](const std::string& head) {
        return head + std::string(25 - head.size(), ' ');
    };
    EXPECT_EQ(r.out,
              "\x1b[H\x1b[JCommands \n\n" + cell(" 1) Start") + cell(" 2) Stop") +
                  cell(" r) Restart") + "\n 4) A label much too lon \n" + cell(" 5) Status") +
                  "\n\nEnter your selection: =8\n"
                  "\x1b[H\x1b[J\n" +
                  std::string(35, ' ') + "Zorvo Help\n\nPage text \n\n" + cell(" e) Exit Help") +
                  cell(" c) Contents") + cell(" b) Back") + "\nEnter your selection: =6\n");
}

// A text bar shows the text items after it in its columns, without keys.
TEST(MenuPrint, TextBar) {
    const ChildResult r = InMenuChild([] {
        static TextMenuItem items[] = {
            {"", MENUITEM_TEXTBAR, 0, nullptr, nullptr, nullptr, 0, 2},
            {"Left column", MENUITEM_TEXT},
            {"Right column", MENUITEM_TEXT},
            {"Next", MENUITEM_ACTION},
            {nullptr},
        };
        TextMenu menu{"Bars", 3};
        menu.pItems = items;
        menu.Flags = MENUFLAG_NOEMPTYEXIT | MENUFLAG_COMPACT;
        InitMenu(&menu);
        std::printf("=%d\n", PrintMenu(&menu, 4, 4));
    });
    EXPECT_EQ(r.out, "\x1b[H\x1b[JLeft column" + std::string(28, ' ') + "Right column" +
                         std::string(27, ' ') + "\n 1) Next \nEnter your selection: =4\n");
}

} // namespace

namespace {

// A menu of 23 lines on a terminal of 40 x 12: a screenful at a time, each
// with the line that says which lines it shows; Return shows the next, the
// last is filled with the lines before it and ends with the prompt; a
// selection typed at any screenful is taken, and the menu starts again at
// its top. Into a pipe the whole menu is written at once.
std::string RunLongMenu(bool terminal, const char* input) {
    const ChildResult r = InMenuChild(
        [terminal] {
            setenv("TERM", "dumb", 1);
            setenv("COLUMNS", "40", 1);
            setenv("LINES", "12", 1);
            textmenu::assumeTerminal = terminal;
            static TextMenuItem items[] = {
                {"Item 1", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 1},
                {"Item 2", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 2},
                {"Item 3", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 3},
                {"Item 4", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 4},
                {"Item 5", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 5},
                {"Item 6", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 6},
                {"Item 7", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 7},
                {"Item 8", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 8},
                {"~q Quit", MENUITEM_EXIT},
                {nullptr},
            };
            static TextMenu menu{"Long", 0};
            menu.pItems = items;
            menu.Flags = MENUFLAG_KEEPVALUES;
            RunMenu(&menu, nullptr, 1);
            std::printf("|%d\n", items[1].Value.Int());
        },
        input);
    return r.out;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(MenuPrint, ALongMenuAScreenfulAtATime) {
    // The clear of a terminal that cannot clear is a line feed.
    const std::string first = "\n\nLong:\n\n 1) Item 1 . [1]\n\n 2) Item 2 . [2]\n\n"
                              " 3) Item 3 . [3]\n\n 4) Item 4 . [4]\n"
                              "-- Lines 1 to 10 of 23: <Return> for\nmore -- ";
    const std::string second = "\n\n 5) Item 5 . [5]\n\n 6) Item 6 . [6]\n\n 7) Item 7 . [7]\n\n"
                               " 8) Item 8 . [8]\n\n q) Quit \n"
                               "-- Lines 11 to 20 of 23: <Return> for\nmore -- ";
    const std::string last = "\n 5) Item 5 . [5]\n\n 6) Item 6 . [6]\n\n 7) Item 7 . [7]\n\n"
                             " 8) Item 8 . [8]\n\n q) Quit \n\n"
                             "Enter your selection or <Return> to\nexit: ";
    // Return, Return, a selection on the last screenful, then q typed on
    // the first screenful of the menu drawn again.
    const std::string out = RunLongMenu(true, "\n\n2 5\nq\n");
    EXPECT_EQ(out.substr(0, first.size() + second.size() + last.size()), first + second + last)
        << out;
    EXPECT_EQ(Count(out, "-- Lines 1 to 10 of 23"), 2u) << out;
    EXPECT_EQ(out.substr(out.size() - 3), "|5\n") << out;
    // A blank line is Return; end of input at a screenful ends as at the
    // prompt.
    EXPECT_EQ(Count(RunLongMenu(true, "  \n q\n"), "-- Lines 11 to 20 of 23"), 1u);
    // Into a pipe: no screenfuls.
    const std::string piped = RunLongMenu(false, "2 6\nq\n");
    EXPECT_EQ(Count(piped, "-- Lines"), 0u) << piped;
    EXPECT_EQ(piped.substr(piped.size() - 3), "|6\n") << piped;
}

} // namespace
