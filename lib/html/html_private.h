// Internals of the help viewer shared by its files, its tests and the
// help-file writers' tool (helptty): the sizes of the layout, characters and
// their references, the tag tables, the splitting of a tag's text, the flow
// of text on lines, the text image, the resolution of link targets and a
// reset of the viewer's state.
#pragma once

#include <zorvo/html.h>

#include <cstddef>
#include <string>

// The layout's measures: tables are at most 8 times HTML_LINE_WIDTH
// characters wide; a page's title is centred within the first 80 columns. A
// table keeps at most 1000 rows and 1000 columns.
inline constexpr int HTML_LINE_WIDTH = 132;
inline constexpr int HTML_TITLE_WIDTH = 80;
inline constexpr int HTML_MAX_TABLE_CELLS = 1000;

// The Latin-1 character entities: the keyword list of the 96 names "nbsp;" to
// "yuml;" (codes 160 to 255), the lengths of the names with their ";" (entry 0
// is 0) and the code of each name. The parser decodes the full table of
// HTML's names (HtmlEntities, below); these are its Latin-1 part as a keyword
// list.
extern const char HTMLKeys[];
extern const int HTMLKeySizes[97];
extern const unsigned char HTMLChars[97];
inline constexpr int HTML_ENTITY_MAX = 15; // a name with its ";" fits in 15 characters

// --- Characters ---------------------------------------------------------------
// A file's bytes are decoded to UTF-8 when it is read; every text of the
// viewer is UTF-8 after that, and a page's text is encoded for the terminal
// (UTF-8, or ISO 8859-1) when it is laid out.

// The file's bytes as UTF-8, from the character set that its byte order
// mark, XML declaration or meta tag names (UTF-8, ISO 8859-1 and
// Windows-1252, others through iconv); ISO 8859-1 when it names none. Bytes
// not valid in that set become the characters Windows-1252 gives them. The
// few named references whose characters are longer than their names are
// written as numeric references, so that every reference is decoded in
// place.
std::string HtmlToUtf8(const char* data, std::size_t size);
// Writes the UTF-8 of c (U+FFFD for a surrogate or beyond U+10FFFF) at out;
// returns its length, 1 to 4.
int HtmlPutUtf8(char32_t c, char* out);
// The character of the valid UTF-8 sequence at s (of at most n bytes) and
// its length, or 0 when there is none.
int HtmlGetUtf8(const char* s, int n, char32_t* c);
// The width of n bytes of UTF-8 text in characters.
int HtmlWidth(const char* text, int n);

// The named character references of HTML (generated from entities.txt),
// sorted by name; a name ends with its ";" except for the few also
// recognised without one. second is 0 for a name of one character.
struct HtmlEntity {
    const char* name;
    char32_t first;
    char32_t second;
};
extern const HtmlEntity HtmlEntities[];
extern const int HtmlEntityCount;
inline constexpr int HTML_ENTITY_NAME_MAX = 32; // the longest name, without ";"
// The named reference at p (just after "&"): its characters and the length
// of the name (with its ";"), or 0 when no name of the table stands there.
int HtmlNamedReference(const char* p, char32_t* first, char32_t* second);
// The numeric reference at p (just after "&#", decimal or "x" and
// hexadecimal): its character and length (with its ";" when there is one),
// or length 0 when no digits follow. As HTML reads them: 0, surrogates and
// numbers beyond U+10FFFF give U+FFFD, 0x80 to 0x9F the Windows-1252
// characters.
char32_t HtmlNumericReference(const char* p, int* length);

// Whether page texts are UTF-8 (the terminal's codeset, from LANG), else
// ISO 8859-1.
bool HtmlOutputIsUtf8();
// Appends c as the terminal shows it: no-break spaces as blanks, control
// characters as "?", and in ISO 8859-1 a look-alike (or "?") for the
// characters it lacks.
void HtmlEncode(std::string& out, char32_t c, bool utf8);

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

// Walks the body on past the end tag of the table whose element was just
// passed (tables inside it too).
void HtmlSkipTable(List* body);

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
    // the maker's help files when pages are not wrapped); else it is white
    // space. wrap: the column that no word passes (a word longer than a line
    // stands on a line of its own), 0 for none.
    HtmlFlow(Out out, void* context, bool lineFeeds, int wrap = 0)
        : out_(out), context_(context), lineFeeds_(lineFeeds), wrap_(wrap) {}

    // A run of text of the source.
    void Text(const char* text, int n);
    // Text written as it is, glued to what stands before it (the closing
    // marker of a link); a blank owed stays owed.
    void Literal(const char* text, int n);
    // The opening marker of a link, placed with the link's first word (a
    // blank owed before that word goes before the marker, and the two wrap
    // together); MarkerRow and MarkerCol tell where it stands once placed.
    // Until the closing marker (a Literal) is placed, words keep room for it.
    void OpenMarker(char marker);
    int MarkerRow() const { return markRow_; }
    int MarkerCol() const { return markCol_; }
    // A tag of the layout (KEY_...); false when the flow has no use for it.
    bool Tag(int key);
    // An image, shown as the text of its alt attribute (nothing without one).
    void Image(const char* attributes);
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
    // The narrowest width the text could wrap to: its widest word (with the
    // indent before it), preformatted line or box.
    int MinWidth() const { return minCol_; }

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
    void PlaceMarker();
    void PreText(const char* text, int n);
    void Item();
    void Open(int kind, int lines, int indent);
    void Close(int kind, int lines); // lines 0: the margin of a list

    Out out_;
    void* context_;
    bool lineFeeds_;
    int wrap_;
    int row_ = 0;
    int col_ = 0;
    int maxCol_ = 0;
    int minCol_ = 0;
    int indent_ = 0;
    int emptyAbove_ = 0;    // empty lines just above the current line
    int pending_ = 0;       // 1: the next text starts a line; 2: after an empty line
    bool written_ = false;  // the current line holds text
    bool any_ = false;      // text was placed since the flow began
    bool space_ = false;    // a blank is owed before the next word
    bool marker_ = false;   // the line holds only a list item's marker
    int pre_ = 0;           // depth of pre elements
    bool preStart_ = false; // a line feed right after <pre> is not text
    char openMarker_ = 0;   // an opening marker not yet placed
    bool closing_ = false;  // a closing marker is to follow
    int markRow_ = 0;
    int markCol_ = 0;
    Level levels_[32]{};
    int depth_ = 0;    // levels in use
    int overflow_ = 0; // levels opened beyond them, not indented
};

// The tag of a laid-out table's element (its pValue is the TextTable); a
// "fitab" written in a help file is another string and stays an unknown tag.
extern char HtmlFitabTag[];

// A laid-out table's element turned back into its table tag and attributes,
// its TextTable released, so that the next layout measures it again (at the
// width pages are wrapped to then); nothing for any other element. And the
// record of an element's table tag dropped, when the element goes.
void HtmlUnmeasureTable(HtmlElem* elem);
void HtmlForgetTable(const HtmlElem* elem);

// Tables nested deeper than this are laid out flat: their cells' texts stand
// in the enclosing cell.
inline constexpr int HTML_MAX_TABLE_DEPTH = 16;
// The width attribute text of a table keeps at most this many characters.
inline constexpr int HTML_WIDTH_TEXT_MAX = 15;

// The text image of the page being laid out (pCurrentPage): lines of
// characters that grow as they are written; a line ends at its first
// unwritten character, and writing past it blanks the gap. The image holds at
// most HTML_IMAGE_MAX characters and HTML_IMAGE_LINES lines; writes beyond
// them are dropped (the page is cut).
inline constexpr long HTML_IMAGE_MAX = 16L * 1024 * 1024;
inline constexpr int HTML_IMAGE_LINES = 1000000;
// True while the image of pCurrentPage is being built.
bool HtmlImageOpen();
// Writes n copies of c at row, col.
void HtmlImageFill(int row, int col, char32_t c, int n);
// Writes the characters of n bytes of UTF-8 text at row, col; returns how
// many characters they are.
int HtmlImageWrite(int row, int col, const char* text, int n);
// Records where the text of link (which starts at row Start, column End)
// ends in the image; the compaction turns both into offsets of the page text.
void HtmlImageLinkEnd(HtmlLink* link, int row, int col);

// Where a link's target leads, seen from the file current.
enum class LinkDest {
    SameFile,  // a target of the current file: target set
    OtherFile, // another file: path (resolved) and target (may be empty)
    External,  // an address of the web or of mail (http:, https:, ftp:, mailto:, ...): not followed
    TooLong,   // a path that does not fit
};
inline constexpr std::size_t HTML_PATH_SIZE = 1024;
// Whether href is an address outside the help files: a URL scheme
// (letters, digits, "+", "-", "." before ":") other than "file:".
bool HtmlIsExternal(const char* href);
// Splits href as ProcessLink reads it. path receives the file to read (a
// relative path joined to the directory of current), target the text after
// the last "#" (with its "#"), or "" without one.
LinkDest HtmlResolveLink(const HtmlFile* current, const char* href, char (&path)[HTML_PATH_SIZE],
                         char (&target)[HTML_PATH_SIZE]);
// The page of file whose name or named anchor is target (a leading "#"
// skipped), with the anchor's link when it is one; null when none.
HtmlPage* HtmlFindTarget(const HtmlFile* file, const char* target, HtmlLink** anchor);

// What following a link came to.
enum class LinkResult {
    Followed,   // the page (and the position) of the target is current
    NoTarget,   // no page or named anchor of that name: the page stays, or
                // the other file's first page is shown
    Unreadable, // the file cannot be read as a help file (or its name is too long)
    External,   // an address outside the help files: not followed
};
// Follows link as ProcessLink does, without a message: the caller tells the
// user. target receives the target's name (without "#"), path the file it
// was looked for in.
LinkResult HtmlFollowLink(HtmlLink* link, char (&path)[HTML_PATH_SIZE],
                          char (&target)[HTML_PATH_SIZE]);

// Releases a parsed file that is not in aFile (or no longer used there):
// its pages' texts, elements, links and tables, its content and its name.
// For tools and benchmarks that parse many files; the viewer keeps its files.
void HtmlFreeFile(HtmlFile* file);

// The index in aFile of the file the help display started with (HtmlHelp):
// Contents leads to its first page.
extern int HtmlEntryFile;

// The column that the text of pages laid out from now on is wrapped to (the
// viewer's width), 0 for none: then a line feed of a page's source ends a
// line, as in the maker's own help files.
extern int HtmlWrapWidth;

// Set while files are read only for their targets (helptty --check): their
// pages are parsed but not laid out, so their texts stay null and their
// anchors are found among the elements of their bodies.
extern bool HtmlParseOnly;

// Forgets every parsed file, the history and the current page (for tests
// and tools that start afresh; the records are not released).
void HtmlResetState();
