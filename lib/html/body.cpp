// The layout of a page's body: paragraphs, breaks, headings, ordered lists,
// links and tables written into the text image, element by element.
//
// The walk over the body list is shared with the table measurement: a table
// is measured ahead of the walk, the walk position is put back, and the
// table's elements are walked again to draw its cells. Tags that do not
// belong where they stand (a row or cell outside a table, cells beyond what
// was measured) are passed over, so malformed tables never write outside the
// frame they were measured for.
#include "html_private.h"

#include <zorvo/utils.h>

#include <cstdio>

namespace {

// The state of one level of the body walk: the page body or one table.
class BodyLayout {
public:
    BodyLayout(HtmlFile* file, TextTable* table, int row, int col)
        : file_(file), table_(table), row_(row), col_(col) {}

    // Walks on from the current position; returns at the table's end tag or
    // at the end of the body (true then).
    bool Walk(List* body, bool fromStart);
    void SetLineCount(HtmlPage* page) const { page->LineCount = written_ ? row_ + 1 : row_; }

private:
    void Break() {
        if (table_)
            col_ = cellCol_;
        else
            col_ = 0;
        ++row_;
        written_ = false;
    }
    void Write(const char* text, int n) {
        if (n <= 0)
            return;
        PrintText(file_, &row_, &col_, text, n, 0);
        written_ = true;
    }
    // In a table, text and nested tables are drawn only inside a measured cell.
    bool InsideCell() const {
        return !table_ ||
               (rowOpen_ && cell_ >= 0 && cell_ < table_->Cols && rowIndex_ < table_->Rows);
    }
    void StartRow() {
        if (rowOpen_)
            EndRow();
        cell_ = -1;
        cellCol_ = table_->X + table_->Padding + 1;
        rowTop_ = row_;
        col_ = table_->X + 1;
        rowOpen_ = true;
    }
    void EndRow() {
        const int height = rowIndex_ < table_->Rows ? table_->pRowHeights[rowIndex_] : 0;
        row_ = rowTop_ + height + 1;
        ++rowIndex_;
        rowOpen_ = false;
    }
    void StartCell() {
        row_ = rowTop_;
        ++cell_;
        if (cell_ > 0 && cell_ - 1 < table_->Cols)
            cellCol_ += 1 + table_->pColWidths[cell_ - 1] + 2 * table_->Padding;
        col_ = cellCol_;
    }
    void LinkStart(HtmlLink* link);
    void LinkEnd(HtmlPage* page);
    void Table(List* body, HtmlElem* e, bool measure);

    HtmlFile* file_;
    TextTable* table_;
    int row_;
    int col_;
    int cellCol_ = 0;
    int rowTop_ = 0;
    int cell_ = -1;
    int rowIndex_ = 0;
    int counter_ = 0;
    bool rowOpen_ = false;
    bool inList_ = false;
    bool linkOpen_ = false;
    bool written_ = false;
    HtmlLink* link_ = nullptr;
};

void BodyLayout::LinkStart(HtmlLink* link) {
    link_ = link;
    if (!link)
        return;
    link->Start = row_;
    link->End = col_;
    if (link->Kind == HTMLLINK_HREF) {
        Write("<", 1);
        linkOpen_ = true;
    }
}

void BodyLayout::LinkEnd(HtmlPage* page) {
    if (linkOpen_) {
        Write(">", 1);
        linkOpen_ = false;
    }
    if (!link_)
        return;
    // The distance in the image; the compaction makes it one in the text.
    link_->TextWidth = (row_ - link_->Start) * HTML_LINE_WIDTH + col_ - link_->End;
    ListPushItem(&page->Links, &link_, sizeof link_);
    link_ = nullptr; // a second end tag adds nothing
}

// Skips the elements of a table up to its end tag (tables inside it too).
void SkipTable(List* body) {
    int depth = 0;
    while (auto* e = static_cast<HtmlElem*>(ListWalk(body, 1))) {
        const int key = e->pTag == HtmlFitabTag ? KEY_TABLE : HtmlKeyOf(e->pTag);
        if (key == KEY_TABLE)
            ++depth;
        else if (key == KEY_TABLE_END && depth-- == 0)
            return;
    }
}

void BodyLayout::Table(List* body, HtmlElem* e, bool measure) {
    if (measure) {
        if (inList_)
            Break();
        ListLink* const mark = body->pWalk;
        const bool sized = table_ && cell_ >= 0 && cell_ < table_->Cols;
        GetTextTable(file_, e, sized ? table_->pColWidths[cell_] : 0);
        body->pWalk = mark;
        if (e->pTag != HtmlFitabTag)
            return; // laid out flat: its cells' texts follow as text
    }
    auto* const t = static_cast<TextTable*>(e->pValue);
    if (!t || !InsideCell()) {
        SkipTable(body);
        return;
    }
    if (table_) {
        t->X = cellCol_;
        t->Y = col_ > cellCol_ ? row_ + 1 : row_;
        BodyLayout(file_, t, t->Y, t->X).Walk(body, false);
        row_ = t->Y + t->Height;
        col_ = cellCol_;
    } else {
        t->X = col_;
        t->Y = row_;
        BodyLayout(file_, t, t->Y, t->X).Walk(body, false);
        row_ = t->Y + t->Height;
        col_ = t->X;
    }
    written_ = false;
}

bool BodyLayout::Walk(List* body, bool fromStart) {
    HtmlPage* const page = pCurrentPage;
    if (table_) {
        DrawTableArea(file_, table_);
        row_ = table_->Y + 1;
    }
    for (auto* e = static_cast<HtmlElem*>(ListWalk(body, fromStart ? 0 : 1)); e;
         e = static_cast<HtmlElem*>(ListWalk(body, 1))) {
        if (!e->pTag) {
            if (InsideCell())
                Write(static_cast<const char*>(e->pValue), e->Len);
            continue;
        }
        if (e->pTag == HtmlFitabTag) {
            Table(body, e, false);
            continue;
        }
        switch (HtmlKeyOf(e->pTag)) {
        case KEY_P:
            if (!table_) {
                Break();
                Break();
            }
            break;
        case KEY_P_END:
            if (!table_)
                Break();
            break;
        case KEY_BR:
        case KEY_H1:
        case KEY_H2:
        case KEY_H3:
        case KEY_H4:
        case KEY_H5:
        case KEY_H6:
        case KEY_DIV:
            Break();
            break;
        case KEY_H1_END:
        case KEY_H2_END:
        case KEY_H3_END:
        case KEY_H4_END:
        case KEY_H5_END:
        case KEY_H6_END:
        case KEY_DIV_END:
            Break();
            Break();
            break;
        case KEY_A:
            LinkStart(static_cast<HtmlLink*>(e->pValue));
            break;
        case KEY_A_END:
            LinkEnd(page);
            break;
        case KEY_TR:
            if (table_)
                StartRow();
            break;
        case KEY_TR_END:
            if (table_ && rowOpen_)
                EndRow();
            break;
        case KEY_TD:
            if (table_ && rowOpen_)
                StartCell();
            break;
        case KEY_TABLE:
            Table(body, e, true);
            break;
        case KEY_TABLE_END:
            if (table_)
                return false;
            break;
        case KEY_OL:
            counter_ = 0;
            inList_ = true;
            break;
        case KEY_OL_END:
            inList_ = false;
            Break();
            break;
        case KEY_LI:
            if (inList_) {
                Break();
                char number[32];
                const int n = std::snprintf(number, sizeof number, "   %i. ", ++counter_);
                Write(number, n);
            }
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

void BuildTextBody(HtmlFile* file, TextTable* table, int row, int col) {
    HtmlPage* const page = pCurrentPage;
    if (!page || !page->pText)
        return;
    BodyLayout layout(file, table, row, col);
    if (layout.Walk(&page->Body, !table))
        layout.SetLineCount(page);
}
