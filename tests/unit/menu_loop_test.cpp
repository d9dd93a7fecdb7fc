// The menu loop as a user drives it through standard input: selections by
// number and letter with an option on the line, toggles, entries, pick screen
// answers, submenus, the leave dialogue with and without the save question,
// the store commands, and the end of input at each kind of question.
#include "menu_support.h"
#include <zorvo/Dbm.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
        // No such states: on the last page an answer that changes nothing ends
        // the pick screen.
        {"5 9,0,x\nq\n", "||1|0|0|1|1.5|\nactions 0\n"},
        {"5\n\n2\n\ns\nq\n", "||1|0|0|3|1.5|\nactions 1\n"}, // Return turns the page
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastLine(RunPrinter(Nothing, c.input)), c.values) << c.input;
}

TEST(MenuLoop, AnInvalidEntryIsShownAndTheValueStays) {
    const std::string out = RunPrinter(Nothing, "2 12\n\nq\n");
    EXPECT_EQ(out.find("Copies: "), std::string::npos); // not asked: the option was the entry
    EXPECT_NE(out.find("This number must be between 1 to 9.\nPress <Return> to continue \f"),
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
    EXPECT_NE(out.find(exitQuestion + "\n\n|-|"), std::string::npos) << out;
    // A change: yes with an empty name tells the user and shows the menu again;
    // with a name, yes applies and leaves without the exit question.
    out = RunPrinter(save, "2 3\n\ny\n\n1 lp0\n\ny\n");
    EXPECT_NE(out.find("Save the settings? [y/n] \nAll names must be set before applying "
                       "setup.\nPress <Return> to continue"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Save the settings? [y/n] <applied>\n|-|3|"), std::string::npos) << out;
    EXPECT_EQ(out.find("exit test"), std::string::npos);
    // A change answered no goes on to the exit question.
    out = RunPrinter(save, "2 3\n\nn\ny\n");
    EXPECT_NE(out.find("Save the settings? [y/n] " + exitQuestion), std::string::npos) << out;
    // Without a save question the values are applied before the question.
    out = RunPrinter([](Fixture& f) { f.menu.OnApply = Applied; }, "\ny\n");
    EXPECT_NE(out.find("<applied>" + exitQuestion), std::string::npos) << out;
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
        {"1", "Queue: \f"},       // the entry prompt keeps the value
        {"4\n2\n", "<tray 0>\f"}, // the pick screen restores its first value
        {"2 4\n\n", "Save? [y/n] \nDo you want to exit test? [y/n] \f"}, // no, twice
        {"s\n", "Enter the settings file name: \f"},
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
        EXPECT_EQ(err, "\ntest: reading from standard input : Success\n") << c.input;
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

TEST(MenuSettings, LoadTakesWhatFitsAndPassesOverTheRest) {
    ScratchDir dir;
    const std::string longValue(300, 'x');
    const std::string path =
        dir.Write("settings", "0[a b] 12 0\n"      // the text up to its blank; type 12 taken
                              "1[lp0] 12 0\n"      // a text for a number item: refused
                              "2[1] 0x9 02\n"      // hexadecimal type, octal mode
                              "3[2]\n"             // no type and mode: the value alone
                              "99[5] 9 0\n"        // no item 99
                              "-1[5] 9 0\n"        // nor -1
                              "garbage\n[7] 9 0\n" // no index
                              "6[2.5] 14 x\n"      // an unreadable mode: the value alone
                              "7{\n0[9] 13 0\n}\n" // no submenu at 7: its block is passed over
                              "5{\n0[" +
                                  longValue +
                                  "] 12 0\n}\n" // the submenu's text, cut at 255
                                  "1[4] 13 0\n");
    const ChildResult r = InLoopChild([&path] {
        static Fixture f;
        InitMenu(&f.menu);
        InitMenu(&f.sub);
        if (!OpenInputFile(path.c_str(), 1))
            return;
        LoadMenu(&f.menu);
        std::printf("%d|%s|%d|%d|%d %d|%d|%.1f|%zu|%d\n", flLoadedSettings, f.items[0].Value.Text(),
                    f.items[0].Type, f.items[1].Value.Int(), f.items[2].Value.Int(),
                    f.items[2].Mode, f.items[3].Value.Int(),
                    static_cast<double>(f.items[6].Value.Float()),
                    std::strlen(f.subItems[0].Value.Text()), f.items[7].Type);
    });
    EXPECT_EQ(r.out, "1|a|12|4|1 2|2|2.5|255|6\n");
}

TEST(MenuSettings, ADamagedFileIsReadSafely) {
    // A line longer than the reader's line (its value is not taken), bytes of
    // any value, numbers too large, blocks left open and closed too often:
    // read without harm. A "}" outside any block ends the reading.
    ScratchDir dir;
    std::string junk = "0[" + std::string(700, 'y') + "] 12 0\n1[";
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
        std::printf("%zu|%d|%d|%d|%s\n", std::strlen(f.items[0].Value.Text()),
                    f.items[1].Value.Int(), f.items[2].Value.Int(), f.items[3].Value.Int(),
                    f.subItems[0].Value.Text());
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0|1|1|-7|deep\n");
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

TEST(MenuSettings, StoreCommandAsksForAnAbsoluteName) {
    // The scratch directory's own path may hold any character; the child
    // names it through /proc/self/cwd.
    ScratchDir dir;
    const std::string here = dir.path();
    const ChildResult r = InLoopChild(
        [&here] {
            if (chdir(here.c_str()) != 0)
                return;
            static Fixture f;
            f.menu.Flags |= MENUFLAG_STORE;
            RunMenu(&f.menu, nullptr, 1);
        },
        "2 3\ns\nrelative\ns\n/proc/self/cwd/a b\n\ns\n/proc/self/cwd/printer-1\nq\n");
    EXPECT_EQ(r.status, 0);
    // A relative name is refused without a word; a character outside the
    // name's set is named.
    EXPECT_NE(r.out.find("Enter the settings file name: \f"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Enter the settings file name: Invalid character ' '\nThis text may "
                         "contain \"abc..zABC..Z012..9-_/\"\nPress <Return> to continue \f"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(ReadFileText(dir / "printer-1"),
              "0[] 11 0\n1[3] 13 0\n2[0] 9 0\n3[0] 9 0\n6[1.500] 14 0\n5{\n0[] 12 0\n}\n");
    EXPECT_EQ(access((dir / "a b").c_str(), F_OK), -1);
    EXPECT_EQ(access((dir / "relative").c_str(), F_OK), -1);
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
