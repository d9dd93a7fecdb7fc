// The menu model: keys and values prepared by InitMenu, the state list of pick
// items, name checks, state formats (including cycles and targets outside the
// menu), conditions and the choice of a submenu, texts from the catalogue.
#include "menu_support.h"
#include <zorvo/MemMgr.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the text-menu model by running each case in a child process and comparing what it prints
// with the expected text. InMenuChild and RunInChild return a ChildResult whose out holds the
// child's printed text and whose status holds its exit status. Most tests build a TextMenuItem
// array that ends in an item with a null pText, attach it to a TextMenu through pItems, and call
// InitMenu before the function under test. Where InitMenu allocates text values, FreeMenu is
// called afterwards. ApplyFormat runs one state format over a list of pick values, and the
// catalogue test first imports a message store with the xdb tool.
int Quiet(TextMenu*, TextMenuItem*) {
    return 0;
}

// Every item except the text and blank ones gets a key, numbered 1 to 5 in order. A "~x" prefix
// gives the character code of x instead, so 'e' gives 101 and 'n' gives 110, and the longest text
// is 7 characters.
TEST(MenuModel, KeysLengthsAndStartValues) {
    const ChildResult r = InMenuChild([] {
        // A leading '_' marks a shown state and a blank marks a hidden one, and states count from
        // 0, so state 1, " two", is hidden here.
        char states[] = "_one, two,_three";
        // The seventh initializer is the start value, which InitMenu copies into Value: 2.5 for
        // Ratio and "lp0" for Name.
        TextMenuItem items[] = {
            {"Heading", MENUITEM_TEXT},
            {"~e Exit", MENUITEM_EXIT},
            {"Foo", MENUITEM_ACTION, 0, nullptr, nullptr, nullptr, 0, 0, 0, Quiet},
            {"", MENUITEM_BLANK},
            {"Hidden", MENUITEM_INTEGER, MENUMODE_HIDDEN, nullptr, nullptr, nullptr, 7},
            {"Pick", MENUITEM_PICKONE, 0, nullptr, states, nullptr, 1},
            {"Ratio", MENUITEM_FLOAT, 0, nullptr, nullptr, nullptr, 2.5f},
            {"~n Name", MENUITEM_NAME, 0, nullptr, nullptr, nullptr, "lp0"},
            {"Many", MENUITEM_PICKMANY, 0, nullptr, states},
            {nullptr},
        };
        TextMenu menu{"Main", 0};
        menu.pItems = items;
        const int longest = InitMenu(&menu);
        std::printf("longest %d\n", longest);
        // The loop stops at the terminating item, whose pText is null.
        for (const TextMenuItem& item : items) {
            if (!item.pText)
                break;
            std::printf("%s: key %d len %d\n", item.pText, item.Key, item.TextLen);
        }
        // The hidden default state 2 moves on to the next shown one.
        std::printf("pick %d prev %d count %d\n", items[5].Value.Int(), items[5].PrevValue,
                    items[5].StateCount);
        std::printf("float %.2f text %s many %d/%d\n", static_cast<double>(items[6].Value.Float()),
                    items[7].Value.Text(), items[8].Default.Int(), items[8].Value.Int());
        FreeMenu(&menu);
        // After FreeMenu, the name item's text value reads as a null pointer.
        std::printf("freed %s\n", items[7].Value.Ptr() ? "no" : "yes");
    });
    EXPECT_EQ(r.out, "longest 7\n"
                     "Heading: key 0 len 7\n"
                     "~e Exit: key 101 len 7\n"
                     "Foo: key 1 len 3\n"
                     ": key 0 len 0\n"
                     "Hidden: key 2 len 6\n"
                     "Pick: key 3 len 4\n"
                     "Ratio: key 4 len 5\n"
                     "~n Name: key 110 len 7\n"
                     "Many: key 5 len 4\n"
                     "pick 2 prev 1 count 3\n"
                     "float 2.50 text lp0 many 1/1\n"
                     "freed yes\n");
    EXPECT_EQ(r.status, 0);
}

TEST(MenuModel, StateMarkersAndHiddenStates) {
    const ChildResult r = InMenuChild([] {
        char states[] = "_a,_b,_c";
        TextMenuItem item{"Pick", MENUITEM_PICKONE, 0, nullptr, states, nullptr, 1};
        item.StateCount = 3;
        item.Value = 1;
        // Hiding state 1 turns its '_' into a blank, and because it is the current value, Value
        // moves to 2 and PrevValue keeps 1.
        HideStateSelection(&item, 1);
        std::printf("[%s] value %d prev %d\n", states, item.Value.Int(), item.PrevValue);
        // Out-of-range indexes leave the state text unchanged, as the second printed line shows.
        HideStateSelection(&item, 3);  // past the last state
        HideStateSelection(&item, -1); // nothing
        std::printf("[%s]\n", states);
        ShowStateSelection(&item, 1);
        std::printf("[%s]\n", states);
        // Every state hidden: the value goes round once and stays.
        char hidden[] = " a, b, c";
        TextMenuItem all{"All", MENUITEM_PICKONE, 0, nullptr, hidden, nullptr, 1};
        TextMenuItem items[] = {all, {nullptr}};
        TextMenu menu{"M", 0};
        menu.pItems = items;
        InitMenu(&menu);
        // With no state shown, Value stays at 1 and pStateText points at that state's text, " b".
        std::printf("all hidden: value %d state '%s'\n", items[0].Value.Int(), items[0].pStateText);
    });
    EXPECT_EQ(r.out, "[_a, b,_c] value 2 prev 1\n"
                     "[_a, b,_c]\n"
                     "[_a,_b,_c]\n"
                     "all hidden: value 1 state ' b'\n");
}

TEST(MenuModel, TextBuffersHoldAtMost255Characters) {
    const ChildResult r = InMenuChild([] {
        // The 300-character start value is cut to 255 characters in the buffer InitMenu makes.
        static const std::string longText(300, 'x');
        TextMenuItem items[] = {
            {"Text", MENUITEM_TEXTENTRY, 0, nullptr, nullptr, nullptr, longText.c_str()},
            {"None", MENUITEM_TEXTENTRY},
            {nullptr},
        };
        TextMenu menu{"M", 0};
        menu.pItems = items;
        InitMenu(&menu);
        // An entry item with no start value still gets a buffer, empty rather than null.
        std::printf("%zu [%s]\n", std::strlen(items[0].Value.Text()), items[1].Value.Text());
        FreeMenu(&menu);
    });
    EXPECT_EQ(r.out, "255 []\n");
}

TEST(MenuModel, TestNamesAndFindByType) {
    // The second argument, a newline, answers the Return prompt that TestNames prints when it
    // finds an empty name.
    const ChildResult r = InMenuChild(
        [] {
            TextMenuItem items[] = {
                {"Name", MENUITEM_NAME, 0, nullptr, nullptr, nullptr, "lp0"},
                {"Other", MENUITEM_NAME},
                {"Apply", MENUITEM_APPLY},
                {nullptr},
            };
            TextMenu menu{"M", 0};
            menu.pItems = items;
            InitMenu(&menu);
            std::printf("found %s, none %s\n", FindTextMenuItem(&menu, MENUITEM_APPLY)->pText,
                        FindTextMenuItem(&menu, MENUITEM_FLOAT) ? "yes" : "null");
            // The unset "Other" name makes TestNames print its message and return 0. The message
            // has no trailing newline, so "|empty" follows it on the same line.
            const int empty = TestNames(&menu);
            std::printf("|empty %d\n", empty);
            items[1].Mode = MENUMODE_HIDDEN; // the scan ends at a hidden item
            std::printf("hidden first %d\n", TestNames(&menu));
            items[1].Mode = MENUMODE_DIMMED; // a dimmed name is not asked for
            std::printf("dimmed %d\n", TestNames(&menu));
            items[1].Mode = MENUMODE_NORMAL;
            // This writes into the text buffer that InitMenu allocated for the item.
            std::strcpy(items[1].Value.Text(), "x");
            std::printf("all set %d\n", TestNames(&menu));
            FreeMenu(&menu);
        },
        "\n");
    EXPECT_EQ(r.out, "found Apply, none null\n"
                     "\nAll names must be set before applying setup.\nPress <Return> to continue"
                     "|empty 0\nhidden first 1\ndimmed 1\nall set 1\n");
}

// ---------------------------------------------------------------------------
// State formats.

// Item 0 is a pick item with the format; items 1 to 3 integers 10, 20, 30.
// Applies the format for each value in turn and shows modes and values.
std::string ApplyFormat(const char* format, const std::vector<int>& values) {
    // The child's output is returned only when it exits with status 0; otherwise the status number
    // is returned, so a crash shows as a mismatch rather than as text.
    const ChildResult r = InMenuChild([format, &values] {
        char states[] = "_a,_b,_c";
        TextMenuItem items[] = {
            {"Pick", MENUITEM_PICKONE, 0, nullptr, states, nullptr, 0, 0, 0, nullptr, 0, format},
            {"I1", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 10, 10},
            {"I2", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 20, 20},
            {"I3", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 30, 30},
            {nullptr},
        };
        TextMenu menu{"M", 0};
        menu.pItems = items;
        const char* separator = "";
        for (const int v : values) {
            // Each value is set before the format is processed. The printed modes, 0 normal and 2
            // hidden, show the effect: with "H1{2,3}", value 1 hides items 2 and 3, and value 0
            // returns them to mode 0.
            items[0].Value = v;
            ProcessStateFormat(&menu, 0);
            std::printf("%s%d%d%d %d %d %d", separator, items[1].Mode, items[2].Mode, items[3].Mode,
                        items[1].Value.Int(), items[2].Value.Int(), items[3].Value.Int());
            separator = " / ";
        }
    });
    return r.status == 0 ? r.out : "status " + std::to_string(r.status);
}

TEST(MenuStateFormat, GroupsTable) {
    // The 90 semicolons push the final "1" past the first 79 characters of the group's values.
    // Value 1 therefore no longer matches, while the leading 9 still does.
    const std::string longValues =
        "9" + std::string(90, ';') + "1"; // the 1 lies past 79 characters
    const std::string longGroup = "H" + longValues + "{1}";
    struct Case {
        std::string format;
        std::vector<int> values;
        const char* shown;
    } const cases[] = {
        {"H1{2,3}", {1, 0}, "022 10 20 30 / 000 10 20 30"},
        {"N0;2{1} H1{3}", {2, 1}, "100 10 20 30 / 002 10 20 30"},
        {"N*{1.2}", {2}, "110 10 20 30"},
        {"H3;*{1}", {1}, "000 10 20 30"}, // a "*" counts only where a number starts
        // "S": set and save, restore once, then leave alone.
        {"S0{2,9}", {0, 1, 1}, "000 10 9 30 / 000 10 20 30 / 000 10 20 30"},
        {"S1{2.5,3.7}", {1}, "000 10 5 7"},
        // Targets outside the menu are ignored.
        {"H1{99,4,-1,3}", {1}, "002 10 20 30"},
        {"S1{9,5} N1{7}", {1}, "000 10 20 30"},
        {"X1{1} H1{2}", {1}, "020 10 20 30"}, // an unknown op has no effect
        {longGroup, {1}, "000 10 20 30"},
        {longGroup, {9}, "200 10 20 30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyFormat(c.format.c_str(), c.values), c.shown) << c.format;
}

TEST(MenuStateFormat, ReevaluationStopsAtACycle) {
    const ChildResult r = InMenuChild([] {
        static char statesA[] = "_x,_y";
        static char statesB[] = "_x,_y";
        // The lambdas capture nothing, so they convert to the item action pointer. Each prints a
        // letter to record the order in which actions run.
        const auto a = [](TextMenu*, TextMenuItem*) { return std::printf("A "), 0; };
        const auto b = [](TextMenu*, TextMenuItem*) { return std::printf("B "), 0; };
        TextMenuItem items[] = {
            {"A", MENUITEM_PICKONE, 0, nullptr, statesA, nullptr, 1, 0, 0, a, 0, "P1{1} P*{0}"},
            {"B", MENUITEM_PICKONE, 0, nullptr, statesB, nullptr, 1, 0, 0, b, 0, "H1{2} P*{0}"},
            {"I", MENUITEM_INTEGER},
            {nullptr},
        };
        TextMenu menu{"M", 0};
        menu.pItems = items;
        InitMenu(&menu);
        std::printf("| hidden %d\n", items[2].Mode);
    });
    // Item A re-evaluates B (whose "P" back to A stops), B's action runs; A's
    // own "P" to itself stops. Then B re-evaluates A, whose "P" to B stops.
    EXPECT_EQ(r.out, "B A | hidden 2\n");
    EXPECT_EQ(r.status, 0);
}

TEST(MenuStateFormat, TestFormatStateValues) {
    // TestFormatState returns 1 when the value is one of the semicolon-separated numbers. It
    // compares whole numbers, so "12" does not match 1, and "*" matches any value.
    EXPECT_EQ(TestFormatState("1;2;3", 2), 1);
    EXPECT_EQ(TestFormatState("1;2;3", 4), 0);
    EXPECT_EQ(TestFormatState("12", 1), 0);
    EXPECT_EQ(TestFormatState("*", 77), 1);
    EXPECT_EQ(TestFormatState("", 0), 0);
    EXPECT_EQ(TestFormatState(";5", 0), 0); // no number where none is written
    // An 11-digit number does not match -1.
    EXPECT_EQ(TestFormatState("99999999999", -1), 0);
}

// ---------------------------------------------------------------------------
// Conditions.

TEST(MenuCondition, Table) {
    const ChildResult r = InMenuChild([] {
        TextMenuItem items[] = {
            {"A", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 1, 1},
            {"B", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 2, 2},
            {"C", MENUITEM_INTEGER, MENUMODE_DIMMED, nullptr, nullptr, nullptr, 3, 3},
            {"Sub", MENUITEM_SUBMENU},
            {nullptr},
        };
        TextMenu menu{"M", 0};
        menu.pItems = items;
        // The 1000-deep nesting and the 93-character term both evaluate to 0 in the expected
        // output.
        const std::string deep = std::string(1000, '(') + "0.1" + std::string(1000, ')');
        const std::string longTerm = std::string(90, '0') + "0.1";
        const char* const conditions[] = {
            "0.1&1.2",
            "0.1&1.3",
            "!(0.1|0.2)",
            "!(0.5|0.2)",
            "0.1A",
            "2.3A",
            "2.3",
            "-3.1",
            "-1.3",
            "+1.0",
            "99.1",
            "-9.1",
            "",
            "abc",
            "1",
            "0.1|1.9&1.5",
            "1.9&0.1|0.1",
            ")0.1",
            "(0.1",
            "0.2|",
            "0.1|(1.9&(2.3))&1.2",
            "0.9&!(1.2|99.1)|0.1",
            deep.c_str(),
            longTerm.c_str(),
            "+9223372036854775807.1", // past every item, without overflowing
            "+99999999999999999999.1",
            "0.99999999999",
            "0. 1", // the state value as scanf reads it: blanks and a sign before it
            "0.+1",
            "0.-1",
        };
        // Terms are "item.state" pairs joined by & and |, evaluated left to right with no
        // precedence. "0.1|1.9&1.5" is (1|0)&0, which gives 0. A leading '-' negates a term, so
        // "-1.3" is 1 because B holds 2, while an item past the menu gives 0 even when negated, as
        // "-9.1" shows.
        for (const char* c : conditions)
            std::printf("%d", TestStateCondition(&menu, c, 3));
        // TestState gives 2 for the true term on dimmed item C and 1 for the true terms on items
        // that are not dimmed. "4.0" names the terminating index and gives 0.
        std::printf(" terms %d%d%d%d\n", TestState(&menu, "1.2", 3), TestState(&menu, "2.3", 3),
                    TestState(&menu, "-2.2", 3), TestState(&menu, "4.0", 3));
    });
    EXPECT_EQ(r.out, "100101111000000011101100000110 terms 1210\n");
}

TEST(MenuCondition, ValidateMenuChoosesTheSubmenu) {
    const ChildResult r = InMenuChild([] {
        static TextMenu subA{"First", 0};
        static TextMenu subB{"Second", 0};
        static TextMenu* subs[] = {&subA, &subB};
        TextMenuItem items[] = {
            {"Kind", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 1, 1},
            {"Chosen", MENUITEM_SUBMENU, 0, nullptr, nullptr, nullptr, 0, subs, 0, nullptr, 0,
             "0.1 -1.2"},
            {"Plain", MENUITEM_SUBMENU, 0, nullptr, nullptr, nullptr, 0, &subB},
            {nullptr},
        };
        TextMenu menu{"M", 0};
        menu.pItems = items;
        // The lambda turns a ValidateMenu result into the chosen submenu's title, or "0" when no
        // submenu is chosen.
        const auto name = [&menu](int index) {
            TextMenu* const m = ValidateMenu(&menu, index).Menu();
            return m ? m->pTitle : "0";
        };
        std::printf("%s ", name(1));
        items[0].Value = 2;
        std::printf("%s ", name(1));
        items[0].Value = 3;
        std::printf("%s ", name(1));
        items[0].Value = 1;
        items[1].Mode = MENUMODE_DIMMED;
        // The expected text shows no submenu for the dimmed Chosen item and none for index 7, past
        // the items. Plain holds a single menu pointer and needs no condition, so it always yields
        // Second.
        std::printf("%s %s %s\n", name(1), name(2), name(7));
    });
    EXPECT_EQ(r.out, "First Second 0 0 Second 0\n");
}

// ---------------------------------------------------------------------------
// Texts from the catalogue.

TEST(MenuModel, TextsFromTheCatalogue) {
    ScratchDir dir;
    const std::string source =
        dir.Write("long.msg", "25_1000 \"Press <Return> to continue\"\n25_9000 \"" +
                                  std::string(200, 'L') + "\"\n25_9001 \"Copies\"\n");
    // The catalogue store goes under db/en_US in the scratch directory, and OpenEnglishCatalogue
    // later reads it from there.
    const std::string store = dir / "db/en_US/CoreString.xdb";
    ASSERT_EQ(std::system(("mkdir -p " + dir / "db/en_US").c_str()), 0);
    ASSERT_EQ(std::system((BinaryDir() + "/bin/xdb import " + store + " " + source).c_str()), 0);
    // RunInChild is used here instead of InMenuChild, so the catalogue is opened inside the child
    // and nothing carries over to other tests.
    const ChildResult r = RunInChild([&dir] {
        OpenEnglishCatalogue(dir.path());
        char* text = nullptr;
        NlsTtyMenuCvt(&text, 1000);
        std::printf("[%s]\n", text);
        // The items start zeroed, so their text pointers are null until the conversions fill them.
        TextMenuItem items[2] = {};
        // Keys 9000 and 9001 fill the texts of the two items in turn. The 200-character message
        // comes back cut to 127 characters.
        NlsTtyMenuItemCvt(items, 9000, 2);
        std::printf("%zu %s\n", std::strlen(items[0].pText), items[1].pText);
        NlsTtyMenuItemPromptCvt(items, 9001, 1);
        // No message 9002 exists, so the states field receives the key's own text, "25_9002".
        NlsTtyMenuItemStateCvt(items, 9002, 1);
        std::printf("%s %s\n", items[0].pPrompt, items[0].pStates);
    });
    // A message longer than the 127 characters of the item fetches is cut; a
    // missing one gives its key.
    EXPECT_EQ(r.out, "[Press <Return> to continue]\n127 Copies\nCopies 25_9002\n");
}

} // namespace
