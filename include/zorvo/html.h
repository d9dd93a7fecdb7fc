// The terminal help viewer: HTML help files parsed into pages, laid out as
// text with ASCII tables, and navigated by links and a history.
//
// A help file is read whole (or copied from a text handed over in memory),
// decoded to UTF-8 from the character set it names into a pool area, and
// parsed in place: page, element and link records point
// into its bytes. Every page is laid out once, when its file is parsed; its
// text and link offsets stay with the page. Parsed files are kept in the table
// aFile for the life of the process and reused when a link leads to them
// again; nothing releases them. All records come from the memory pool
// (MemMgr.h) and the lists are List headers (List.h).
//
// Results follow the library's conventions: pointers or null, 1 and 0.
#pragma once

#include <zorvo/List.h>

#include <cstdint>

// The library exports the names declared here, and only those (it is built
// with hidden visibility).
#pragma GCC visibility push(default)

// One parsed help file.
struct HtmlFile {
    char* pName;    // the path as given, without "file://" and "#target"
    char* pContent; // the file's bytes (NUL-terminated), rewritten by the parser
    char* pScan;    // the parser's scan position in pContent
    List Pages;     // HtmlPage items in file order
};

// One page: the part of a file between an html tag and the next one that
// names a page.
struct HtmlPage {
    char* pName; // from page="..." of its html tag, null without one
    char* pText; // the laid-out text (lines ended by line feeds), in the terminal codeset
    List Head;   // HtmlElem items of the head
    List Body;   // HtmlElem items of the body
    List Links;  // items each holding one HtmlLink*, in text order
    std::int32_t LineCount; // lines of the laid-out text
};

// One element: a run of text (pTag null) or a tag with its attribute text.
// The element of an "a" tag carries its HtmlLink in pValue; a laid-out table
// carries the tag "fitab" and its TextTable.
struct HtmlElem {
    char* pTag;
    void* pValue;
    std::int32_t Len; // length of the text or attribute text when made
};

// Link kinds.
inline constexpr int HTMLLINK_NONE = 0;
inline constexpr int HTMLLINK_NAME = 1; // a named target (name=)
inline constexpr int HTMLLINK_HREF = 2; // a link (href=)

// One anchor. After layout, the link's text with its "<" and ">" runs from
// Start to End - 1 in the page text.
struct HtmlLink {
    char* pTarget;          // value of name= or href=, null without either
    std::int32_t Start;     // offset of the anchor's text in the page text
    std::int32_t End;       // offset just after it
    std::int32_t TextWidth; // End - Start: bytes of the text, link markers included
    std::int32_t Kind;      // HTMLLINK_NONE, HTMLLINK_NAME or HTMLLINK_HREF
};

// The layout of one table, in characters.
struct TextTable {
    std::int32_t X;            // column of the left edge in the text image
    std::int32_t Y;            // row of the top edge
    std::int32_t Width;        // edges included
    std::int32_t Height;       // rules included
    std::int32_t Padding;      // cellpadding / 7
    std::int32_t Spacing;      // cellspacing / 7
    std::int32_t RuleWidth;    // always 1
    char flBorder;             // set when the table tag has a border attribute
    std::int32_t* pRowHeights; // Rows text lines per row
    std::int32_t* pColWidths;  // Cols text widths per column
    std::int32_t Rows;
    std::int32_t Cols;
};

// One entry of the history: where a jump started from.
struct HistoryEntry {
    std::int32_t File; // index in aFile
    HtmlPage* pPage;
    std::int32_t Pos; // the TargetPos of that moment
};

inline constexpr int HTML_MAX_FILES = 100;    // entries of aFile
inline constexpr int HTML_HISTORY_SIZE = 100; // entries of History

// The table of parsed files and the page being shown or built.
extern HtmlFile* aFile[HTML_MAX_FILES];
extern int FileIndex;   // files in aFile
extern int CurrentFile; // index of the file being shown
extern HtmlPage* pCurrentPage;

// The history of jumps to targets.
extern HistoryEntry History[HTML_HISTORY_SIZE];
extern int HistoryI;  // entries in use
extern int TargetPos; // offset in the current page text the last jump aimed at

// Set while a help file is read or a link followed.
extern char flBuildingFile;

// --- Parsing ---------------------------------------------------------------
// Reads the file at path (or parses content, which is copied, when not null),
// splits it into pages, lays every page out and returns the file; null for an
// address outside the help files (http:, https:, ftp:, mailto:, ...), an
// unreadable or empty file, a file without an html tag or a full aFile. A leading "file://" is
// skipped; path is cut at its "#", and the text after it names a target to jump to. A file parsed
// before is reused: its first page becomes current. pCurrentPage is left on the first page or the
// target's.
HtmlFile* ParseHtmlFile(char* path, const char* content);
// The parsed file named exactly path (CurrentFile becomes its index), or null.
HtmlFile* FindHtmlFile(const char* path);
// The text of the next tag at the file's scan position, or null at the end.
char* GetKeyWord(HtmlFile* file);
// Parses elements into list from the scan position up to the end tag "/end".
void ParseHtml(HtmlFile* file, List* list, const char* end);
// Appends an element; for an "a" tag its HtmlLink replaces the value.
void AddAtribute(List* list, char* name, char* value);
// Jumps to a page or named target of the current file, recording the
// position left behind in the history.
void GoToTarget(const char* target);
// Records the current file, page and TargetPos in the history (when not full).
void SetHistory();

// --- Layout ----------------------------------------------------------------
// Builds, compacts and stores the text of pCurrentPage (in the terminal's
// codeset) and fixes its links' offsets.
void PrintTextImage(HtmlFile* file);
// Makes the text image of pCurrentPage: its title and its body.
void BuildTextImage(HtmlFile* file);
// Lays out body elements from the walk position (inside table when not null).
void BuildTextBody(HtmlFile* file, TextTable* table, int row, int col);
// Measures the table of elem; avail is the width of its enclosing cell, 0 at
// the top level.
TextTable* GetTextTable(HtmlFile* file, HtmlElem* elem, int avail);
// The largest number of cells in a row of the table at the walk position.
int GetColumnCnt();
// Draws the table's frame into the text image.
void DrawTableArea(HtmlFile* file, TextTable* table);
// Writes the n bytes of UTF-8 text src (n copies of src[0] with fill set) at
// the position and moves the column on by the characters written; a line of
// the image is as long as what is written on it.
void PrintText(HtmlFile* file, int* row, int* col, const char* src, int n, char fill);

// --- Navigation ------------------------------------------------------------
// Starts a help display at path (or the text content): 1 when it has a page,
// else 0 with a message on standard output.
int HtmlHelp(const char* path, const char* content);
// Follows a link: a target of the current file, or another file (read when
// needed; relative paths lie beside the current file), recording the position
// left behind in the history. An address outside the help files is not
// followed.
void ProcessLink(HtmlLink* link);
// mode 0: back to the first page of the file the help display started with;
// -1: one step back, also to another file. 1 when there was history to use,
// else 0.
int HtmlSetHistory(int mode);
// Follows the link of the current page whose text covers offset pos.
void HtmlProcessLink(int pos);

#pragma GCC visibility pop
