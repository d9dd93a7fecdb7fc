// The flow of a page's text: white space around inline tags, the lines that
// block tags start, list markers and indents, preformatted text, header
// cells, and the parts of a file that are never shown.
#include "html_test_support.h"
#include <zorvo/MemMgr.h>

#include <string>

namespace {

struct Case {
    const char* body;
    std::string text;
};

class HtmlFlowText : public HtmlTest {
protected:
    static void ExpectBodies(const Case* begin, const Case* end) {
        for (const Case* c = begin; c != end; ++c) {
            HtmlResetState();
            EXPECT_EQ(BodyText(c->body), c->text) << c->body;
        }
    }
};

TEST_F(HtmlFlowText, InlineTagsKeepTheWhiteSpaceAroundThem) {
    const Case cases[] = {
        {"<b>bc</b> allows", "bc allows\n"},
        {"control<i> and</i> meta", "control and meta\n"},
        {"NEXT_PAGE <tt>(normally</tt> 1)", "NEXT_PAGE (normally 1)\n"},
        {"a<b>b</b>c", "abc\n"},       // no blank where the source has none
        {"a <b> b </b> c", "a b c\n"}, // blanks on both sides shrink to one
        {"  lead<span class=x id=\"y\">in</span>", "leadin\n"}, // none at a line's start
        {"trail <br>next", "trail\nnext\n"},                    // none at a line's end
        {"one\n   two", "one\ntwo\n"}, // a line feed of the page ends a line
        {"x <a href=\"#t\">link</a> y", "x <link> y\n"},
        {"x<a href=\"#t\"> link </a>y", "x <link> y\n"},
    };
    ExpectBodies(std::begin(cases), std::end(cases));
}

TEST_F(HtmlFlowText, BlockTagsStartLines) {
    const Case cases[] = {
        {"<p>one</p><p>two</p>", "one\n\ntwo\n"},
        {"<p><p><p>one", "one\n"},                // no empty lines at the top
        {"one<p></p><p></p>two", "one\n\ntwo\n"}, // margins collapse
        {"one<div>two</div>three", "one\ntwo\nthree\n"},
        {"one<h2>Two</h2>three", "one\n\nTwo\n\nthree\n"},
        {"a<br>b<br><br>c", "a\nb\n\nc\n"},
        {"a<br/>b<br />c", "a\nb\nc\n"}, // self-closing
        {"a<hr>b", "a\n" + std::string(40, '-') + "\nb\n"},
        {"<center>mid</center>after", "mid\nafter\n"},
        {"<blockquote>said</blockquote>after", "    said\n\nafter\n"},
    };
    ExpectBodies(std::begin(cases), std::end(cases));
}

TEST_F(HtmlFlowText, ListsAreMarkedAndIndented) {
    const Case cases[] = {
        {"<ul><li>one<li>two</ul>", "   * one\n   * two\n"},
        {"<ol><li>a</li>\n<li>b</li>\n</ol>", "   1. a\n   2. b\n"},
        {"<ul><li>a<ul><li>b</ul><li>c</ul>", "   * a\n        * b\n   * c\n"},
        {"<ol><li>a<br>more</ol>", "   1. a\n      more\n"}, // continuation under the text
        {"<ul><li><p>para</p></ul>", "   * para\n"},         // on the marker's line
        {"<dl><dt>term<dd>meaning<dt>next<dd>too</dl>", "term\n    meaning\nnext\n    too\n"},
        {"<ol><li>a</ol><ol><li>b</ol>", "   1. a\n\n   1. b\n"},
    };
    ExpectBodies(std::begin(cases), std::end(cases));
}

TEST_F(HtmlFlowText, PreformattedTextKeepsItsBlanksAndLines) {
    const Case cases[] = {
        {"<pre>\n a  b\n\tc\n</pre>x", " a  b\n        c\n\nx\n"},
        {"x<pre>if (a)\n\n    b();</pre>", "x\n\nif (a)\n\n    b();\n"},
        {"<PRE>&lt;&#65;</PRE>", "<A\n"},
        {"<pre>f(<a href=\"#t\">T</a> x)</pre>", "f(<T> x)\n"}, // a link's markers around its text
    };
    ExpectBodies(std::begin(cases), std::end(cases));
}

TEST_F(HtmlFlowText, ScriptsStylesCommentsAndUnknownTagsShowNothing) {
    const Case cases[] = {
        {"a<script>if (a<b) x(\"</p>\");</script>b", "ab\n"},
        {"a<style type=\"text/css\">p { color: red }</style>b", "ab\n"},
        {"a<!-- <p>hidden</p> -- > still hidden -->b", "ab\n"},
        {"a<!---->b<!-- unterminated <b>x</b>", "ab\n"},
        {"<unknown attr=\"v\" other>x</unknown><!DOCTYPE html>y", "xy\n"},
        {"a<script src=\"x.js\"/>b", "ab\n"},
        // An image is its alternative text.
        {"<img src=x.png alt=\"Logo of W3C\"> <a href=\"#t\"><img alt='Prev'></a> <img alt=up/>"
         "<img src=y.png>.",
         "Logo of W3C <Prev> up/.\n"},
    };
    ExpectBodies(std::begin(cases), std::end(cases));
    // A comment at the top of a file holds no page.
    HtmlResetState();
    HtmlFile* const file =
        Parse("<!-- <html page=\"old\"><body>old</body></html> --><html><body>new</body></html>");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(Pages(file).size(), 1u);
    EXPECT_EQ(std::string(Pages(file)[0]->pText), "new\n");
}

TEST_F(HtmlFlowText, TableCellsFlowTheirTextAndHeaderCellsAreCells) {
    const Case cases[] = {
        {"<table border><tr><th>H</th><th>I</th></tr><tr><td>a</td><td>b</td></tr></table>",
         ",-+-,\n|H|I|\n|-+-|\n|a|b|\n'-+-'\n"},
        // Text and a link in one cell stay on one line, measured as drawn.
        {"<table border><tr><td>see <a href=\"#x\">x</a> now</td></tr></table>",
         ",-----------,\n|see <x> now|\n'-----------'\n"},
        // A line feed in a cell's source is a blank, not a new row.
        {"<table border>\n<tr>\n<td>a\nb</td>\n<td>c</td>\n</tr>\n</table>",
         ",---+-,\n|a b|c|\n'---+-'\n"},
        {"<table border><tr><td><ul><li>x<li>y</ul></td></tr></table>",
         ",------,\n|   * x|\n|   * y|\n'------'\n"},
    };
    ExpectBodies(std::begin(cases), std::end(cases));
}

TEST_F(HtmlFlowText, TextWrapsAtWordBoundariesToTheWidth) {
    const Case cases[] = {
        {"one two three four five six seven", "one two three four\nfive six seven\n"},
        {"one\ntwo", "one two\n"}, // a line feed of the source is a blank
        {"aaaa bbbb cccc <a href=\"#x\">dddd</a> eeee", "aaaa bbbb cccc\n<dddd> eeee\n"},
        {"aaaa bbbb cccc <a href=\"#x\">ddd</a>", "aaaa bbbb cccc <ddd>\n"}, // exactly 20
        {"ab xxxxxxxxxxxxxxxxxxxxxxxxx cd", "ab\nxxxxxxxxxxxxxxxxxxxxxxxxx\ncd\n"},
        {"<ul><li>one two three four five</ul>", "   * one two three\n     four five\n"},
        {"<blockquote>one two three four five</blockquote>", "    one two three\n    four five\n"},
        {"<pre>0123456789 0123456789 0123456789</pre>", "0123456789 0123456789 0123456789\n"},
    };
    for (const Case& c : cases) {
        HtmlResetState();
        HtmlWrapWidth = 20;
        EXPECT_EQ(BodyText(c.body), c.text) << c.body;
    }
}

TEST_F(HtmlFlowText, TablesWiderThanTheWidthWrapTheirCells) {
    const Case cases[] = {
        // Each column keeps its longest word and a share of the rest.
        {"<table border><tr><td>one two three four</td><td>five six seven eight</td></tr>"
         "</table>after",
         ",--------+--------,\n|one two |five six|\n|three   |seven   |\n|four    |eight   |\n"
         "'--------+--------'\nafter\n"},
        // A table that fits is not narrowed.
        {"<table border><tr><td>a b</td><td>c</td></tr></table>", ",---+-,\n|a b|c|\n'---+-'\n"},
        // A link wraps with its markers inside its cell; columns are never
        // narrower than their longest word, even when the table is then wider.
        {"<table border><tr><td>xxxxxxxxxxxx</td><td>see <a href=\"#t\">the table</a></td></tr>"
         "</table>",
         ",------------+------,\n|xxxxxxxxxxxx|see   |\n|            |<the  |\n"
         "|            |table>|\n'------------+------'\n"},
    };
    for (const Case& c : cases) {
        HtmlResetState();
        HtmlWrapWidth = 20;
        EXPECT_EQ(BodyText(c.body), c.text) << c.body;
    }
}

// A page laid out again at another width (the help after a resize): its
// tables are measured again, narrower and wider, and a table inside a table
// too; the page text is what a first layout at that width gives.
TEST_F(HtmlFlowText, TablesAreMeasuredAgainForANewWidth) {
    const std::string body =
        "<table border><tr><td>one two three four</td><td>five six seven eight</td></tr>"
        "</table><table border><tr><td><table border><tr><td>nine ten eleven</td></tr></table>"
        "</td></tr></table>";
    const auto fresh = [&body](int width) {
        HtmlResetState();
        HtmlWrapWidth = width;
        return BodyText(body);
    };
    const std::string narrow = fresh(20);
    const std::string wide = fresh(79);
    ASSERT_NE(narrow, wide);
    // Laid out at 79, then again at 20 and at 79.
    HtmlFile* const file = Parse("<html><head></head><body>" + body + "</body></html>");
    ASSERT_NE(file, nullptr);
    HtmlPage* const page = Pages(file)[0];
    EXPECT_EQ(std::string(page->pText), wide);
    for (const int width : {20, 79}) {
        HtmlWrapWidth = width;
        for (HtmlElem* e : Elems(page->Body))
            HtmlUnmeasureTable(e);
        PutMem(page->pText);
        page->pText = nullptr;
        pCurrentPage = page;
        PrintTextImage(file);
        EXPECT_EQ(std::string(page->pText), width == 20 ? narrow : wide) << width;
    }
}

} // namespace
