// The help parser: character references, runs of text, pages, anchors and
// malformed input.
#include "html_test_support.h"

#include "child.h"

#include <zorvo/utils.h>

#include <cstring>

namespace {

using HtmlParser = HtmlTest;

// The text of the first element of a body, which must be a run of text.
std::string FirstRun(const std::string& body) {
    // The name goes in as a writable buffer through data(), because ParseHtmlFile may write into
    // it: the file test below sees a "#" in the name cut off.
    std::string name = "run.html";
    std::string text = "<html><body>" + body + "</body></html>";
    // A null file means the text yielded no page, so the caller's expected run is compared against
    // "(no page)" and the failure shows why.
    HtmlFile* const file = ParseHtmlFile(name.data(), text.c_str());
    if (!file)
        return "(no page)";
    // A non-null file has at least one page, so the first page is read without checking the page
    // list.
    const auto* page = static_cast<HtmlPage*>(file->Pages.pFirst->pItem);
    if (!page->Body.pFirst)
        return "(no element)";
    const auto* e = static_cast<HtmlElem*>(page->Body.pFirst->pItem);
    // A tag in first place gives "(tag)" instead of its attribute text, so a case whose run failed
    // to open shows up plainly.
    return e->pTag ? "(tag)" : static_cast<const char*>(e->pValue);
}

TEST_F(HtmlParser, EntityTablesHoldTheLatin1Names) {
    // FindToken counts tokens from 1: "nbsp;" comes first and "yuml;" comes last of the 96.
    EXPECT_EQ(GetTokenCount(HTMLKeys, ","), 96);
    EXPECT_EQ(FindToken("nbsp;", HTMLKeys), 1);
    EXPECT_EQ(FindToken("yuml;", HTMLKeys), 96);
    // Slot 0 of the size table is unused and 0, so HTMLKeySizes and HTMLChars can be indexed by
    // those 1-based positions.
    EXPECT_EQ(HTMLKeySizes[0], 0);
    EXPECT_EQ(HTMLKeySizes[1], 5);
    for (int n = 1; n <= 96; ++n) {
        // The nth name maps to code 159 + n, so "nbsp;" at position 1 gives 160 and the table is
        // one unbroken block of codes.
        EXPECT_EQ(HTMLChars[n], 159 + n);
        // The token is looked up one character into HTMLKeys. Its length must equal
        // HTMLKeySizes[n], the length the parser matches that name by.
        const char* item = GetTokenN(HTMLKeys + 1, ",", n);
        ASSERT_NE(item, nullptr) << n;
        EXPECT_EQ(static_cast<int>(std::strlen(item)), HTMLKeySizes[n]) << item;
    }
}

// Among these cases, legacy names such as "&copy" decode without ";", and "&notit;" takes only the
// longest such prefix, leaving "it;" as text. Case matters: "&QUOT;" and "&AMP;" are names in
// their own right, but "&EACUTE;" is not. A numeric reference with no ";" ends at the first
// non-digit, and "<b>" then closes the run.
TEST_F(HtmlParser, ReferencesAreDecodedAsTheyAreRead) {
    // Runs of text are UTF-8 inside the viewer.
    struct Case {
        const char* body;
        std::string run;
    } const cases[] = {
        {"&#65;", "A"},
        {"x&#65;y", "xAy"},
        {"&#x41;z&#X6a;", "Azj"}, // hexadecimal
        {"&#321;", "\xc5\x81"},   // every code point, not its low eight bits
        {"&#8364;&#x20AC;", "\xe2\x82\xac\xe2\x82\xac"},
        {"&#128;", "\xe2\x82\xac"},        // 0x80 to 0x9F: the Windows-1252 characters
        {"&#128512;", "\xf0\x9f\x98\x80"}, // beyond the first plane
        {"&#0;&#xD800;&#99999999999999999999;b", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
                                                 "b"},
        {"&#;&#x;", "&#;&#x;"}, // no digits: text
        {"&quot;q&QUOT;", "\"q\""},
        {"&eacute;", "\xc3\xa9"},
        {"&Eacute;", "\xc3\x89"},
        {"&nbsp;x", "\xc2\xa0x"},
        {"&yuml;", "\xc3\xbf"},
        {"a &amp; b", "a & b"},
        {"&amp; b", "& b"}, // also at the start of a run
        {"&lt;expr&gt;", "<expr>"},
        {"&copy;&euro;&hellip;&rarr;", "\xc2\xa9\xe2\x82\xac\xe2\x80\xa6\xe2\x86\x92"},
        {"&copy 2026 &ampx", "\xc2\xa9 2026 &x"}, // names that HTML reads without ";"
        {"&notin;&notit;", "\xe2\x88\x89\xc2\xac"
                           "it;"},
        {"x &nGt; y", "x \xe2\x89\xab\xe2\x83\x92 y"}, // two characters
        {"a&verylongnameofentity;", "a&verylongnameofentity;"},
        {"a&EACUTE;", "a&EACUTE;"}, // names are exact
        {"&#65", "A"},              // unterminated at the end
        {"&#65 x<b>y;</b>", "A x"}, // unterminated: ends at the first character not a digit
        {"a&", "a&"},
    };
    for (const Case& c : cases) {
        // Every case parses under the same name "run.html". A file parsed before is reused by
        // name, so without the reset each case would read the first case's page.
        HtmlResetState();
        EXPECT_EQ(FirstRun(c.body), c.run) << c.body;
    }
}

TEST_F(HtmlParser, TheTableOfNamedReferencesIsSortedAndWhole) {
    // The table must hold exactly 2231 entries. A lost or doubled row changes this count before
    // any lookup case runs.
    ASSERT_EQ(HtmlEntityCount, 2231);
    // Each name must compare strictly greater than the one before it under strcmp. That keeps the
    // table in order and also rules out duplicate names.
    for (int i = 1; i < HtmlEntityCount; ++i)
        EXPECT_LT(std::strcmp(HtmlEntities[i - 1].name, HtmlEntities[i].name), 0) << i;
    struct Case {
        const char* text;
        int length;
        char32_t first;
        char32_t second;
    } const cases[] = {
        {"amp;", 4, U'&', 0},        {"AMP;", 4, U'&', 0},
        {"eacute;", 7, 0xE9, 0},     {"euro;", 5, 0x20AC, 0},
        {"zwnj;", 5, 0x200C, 0},     {"AElig;", 6, 0xC6, 0},
        {"nGt;", 4, 0x226B, 0x20D2}, {"copyx", 4, 0xA9, 0},
        {"nosuchname;", 0, 0, 0},    {";", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Both outputs start at zero, so the cases that match nothing, and the one-character
        // names, can expect zero where nothing is written.
        char32_t first = 0;
        char32_t second = 0;
        // The return value is the number of characters the name used: "copyx" gives 4 because
        // "copy" matches without ";" and x is not consumed. A miss gives 0.
        EXPECT_EQ(HtmlNamedReference(c.text, &first, &second), c.length) << c.text;
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(second, c.second) << c.text;
    }
}

TEST_F(HtmlParser, WhiteSpaceShrinksToItsFirstCharacter) {
    // The space, newline and two spaces between the words collapse to the first of them, a single
    // space.
    EXPECT_EQ(FirstRun("Hello \n  world"), "Hello world");
    // Reset because FirstRun parses under the same name again.
    HtmlResetState();
    // White space at the start of a run stays too: the words around a tag
    // stay apart.
    EXPECT_EQ(FirstRun("  \n\tHello\n \tworld  "), " Hello\nworld ");
    HtmlResetState();
    HtmlFile* const file = Parse("<html><body>one <b>two</b>\n</body></html>");
    ASSERT_NE(file, nullptr);
    const auto elems = Elems(Pages(file)[0]->Body);
    // Text, <b>, text, </b> and the newline after it each make their own element. The collapsed
    // newline is kept as a run of its own.
    ASSERT_EQ(elems.size(), 5u);
    EXPECT_STREQ(static_cast<char*>(elems[0]->pValue), "one ");
    // Len counts the run's bytes, including the space kept before the tag.
    EXPECT_EQ(elems[0]->Len, 4);
    EXPECT_STREQ(elems[1]->pTag, "b");
    EXPECT_STREQ(static_cast<char*>(elems[2]->pValue), "two");
    EXPECT_STREQ(elems[3]->pTag, "/b");
    EXPECT_STREQ(static_cast<char*>(elems[4]->pValue), "\n");
}

TEST_F(HtmlParser, TagsKeepTheirAttributeText) {
    HtmlFile* const file = Parse("<html><body><font  size=2 color=red>x</FONT></body></html>");
    ASSERT_NE(file, nullptr);
    const auto elems = Elems(Pages(file)[0]->Body);
    ASSERT_EQ(elems.size(), 3u);
    EXPECT_STREQ(elems[0]->pTag, "font");
    // The two spaces after the tag name come back as one, and the attribute text runs up to ">".
    EXPECT_STREQ(static_cast<char*>(elems[0]->pValue), " size=2 color=red");
    // Tag names keep their case, and an end tag's name includes its "/".
    EXPECT_STREQ(elems[2]->pTag, "/FONT");
    // With no attributes the value is an empty string, not null.
    EXPECT_STREQ(static_cast<char*>(elems[2]->pValue), "");
}

TEST_F(HtmlParser, HtmlTagsSplitTheFileIntoPages) {
    HtmlFile* const file =
        Parse("<html page=\"intro\"><head><title>I</title></head><body>first</body></html>"
              "<html page=\"usage\"><body>second</body></html>"
              "<html><head><title>ignored</title></head><body>third</body></html>"
              "<HTML SkipPage><body>skipped</body></HTML>"
              "<html page=\"last\"><body>fourth</body></html>");
    ASSERT_NE(file, nullptr);
    const auto pages = Pages(file);
    // Five html tags give three pages. The unnamed one continues "usage" and the SkipPage one is
    // dropped.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_STREQ(pages[0]->pName, "intro");
    EXPECT_STREQ(pages[1]->pName, "usage");
    EXPECT_STREQ(pages[2]->pName, "last");
    // The third html tag continues the page usage: its head gives the title,
    // its body adds to the same list.
    EXPECT_EQ(std::string(pages[1]->pText), std::string(36, ' ') + "ignored\n\nsecondthird\n");
    EXPECT_EQ(std::string(pages[2]->pText), "fourth\n");
    // The first page becomes current, and this one parsed file is the only entry counted in the
    // file table.
    EXPECT_EQ(pCurrentPage, pages[0]);
    EXPECT_EQ(FileIndex, 1);
    EXPECT_EQ(CurrentFile, 0);
}

TEST_F(HtmlParser, FirstHtmlTagWithoutNameStartsAPage) {
    HtmlFile* const file =
        Parse("text before<html><body>a</body></html><html page=\"b\"><body>b</body></html>");
    ASSERT_NE(file, nullptr);
    const auto pages = Pages(file);
    ASSERT_EQ(pages.size(), 2u);
    // Unlike a later unnamed html tag, the first one opens a page of its own, with a null name.
    // The text before it is dropped.
    EXPECT_EQ(pages[0]->pName, nullptr);
    EXPECT_EQ(std::string(pages[0]->pText), "a\n");
}

TEST_F(HtmlParser, AnchorsBecomeLinksAndTheLaterAttributeWins) {
    HtmlFile* const file =
        Parse("<html><body><a name=\"top\" href=\"x.html#sec\">X</a><a href=x.html name=mark></a>"
              "<a class=c>plain</a><a href=\"unterminated>U</a></body></html>");
    ASSERT_NE(file, nullptr);
    // Each item of a page's link list holds a pointer to an HtmlLink, so the helper dereferences
    // twice.
    const auto links = Links(Pages(file)[0]);
    ASSERT_EQ(links.size(), 4u);
    // The first anchor has both name and href. The later attribute, href, decides the kind and
    // target.
    EXPECT_EQ(links[0]->Kind, HTMLLINK_HREF);
    EXPECT_STREQ(links[0]->pTarget, "x.html#sec");
    EXPECT_EQ(links[1]->Kind, HTMLLINK_NAME);
    EXPECT_STREQ(links[1]->pTarget, "mark");
    // An anchor with neither attribute is still listed, with kind NONE and no target.
    EXPECT_EQ(links[2]->Kind, HTMLLINK_NONE);
    EXPECT_EQ(links[2]->pTarget, nullptr);
    EXPECT_EQ(links[3]->Kind, HTMLLINK_HREF);
    // An unclosed quote ends the value at ">", and the anchor still counts as an href link.
    EXPECT_STREQ(links[3]->pTarget, "unterminated");
}

TEST_F(HtmlParser, MalformedInputEndsCleanly) {
    struct Case {
        std::string text;
        const char* firstPageText; // null: no page
    } const cases[] = {
        {"", nullptr},
        {"no tags at all", nullptr},
        {"<html", nullptr},
        {"<html><body>text <b", "text\n"}, // a tag without ">"
        {"<html><body>text &#6", ""},      // a reference at the end: the run is open
        {"<html><body>open body", ""},     // missing end tag: the run is not kept
        {"<html><body>a</b></html>", "a\n"},
        {"<html><head><title>T", ""}, // head without its end
        {"<html page=\"unterminated><body>x</body>", "x\n"},
        {"<html SkipPage><body>x</body>", nullptr}, // skipped to the end
        {"<html><body><a href=\"x>y</a></body></html>", "<y>\n"},
        {"<html><body><a href=>y</a><a name>z</a><a =>w</a></body></html>", "<y>zw\n"},
        {std::string("<html><body>a\0b</body></html>", 29), ""}, // content ends at the NUL
        {"<><html><body><>x</></body></html>", "x\n"},
    };
    // The href cases show how an anchor with href, even an empty one, lays out its text: between
    // "<" and ">". Name anchors and malformed ones keep plain text.
    for (const Case& c : cases) {
        // Every case is parsed as "mem.html", so without the reset the first page built would be
        // returned again.
        HtmlResetState();
        HtmlFile* const file = Parse(c.text);
        // A null expectation means no page was found, and the parser must then return no file at
        // all.
        if (!c.firstPageText) {
            EXPECT_EQ(file, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(file, nullptr) << c.text;
        EXPECT_EQ(std::string(Pages(file)[0]->pText), c.firstPageText) << c.text;
    }
}

TEST_F(HtmlParser, FilesAreReadByPathWithFileUrlAndTarget) {
    const ScratchDir dir;
    dir.Write("help.html",
              "<html page=\"a\"><body>A</body></html><html page=\"b\"><body><a name=top>B</a>"
              "</body></html>");
    dir.Write("empty.html", "");
    std::string path = "file://" + (dir / "help.html") + "#top";
    // A null text makes ParseHtmlFile read the file named by the path.
    HtmlFile* const file = ParseHtmlFile(path.data(), nullptr);
    ASSERT_NE(file, nullptr);
    // The "#" in the caller's buffer is overwritten, so the target is split off in place. That is
    // why the path is passed as a writable buffer.
    EXPECT_EQ(std::string(path.c_str()), "file://" + (dir / "help.html")); // cut at its "#"
    EXPECT_EQ(std::string(file->pName), dir / "help.html");
    ASSERT_NE(pCurrentPage, nullptr);
    // "top" is an anchor on page "b", so opening the target makes "b" the current page.
    EXPECT_STREQ(pCurrentPage->pName, "b");
    EXPECT_EQ(HistoryI, 1);

    std::string empty = dir / "empty.html";
    // An empty file, a missing file and an HTTP address each give null.
    EXPECT_EQ(ParseHtmlFile(empty.data(), nullptr), nullptr);
    std::string missing = dir / "missing.html";
    EXPECT_EQ(ParseHtmlFile(missing.data(), nullptr), nullptr);
    std::string web = "HTTP://example.org/help.html";
    EXPECT_EQ(ParseHtmlFile(web.data(), nullptr), nullptr);
    // None of the three failures took a slot: the table still holds only the first file.
    EXPECT_EQ(FileIndex, 1);

    // A file parsed before is reused: its first page, or the target named.
    std::string again = dir / "help.html";
    // The same path returns the same file object without parsing again, and with no target the
    // current page goes back to the first page.
    EXPECT_EQ(ParseHtmlFile(again.data(), nullptr), file);
    EXPECT_STREQ(pCurrentPage->pName, "a");
    std::string target = dir / "help.html#b";
    EXPECT_EQ(ParseHtmlFile(target.data(), nullptr), file);
    EXPECT_STREQ(pCurrentPage->pName, "b");
    EXPECT_EQ(FindHtmlFile((dir / "help.html").c_str()), file);
    // Lookup compares the whole stored path, so the bare file name matches nothing.
    EXPECT_EQ(FindHtmlFile("help.html"), nullptr);
}

TEST_F(HtmlParser, TheTableOfFilesRefusesAHundredAndFirstFile) {
    for (int i = 0; i < HTML_MAX_FILES; ++i)
        ASSERT_NE(Parse("<html><body>x</body></html>", "f" + std::to_string(i)), nullptr) << i;
    EXPECT_EQ(FileIndex, HTML_MAX_FILES);
    // Once all HTML_MAX_FILES slots are used, a new name is refused and the count stays put.
    EXPECT_EQ(Parse("<html><body>x</body></html>", "one-more"), nullptr);
    EXPECT_EQ(FileIndex, HTML_MAX_FILES);
    // "f7" is already in the table, so it is found and returned even though no slot is free.
    EXPECT_NE(Parse("<html><body>x</body></html>", "f7"), nullptr); // parsed before: reused
}

} // namespace
