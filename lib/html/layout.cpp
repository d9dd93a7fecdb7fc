// The layout of a help page as text: the title centred, the body written into
// a text image of lines of characters following the layout's tags, then the
// image compacted into the page text, encoded for the terminal, and the
// links' offsets fixed.
//
// The image is a grid of characters, not of bytes, so columns line up
// whatever the characters: a table's frame stays straight beside accented
// or non-Latin text. Its lines grow as they are written; the compaction
// turns each into one line of the page text and every image position
// into an offset of that text.
#include "html/html_private.h"

#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

const char HtmlKeys[] = ",p,/p,b,/b,font,/font,a,/a,tr,/tr,br,table,fitab,/table,td,/td,"
                        "h1,h2,h3,h4,h5,h6,/h1,/h2,/h3,/h4,/h5,/h6,ol,/ol,li,/li,div,/div,img,";
char HtmlFitabTag[] = "fitab";
int HtmlWrapWidth = 0;

namespace {

HtmlPage* imagePage = nullptr; // the page whose image is being built

} // namespace

int HtmlKeyOf(const char* tag) {
    // The items of HtmlKeys in order (item n is key n), then the block tags
    // after them, looked up without case; this runs for every element, so
    // it is not a scan of the list text.
    static const std::string_view keys[] = {
        "",    "p",   "/p",    "b",     "/b",         "font",        "/font", "a",    "/a",  "tr",
        "/tr", "br",  "table", "fitab", "/table",     "td",          "/td",   "h1",   "h2",  "h3",
        "h4",  "h5",  "h6",    "/h1",   "/h2",        "/h3",         "/h4",   "/h5",  "/h6", "ol",
        "/ol", "li",  "/li",   "div",   "/div",       "img",         "ul",    "/ul",  "dl",  "/dl",
        "dt",  "/dt", "dd",    "/dd",   "blockquote", "/blockquote", "pre",   "/pre", "hr"};
    static_assert(std::size(keys) == KEY_BLOCK);
    // Other names: a header cell is laid out as a cell; the other blocks
    // of HTML start a line.
    static const struct {
        std::string_view name;
        int key;
    } others[] = {{"th", KEY_TD},
                  {"/th", KEY_TD_END},
                  {"center", KEY_BLOCK},
                  {"/center", KEY_BLOCK_END},
                  {"address", KEY_BLOCK},
                  {"/address", KEY_BLOCK_END},
                  {"section", KEY_BLOCK},
                  {"/section", KEY_BLOCK_END},
                  {"article", KEY_BLOCK},
                  {"/article", KEY_BLOCK_END},
                  {"nav", KEY_BLOCK},
                  {"/nav", KEY_BLOCK_END},
                  {"header", KEY_BLOCK},
                  {"/header", KEY_BLOCK_END},
                  {"footer", KEY_BLOCK},
                  {"/footer", KEY_BLOCK_END},
                  {"main", KEY_BLOCK},
                  {"/main", KEY_BLOCK_END},
                  {"aside", KEY_BLOCK},
                  {"/aside", KEY_BLOCK_END},
                  {"figure", KEY_BLOCK},
                  {"/figure", KEY_BLOCK_END},
                  {"figcaption", KEY_BLOCK},
                  {"/figcaption", KEY_BLOCK_END},
                  {"caption", KEY_BLOCK},
                  {"/caption", KEY_BLOCK_END},
                  {"form", KEY_BLOCK},
                  {"/form", KEY_BLOCK_END},
                  {"fieldset", KEY_BLOCK},
                  {"/fieldset", KEY_BLOCK_END},
                  {"menu", KEY_UL},
                  {"/menu", KEY_UL_END},
                  {"dir", KEY_UL},
                  {"/dir", KEY_UL_END},
                  {"xmp", KEY_PRE},
                  {"/xmp", KEY_PRE_END},
                  {"listing", KEY_PRE},
                  {"/listing", KEY_PRE_END}};
    if (!tag)
        return KEY_NONE;
    char lower[16];
    std::size_t n = 0;
    for (; tag[n]; ++n) {
        if (n == sizeof lower)
            return KEY_NONE;
        lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(tag[n])));
    }
    const std::string_view word(lower, n);
    for (int k = 1; k < static_cast<int>(std::size(keys)); ++k)
        if (keys[k] == word)
            return k;
    for (const auto& other : others)
        if (other.name == word)
            return other.key;
    return KEY_NONE;
}

namespace {

// The image of the page being built: its lines, unwritten characters 0.
std::vector<std::u32string> image;
long imageChars = 0;
// Where each link recorded so far ends: its line and column.
struct LinkEnd {
    HtmlLink* link;
    int row;
    int col;
};
std::vector<LinkEnd> linkEnds;

// The line row made ready for n characters at col (its gap blanked); null
// when the image is full.
char32_t* Reserve(int row, int col, int n) {
    if (!imagePage || imagePage != pCurrentPage || row < 0 || col < 0 || n <= 0 ||
        row >= HTML_IMAGE_LINES)
        return nullptr;
    if (static_cast<std::size_t>(row) >= image.size())
        image.resize(static_cast<std::size_t>(row) + 1);
    std::u32string& line = image[static_cast<std::size_t>(row)];
    const std::size_t end = static_cast<std::size_t>(col) + static_cast<std::size_t>(n);
    if (end > line.size()) {
        if (imageChars + static_cast<long>(end - line.size()) > HTML_IMAGE_MAX)
            return nullptr;
        imageChars += static_cast<long>(end - line.size());
        line.resize(end, U'\0');
    }
    for (std::size_t i = static_cast<std::size_t>(col); i-- > 0 && line[i] == U'\0';)
        line[i] = U' ';
    return line.data() + col;
}

} // namespace

bool HtmlImageOpen() {
    return imagePage && imagePage == pCurrentPage;
}

void HtmlImageFill(int row, int col, char32_t c, int n) {
    if (char32_t* const at = Reserve(row, col, n))
        std::fill_n(at, n, c);
}

int HtmlImageWrite(int row, int col, const char* text, int n) {
    const int width = HtmlWidth(text, n);
    char32_t* at = Reserve(row, col, width);
    if (!at)
        return width;
    for (int i = 0; i < n;) {
        char32_t c;
        const int length = HtmlGetUtf8(text + i, n - i, &c);
        if (length == 0) { // not UTF-8: the parser never hands such text over
            c = static_cast<unsigned char>(text[i]);
            i += 1;
        } else {
            i += length;
        }
        *at++ = c;
    }
    return width;
}

void HtmlImageLinkEnd(HtmlLink* link, int row, int col) {
    if (HtmlImageOpen())
        linkEnds.push_back(LinkEnd{link, row, col});
}

void PrintText(HtmlFile* /*file*/, int* row, int* col, const char* src, int n, char fill) {
    if (!row || !col || !src || n <= 0 || *row < 0 || *col < 0)
        return;
    if (fill) {
        HtmlImageFill(*row, *col, static_cast<unsigned char>(src[0]), n);
        *col += n;
    } else {
        *col += HtmlImageWrite(*row, *col, src, n);
    }
}

void BuildTextImage(HtmlFile* file) {
    HtmlPage* const page = pCurrentPage;
    if (!page)
        return;
    page->LineCount = 0;
    imagePage = page;
    image.clear();
    imageChars = 0;
    linkEnds.clear();

    int row = 0;
    int col = 0;
    bool inTitle = false;
    for (ListLink* l = page->Head.pFirst; l; l = l->pNext) {
        const auto* const e = static_cast<const HtmlElem*>(l->pItem);
        if (e->pTag) {
            if (const int k = FindTokenC(e->pTag, ",title,/title,"))
                inTitle = k == 1;
            continue;
        }
        if (!inTitle)
            continue;
        // The title's words on one line, one blank between them.
        std::string title;
        for (const char* p = static_cast<const char*>(e->pValue); *p; ++p) {
            if (!HtmlIsSpace(*p))
                title += *p;
            else if (!title.empty() && title.back() != ' ')
                title += ' ';
        }
        if (!title.empty() && title.back() == ' ')
            title.pop_back();
        if (title.empty())
            continue;
        const int length = static_cast<int>(title.size());
        const int width = HtmlWidth(title.data(), length);
        // Centred on a line of 80 columns, or of the terminal's width when
        // pages are wrapped narrower (wrapped one column short of it).
        const int across =
            HtmlWrapWidth > 0 ? std::min(HTML_TITLE_WIDTH, HtmlWrapWidth + 1) : HTML_TITLE_WIDTH;
        const int blanks = width < across ? (across - width) / 2 : 0;
        PrintText(file, &row, &col, " ", blanks, 1);
        PrintText(file, &row, &col, title.data(), length, 0);
        row += 2;
        col = 0;
    }
    BuildTextBody(file, nullptr, row, 0);
}

void PrintTextImage(HtmlFile* file) {
    HtmlPage* const page = pCurrentPage;
    if (!page || page->pText)
        return; // laid out before: its text stays
    BuildTextImage(file);
    if (!HtmlImageOpen())
        return;

    // Lines beyond the image (a layout cut at its limit) are not there.
    const int lines = std::clamp(page->LineCount, 0, HTML_IMAGE_LINES);
    page->LineCount = lines;
    const bool utf8 = HtmlOutputIsUtf8();
    std::string text;
    std::vector<long> offsets(static_cast<std::size_t>(lines) + 1);
    for (int i = 0; i < lines; ++i) {
        offsets[static_cast<std::size_t>(i)] = static_cast<long>(text.size());
        if (static_cast<std::size_t>(i) < image.size()) {
            // The line up to its first unwritten character, without the
            // blanks at its end (of a table without frame, for one).
            const std::u32string& line = image[static_cast<std::size_t>(i)];
            std::size_t end = line.find(U'\0');
            end = end == std::u32string::npos ? line.size() : end;
            while (end > 0 && line[end - 1] == U' ')
                --end;
            for (std::size_t c = 0; c < end; ++c)
                HtmlEncode(text, line[c], utf8);
        }
        text += '\n';
    }
    offsets[static_cast<std::size_t>(lines)] = static_cast<long>(text.size());

    // The offset in the text of an image position (a position past the end
    // of its line, or beyond the lines, is the line's end or the text's).
    const auto offset = [&](int row, int col) -> long {
        if (row < 0 || row >= lines)
            return static_cast<long>(text.size());
        const std::size_t r = static_cast<std::size_t>(row);
        const long lineEnd = offsets[r + 1] - 1;
        if (!utf8)
            return std::min(offsets[r] + std::max(col, 0), lineEnd);
        std::string prefix;
        const std::u32string& line = r < image.size() ? image[r] : std::u32string();
        for (int c = 0;
             c < col && c < static_cast<int>(line.size()) && line[static_cast<std::size_t>(c)]; ++c)
            HtmlEncode(prefix, line[static_cast<std::size_t>(c)], true);
        return std::min(offsets[r] + static_cast<long>(prefix.size()), lineEnd);
    };
    for (const LinkEnd& end : linkEnds) {
        HtmlLink* const link = end.link;
        const long start = offset(link->Start, link->End);
        const long stop = std::max(offset(end.row, end.col), start);
        link->Start = static_cast<int>(start);
        link->End = static_cast<int>(stop);
        link->TextWidth = link->End - link->Start;
    }
    page->pText = SaveStr_(text.c_str());
    imagePage = nullptr;
    image.clear();
    image.shrink_to_fit();
    linkEnds.clear();
}
