// The layout of help pages: exact page texts for titles, paragraphs, breaks,
// headings, lists, links and tables, and pages that outgrow the text image.
#include "html_test_support.h"

#include <algorithm>
#include <string>

namespace {

using HtmlLayout = HtmlTest;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST_F(HtmlLayout, TextTitleParagraphsBreaksAndHeadings) {
    struct Case {
        const char* body;
        const char* head;
        std::string text;
    } const cases[] = {
        {"Hello", "", "Hello\n"},
        {"Hello", "<title>Help</title>", std::string(38, ' ') + "Help\n\nHello\n"},
        {"Hello",
         "<title>"
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234"
         "</title>",
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234\n\n"
         "Hello\n"},
        {"one<p>two", "", "one\n\ntwo\n"},
        {"one<p>two</p>three", "", "one\n\ntwo\n\nthree\n"},
        {"one<br>two", "", "one\ntwo\n"},
        {"<h1>Head</h1>text", "", "Head\n\ntext\n"},
        {"<div>a</div><h6>b</h6>", "", "a\n\nb\n"},
        {"<b>bold</b> <font size=2>small</font><img src=x>!", "", "bold small!\n"},
        {"<unknown>x</unknown>", "", "x\n"},
    };
    for (const Case& c : cases) {
        HtmlResetState();
        EXPECT_EQ(BodyText(c.body, c.head), c.text) << c.body;
    }
}

TEST_F(HtmlLayout, OrderedListsNumberTheirItems) {
    EXPECT_EQ(BodyText("Steps:<ol><li>one</li><li>two</ol>done"),
              "Steps:\n\n   1. one\n   2. two\n\ndone\n");
    HtmlResetState();
    EXPECT_EQ(BodyText("<li>not in a list"), "not in a list\n");
}

TEST_F(HtmlLayout, LinksAreMarkedAndKnowTheirOffsets) {
    HtmlFile* const file =
        Parse("<html><head><title>T</title></head><body>Go to <a href=\"#next\">Next</a>"
              " <a name=\"here\">anchor</a><br><a href=\"b.html\">B</a></body></html>");
    ASSERT_NE(file, nullptr);
    const HtmlPage* page = Pages(file)[0];
    EXPECT_EQ(std::string(page->pText), std::string(39, ' ') + "T\n\nGo to <Next> anchor\n<B>\n");
    const auto links = Links(page);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(LinkText(page, links[0]), "<Next>");
    EXPECT_EQ(links[0]->End - links[0]->Start, 6);
    EXPECT_EQ(links[0]->TextWidth, 6);
    EXPECT_EQ(links[1]->Kind, HTMLLINK_NAME);
    EXPECT_EQ(LinkText(page, links[1]), "anchor");
    EXPECT_EQ(LinkText(page, links[2]), "<B>");
    EXPECT_EQ(page->LineCount, 4);
}

TEST_F(HtmlLayout, BorderedTableOfTwoCellsIsThreeLines) {
    EXPECT_EQ(BodyText("<table border cellpadding=7><tr><td>abc</td><td>de</td></tr></table>"),
              ",-----+----,\n| abc | de |\n'-----+----'\n");
}

TEST_F(HtmlLayout, TablesWithoutBorderRowsAndLinks) {
    // Without a frame there are no rule lines between the rows, and blanks at
    // the ends of lines are not written.
    EXPECT_EQ(BodyText("<table><tr><td>abc</td><td>de</td></tr><tr><td>f</td></tr></table>x"),
              " abc de\n f\nx\n");
    HtmlResetState();
    EXPECT_EQ(BodyText("<table border=\"0\"><tr><td>a</td></tr></table>"), " a\n");
    HtmlResetState();
    EXPECT_EQ(
        BodyText("<table border><tr><td>a</td><td>bb</td></tr><tr><td>ccc</td><td>d<br>e</td></tr>"
                 "</table>after"),
        ",---+--,\n|a  |bb|\n|---+--|\n|ccc|d |\n|   |e |\n'---+--'\nafter\n");
    HtmlResetState();
    HtmlFile* const file = Parse("<html><body>x<br><table border><tr><td><a "
                                 "href=\"#y\">go</a></td></tr></table></body></html>");
    ASSERT_NE(file, nullptr);
    const HtmlPage* page = Pages(file)[0];
    // The link's markers are measured with its text.
    EXPECT_EQ(std::string(page->pText), "x\n,----,\n|<go>|\n'----'\n");
    ASSERT_EQ(Links(page).size(), 1u);
    EXPECT_EQ(LinkText(page, Links(page)[0]), "<go>");
}

TEST_F(HtmlLayout, MissingRowEndTagsEndRowsAtTheNextRow) {
    EXPECT_EQ(BodyText("<table border><tr><td>a<td>b<tr><td>c<td>d</table>"),
              ",-+-,\n|a|b|\n|-+-|\n|c|d|\n'-+-'\n");
}

TEST_F(HtmlLayout, PercentageWidthAtTheTopLevelIsOpen) {
    // No enclosing cell: the width stays open and the cells' widths are ignored.
    EXPECT_EQ(BodyText("<table border width=\"50%\"><tr><td width=70>abc</td></tr></table>"),
              ",---,\n|abc|\n'---'\n");
}

TEST_F(HtmlLayout, FixedAndPercentageWidthsInsideACell) {
    // 371 pixels less two of border: 52 characters; the cell takes 50% of it
    // less its rule (25), and the inner table 50% of the cell (12).
    const std::string text = BodyText("<table border width=371><tr><td width=50%>"
                                      "<table border width=50%><tr><td>x</td></tr></table>"
                                      "</td></tr></table>");
    EXPECT_EQ(text, "," + std::string(50, '-') + ",\n" +                 //
                        "|,----------," + std::string(38, ' ') + "|\n" + //
                        "||x         |" + std::string(38, ' ') + "|\n" + //
                        "|'----------'" + std::string(38, ' ') + "|\n" + //
                        "'" + std::string(50, '-') + "'\n");
}

TEST_F(HtmlLayout, NestedTablesAreMeasuredIntoTheirCell) {
    EXPECT_EQ(
        BodyText(
            "<table border><tr><td>out</td><td><table border><tr><td>in</td><td>2</td></tr></table>"
            "</td></tr></table>"),
        ",---+------,\n"
        "|out|,--+-,|\n"
        "|   ||in|2||\n"
        "|   |'--+-'|\n"
        "'---+------'\n");
}

TEST_F(HtmlLayout, LongRunsKeepLinksAndBreaksRight) {
    // A run past column 131 is one line of the text; a link after it points at
    // its own text and a break lands below the run.
    const std::string run(200, 'x');
    HtmlFile* const file = Parse("<html><body>" + run +
                                 "<a href=\"#t\">L</a><br>after<a href=\"#u\">M</a></body></html>");
    ASSERT_NE(file, nullptr);
    const HtmlPage* page = Pages(file)[0];
    EXPECT_EQ(std::string(page->pText), run + "<L>\nafter<M>\n");
    const auto links = Links(page);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->Start, 200);
    EXPECT_EQ(LinkText(page, links[0]), "<L>");
    EXPECT_EQ(LinkText(page, links[1]), "<M>");

    // A run of exactly one image line, then a line break and a run that
    // starts at column 100 and ends past the line.
    HtmlResetState();
    EXPECT_EQ(BodyText(std::string(132, 'a') + "<br>b<br>" + std::string(100, 'c') +
                       std::string(100, 'd') + "<br>end"),
              std::string(132, 'a') + "\nb\n" + std::string(100, 'c') + std::string(100, 'd') +
                  "\nend\n");
}

TEST_F(HtmlLayout, TheImageGrowsForManyBreaksAndTallTables) {
    EXPECT_EQ(BodyText("top" + Repeat("<br>", 6000) + "bottom"),
              "top\n" + std::string(5999, '\n') + "bottom\n");
    HtmlResetState();
    const std::string text =
        BodyText("<table border>" + Repeat("<tr><td>r<br>s<br>t</td></tr>", 300) + "</table>");
    EXPECT_EQ(text, ",-," + Repeat("\n|r|\n|s|\n|t|\n|-|", 299) + "\n|r|\n|s|\n|t|\n'-'\n");
}

TEST_F(HtmlLayout, OversizedTablesAreCutNeverOverflowed) {
    // More than 1000 columns and rows: the cells beyond are neither measured nor drawn.
    HtmlFile* const file = Parse("<html><body><table border><tr>" + Repeat("<td>c</td>", 1200) +
                                 "</tr></table></body></html>");
    ASSERT_NE(file, nullptr);
    const auto elems = Elems(Pages(file)[0]->Body);
    ASSERT_EQ(elems[0]->pTag, HtmlFitabTag);
    const auto* wide = static_cast<const TextTable*>(elems[0]->pValue);
    EXPECT_EQ(wide->Cols, 1000);
    EXPECT_EQ(wide->Width, 2001);
    HtmlResetState();
    EXPECT_EQ(BodyText("<table border>" + Repeat("<tr><td>r</td></tr>", 1100) + "</table>end"),
              ",-," + Repeat("\n|r|\n|-|", 999) + "\n|r|\n'-'\nend\n");
    HtmlResetState();
    // A width text of more than 15 characters is cut to 15.
    EXPECT_EQ(
        BodyText("<table border width=\"7000000000000000000000\"><tr><td>a</td></tr></table>"),
        BodyText("<table border width=\"700000000000000\"><tr><td>a</td></tr></table>"));
}

TEST_F(HtmlLayout, DeeplyNestedTablesAreLaidOutFlat) {
    const int depth = 100;
    const std::string text = BodyText(Repeat("<table border><tr><td>", depth) + "core" +
                                      Repeat("</td></tr></table>", depth) + "end");
    EXPECT_NE(text.find("core"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "end\n");
    // The tables within the limit keep their frames: each one's top left
    // corner stands one line and one column inside the one around it.
    std::size_t at = 0;
    for (int k = 0; k < HTML_MAX_TABLE_DEPTH; ++k) {
        ASSERT_LT(at + static_cast<std::size_t>(k), text.size());
        EXPECT_EQ(text[at + static_cast<std::size_t>(k)], ',') << k;
        at = text.find('\n', at) + 1;
    }
}

TEST_F(HtmlLayout, TablesBesideTextKeepTheirLines) {
    // A table after text on a line starts a line of its own, its frame
    // aligned, and the text after it starts the next line.
    EXPECT_EQ(BodyText("ab<table border><tr><td>c</td></tr></table>after"),
              "ab\n,-,\n|c|\n'-'\nafter\n");
    HtmlResetState();
    // A table after text in a cell starts one line down; the text after it
    // goes below its bottom line.
    EXPECT_EQ(
        BodyText(
            "<table border><tr><td>x<table border><tr><td>y</td></tr></table>z</td></tr></table>"),
        ",---,\n|x  |\n|,-,|\n||y||\n|'-'|\n|z  |\n'---'\n");
}

TEST_F(HtmlLayout, StrayTableTagsOutsideATableAreIgnored) {
    EXPECT_EQ(BodyText("a<tr><td>b</td></tr></table>c"), "abc\n");
    HtmlResetState();
    EXPECT_EQ(BodyText("<fitab>x"), "x\n");
}

} // namespace
