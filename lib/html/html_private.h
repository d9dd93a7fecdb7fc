// Internals of the help viewer shared by its files, its tests and the
// help-file writers' tool (helptty): the sizes of the text image, the entity
// and tag tables, the splitting of a tag's text, the growing text image, the resolution of link
// targets and a reset of the viewer's state.
#pragma once

#include <zorvo/html.h>

#include <cstddef>

// The text image: lines of 132 characters; a page's title is centred within
// the first 80 columns. A table keeps at most 1000 rows and 1000 columns.
inline constexpr int HTML_LINE_WIDTH = 132;
inline constexpr int HTML_TITLE_WIDTH = 80;
inline constexpr int HTML_MAX_TABLE_CELLS = 1000;

// The Latin-1 character entities: the keyword list of the 96 names "nbsp;" to
// "yuml;" (codes 160 to 255), the lengths of the names with their ";" (entry 0
// is 0) and the code of each name.
extern const char HTMLKeys[];
extern const int HTMLKeySizes[97];
extern const unsigned char HTMLChars[97];
inline constexpr int HTML_ENTITY_MAX = 15; // a name with its ";" fits in 15 characters

// The white space of help files: blank, tab, line feed, carriage return.
inline bool HtmlIsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
// Splits the text of a tag (between "<" and ">") into its name and its
// attribute text: leading white space is skipped, the name ends at the next
// white space, which is overwritten with NUL. Returns the name.
char* HtmlSplitTag(char* text, char** attributes);

// The tags of the layout, matched ignoring case, and their numbers.
extern const char HtmlKeys[];
enum HtmlKey {
    KEY_NONE,
    KEY_P,
    KEY_P_END,
    KEY_B,
    KEY_B_END,
    KEY_FONT,
    KEY_FONT_END,
    KEY_A,
    KEY_A_END,
    KEY_TR,
    KEY_TR_END,
    KEY_BR,
    KEY_TABLE,
    KEY_FITAB,
    KEY_TABLE_END,
    KEY_TD,
    KEY_TD_END,
    KEY_H1,
    KEY_H2,
    KEY_H3,
    KEY_H4,
    KEY_H5,
    KEY_H6,
    KEY_H1_END,
    KEY_H2_END,
    KEY_H3_END,
    KEY_H4_END,
    KEY_H5_END,
    KEY_H6_END,
    KEY_OL,
    KEY_OL_END,
    KEY_LI,
    KEY_LI_END,
    KEY_DIV,
    KEY_DIV_END,
    KEY_IMG,
    // Block tags beyond the list above. th and /th are read as td and /td.
    KEY_UL,
    KEY_UL_END,
    KEY_DL,
    KEY_DL_END,
    KEY_DT,
    KEY_DT_END,
    KEY_DD,
    KEY_DD_END,
    KEY_BLOCKQUOTE,
    KEY_BLOCKQUOTE_END,
    KEY_PRE,
    KEY_PRE_END,
    KEY_HR,
    KEY_BLOCK,     // other tags that start a line: center, address, section, ...
    KEY_BLOCK_END, // and their end tags
};
// The number of tag in HtmlKeys (or of the block tags after them), KEY_NONE
// for a run of text or another tag.
int HtmlKeyOf(const char* tag);

// The flow of text on lines, shared by the layout (which writes what it
// places) and the measurement of table cells (which only counts): white
// space shrinks to one blank between words and is dropped at the start and
// end of lines; block tags start lines and keep one empty line around
// paragraphs, headings, lists and preformatted text (margins collapse: two
// blocks in a row leave one empty line); lists indent their items behind
// their markers; text in pre keeps its blanks and lines.
//
// Positions are relative to the flow's origin: row 0, column 0 is where its
// first line starts. Nothing is written by the flow itself: every piece of
// text it places is handed to out (when set) with its row and column.
class HtmlFlow {
public:
    using Out = void (*)(void* context, int row, int col, const char* text, int n);
    // lineFeeds: a line feed of the source text ends a line (the page level of
    // the maker's help files); else it is white space (table cells).
    HtmlFlow(Out out, void* context, bool lineFeeds)
        : out_(out), context_(context), lineFeeds_(lineFeeds) {}

    // A run of text of the source.
    void Text(const char* text, int n);
    // Text written as it is, glued to what stands before it (the closing
    // marker of a link); a blank owed stays owed.
    void Literal(const char* text, int n);
    // The opening marker of a link, placed where the next text goes: a blank
    // owed at the start of the link's text goes before the marker. Returns
    // where the marker stands now; MarkerRow and MarkerCol follow it.
    void OpenMarker(char marker);
    int MarkerRow() const { return markRow_; }
    int MarkerCol() const { return markCol_; }
    // A tag of the layout (KEY_...); false when the flow has no use for it.
    bool Tag(int key);
    // A box (a table) of width columns and height lines, on lines of its
    // own; returns where its top left corner lies.
    void Box(int width, int height, int* row, int* col);
    // Where the next piece of text would start, with pending line breaks and
    // blanks applied (a link starts here).
    void Settle(int* row, int* col);

    int Row() const { return row_; }
    int Col() const { return col_; }
    bool Written() const { return written_; }
    // Lines used so far (a line with text counts), and the widest line.
    int Lines() const { return written_ ? row_ + 1 : row_; }
    int Width() const { return maxCol_; }

private:
    struct Level {
        int kind;   // KEY_UL, KEY_OL, KEY_DL or KEY_BLOCKQUOTE
        int indent; // the indent before the level
        int counter;
    };
    int LineStart() const { return indent_; }
    void Break();
    void Block(int lines);
    void Flush();
    void Place(const char* text, int n);
    void Word(const char* text, int n);
    void PreText(const char* text, int n);
    void Item();
    void Open(int kind, int lines, int indent);
    void Close(int kind, int lines); // lines 0: the margin of a list

    Out out_;
    void* context_;
    bool lineFeeds_;
    int row_ = 0;
    int col_ = 0;
    int maxCol_ = 0;
    int indent_ = 0;
    int emptyAbove_ = 0;    // empty lines just above the current line
    int pending_ = 0;       // 1: the next text starts a line; 2: after an empty line
    bool written_ = false;  // the current line holds text
    bool any_ = false;      // text was placed since the flow began
    bool space_ = false;    // a blank is owed before the next word
    bool marker_ = false;   // the line holds only a list item's marker
    int pre_ = 0;           // depth of pre elements
    bool preStart_ = false; // a line feed right after <pre> is not text
    char openMarker_ = 0;   // the opening marker just placed, nothing after it yet
    int markRow_ = 0;
    int markCol_ = 0;
    Level levels_[32]{};
    int depth_ = 0;    // levels in use
    int overflow_ = 0; // levels opened beyond them, not indented
};

// The tag of a laid-out table's element (its pValue is the TextTable); a
// "fitab" written in a help file is another string and stays an unknown tag.
extern char HtmlFitabTag[];

// Tables nested deeper than this are laid out flat: their cells' texts stand
// in the enclosing cell.
inline constexpr int HTML_MAX_TABLE_DEPTH = 16;
// The width attribute text of a table keeps at most this many characters.
inline constexpr int HTML_WIDTH_TEXT_MAX = 15;

// The text image of the page being laid out (pCurrentPage) grows, zero-filled,
// so that offset and the rest of its line fit, with one empty line behind.
// False when it cannot: the image has reached HTML_IMAGE_MAX bytes or memory
// is short, and the write is dropped.
inline constexpr long HTML_IMAGE_MAX = 64L * 1024 * 1024;
bool HtmlImageReserve(long offset);
// Blanks the unwritten characters of the image line of offset that stand
// before it, so that what is written there is not cut off by the compaction
// (a line ends at its first unwritten character).
void HtmlImageFillGap(long offset);

// Where a link's target leads, seen from the file current.
enum class LinkDest {
    SameFile,  // a target of the current file: target set
    OtherFile, // another file: path (resolved) and target (may be empty)
    Http,      // an "http://" address: not followed
    TooLong,   // a path that does not fit
};
inline constexpr std::size_t HTML_PATH_SIZE = 1024;
// Splits href as ProcessLink reads it. path receives the file to read (a
// relative path joined to the directory of current), target the text after
// the last "#" (with its "#"), or "" without one.
LinkDest HtmlResolveLink(const HtmlFile* current, const char* href, char (&path)[HTML_PATH_SIZE],
                         char (&target)[HTML_PATH_SIZE]);
// The page of file whose name or named anchor is target (a leading "#"
// skipped), with the anchor's link when it is one; null when none.
HtmlPage* HtmlFindTarget(const HtmlFile* file, const char* target, HtmlLink** anchor);

// Releases a parsed file that is not in aFile (or no longer used there):
// its pages' texts, elements, links and tables, its content and its name.
// For tools and benchmarks that parse many files; the viewer keeps its files.
void HtmlFreeFile(HtmlFile* file);

// Forgets every parsed file, the history and the current page (for tests
// and tools that start afresh; the records are not released).
void HtmlResetState();
