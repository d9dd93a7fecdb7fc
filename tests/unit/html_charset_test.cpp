// The characters of help files: the character set a file names, bytes that
// are not valid in it, and the UTF-8 that the parser makes of them.
#include "html_test_support.h"

#include <string>

namespace {

using HtmlCharset = HtmlTest;

// The text of the body of a file whose head is head, as the parser keeps it
// (UTF-8), its runs joined.
std::string BodyRuns(const std::string& head, const std::string& body,
                     const std::string& before = "") {
    HtmlResetState();
    std::string name = "charset.html";
    const std::string text =
        before + "<html><head>" + head + "</head><body>" + body + "</body></html>";
    HtmlFile* const file = ParseHtmlFile(name.data(), text.c_str());
    if (!file)
        return "(no page)";
    std::string runs;
    const auto* page = static_cast<HtmlPage*>(file->Pages.pFirst->pItem);
    for (const ListLink* l = page->Body.pFirst; l; l = l->pNext) {
        const auto* e = static_cast<HtmlElem*>(l->pItem);
        if (!e->pTag)
            runs += static_cast<const char*>(e->pValue);
    }
    return runs;
}

TEST_F(HtmlCharset, TheFileNamesItsCharacterSet) {
    struct Case {
        const char* before;
        const char* head;
        std::string body;
        std::string runs;
    } const cases[] = {
        // None named: ISO 8859-1 (read as Windows-1252, as HTML does).
        {"", "", "caf\xe9 \x80", "caf\xc3\xa9 \xe2\x82\xac"},
        {"", "<meta charset=\"utf-8\">", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"", "<META CHARSET=UTF8>", "\xe2\x82\xac", "\xe2\x82\xac"},
        {"", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">",
         "caf\xe9", "caf\xc3\xa9"},
        {"", "<meta http-equiv=Content-Type content='text/html;charset=windows-1252'>", "\x93q\x94",
         "\xe2\x80\x9cq\xe2\x80\x9d"},
        {"", "<meta charset=\"koi8-r\">", "\xc1", "\xd0\xb0"}, // another set, through iconv
        {"", "<meta charset=\"x-no-such-set\">", "\xe9", "\xc3\xa9"},
        {"\xef\xbb\xbf", "", "caf\xc3\xa9", "caf\xc3\xa9"}, // a byte order mark
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "", "\xc3\xa9", "\xc3\xa9"},
        // Bytes that are not UTF-8 in a UTF-8 file: their Windows-1252 characters,
        // never half a character.
        {"", "<meta charset=utf-8>", "a\xe9z", "a\xc3\xa9z"},
        {"", "<meta charset=utf-8>", "cut \xe2\x82", "cut \xc3\xa2\xe2\x80\x9a"},
        {"", "<meta charset=utf-8>", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"}, // a surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(BodyRuns(c.head, c.body, c.before), c.runs) << c.head << c.body;
}

TEST_F(HtmlCharset, UtfHelpersKeepCharactersWhole) {
    struct Case {
        std::string bytes;
        int length; // of the first character, 0 when it is not UTF-8
        char32_t c;
    } const cases[] = {
        {"A", 1, U'A'},
        {"\xc3\xa9", 2, 0xE9},
        {"\xe2\x82\xac", 3, 0x20AC},
        {"\xf0\x9f\x98\x80", 4, 0x1F600},
        {"\xc3", 0, 0},             // cut
        {"\xc0\x80", 0, 0},         // overlong
        {"\xed\xa0\x80", 0, 0},     // a surrogate
        {"\xf4\x90\x80\x80", 0, 0}, // beyond U+10FFFF
        {"\x80", 0, 0},
    };
    for (const Case& c : cases) {
        char32_t got = 0;
        EXPECT_EQ(HtmlGetUtf8(c.bytes.data(), static_cast<int>(c.bytes.size()), &got), c.length)
            << c.bytes;
        if (c.length) {
            EXPECT_EQ(got, c.c);
            char out[4];
            EXPECT_EQ(std::string(out, static_cast<std::size_t>(HtmlPutUtf8(got, out))), c.bytes);
        }
    }
    EXPECT_EQ(HtmlWidth("caf\xc3\xa9 \xe2\x82\xac", 9), 6);
}

} // namespace
