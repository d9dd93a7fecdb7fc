// The menu loop as a user drives it through standard input: selections by
// number and letter with an option on the line, toggles, entries, pick screen
// answers, submenus, the leave dialogue with and without the save question,
// the store commands, and the end of input at each kind of question.
#include "menu_support.h"
#include <zorvo/Dbm.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A menu child as a program is: its name "test", a terminal without clear,
// the pick screens on 80 x 24.
ChildResult InLoopChild(const std::function<void()>& fn, std::string_view input = {}) {
    return InMenuChild(
        [&fn] {
            static char name[] = "test";
            my_name = name;
            setenv("COLUMNS", "80", 1);
            setenv("LINES", "24", 1);
            setenv("TERM", "dumb", 1);
            // A program closes its catalogue however it ends (the end of
            // input ends it through exit).
            std::atexit([] { DbTClose(pDrvCoreDB); });
            fn();
        },
        input);
}

int actions = 0;
int Count(TextMenu*, TextMenuItem*) {
    ++actions;
    return 0;
}
void Applied(TextMenu*) {
    std::printf("<applied>");
}
void Shown(TextMenu*) {
    std::printf("<shown>");
}

// A small printer menu: a name, a text, a two-state toggle, a three-state
// pick-one, a pick-many, an integer, a submenu and a quit letter.
struct Fixture {
    char toggle[32] = "_Off,_On";
    char trays[64] = "_Auto,_Tray 1,_Tray 2";
    char finish[64] = "_None,_Staple,_Punch,_Fold";
    TextMenuItem subItems[2] = {
        {.pText = "Note", .Type = MENUITEM_TEXTENTRY, .pPrompt = "Note"},
        {},
    };
    TextMenu sub{"Trays", 0};
    TextMenuItem items[10] = {
        {.pText = "Name", .Type = MENUITEM_NAME, .pPrompt = "Queue", .pFormat = "A(1,8)"},
        {.pText = "Copies",
         .Type = MENUITEM_INTEGER,
         .pPrompt = "Copies",
         .Default = 1,
         .pFormat = "d(1,9)"},
        {.pText = "Duplex", .Type = MENUITEM_PICKONE, .pStates = toggle, .Action = Count},
        {.pText = "Tray", .Type = MENUITEM_PICKONE, .pStates = trays},
        {.pText = "Finish",
         .Type = MENUITEM_PICKMANY,
         .pStates = finish,
         .Default = 1,
         .Action = Count},
        {.pText = "Sub", .Type = MENUITEM_SUBMENU, .Value = &sub},
        {.pText = "Scale", .Type = MENUITEM_FLOAT, .Default = 1.5f},
        {.pText = "~q Quit", .Type = MENUITEM_EXIT},
        {},
    };
    TextMenu menu{"Printer", 0};
    Fixture() {
        sub.pItems = subItems;
        sub.pParent = &menu;
        menu.pItems = items;
        menu.Flags = MENUFLAG_KEEPVALUES;
    }
    void Print() const {
        std::printf("\n|%s|%d|%d|%d|%d|%.1f|\n",
                    items[0].Value.Text() ? items[0].Value.Text() : "-", items[1].Value.Int(),
                    items[2].Value.Int(), items[3].Value.Int(), items[4].Value.Int(),
                    static_cast<double>(items[6].Value.Float()));
    }
};

std::string RunPrinter(const std::function<void(Fixture&)>& setup, const std::string& input,
                       int* status = nullptr, std::string* err = nullptr) {
    const ChildResult r = InLoopChild(
        [&setup] {
            static Fixture f;
            setup(f);
            RunMenu(&f.menu, nullptr, 1);
            f.Print();
            std::printf("actions %d\n", actions);
        },
        input);
    if (status)
        *status = r.status;
    if (err)
        *err = r.err;
    return r.out;
}

// The values and the action count printed after the menu was left.
std::string LastLine(const std::string& out) {
    const std::size_t at = out.rfind("\n|");
    return at == std::string::npos ? out : out.substr(at + 1);
}

void Nothing(Fixture&) {}

TEST(MenuLoop, SelectionsByNumberAndLetterWithOptions) {
    struct Case {
        const char* input;
        const char* values; // the values after the menu was left with q
    } const cases[] = {
        {"1 lp0\nQ\n", "|lp0|1|0|0|1|1.5|\nactions 0\n"},   // name from the line, no question
        {"1\nlp1\nq\n", "|lp1|1|0|0|1|1.5|\nactions 0\n"},  // name asked
        {"1 a b\n\nq\n", "||1|0|0|1|1.5|\nactions 0\n"},    // "a b" fails A(1,8)
        {"9\n 1 x\nx\nq\n", "||1|0|0|1|1.5|\nactions 0\n"}, // no item 9, a blank, no key x
        {"2 7\n7 2.25\nq\n", "||7|0|0|1|2.2|\nactions 0\n"},
        {"3 2\nq\n", "||1|1|0|1|1.5|\nactions 1\n"},    // the toggle's second state directly
        {"3\n3\nq\n", "||1|0|0|1|1.5|\nactions 2\n"},   // toggled over and back
        {"3 9\nq\n", "||1|1|0|1|1.5|\nactions 1\n"},    // no state 9: the next shown one
        {"4 3\ns\nq\n", "||1|0|2|1|1.5|\nactions 0\n"}, // the pick screen takes the option
        {"5 2,3\ns\nq\n", "||1|0|0|7|1.5|\nactions 1\n"},
        {"5\n2 3\n3\nc\nq\n", "||1|0|0|1|1.5|\nactions 3\n"}, // changes, then cancelled
        // No such states: the pick screen says so and stays.
        {"5 9,0,x\ns\nq\n", "||1|0|0|1|1.5|\nactions 0\n"},
        {"5\n\n2\n\ns\nq\n", "||1|0|0|3|1.5|\nactions 1\n"}, // Return turns the page
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastLine(RunPrinter(Nothing, c.input)), c.values) << c.input;
}

TEST(MenuLoop, AnInvalidEntryIsShownAndTheValueStays) {
    const std::string out = RunPrinter(Nothing, "2 12\n\nq\n");
    EXPECT_EQ(out.find("Copies: "), std::string::npos); // not asked: the option was the entry
    EXPECT_NE(out.find("This number must be between 1 and 9.\nPress <Return> to continue \n\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(LastLine(out), "||1|0|0|1|1.5|\nactions 0\n");
}

TEST(MenuLoop, HiddenAndDimmedItemsCannotBeSelected) {
    const auto setup = [](Fixture& f) {
        f.items[3].pFormat = "H1{1} N1{0}"; // Tray 1 hides Copies and dims Name
    };
    const std::string out = RunPrinter(setup, "4 2\ns\n1 lp0\n2 5\nq\n");
    EXPECT_NE(out.find("\n    Name ... []\n\n 3) Duplex"), std::string::npos) << out;
    EXPECT_EQ(out.find(" 2) Copies", out.find("Tray 1")), std::string::npos);
    EXPECT_EQ(LastLine(out), "||1|0|1|1|1.5|\nactions 0\n");
}

TEST(MenuLoop, ReturnChoosesTheItemKeyedByABlankWhereAnEmptyLineIsASelection) {
    // The flags, the mode of a "~  Next" item counting its choices, the
    // input, the count when the menu was left; the item never has a line.
    struct Case {
        unsigned flags;
        int mode;
        const char* input;
        const char* actions;
    } const cases[] = {
        {MENUFLAG_KEEPVALUES | MENUFLAG_NOEMPTYEXIT, MENUMODE_HIDDEN, "\n \n\nq\n", "actions 3\n"},
        // Not a blank line: a blank before a number chooses nothing.
        {MENUFLAG_KEEPVALUES | MENUFLAG_NOEMPTYEXIT, MENUMODE_HIDDEN, " 3\nq\n", "actions 0\n"},
        {MENUFLAG_KEEPVALUES | MENUFLAG_NOEMPTYEXIT, MENUMODE_NORMAL, "\nq\n", "actions 1\n"},
        {MENUFLAG_KEEPVALUES | MENUFLAG_NOEMPTYEXIT, MENUMODE_DIMMED, "\n \nq\n", "actions 0\n"},
        {MENUFLAG_KEEPVALUES, MENUMODE_HIDDEN, " \nq\n", "actions 0\n"}, // a blank: nothing
    };
    for (const Case& c : cases) {
        const std::string out = RunPrinter(
            [&c](Fixture& f) {
                f.items[8] = {
                    .pText = "~  Next", .Type = MENUITEM_ACTION, .Mode = c.mode, .Action = Count};
                f.menu.Flags = static_cast<std::uint16_t>(c.flags);
            },
            c.input);
        EXPECT_TRUE(out.ends_with(c.actions)) << c.input << out;
        if (c.mode == MENUMODE_HIDDEN) {
            EXPECT_EQ(out.find("Next"), std::string::npos) << out;
        }
    }
}

TEST(MenuLoop, LeaveDialogue) {
    const std::string exitQuestion = "\nDo you want to exit test? [y/n] ";
    // Without a change the save question is not asked.
    const auto save = [](Fixture& f) {
        f.menu.pSavePrompt = "Save the settings";
        f.menu.OnApply = Applied;
        f.menu.OnShow = Shown;
    };
    std::string out = RunPrinter(save, "\nn\n\ny\n");
    EXPECT_EQ(out.find("Save the settings"), std::string::npos);
    EXPECT_NE(out.find(exitQuestion + "<shown>"), std::string::npos) << out;
    // The values stay readable after the menu was left.
    EXPECT_NE(out.find(exitQuestion + "\n\n||1|"), std::string::npos) << out;
    // A change: yes with an empty name tells the user and shows the menu again;
    // with a name, yes applies and leaves without the exit question.
    out = RunPrinter(save, "2 3\n\ny\n\n1 lp0\n\ny\n");
    EXPECT_NE(out.find("Save the settings? [y/n] \nAll names must be set before applying "
                       "setup.\nPress <Return> to continue"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Save the settings? [y/n] <applied>\n|lp0|3|"), std::string::npos) << out;
    EXPECT_EQ(out.find("exit test"), std::string::npos);
    // A change answered no goes on to the exit question.
    out = RunPrinter(save, "2 3\n\nn\ny\n");
    EXPECT_NE(out.find("Save the settings? [y/n] " + exitQuestion), std::string::npos) << out;
    // Without a save question the values are applied once the user leaves,
    // not when the answer is no.
    out = RunPrinter([](Fixture& f) { f.menu.OnApply = Applied; }, "\nn\n\ny\n");
    EXPECT_EQ(out.find("<applied>" + exitQuestion), std::string::npos) << out;
    EXPECT_NE(out.find(exitQuestion + "\n\n"), std::string::npos) << out;
    EXPECT_NE(out.find(exitQuestion + "<applied>\n\n||1|"), std::string::npos) << out;
    // A submenu asks to return to its parent.
    out = RunPrinter(Nothing, "6\n1 hello\n\ny\nq\n");
    EXPECT_NE(out.find("\nDo you want to return to Printer menu? [y/n] "), std::string::npos);
    EXPECT_NE(out.find(" 1) Note  [hello]"), std::string::npos) << out;
}

TEST(MenuLoop, TheEndOfInputAtEachQuestion) {
    struct Case {
        const char* input;
        const char* seen; // what the user saw before the end
    } const cases[] = {
        {"1", "Queue: \n\n"},       // the entry prompt keeps the value
        {"4\n2\n", "<tray 0>\n\n"}, // the pick screen restores its first value
        {"2 4\n\n", "Save? [y/n] \nDo you want to exit test? [y/n] \n\n"}, // no, twice
        {"s\n", "Enter the settings file name: \n\n"},
    };
    for (const Case& c : cases) {
        int status = 0;
        std::string err;
        const std::string out = RunPrinter(
            [](Fixture& f) {
                f.menu.pSavePrompt = "Save";
                f.menu.Flags |= MENUFLAG_STORE;
                f.items[3].Action = [](TextMenu*, TextMenuItem* item) {
                    std::printf("<tray %d>", item->Value.Int());
                    return 0;
                };
            },
            c.input, &status, &err);
        // The menu is drawn again, and the end of input at its prompt ends
        // the program.
        EXPECT_NE(out.find(c.seen), std::string::npos) << c.input << out;
        EXPECT_EQ(status, 1) << c.input;
        EXPECT_EQ(err, "\ntest: end of input\n") << c.input; // no system error to name
        EXPECT_EQ(out.find("actions"), std::string::npos);
    }
}

TEST(MenuLoop, ExitFlagAndApplyItems) {
    const auto setup = [](Fixture& f) {
        f.items[7] = {.pText = "~a Apply", .Type = MENUITEM_APPLY, .Action = Count};
    };
    // Apply with an empty name does not leave; with a name it does.
    std::string out = RunPrinter(setup, "a\n\n1 lp0\na\n");
    EXPECT_NE(out.find("All names must be set"), std::string::npos);
    EXPECT_EQ(LastLine(out), "|lp0|1|0|0|1|1.5|\nactions 1\n");
    // The exit flag leaves every running menu after the selection.
    out = RunPrinter(
        [](Fixture& f) {
            f.items[2].Action = [](TextMenu*, TextMenuItem*) {
                flExitTextMenu = 1;
                return 0;
            };
        },
        "3\n");
    EXPECT_EQ(LastLine(out), "||1|1|0|1|1.5|\nactions 0\n");
}

TEST(MenuLoop, ChangesOnPickScreensAndInSubmenusCountForTheSaveQuestion) {
    struct Case {
        const char* input;
        bool asked; // the save question was asked (and answered yes)
    } const cases[] = {
        {"4 3\ns\n\ny\n", true},          // a pick screen
        {"5 2\ns\n\ny\n", true},          // a pick-many screen
        {"6\n1 hello\n\ny\n\ny\n", true}, // a text in the submenu
        {"3\n\ny\n", true},               // a toggle
        {"4\ns\n\ny\n", false},           // a pick screen left unchanged
        {"4 2\nc\n\ny\n", false},         // a change cancelled
        {"6\n\ny\n\ny\n", false},         // the submenu left unchanged
    };
    for (const Case& c : cases) {
        const std::string out = RunPrinter(
            [](Fixture& f) {
                f.menu.pSavePrompt = "Save";
                f.menu.OnApply = Applied;
                f.items[0].Default = "lp0";
            },
            c.input);
        EXPECT_EQ(out.find("Save? [y/n] <applied>") != std::string::npos, c.asked)
            << c.input << out;
        EXPECT_EQ(out.find("Do you want to exit test?") == std::string::npos, c.asked) << c.input;
    }
}

// A menu whose OnApply reads a text of its submenu.
struct Tree {
    TextMenuItem subItems[3] = {
        {.pText = "Note", .Type = MENUITEM_TEXTENTRY, .Default = "n0"},
        {.pText = "Weight", .Type = MENUITEM_INTEGER, .Default = 90, .Value = 5},
        {},
    };
    TextMenu sub{"Sub", 0};
    TextMenuItem items[3] = {
        {.pText = "Sub", .Type = MENUITEM_SUBMENU, .Value = &sub},
        {.pText = "~q Quit", .Type = MENUITEM_EXIT},
        {},
    };
    TextMenu menu{"Top", 0};
    Tree(unsigned flags) {
        sub.pItems = subItems;
        sub.pParent = &menu;
        sub.Flags = static_cast<std::uint16_t>(flags);
        menu.pItems = items;
        menu.OnApply = ShowNote;
    }
    static TextMenuItem* note;
    static void ShowNote(TextMenu*) {
        std::printf("<note %s>", note->Value.Text() ? note->Value.Text() : "(null)");
    }
};
TextMenuItem* Tree::note = nullptr;

TEST(MenuLoop, SubmenuValuesStayOnEveryWayOutAndAfterRunMenu) {
    struct Case {
        unsigned flags;
        const char* input;
        const char* seen;
    } const cases[] = {
        // Left with Return: the apply of the top menu sees the submenu's text.
        {MENUFLAG_KEEPVALUES, "1\n1 hello\n\ny\n\ny\n", "<note hello>"},
        {0, "1\n1 hello\n\ny\n\ny\n", "<note hello>"},
        // Entered again: the submenu shows what it was given.
        {MENUFLAG_KEEPVALUES, "1\n1 hello\n\ny\n1\n\ny\nq\n", " 1) Note .. [hello]"},
        {0, "1\n2 100\n\ny\n1\n\ny\nq\n", " 2) Weight  [100]"},
    };
    for (const Case& c : cases) {
        const ChildResult r = InLoopChild(
            [&c] {
                static Tree t(c.flags);
                Tree::note = &t.subItems[0];
                RunMenu(&t.menu, nullptr, 1);
                // After RunMenu the values stay until the caller frees them.
                std::printf("\n[%s|%d]", t.subItems[0].Value.Text(), t.subItems[1].Value.Int());
                FreeMenu(&t.menu);
                std::printf("[%s]\n", t.subItems[0].Value.Text() ? "kept" : "freed");
            },
            c.input);
        EXPECT_NE(r.out.find(c.seen), std::string::npos) << c.input << r.out;
        EXPECT_EQ(r.out.substr(r.out.rfind("\n[")), c.flags == 0 && c.input[2] == '2'
                                                        ? "\n[n0|100][freed]\n"
                                                        : "\n[hello|90][freed]\n")
            << c.input;
    }
}

TEST(MenuLoop, ASubmenuNeverEnteredHasItsDefaults) {
    const ChildResult r = InLoopChild(
        [] {
            static Tree t(0);
            Tree::note = &t.subItems[0];
            RunMenu(&t.menu, nullptr, 1);
            std::printf("\n[%s|%d]\n", t.subItems[0].Value.Text(), t.subItems[1].Value.Int());
        },
        "\ny\n");
    // The table's Value 5 is not a value of the menu: its Default 90 is.
    EXPECT_NE(r.out.find("<note n0>\n\n[n0|90]\n"), std::string::npos) << r.out;
}

// A pick-one item of 40 states of 30 characters: 36 on the first page.
struct LongList {
    std::string states;
    TextMenuItem items[3];
    TextMenu menu{"Long", 0};
    LongList() {
        // State 3 is hidden.
        for (int k = 1; k <= 40; ++k)
            states += Format("%cState %02d%*s,", k == 3 ? ' ' : '_', k, 21, "");
        states.pop_back();
        items[0] = {.pText = "List", .Type = MENUITEM_PICKONE, .pStates = states.data()};
        items[1] = {.pText = "~q Quit", .Type = MENUITEM_EXIT};
        items[2] = {};
        menu.pItems = items;
    }
};

// The pick screens drawn, each from its clearing of the screen.
// The pick pages of the output (plain lines on this terminal), each up to
// its prompt.
std::vector<std::string> Pages(const std::string& out) {
    std::vector<std::string> pages;
    const std::string prompt = "Enter your choice: ";
    std::size_t from = 0;
    for (std::size_t at = out.find(prompt); at != std::string::npos; at = out.find(prompt, from)) {
        pages.push_back(out.substr(from, at + prompt.size() - from));
        from = at + prompt.size();
    }
    return pages;
}

TEST(MenuLoop, PickScreenPagesSelectionsAndInvalidEntries) {
    struct Case {
        const char* input;      // the answers on the pick screen
        const char* secondPage; // the page shown after the first answer: "1" or "2"
        const char* message;    // on that page
        const char* selection;  // the current selection on that page
        int value;              // after "s"
    } const cases[] = {
        {"38", "2", "", "State 38", 37}, // a choice on the second page moves there
        {"2", "1", "", "State 02", 1},   // on the first, stays there
        {"43", "1", "No choice 43: type 1 to 40.", "State 01", 0},
        {"0", "1", "No choice 0: type 1 to 40.", "State 01", 0},
        {"abc", "1", "No choice abc: type 1 to 40.", "State 01", 0},
        {"99999999999999999999", "1", "No choice 9999999999...: type 1 to 40.", "State 01", 0},
        {"-5", "1", "No choice -5: type 1 to 40.", "State 01", 0},
        {"3", "1", "Choice 3 cannot be chosen now.", "State 01", 0},
        {"3,38", "2", "Choice 3 cannot be chosen now.", "State 38", 37},
        {"", "2", "", "State 01", 0}, // Return turns the page; the selection shows there too
    };
    for (const Case& c : cases) {
        const ChildResult r = InLoopChild(
            [] {
                static LongList l;
                RunMenu(&l.menu, nullptr, 1);
                std::printf("\n<%d>\n", l.items[0].Value.Int());
            },
            std::string("1\n") + c.input + "\ns\nq\n");
        const std::vector<std::string> pages = Pages(r.out);
        ASSERT_EQ(pages.size(), 2u) << c.input;
        EXPECT_NE(pages[0].find("Page 1 of 2: Return for the next"), std::string::npos);
        const std::string& page = pages[1];
        EXPECT_NE(page.find(std::string("Page ") + c.secondPage + " of 2: Return for the " +
                            (c.secondPage[0] == '1' ? "next" : "first")),
                  std::string::npos)
            << c.input;
        EXPECT_EQ(page.find(" 1) State 01") != std::string::npos, c.secondPage[0] == '1');
        if (c.message[0])
            EXPECT_NE(page.find(c.message), std::string::npos) << c.input << page;
        else
            EXPECT_TRUE(page.find("No choice") == std::string::npos &&
                        page.find("cannot be chosen") == std::string::npos)
                << c.input;
        EXPECT_NE(page.find(std::string("Current selection: ") + c.selection), std::string::npos)
            << c.input;
        EXPECT_NE(r.out.find(Format("\n<%d>\n", c.value)), std::string::npos) << c.input;
    }
}

TEST(MenuLoop, ALineLongerThanTheBufferIsRefusedWhole) {
    // At the menu's prompt, at an entry's prompt and on a pick screen: the
    // line is refused with a message, and no part of it is taken as the next
    // answer.
    const std::string tooLong(5000, '2');
    const std::string message = "\nThe line is longer than 4095 characters: it was not taken.";
    struct Case {
        std::string input;
        std::string seen;
    } const cases[] = {
        {tooLong + "\n\nq\n", message + "\nPress <Return> to continue \n\n"},
        {"2\n" + tooLong + "\n\nq\n", "Copies: " + message + "\nPress <Return> to continue \n\n"},
        {"4\n" + tooLong + "\ns\nq\n",
         "The line is longer than 4095 characters: it was not taken."},
        {"2\n" + std::string(4095, '1') + "\n\nq\n", "This number must be between 1 and 9."},
    };
    for (const Case& c : cases) {
        int status = 0;
        const std::string out = RunPrinter(Nothing, c.input, &status);
        EXPECT_EQ(status, 0) << c.input.substr(0, 3);
        EXPECT_NE(out.find(c.seen), std::string::npos) << c.input.substr(0, 3) << out;
        EXPECT_EQ(LastLine(out), "||1|0|0|1|1.5|\nactions 0\n") << c.input.substr(0, 3);
    }
}

// --- Settings files ---------------------------------------------------------

TEST(MenuSettings, StoreWritesValueLinesThenSubmenuBlocks) {
    const ChildResult r = InLoopChild([] {
        static Fixture f;
        f.items[3].Default = 1;
        f.items[3].Mode = MENUMODE_DIMMED;
        InitMenu(&f.menu);
        InitMenu(&f.sub);
        std::snprintf(f.items[0].Value.Text(), MENU_TEXT_SIZE, "a b");
        std::snprintf(f.subItems[0].Value.Text(), MENU_TEXT_SIZE, "lp0");
        pOut = stdout;
        StoreMenu(&f.menu);
    });
    EXPECT_EQ(r.out, "0[a b] 11 0\n1[1] 13 0\n2[0] 9 0\n3[1] 9 1\n6[1.500] 14 0\n"
                     "5{\n0[lp0] 12 0\n}\n");
}

TEST(MenuSettings, LoadTakesTheLinesThatFitAndReportsTheOthers) {
    ScratchDir dir;
    const std::string longValue(300, 'x');
    const std::string path =
        dir.Write("settings", "0[ab] 12 0\n"       // a name as a text item: type 12 taken
                              "1[lp0] 12 0\n"      // a text for a number item: refused
                              "2[1] 0x9 02\n"      // hexadecimal type, octal mode
                              "3[2]\n"             // no type and mode: the value alone
                              "99[5] 9 0\n"        // no item 99
                              "-1[5] 9 0\n"        // nor -1
                              "garbage\n[7] 9 0\n" // no index
                              "6[2.5] 14 x\n"      // an unreadable mode: refused
                              "\n"                 // a blank line says nothing
                              "7{\n0[9] 13 0\n}\n" // no submenu at 7: its block is passed over
                              "5{\n0[" +
                                  longValue +
                                  "] 12 0\n}\n" // the submenu's text, too long
                                  "1[4] 13 0\n");
    const ChildResult r = InLoopChild([&path] {
        static Fixture f;
        InitMenu(&f.menu);
        InitMenu(&f.sub);
        if (!OpenInputFile(path.c_str(), 1))
            return;
        LoadMenu(&f.menu);
        std::printf("%d|%s|%d|%d|%d %d|%d|%.1f|%zu|%d|%d\n", flLoadedSettings,
                    f.items[0].Value.Text(), f.items[0].Type, f.items[1].Value.Int(),
                    f.items[2].Value.Int(), f.items[2].Mode, f.items[3].Value.Int(),
                    static_cast<double>(f.items[6].Value.Float()),
                    std::strlen(f.subItems[0].Value.Text()), f.items[7].Type, nSettingsErrors);
    });
    EXPECT_EQ(r.out, "1|ab|12|4|1 2|2|1.5|0|6|8\n");
    const std::string at = "test: " + path + ":";
    EXPECT_EQ(r.err, at + "2: item 1 (Copies) cannot be of type 12\n" +     //
                         at + "5: the menu has no item 99\n" +              //
                         at + "6: \"-1[5] 9 0\" is not a settings line\n" + //
                         at + "7: \"garbage\" is not a settings line\n" +   //
                         at + "8: \"[7] 9 0\" is not a settings line\n" +   //
                         at + "9: item 6 (Scale): \"14 x\" is not a type and a mode\n" + at +
                         "11: item 7 (Quit) opens no submenu here: its block is passed over\n" +
                         at + "15: item 0 (Note): the text is longer than 255 characters\n");
}

TEST(MenuSettings, EachValueIsCheckedAgainstItsItem) {
    // A value its item's format or states refuse keeps the item's default;
    // the report names the file, the line and why.
    struct Case {
        const char* line;
        const char* values; // name|copies|duplex|tray|scale after loading
        const char* report; // after "test: FILE:1: "
    } const cases[] = {
        {"1[5] 13 0", "|5|0|0|1.5", ""},
        {"1[5000] 13 0", "|1|0|0|1.5",
         "item 1 (Copies): 5000 This number must be between 1 and 9."},
        {"1[-3] 13 0", "|1|0|0|1.5", "item 1 (Copies): -3 Invalid digit: '-' "},
        {"1[abc] 13 0", "|1|0|0|1.5", "item 1 (Copies): \"abc\" is not a whole number"},
        {"1[] 13 0", "|1|0|0|1.5", "item 1 (Copies): \"\" is not a whole number"},
        {"3[2] 9 0", "|1|0|2|1.5", ""},
        {"3[3] 9 0", "|1|0|0|1.5", "item 3 (Tray): \"3\" is not one of its states (0 to 2)"},
        {"3[-1] 9 0", "|1|0|0|1.5", "item 3 (Tray): \"-1\" is not one of its states (0 to 2)"},
        {"2[1] 9 7", "|1|0|0|1.5", "item 2 (Duplex): no mode 7 (0, 1 or 2)"},
        {"6[nan] 14 0", "|1|0|0|1.5", "item 6 (Scale): \"nan\" is not a number"},
        {"0[lp 0] 11 0", "|1|0|0|1.5",
         "item 0 (Name): \"lp 0\" Invalid character ' ' This text may contain "
         "\"abc..zABC..Z012..9\""},
        {"0[lp0] 11 0", "lp0|1|0|0|1.5", ""},
        {"4[1] 10 0", "|1|0|0|1.5", "item 4 (Finish) holds no value"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string path = dir.Write("s", std::string(c.line) + "\n");
        const ChildResult r = InLoopChild([&path] {
            static Fixture f;
            InitMenu(&f.menu);
            if (!OpenInputFile(path.c_str(), 1))
                return;
            LoadMenu(&f.menu);
            std::printf("%s|%d|%d|%d|%.1f\n", f.items[0].Value.Text(), f.items[1].Value.Int(),
                        f.items[2].Value.Int(), f.items[3].Value.Int(),
                        static_cast<double>(f.items[6].Value.Float()));
        });
        EXPECT_EQ(r.out, std::string(c.values) + "\n") << c.line;
        const std::string report = c.report[0] ? "test: " + path + ":1: " + c.report + "\n" : "";
        // A file whose only line is refused holds no settings: said once.
        EXPECT_EQ(r.err, report) << c.line;
    }
}

TEST(MenuSettings, ATextComesBackWholeWithItsBlanksAndBrackets) {
    ScratchDir dir;
    const std::string path = dir / "round";
    const ChildResult r = InLoopChild([&path] {
        static Fixture f;
        InitMenu(&f.menu);
        InitMenu(&f.sub);
        std::snprintf(f.subItems[0].Value.Text(), MENU_TEXT_SIZE, "a b ]x[");
        f.items[1].Value.SetInt(7);
        if (!StoreMenuFile(&f.menu, path.c_str()))
            return;
        // A new run starts from the defaults, then takes the file.
        RunMenu(&f.menu, path.c_str(), 0);
        std::printf("%s|%d|%d\n", f.subItems[0].Value.Text(), f.items[1].Value.Int(),
                    nSettingsErrors);
    });
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "a b ]x[|7|0\n");
}

TEST(MenuSettings, ADamagedFileIsReadSafely) {
    // A line longer than the reader's line, bytes of any value, numbers too
    // large, blocks left open and closed too often: read without harm, each
    // line reported, and the reading goes on after a "}" outside any block.
    ScratchDir dir;
    std::string junk = "0[" + std::string(5000, 'y') + "] 12 0\n1[";
    for (int c = 0; c < 256; ++c)
        junk += static_cast<char>(c);
    junk += "\n2[1] 9\n5{\n0[99999999999999999999] 13\n0[deep] 12 0\n}\n3[-7] 9 0\n"
            "6[1e39] 14 0\n5{\n5{\n}\n}\n}\n1[4] 13 0\n5{";
    const std::string path = dir.Write("junk", junk);
    const ChildResult r = InLoopChild([&path] {
        static Fixture f;
        InitMenu(&f.menu);
        InitMenu(&f.sub);
        if (!OpenInputFile(path.c_str(), 1))
            return;
        LoadMenu(&f.menu);
        std::printf("%zu|%d|%d|%d|%s|%d\n", std::strlen(f.items[0].Value.Text()),
                    f.items[1].Value.Int(), f.items[2].Value.Int(), f.items[3].Value.Int(),
                    f.subItems[0].Value.Text(), nSettingsErrors);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0|4|0|0|deep|10\n");
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 10u) << r.err;
    const std::string at = "test: " + path + ":";
    EXPECT_EQ(lines[0], at + "1: the line is longer than 4095 characters");
    // Bytes that cannot be shown are shown as "?"; a line feed among them
    // ends the line.
    EXPECT_EQ(lines[1], at + "2: \"1[??????????\" is not a settings line");
    EXPECT_EQ(lines[2].substr(0, at.size() + 27), at + "3: \"????????????????????? !") << lines[2];
    EXPECT_EQ(lines[3], at + "4: item 2 (Duplex): \"9\" is not a type and a mode");
    EXPECT_EQ(lines[4], at + "6: item 0 (Note): \"13\" is not a type and a mode");
    EXPECT_EQ(lines[5], at + "9: item 3 (Tray): \"-7\" is not one of its states (0 to 2)");
    EXPECT_EQ(lines[6], at + "10: item 6 (Scale): \"1e39\" is not a number");
    EXPECT_EQ(lines[7], at + "12: the menu has no item 5: its block is passed over");
    EXPECT_EQ(lines[8], at + "15: \"}\" closes no block");
    EXPECT_EQ(lines[9], at + "17: the block opened at line 17 is not closed");
}

TEST(MenuSettings, AFileWithoutSettingsOrThatCannotBeRead) {
    ScratchDir dir;
    struct Case {
        std::string path;
        std::string report;
    } const cases[] = {
        {dir.Write("empty", ""), "test: " + dir.path() + "/empty holds no settings\n"},
        {dir.Write("blank", "\n  \n"), "test: " + dir.path() + "/blank holds no settings\n"},
        {dir.path(), "test: cannot read the settings file " + dir.path() + ": Is a directory\n"},
    };
    for (const Case& c : cases) {
        const ChildResult r = InLoopChild([&c] {
            static Fixture f;
            f.items[7] = {.pText = "~l Leave", .Type = MENUITEM_LEAVE, .Action = Count};
            f.menu.OnApply = Applied;
            RunMenu(&f.menu, c.path.c_str(), 0);
            std::printf("%d %d %d\n", flLoadedSettings, nSettingsErrors, actions);
        });
        EXPECT_EQ(r.err, c.report);
        // Nothing is applied; a file that cannot be read runs the leave action.
        EXPECT_EQ(r.out, c.path == dir.path() ? "0 1 1\n" : "1 1 0\n") << c.path;
    }
}

TEST(MenuSettings, RunMenuLoadsOrRunsTheLeaveAction) {
    ScratchDir dir;
    const std::string path = dir.Write("s", "1[5] 13 0\n");
    const std::string missing = dir / "missing";
    const ChildResult r = InLoopChild([&] {
        static Fixture f;
        f.items[7] = {.pText = "~l Leave", .Type = MENUITEM_LEAVE, .Action = Count};
        f.menu.OnApply = Applied;
        RunMenu(&f.menu, path.c_str(), 0);
        std::printf("%d %d\n", f.items[1].Value.Int(), actions);
        RunMenu(&f.menu, missing.c_str(), 0);
        std::printf("%d\n", actions);
    });
    EXPECT_EQ(r.out, "<applied>5 0\n1\n");
    EXPECT_EQ(r.err, "WARNING: can't open file, " + missing + "\n");
}

TEST(MenuSettings, StoreCommandTakesAnyNameAndSaysWhereItWrote) {
    ScratchDir dir;
    const std::string here = dir.path();
    char real[PATH_MAX];
    ASSERT_NE(realpath(here.c_str(), real), nullptr);
    const std::string longName(1100, 'n');
    const ChildResult r = InLoopChild(
        [&here] {
            if (chdir(here.c_str()) != 0)
                return;
            static Fixture f;
            f.menu.Flags |= MENUFLAG_STORE;
            RunMenu(&f.menu, nullptr, 1);
        },
        "2 3\ns\nrel.settings\n\ns\n" + std::string(real) + "/a b\n\ns\n" + longName +
            "\n\ns\n.\n\ns\n\nq\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string prompt = "Enter the settings file name: ";
    const std::string wait = "\nPress <Return> to continue \n\n";
    // A relative name lies in the current directory; a name may hold dots and
    // blanks; each store says where it wrote.
    EXPECT_NE(
        r.out.find(prompt + "\nSettings stored in " + std::string(real) + "/rel.settings" + wait),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(prompt + "\nSettings stored in " + std::string(real) + "/a b" + wait),
              std::string::npos);
    // A refusal says why.
    EXPECT_NE(r.out.find(prompt +
                         "\nThe settings file name is longer than 1023 characters: nothing was "
                         "stored." +
                         wait),
              std::string::npos);
    EXPECT_EQ(r.err.find("test: cannot store the settings in " + std::string(real) + "/.: "), 0u)
        << r.err;
    // An empty name stores nothing and says nothing.
    EXPECT_NE(r.out.find(prompt + "\n\n"), std::string::npos);
    const std::string stored =
        "0[] 11 0\n1[3] 13 0\n2[0] 9 0\n3[0] 9 0\n6[1.500] 14 0\n5{\n0[] 12 0\n}\n";
    EXPECT_EQ(ReadFileText(dir / "rel.settings"), stored);
    EXPECT_EQ(ReadFileText(dir / "a b"), stored);
}

TEST(MenuSettings, StoreExitWritesDotSettingsAndEnds) {
    ScratchDir dir;
    const std::string here = dir.path();
    const ChildResult r = InLoopChild(
        [&here] {
            if (chdir(here.c_str()) != 0)
                return;
            static Fixture f;
            f.menu.Flags |= MENUFLAG_STOREEXIT;
            RunMenu(&f.menu, nullptr, 1);
            std::printf("not reached\n");
        },
        "2 4\ns\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("not reached"), std::string::npos);
    EXPECT_EQ(ReadFileText(dir / ".settings"),
              "0[] 11 0\n1[4] 13 0\n2[0] 9 0\n3[0] 9 0\n6[1.500] 14 0\n5{\n0[] 12 0\n}\n");
}

TEST(MenuSettings, ReplacingKeepsModeAndAFailedWriteKeepsTheOldFile) {
    ScratchDir dir;
    const std::string old = dir.Write("old", "old settings\n");
    ASSERT_EQ(chmod(old.c_str(), 0640), 0);
    const std::string fresh = dir / "fresh";
    const std::string blocked = dir.Write("blocked", "kept\n");
    ASSERT_EQ(mkdir((blocked + ".new").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((blocked + ".new/x").c_str(), 0755), 0);
    const ChildResult r = InLoopChild([&] {
        umask(027);
        static Fixture f;
        InitMenu(&f.menu);
        std::printf("%d%d%d\n", StoreMenuFile(&f.menu, old.c_str()),
                    StoreMenuFile(&f.menu, fresh.c_str()), StoreMenuFile(&f.menu, blocked.c_str()));
    });
    EXPECT_EQ(r.out, "110\n");
    EXPECT_NE(r.err.find("test: cannot store the settings in " + blocked + ": "), std::string::npos)
        << r.err;
    struct stat st {};
    ASSERT_EQ(stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u); // 0666 less the umask 027
    EXPECT_EQ(ReadFileText(old).substr(0, 9), "0[] 11 0\n");
    EXPECT_EQ(ReadFileText(blocked), "kept\n");
}

} // namespace
