// Tables of a help page: counting columns, measuring rows and columns in
// characters (pixel sizes at 7 to a character, percentage widths against the
// enclosing cell, fixed column widths, nested tables), and drawing the frame
// with ASCII rules.
//
// A table keeps at most HTML_MAX_TABLE_CELLS rows and columns: the cells
// beyond them are cut (neither measured nor drawn). Tables nested deeper than
// HTML_MAX_TABLE_DEPTH are laid out flat: their structure tags are passed
// over and their texts stand in the enclosing cell. A row whose end tag is
// missing ends at the next row or at the table's end.
#include "html/html_private.h"

#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr int PIXELS_PER_CHAR = 7;
constexpr long MAX_PIXELS = 10000;                   // larger sizes are read as this
constexpr int MAX_TABLE_WIDTH = 8 * HTML_LINE_WIDTH; // characters

char flatTag[] = "flat"; // the tags of a table laid out flat
int tableDepth = 0;      // tables being measured, one inside the other
int innerLimit = 0;      // the width a table inside the one being measured may take
constexpr int kNarrowestTable = 10;

// What a measured table's element held before it became HtmlFitabTag: its
// tag and its attributes.
struct TableOrigin {
    char* tag;
    void* attributes;
};
std::map<const HtmlElem*, TableOrigin> origins;

// A number as atoi reads it, kept within [-MAX_PIXELS, MAX_PIXELS].
long ReadNumber(const char* text) {
    const long n = std::strtol(text, nullptr, 10);
    return std::clamp(n, -MAX_PIXELS, MAX_PIXELS);
}

int Clamp(long n, long high) {
    return static_cast<int>(std::clamp(n, 0L, high));
}

// The attribute words of a table or cell, each split at its "=": name and
// value (null without "="). The words are copies in the tokenizer's buffer.
template <typename Visit> void ForEachAttribute(const char* attributes, Visit visit) {
    static const char delims[] = " \t\n";
    SetTokenBuf(const_cast<char*>(attributes));
    for (char* word = GetToken(attributes, delims); word; word = GetToken(nullptr, delims)) {
        char* const eq = std::strchr(word, '=');
        if (eq)
            *eq = '\0';
        visit(word, eq ? eq + 1 : nullptr);
    }
}

// The tags of the table whose element the walk has just passed, and of the
// tables inside it, are renamed so that the layout passes over them.
void FlattenTable(List* body, HtmlElem* table) {
    table->pTag = flatTag;
    int depth = 0;
    while (auto* e = static_cast<HtmlElem*>(ListWalk(body, 1))) {
        switch (HtmlKeyOf(e->pTag)) {
        case KEY_TABLE:
            ++depth;
            e->pTag = flatTag;
            break;
        case KEY_TABLE_END:
            e->pTag = flatTag;
            if (depth-- == 0)
                return;
            break;
        case KEY_TR:
        case KEY_TR_END:
        case KEY_TD:
        case KEY_TD_END:
            e->pTag = flatTag;
            break;
        default:
            break;
        }
    }
}

// The measures gathered over a table's rows and cells. The text of the cell
// being measured flows as the layout will place it.
struct Measures {
    std::vector<int> content = std::vector<int>(HTML_MAX_TABLE_CELLS); // widest text per column
    std::vector<int> fixed = std::vector<int>(HTML_MAX_TABLE_CELLS);   // width attribute per column
    std::vector<int> heights = std::vector<int>(HTML_MAX_TABLE_CELLS); // lines per row
    std::vector<int> least = std::vector<int>(HTML_MAX_TABLE_CELLS);   // narrowest per column
    const std::vector<int>* wraps = nullptr; // the widths cells wrap to, when they do
    int row = 0;
    int rows = 0;
    int cell = -1;
    bool rowOpen = false;
    bool inLink = false; // inside a link, whose text is shown between "<" and ">"
    HtmlFlow flow{nullptr, nullptr, false}; // of the current cell

    bool InRow() const { return rowOpen && row < HTML_MAX_TABLE_CELLS; }
    bool InCell() const { return InRow() && cell >= 0 && cell < HTML_MAX_TABLE_CELLS; }
    // The cell's text so far widens its column and heightens its row.
    void Update() {
        if (!InCell())
            return;
        int& width = content[static_cast<std::size_t>(cell)];
        width = std::max(width, std::min(flow.Width(), MAX_TABLE_WIDTH));
        int& narrowest = least[static_cast<std::size_t>(cell)];
        narrowest = std::max(narrowest, std::min(flow.MinWidth(), MAX_TABLE_WIDTH));
        int& height = heights[static_cast<std::size_t>(row)];
        height = std::max(height, std::min(flow.Lines(), INT_MAX / 4));
    }
    void EndRow() {
        if (row < HTML_MAX_TABLE_CELLS)
            ++rows;
        ++row;
        rowOpen = false;
    }
};

// Narrows the columns of widths (at least least each) to room characters in
// all: each keeps its narrowest width and a share of the rest in proportion
// to what it needs beyond it.
void Narrow(std::vector<int>& widths, const std::vector<int>& least, int cols, long room) {
    long sumLeast = 0;
    long sumExtra = 0;
    for (int c = 0; c < cols; ++c) {
        const std::size_t i = static_cast<std::size_t>(c);
        sumLeast += std::min(least[i], widths[i]);
        sumExtra += widths[i] - std::min(least[i], widths[i]);
    }
    const long spare = std::max(room - sumLeast, 0L);
    for (int c = 0; c < cols; ++c) {
        const std::size_t i = static_cast<std::size_t>(c);
        const int lo = std::min(least[i], widths[i]);
        const long extra = sumExtra > 0 ? (widths[i] - lo) * spare / sumExtra : 0;
        widths[i] = lo + static_cast<int>(std::min<long>(extra, widths[i] - lo));
    }
}

// A cell's width attribute as a fixed column width.
void ReadCellWidth(const TextTable* t, const HtmlElem* td, int& fixed) {
    ForEachAttribute(
        static_cast<const char*>(td->pValue), [&](const char* name, const char* value) {
            if (!value || *value == '"' || FindTokenC(name, ",width,") != 1)
                return;
            const long w = ReadNumber(value);
            if (std::strchr(value, '%'))
                fixed = Clamp(t->Width * w / 100 - 2L * t->Padding - t->RuleWidth, MAX_TABLE_WIDTH);
            else
                fixed = Clamp(w / PIXELS_PER_CHAR, MAX_TABLE_WIDTH);
        });
}

void MeasureCells(HtmlFile* file, TextTable* t, Measures& m) {
    List* const body = &pCurrentPage->Body;
    while (auto* e = static_cast<HtmlElem*>(ListWalk(body, 1))) {
        if (!e->pTag) {
            if (m.InCell()) {
                m.flow.Text(static_cast<const char*>(e->pValue), e->Len);
                m.Update();
            }
            continue;
        }
        const int key = HtmlKeyOf(e->pTag);
        switch (key) {
        case KEY_TR:
            if (m.rowOpen)
                m.EndRow();
            if (m.row < HTML_MAX_TABLE_CELLS)
                m.heights[static_cast<std::size_t>(m.row)] = 0;
            m.cell = -1;
            m.rowOpen = true;
            break;
        case KEY_TR_END:
            if (m.rowOpen)
                m.EndRow();
            break;
        case KEY_A:
            if (m.InCell()) {
                if (static_cast<const HtmlLink*>(e->pValue)->Kind == HTMLLINK_HREF) {
                    m.flow.OpenMarker('<');
                    m.inLink = true;
                }
                m.Update();
            }
            break;
        case KEY_A_END:
            if (m.InCell() && m.inLink) {
                m.inLink = false;
                m.flow.Literal(">", 1);
                m.Update();
            }
            break;
        case KEY_TD:
            // A cell starts at the top of its row, also when the cell before
            // it lacks its end tag.
            ++m.cell;
            m.flow = HtmlFlow(nullptr, nullptr, false,
                              m.wraps && m.cell >= 0 && m.cell < static_cast<int>(m.wraps->size())
                                  ? (*m.wraps)[static_cast<std::size_t>(m.cell)]
                                  : 0);
            m.inLink = false;
            if (m.InCell() && t->Width && e->Len > 0 &&
                m.fixed[static_cast<std::size_t>(m.cell)] == 0)
                ReadCellWidth(t, e, m.fixed[static_cast<std::size_t>(m.cell)]);
            break;
        case KEY_TD_END:
            break;
        case KEY_TABLE: {
            if (tableDepth >= HTML_MAX_TABLE_DEPTH) {
                FlattenTable(body, e);
                break;
            }
            const int column = m.InCell() ? m.cell : -1;
            const TextTable* const inner =
                GetTextTable(file, e, column >= 0 ? m.fixed[static_cast<std::size_t>(column)] : 0);
            if (column >= 0) {
                int row;
                int col;
                m.flow.Box(inner->Width, inner->Height, &row, &col);
                m.Update();
            }
            break;
        }
        case KEY_FITAB: {
            // A table measured before (the second walk over a wrapped
            // table): a box of its size.
            const auto* const inner = static_cast<const TextTable*>(e->pValue);
            if (inner && m.InCell()) {
                int row;
                int col;
                m.flow.Box(inner->Width, inner->Height, &row, &col);
                m.Update();
            }
            HtmlSkipTable(body);
            break;
        }
        case KEY_TABLE_END:
            return;
        case KEY_IMG:
            if (m.InCell()) {
                m.flow.Image(static_cast<const char*>(e->pValue));
                m.Update();
            }
            break;
        default:
            if (m.InCell()) {
                m.flow.Tag(key);
                m.Update();
            }
            break;
        }
    }
}

} // namespace

int GetColumnCnt() {
    HtmlPage* const page = pCurrentPage;
    if (!page)
        return 0;
    List* const body = &page->Body;
    ListLink* const mark = body->pWalk;
    int result = 0;
    int count = 0;
    int depth = 0;
    bool rowOpen = false;
    while (auto* e = static_cast<HtmlElem*>(ListWalk(body, 1))) {
        const int key = e->pTag == HtmlFitabTag ? KEY_TABLE : HtmlKeyOf(e->pTag);
        if (key == KEY_TABLE) {
            ++depth;
        } else if (key == KEY_TABLE_END) {
            if (depth-- == 0)
                break;
        } else if (depth == 0) {
            if (key == KEY_TR || key == KEY_TR_END) {
                // A row ends at its end tag, or at the next row when that is missing.
                if (rowOpen)
                    result = std::max(result, count);
                rowOpen = key == KEY_TR;
                count = 0;
            } else if (key == KEY_TD) {
                ++count;
            }
        }
    }
    if (rowOpen)
        result = std::max(result, count);
    body->pWalk = mark;
    return result;
}

void HtmlUnmeasureTable(HtmlElem* elem) {
    if (!elem || elem->pTag != HtmlFitabTag)
        return;
    const auto it = origins.find(elem);
    if (it == origins.end())
        return;
    auto* const t = static_cast<TextTable*>(elem->pValue);
    if (t) {
        PutMem(t->pRowHeights);
        PutMem(t->pColWidths);
        PutMem(t);
    }
    elem->pTag = it->second.tag;
    elem->pValue = it->second.attributes;
    origins.erase(it);
}

void HtmlForgetTable(const HtmlElem* elem) {
    origins.erase(elem);
}

TextTable* GetTextTable(HtmlFile* file, HtmlElem* elem, int avail) {
    if (!pCurrentPage || !elem)
        return nullptr;
    auto* const t = static_cast<TextTable*>(GetMem(sizeof(TextTable)));
    if (!t)
        return nullptr;
    t->RuleWidth = 1;
    long pixBorder = 0;
    long pixSpacing = 0;
    long pixPadding = 0;
    char widthText[HTML_WIDTH_TEXT_MAX + 1] = "";
    ForEachAttribute(static_cast<const char*>(elem->pValue),
                     [&](const char* name, const char* value) {
                         switch (FindTokenC(name, ",border,cellspacing,cellpadding,width,")) {
                         case 1: {
                             // border="0" (quoted or not) asks for no frame.
                             const char* const v = value && *value == '"' ? value + 1 : value;
                             pixBorder = v ? std::max(ReadNumber(v), 0L) : 1;
                             t->flBorder = !v || *v == '\0' || *v == '"' || pixBorder > 0;
                             break;
                         }
                         case 2:
                             if (value)
                                 pixSpacing = std::max(ReadNumber(value), 0L);
                             break;
                         case 3:
                             if (value)
                                 pixPadding = std::max(ReadNumber(value), 0L);
                             break;
                         case 4:
                             if (value) {
                                 const char* const w = *value == '"' ? value + 1 : value;
                                 std::strncpy(widthText, w, HTML_WIDTH_TEXT_MAX);
                                 widthText[HTML_WIDTH_TEXT_MAX] = '\0';
                             }
                             break;
                         default:
                             break;
                         }
                     });
    const int cols = std::min(GetColumnCnt(), HTML_MAX_TABLE_CELLS);
    t->Spacing = static_cast<int>(pixSpacing / PIXELS_PER_CHAR);
    t->Padding = static_cast<int>(pixPadding / PIXELS_PER_CHAR);
    if (widthText[0]) {
        const long w = ReadNumber(widthText);
        if (std::strchr(widthText, '%')) {
            if (avail)
                t->Width = Clamp(avail * w / 100, MAX_TABLE_WIDTH);
        } else {
            const long pixels =
                w - pixPadding * 2 * cols - (cols + 1L) * pixSpacing - (cols + 1L) * pixBorder;
            t->Width = Clamp(pixels / PIXELS_PER_CHAR, MAX_TABLE_WIDTH);
        }
    }

    // A table is narrowed to the width pages wrap to, a table inside it to
    // its share of that width, less the frame and padding of the one around it
    const int limit = tableDepth == 0 ? std::max(HtmlWrapWidth, 0) : innerLimit;
    const int outerLimit = innerLimit;
    // (shared by the columns: a table in each of two columns gets half).
    innerLimit = limit > 0 ? std::max((limit - 1 - cols * (1 + 2 * t->Padding)) / std::max(cols, 1),
                                      kNarrowestTable)
                           : 0;
    List* const body = &pCurrentPage->Body;
    ListLink* const start = body->pWalk;
    Measures m;
    ++tableDepth;
    MeasureCells(file, t, m);
    --tableDepth;
    if (m.rowOpen)
        m.EndRow();

    origins[elem] = TableOrigin{elem->pTag, elem->pValue};
    elem->pTag = HtmlFitabTag;
    elem->pValue = t;
    std::vector<int> widths(m.content.begin(), m.content.begin() + cols);
    if (widthText[0] && t->Width)
        for (int c = 0; c < cols; ++c)
            if (m.fixed[static_cast<std::size_t>(c)])
                widths[static_cast<std::size_t>(c)] = m.fixed[static_cast<std::size_t>(c)];
    const long frame = static_cast<long>(t->Padding) * 2 * cols + cols + 1;
    if (!t->Width && limit > 0) {
        long total = frame;
        for (const int w : widths)
            total += w;
        if (total > limit)
            Narrow(widths, m.least, cols, limit - frame);
    }
    bool wrapped = false;
    for (int c = 0; c < cols; ++c)
        wrapped =
            wrapped || widths[static_cast<std::size_t>(c)] < m.content[static_cast<std::size_t>(c)];
    if (wrapped) {
        // The cells wrap inside their columns: their rows measured again.
        const auto end = body->pWalk;
        body->pWalk = start;
        Measures again;
        again.fixed = m.fixed;
        again.wraps = &widths;
        ++tableDepth;
        MeasureCells(file, t, again);
        --tableDepth;
        if (again.rowOpen)
            again.EndRow();
        body->pWalk = end;
        m.heights = again.heights;
    }
    innerLimit = outerLimit;
    std::copy(widths.begin(), widths.end(), m.content.begin());
    const int rows = std::min(m.rows, HTML_MAX_TABLE_CELLS);
    if (!t->Width) {
        long width = static_cast<long>(t->Padding) * 2 * cols + cols + 1;
        for (int c = 0; c < cols; ++c)
            width += m.content[static_cast<std::size_t>(c)];
        t->Width = Clamp(width, INT_MAX / 4);
    }
    // Rules between the rows, above and below them, only when they are drawn.
    long height = t->flBorder ? 1L + rows : 0L;
    for (int r = 0; r < rows; ++r)
        height += m.heights[static_cast<std::size_t>(r)];
    t->Height = Clamp(height, INT_MAX / 4);
    t->pRowHeights = static_cast<int*>(GetMem(static_cast<int>(sizeof(int)) * std::max(rows, 1)));
    t->pColWidths = static_cast<int*>(GetMem(static_cast<int>(sizeof(int)) * std::max(cols, 1)));
    if (!t->pRowHeights || !t->pColWidths) {
        t->Rows = t->Cols = 0;
        return t;
    }
    std::copy_n(m.heights.begin(), rows, t->pRowHeights);
    std::copy_n(m.content.begin(), cols, t->pColWidths);
    t->Rows = rows;
    t->Cols = cols;
    return t;
}

void DrawTableArea(HtmlFile* /*file*/, TextTable* t) {
    if (!t || t->Width <= 0 || t->Height <= 0 || t->X < 0 || t->Y < 0 || !HtmlImageOpen())
        return;
    if (!t->flBorder) {
        for (int i = 0; i < t->Height; ++i)
            HtmlImageFill(t->Y + i, t->X, U' ', t->Width);
        return;
    }
    // The column rules, inside the frame.
    std::vector<int> rules;
    long q = 0;
    for (int c = 0; c + 1 < t->Cols; ++c) {
        q += 1 + 2L * t->Padding + t->pColWidths[c];
        if (q > 0 && q < t->Width - 1)
            rules.push_back(static_cast<int>(q));
    }
    auto line = [&](int row, char32_t left, char32_t fill, char32_t rule, char32_t right) {
        HtmlImageFill(row, t->X, fill, t->Width);
        HtmlImageFill(row, t->X, left, 1);
        HtmlImageFill(row, t->X + t->Width - 1, right, 1);
        for (const int r : rules)
            HtmlImageFill(row, t->X + r, rule, 1);
    };
    int row = t->Y;
    const int last = t->Y + t->Height - 1; // the bottom line
    for (int r = 0; r < t->Rows && row < last; ++r) {
        line(row, U'|', U'-', U'+', U'|');
        ++row;
        for (int i = 0; i < t->pRowHeights[r] && row < last; ++i, ++row)
            line(row, U'|', U' ', U'|', U'|');
    }
    line(last, U'\'', U'-', U'+', U'\'');
    HtmlImageFill(t->Y, t->X, U',', 1);
    HtmlImageFill(t->Y, t->X + t->Width - 1, U',', 1);
}
