// The layout of a help page as text: the title centred, the body written into
// a text image of 132-character lines following the layout's tags, then the
// image compacted into the page text and the links' offsets fixed.
//
// The image grows as the layout needs it. The write position follows the
// grid: a run that passes the end of a line goes on on the next image line,
// and so does the position, so a line break after it lands below its last
// line. The compaction turns such a run into one line of the page text, and
// the offsets of every image position, continuation lines included, are
// kept, so a link after a long run still points at its text.
#include "html_private.h"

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

namespace {

constexpr int W = HTML_LINE_WIDTH;

HtmlPage* imagePage = nullptr; // the page whose image is being built
long imageSize = 0;            // bytes of its image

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

bool HtmlImageReserve(long offset) {
    HtmlPage* const page = pCurrentPage;
    if (!page || page != imagePage || !page->pText || offset < 0)
        return false;
    const long needed = (offset / W + 2) * W;
    if (needed <= imageSize)
        return true;
    if (needed > HTML_IMAGE_MAX)
        return false;
    const long grown = std::min(std::max(needed, 2 * imageSize), HTML_IMAGE_MAX);
    void* const area = AdjustMem(page->pText, static_cast<int>(grown));
    if (!area)
        return false;
    page->pText = static_cast<char*>(area);
    imageSize = grown;
    return true;
}

void HtmlImageFillGap(long offset) {
    char* const image = pCurrentPage->pText;
    const long lineStart = offset - offset % W;
    for (long i = offset - 1; i >= lineStart && image[i] == '\0'; --i)
        image[i] = ' ';
}

void PrintText(HtmlFile* /*file*/, int* row, int* col, const char* src, int n, char fill) {
    if (!row || !col || !src || n <= 0 || *row < 0 || *col < 0)
        return;
    const long offset = static_cast<long>(*row) * W + *col;
    if (HtmlImageReserve(offset + n - 1)) {
        HtmlImageFillGap(offset);
        char* const at = pCurrentPage->pText + offset;
        if (n == 1)
            *at = src[0];
        else if (fill)
            std::memset(at, src[0], static_cast<std::size_t>(n));
        else
            std::memcpy(at, src, static_cast<std::size_t>(n));
    }
    const long end = static_cast<long>(*col) + n;
    *row += static_cast<int>(end / W);
    *col = static_cast<int>(end % W);
}

void BuildTextImage(HtmlFile* file) {
    HtmlPage* const page = pCurrentPage;
    if (!page)
        return;
    const long size = std::min((static_cast<long>(page->Body.Count) + 2) * W, HTML_IMAGE_MAX);
    page->pText = static_cast<char*>(GetMem(static_cast<int>(size)));
    page->LineCount = 0;
    if (!page->pText)
        return;
    imagePage = page;
    imageSize = size;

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
        const int blanks = length < HTML_TITLE_WIDTH ? (HTML_TITLE_WIDTH - length) / 2 : 0;
        PrintText(file, &row, &col, " ", blanks, 1);
        PrintText(file, &row, &col, title.data(), length, 0);
        row += 2;
        col = 0;
    }
    BuildTextBody(file, nullptr, row, 0);
}

namespace {

// Where an image position (row, column) lies in the compacted page text.
class LineOffsets {
public:
    LineOffsets(int lines, long textLength)
        : offsets_(static_cast<std::size_t>(lines), -1), length_(textLength) {}
    void Set(int line, long offset) {
        if (line >= 0 && line < static_cast<int>(offsets_.size()))
            offsets_[static_cast<std::size_t>(line)] = offset;
    }
    void SetLength(long length) { length_ = length; }
    long Map(long gridOffset) const {
        const long line = gridOffset / W;
        if (gridOffset < 0 || line >= static_cast<long>(offsets_.size()) ||
            offsets_[static_cast<std::size_t>(line)] < 0)
            return length_;
        return std::min(offsets_[static_cast<std::size_t>(line)] + gridOffset % W, length_);
    }

private:
    std::vector<long> offsets_;
    long length_;
};

} // namespace

void PrintTextImage(HtmlFile* file) {
    HtmlPage* const page = pCurrentPage;
    if (!page)
        return;
    if (!page->pText)
        BuildTextImage(file);
    else if (page != imagePage)
        return; // laid out before: its text stays
    if (!page->pText || page != imagePage)
        return;

    // Lines beyond the image (a layout cut at its limit) are not there.
    const long imageLines = imageSize / W - 1;
    const int lines = static_cast<int>(std::min<long>(std::max(page->LineCount, 0), imageLines));
    page->LineCount = lines;
    char* const image = page->pText;
    LineOffsets offsets(lines, 0);
    long src = 0;
    long dst = 0;
    for (int i = 0; i < lines;) {
        const long length =
            static_cast<long>(strnlen(image + src, static_cast<std::size_t>(imageSize - src)));
        std::memmove(image + dst, image + src, static_cast<std::size_t>(length));
        image[dst + length] = '\n';
        offsets.Set(i, dst);
        if (length >= W) {
            // The line ran on into the following image lines.
            const long more = length / W;
            for (long k = 1; k <= more; ++k)
                offsets.Set(i + static_cast<int>(k), dst + k * W);
            i += static_cast<int>(more);
            src += more * W;
        }
        dst += length + 1;
        src += W;
        ++i;
    }
    image[dst] = '\0';
    offsets.SetLength(dst);
    // The page keeps only its text.
    if (void* const text = AdjustMem(image, static_cast<int>(dst) + 1))
        page->pText = static_cast<char*>(text);

    // Links: Start held the row, End the column and TextWidth the distance in
    // the image; all three become measures of the page text.
    for (ListLink* l = page->Links.pFirst; l; l = l->pNext) {
        HtmlLink* const link = *static_cast<HtmlLink**>(l->pItem);
        const long start = static_cast<long>(link->Start) * W + link->End;
        const long end = start + link->TextWidth;
        link->Start = static_cast<int>(offsets.Map(start));
        link->End = static_cast<int>(std::max(offsets.Map(end), static_cast<long>(link->Start)));
        link->TextWidth = link->End - link->Start;
    }
    imagePage = nullptr;
    imageSize = 0;
}
