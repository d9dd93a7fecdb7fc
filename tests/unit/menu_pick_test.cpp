// The pick screen on the 80 x 24 "vt100" terminal: the bytes sent, read back
// through a small vt100 model as the rows the user sees; three columns, the
// marker, hidden states, the frame lines, a second page, a cut selection, the
// states past the 32nd of a pick-many value, the too-small terminal; the same
// page drawn on a pseudo-terminal.
#include "menu_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The rows of a vt100 screen after the bytes: clear, cursor addressing and
// text with automatic margins. Anything else fails the test.
std::vector<std::string> Screen(const std::string& bytes, int cols = 80, int lines = 24) {
    std::vector<std::string> rows(static_cast<std::size_t>(lines), std::string(cols, ' '));
    int r = 0;
    int c = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b') {
            const std::size_t end = bytes.find_first_of("HJ", i);
            const std::string seq = bytes.substr(i, end - i + 1);
            i = end;
            if (seq == "\x1b[J") {
                for (auto& row : rows)
                    row.assign(static_cast<std::size_t>(cols), ' ');
            } else if (seq == "\x1b[H") {
                r = c = 0;
            } else if (std::sscanf(seq.c_str(), "\x1b[%d;%dH", &r, &c) == 2) {
                --r;
                --c;
            } else {
                ADD_FAILURE() << "unexpected sequence";
            }
            continue;
        }
        if (c >= cols) {
            c = 0;
            ++r;
        }
        if (r >= lines) {
            ADD_FAILURE() << "the screen scrolled";
            break;
        }
        rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c++)] = bytes[i];
    }
    return rows;
}

std::string Rstrip(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string Rows(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += Rstrip(row) + "\n";
    return text;
}

std::string Labels(int count, int width, int hidden) {
    std::string states;
    for (int i = 1; i <= count; ++i) {
        char label[64];
        std::snprintf(label, sizeof label, "%c%-*s%02d", i == hidden ? ' ' : '_', width - 3,
                      "Queue", i); // "_Queue 01" for width 9
        states += std::string(i > 1 ? "," : "") + Rstrip(label);
    }
    return states;
}

// Draws page first of a pick item and prints what it returned and the
// hidden mask after the screen's bytes.
void DrawPage(const std::string& states, int type, int value, int first) {
    static std::string writable;
    writable = states;
    static TextMenuItem items[] = {
        {"Queue", MENUITEM_PICKONE},
        {nullptr},
    };
    items[0].Type = type;
    items[0].pStates = writable.data();
    TextMenu menu{"M", 0};
    menu.pItems = items;
    InitMenu(&menu);
    items[0].Value = value;
    int hidden = 0;
    int n = 0;
    for (int page = 0; page <= first; page += n) {
        n = PrintPickOneManyScreen(&items[0], &hidden, page);
        if (n <= 0)
            break;
    }
    std::printf("#%d %x", n, static_cast<unsigned>(hidden));
}

// The bytes of the screen and what followed "#".
std::pair<std::string, std::string> Split(const std::string& out) {
    const std::size_t hash = out.rfind('#');
    return {out.substr(0, hash), out.substr(hash + 1)};
}

const std::string kFrame = "s - Save the selection                  c - Cancel the changes\n";

TEST(MenuPick, FortyStatesInThreeColumns) {
    const std::string states = Labels(40, 9, 3);
    const ChildResult r = InMenuChild([&states] { DrawPage(states, MENUITEM_PICKONE, 4, 0); });
    const auto [bytes, result] = Split(r.out);
    EXPECT_EQ(result, "40 4");
    EXPECT_EQ(bytes.substr(0, 6), "\x1b[H\x1b[J");
    EXPECT_EQ(bytes.substr(bytes.size() - 8), "\x1b[24;20H");
    // Columns of 9 + 7 characters; the room left (80 - 48) is shared out
    // between the three columns: the second starts at 16 + 10, the third at
    // 32 + 10.
    std::string expected = std::string(37, ' ') + "Queue\n\n";
    for (int row = 0; row < 18; ++row) {
        char line[128];
        const int a = row + 1;
        std::snprintf(line, sizeof line, "%s%2d) Queue %02d%*s%2d) Queue %02d%*s%2d) Queue %02d",
                      a == 5 ? " -> " : "    ", a, a, 14, "", a + 18, a + 18, 4, "", a + 36,
                      a + 36);
        std::string text = line;
        if (a == 3)
            text.replace(4, 4, "    "); // hidden: no number
        if (a + 36 > 40)
            text = Rstrip(text.substr(0, 42));
        expected += text + "\n";
    }
    expected += "\n" + kFrame + "Current selection: Queue 05\nEnter your choice:\n";
    EXPECT_EQ(Rows(Screen(bytes)), expected);
}

TEST(MenuPick, SecondPageAndStatesPastThe32nd) {
    // Labels of 30 characters: two columns a page, 36 states on the first.
    const std::string states = Labels(40, 30, 40);
    const std::string label = "Queue" + std::string(22, ' ');
    const ChildResult r = InMenuChild([&states] { DrawPage(states, MENUITEM_PICKMANY, -1, 36); });
    const auto [bytes, result] = Split(r.out);
    EXPECT_EQ(result, "0 0"); // the list ended; state 40 is past the mask
    std::string expected = std::string(37, ' ') + "Queue\n\n";
    for (int k = 37; k <= 54; ++k) {
        if (k <= 40)
            expected += (k == 40 ? "        " : "    " + std::to_string(k) + ") ") + label +
                        std::to_string(k);
        expected += "\n";
    }
    // The second of two pages says so and where Return leads; the selection
    // names the states chosen on the first page.
    expected += std::string(46, ' ') + "Page 2 of 2: Return for the first\n" + kFrame +
                "Current selection: " + label + "01 " + label + "0...\nEnter your choice:\n";
    EXPECT_EQ(Rows(Screen(bytes)), expected);

    // The first page: every state of the 32 marked, the selection cut.
    const ChildResult first =
        InMenuChild([&states] { DrawPage(states, MENUITEM_PICKMANY, -1, 0); });
    const std::vector<std::string> rows = Screen(Split(first.out).first);
    EXPECT_EQ(Split(first.out).second, "36 0");
    EXPECT_EQ(Rstrip(rows[2]), " ->  1) " + label + "01    -> 19) " + label + "19");
    EXPECT_EQ(Rstrip(rows[16]), " -> 15) " + label + "15       33) " + label + "33");
    EXPECT_EQ(Rstrip(rows[20]), std::string(47, ' ') + "Page 1 of 2: Return for the next");
    EXPECT_EQ(Rstrip(rows[22]), "Current selection: " + label + "01 " + label + "0...");
}

TEST(MenuPick, ALabelWiderThanTheRoomIsCut) {
    const std::string states = "_" + std::string(90, 'L') + ",_short";
    const ChildResult r = InMenuChild([&states] { DrawPage(states, MENUITEM_PICKONE, 1, 0); });
    const auto [bytes, result] = Split(r.out);
    EXPECT_EQ(result, "2 0");
    const std::vector<std::string> rows = Screen(bytes);
    EXPECT_EQ(rows[2], "     1) " + std::string(69, 'L') + "...");
    EXPECT_EQ(Rstrip(rows[3]), " ->  2) short");
    EXPECT_EQ(Rstrip(rows[22]), "Current selection: short");
}

TEST(MenuPick, TooSmallTerminalAndPagesPastTheList) {
    const ChildResult r = InMenuChild(
        [] {
            setenv("LINES", "6", 1);
            DrawPage(Labels(4, 9, 0), MENUITEM_PICKONE, 0, 0);
        },
        "\n");
    EXPECT_EQ(r.out, "\nThe terminal is too small for this selection screen.\n"
                     "It has 80 columns and 6 lines.\n"
                     "At least 44 columns and 7 lines are needed. Press <Return> to continue.\n"
                     "#-1 0");
    const ChildResult past = InMenuChild([] {
        static char states[] = "_a,_b";
        TextMenuItem item{"Pick", MENUITEM_PICKONE, 0, nullptr, states};
        item.StateCount = 2;
        int hidden = 0;
        PrintPickOneManyScreen(&item, &hidden, 0);
        std::printf("#%d", PrintPickOneManyScreen(&item, &hidden, 5));
    });
    EXPECT_EQ(Split(past.out).second, "-1");
}

// One state a column: 600 states make more columns than the 512 widths kept.
// The widths past the 512th column are not kept, and a page that would start
// there shows nothing.
TEST(MenuPick, MoreColumnsThanWidthsKept) {
    const ChildResult r = InMenuChild(
        [] {
            setenv("LINES", "7", 1);
            std::string states;
            for (int i = 0; i < 600; ++i)
                states += i ? ",_s" : "_s";
            static std::string writable;
            writable = states;
            TextMenuItem item{"Many", MENUITEM_PICKONE, 0, nullptr, writable.data()};
            item.StateCount = 600;
            ScreenImage* const image = GetTermInfo(nullptr);
            static int widths[512];
            const int widest = GetColumnWidths(image, &item, widths);
            std::printf("%d %d %d|", widest, widths[0], widths[511]);
            int hidden = 0;
            std::printf("%d ", PrintPickOneManyScreen(&item, &hidden, 0));
            std::printf("#%d", PrintPickOneManyScreen(&item, &hidden, 590));
        },
        "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 7), "2 2 2|\x1b");
    EXPECT_EQ(Split(r.out).second, "0");
}

// The same first page on a pseudo-terminal of 80 x 24: the terminal's size
// comes from the terminal, and the bytes are those sent to a pipe.
TEST(MenuPick, OnAPseudoTerminal) {
    const std::string states = Labels(40, 9, 3);
    const ChildResult piped = InMenuChild([&states] { DrawPage(states, MENUITEM_PICKONE, 4, 0); });
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    int master = -1;
    std::fflush(nullptr);
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("LINES", "99", 1); // unset by the helper: the terminal's own size counts
        OpenEnglishCatalogue();
        DrawPage(states, MENUITEM_PICKONE, 4, 0);
        std::fflush(stdout);
        _exit(0);
    }
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, piped.out);
}

} // namespace
