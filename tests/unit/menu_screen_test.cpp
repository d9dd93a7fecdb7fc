// The screen image: the size from terminfo's "vt100", writes and fills kept
// inside the image, Refresh (the last cell never written, rows ended by line
// feeds, rows wider than its buffer), the overlay box and the test pattern.
#include "menu_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The vt100 control sequence introducer, and the vt100 clear: cursor home, then erase to the end
// of the screen.
const std::string kEsc = "\x1b[";
const std::string kClear = kEsc + "H" + kEsc + "J";

// Rows and columns are counted from 1, as the cursor address writes them: SetPosition(s, 4, 3)
// comes out as Cup(4, 5).
std::string Cup(int row, int col) {
    return kEsc + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// COLUMNS and LINES start unset, so the new image takes the vt100 entry's 80 x 24; handing the
// image back reads its size again, now from the environment.
TEST(MenuScreen, SizeFromTerminfoAndTheEnvironment) {
    const ChildResult r = InMenuChild([] {
        ScreenImage* const s = GetTermInfo(nullptr);
        std::printf("%dx%d ", s->Cols, s->Lines);
        setenv("COLUMNS", "100", 1);
        setenv("LINES", "30", 1);
        GetTermInfo(s);
        std::printf("%dx%d", s->Cols, s->Lines);
    });
    EXPECT_EQ(r.out, "80x24 100x30");
}

TEST(MenuScreen, WithoutColsAndLinesTheImageIs80By24) {
    ScratchDir dir;
    // A vt100 entry with no cols or lines, compiled by tic into the scratch directory, where
    // TERMINFO makes the child look for it.
    const std::string source =
        dir.Write("vt100.ti", "vt100|terminal without a size,\n\tclear=\\E[H\\E[J, "
                              "cup=\\E[%i%p1%d;%p2%dH,\n");
    ASSERT_EQ(std::system(("tic -o " + dir / "terminfo" + " " + source).c_str()), 0);
    const ChildResult r = InMenuChild([&dir] {
        setenv("TERMINFO", (dir / "terminfo").c_str(), 1);
        ScreenImage* const s = GetTermInfo(nullptr);
        std::printf("%dx%d", s->Cols, s->Lines);
    });
    EXPECT_EQ(r.out, "80x24");
}

TEST(MenuScreen, WritesAndFillsStayInsideTheImage) {
    const ChildResult r = InMenuChild([] {
        ScreenImage* const s = GetTermInfo(nullptr);
        FillArea(s, 0, 0, s->Cols, s->Lines, '.');
        SetPosition(s, 5, 0); // row 0 is the first row
        WriteString(s, "%s", "top");
        SetPosition(s, 80, 2); // column Cols: the start of the next row
        WriteString(s, "next");
        // Row 24 lies past the image: the expected image has "end" from column 77 of the last row
        // and drops the rest of the text.
        SetPosition(s, 77, 24);
        WriteString(s, "%s", "end of image");
        FillArea(s, -5, -5, 1000, 7, '-'); // the two rows inside
        FillArea(s, 78, 20, 10, 10, '#');  // the corner inside
        SetPosition(s, 0, 12);
        // Expected from the start of row 11: six whole rows of 80 and 31 on row 17 make the 511.
        WriteString(s, "%s", std::string(600, 'w').c_str()); // 511 characters
        const std::string image(s->pImage, static_cast<std::size_t>(s->Cols * s->Lines));
        for (int row = 0; row < s->Lines; ++row)
            std::printf("%s\n", image.substr(static_cast<std::size_t>(row * 80), 80).c_str());
    });
    std::string expected;
    const std::string dots(80, '.');
    expected += std::string(80, '-') + "\n" + std::string(80, '-') + "\n";
    expected += "next" + dots.substr(4) + "\n";
    for (int row = 3; row < 24; ++row) {
        std::string line = dots;
        if (row >= 11 && row < 11 + 7)
            line = std::string(80, 'w');
        if (row == 17)
            line = std::string(31, 'w') + dots.substr(31);
        if (row == 23)
            line.replace(77, 3, "end");
        // The corner fill comes after the write, so row 23 ends "e##".
        if (row >= 20) // filled after the write
            line.replace(78, 2, "##");
        expected += line + "\n";
    }
    EXPECT_EQ(r.out, expected);
}

TEST(MenuScreen, RefreshLeavesTheLastCellAndEndsRowsAtLineFeeds) {
    const ChildResult r = InMenuChild([] {
        ScreenImage* const s = GetTermInfo(nullptr);
        ClearScreen(s);
        NumberScreen(s);
        Refresh(s);
        std::printf("|");
        s->pImage[3] = '\n'; // row 0 ends after three characters and takes four
        Refresh(s);
    });
    // NumberScreen puts '0' + i % 10 in cell i of the 80 x 24 = 1920 cells.
    std::string digits;
    for (int i = 0; i < 1920; ++i)
        digits += static_cast<char>('0' + i % 10);
    // With the line feed the image's characters move up: row 1 starts at
    // character 4, and the last row is one character short of the image.
    const std::string shifted = digits.substr(0, 3) + digits.substr(4, 80 * 23 - 1 + 0);
    // Only the first Refresh begins with the clear; the second one's output follows the '|'
    // directly.
    ASSERT_EQ(r.out.substr(0, kClear.size()), kClear);
    EXPECT_EQ(r.out.substr(kClear.size()), digits.substr(0, 1919) + "|" + shifted);
}

// 2 rows of 5000 make 10000 cells; all but the last, 9999, reach the output.
TEST(MenuScreen, RowsWiderThanTheRowBuffer) {
    const ChildResult r = InMenuChild([] {
        setenv("COLUMNS", "5000", 1);
        setenv("LINES", "2", 1);
        ScreenImage* const s = GetTermInfo(nullptr);
        FillArea(s, 0, 0, s->Cols, s->Lines, 'z');
        Refresh(s);
    });
    EXPECT_EQ(r.out, std::string(9999, 'z'));
}

TEST(MenuScreen, OverlayBoxWaitsForEnter) {
    const ChildResult r = InMenuChild(
        [] {
            ScreenImage* const s = GetTermInfo(nullptr);
            SetPosition(s, 0, 0);
            SetOvlInfo(s, 2, 1, 20, 5);
            Overlay(s, "abcdefghijklmnopqrstuvwxyz0123", 1);
            // The overlay's wait reads the first line feed of the input, so getchar gets the 'X',
            // 88.
            std::printf("|%d", std::getchar());
        },
        "\nX");
    const std::string stars(24, '*');
    // 24 stars are the 20 text columns with "* " and " *" around them; the box's top at column 2,
    // row 1 is Cup(2, 3), and the closing Cup(1, 1) is the position (0, 0) set before.
    EXPECT_EQ(r.out, Cup(2, 3) + Cup(2, 3) + stars + "\n" + Cup(3, 3) + "* abcdefghijklmnopqrst *" +
                         Cup(4, 3) + "* uvwxyz0123           *" + Cup(5, 3) +
                         "* Press enter          *" + Cup(6, 3) + stars + Cup(5, 18) + Cup(1, 1) +
                         "|88");
}

TEST(MenuScreen, OverlayLineFeedsAndCutText) {
    const ChildResult r = InMenuChild([] {
        ScreenImage* const s = GetTermInfo(nullptr);
        SetPosition(s, 4, 3);
        SetOvlInfo(s, 0, 0, 6, 1);
        Overlay(s, "ab\ncd", 0);
        std::printf("|");
        Overlay(s, "0123456789abcdefghijklmnopqrstuvwxyz", 0); // needs more than 4 rows
    });
    const std::string stars(10, '*');
    // Without the wait no "Press enter" row is drawn; the 36 characters fill rows of 6, and only
    // four rows, up to "ijklmn", are shown, with no bottom border.
    EXPECT_EQ(r.out, Cup(1, 1) + Cup(1, 1) + stars + "\n" + Cup(2, 1) + "* ab     *" + Cup(3, 1) +
                         "* cd     *" + Cup(4, 1) + stars + Cup(4, 5) + "|" + Cup(1, 1) +
                         Cup(1, 1) + stars + "\n" + Cup(2, 1) + "* 012345 *" + Cup(3, 1) +
                         "* 6789ab *" + Cup(4, 1) + "* cdefgh *" + Cup(5, 1) + "* ijklmn *" +
                         Cup(4, 5));
}

} // namespace
