// The layout of a page's body: the flow of its text (HtmlFlow) written into
// the text image, links marked and recorded, and tables drawn, element by
// element.
//
// The walk over the body list is shared with the table measurement: a table
// is measured ahead of the walk, the walk position is put back, and the
// table's elements are walked again to draw its cells. Tags that do not
// belong where they stand (a row or cell outside a table, cells beyond what
// was measured) are passed over, so malformed tables never write outside the
// frame they were measured for.
#include "html/html_private.h"

#include <zorvo/utils.h>

#include <algorithm>
#include <cstdio>

namespace {

// The state of one level of the body walk: the page body or one table.
class BodyLayout {
public:
    BodyLayout(HtmlFile* file, TextTable* table, int row, int col)
        : file_(file), table_(table), row0_(row), col0_(col),
          flow_(Write, this, !table && HtmlWrapWidth <= 0, table ? 0 : HtmlWrapWidth),
          rowTop_(table ? table->Y + (table->flBorder ? 1 : 0) : 0) {}

    // Walks on from the current position; returns at the table's end tag or
    // at the end of the body (true then).
    bool Walk(List* body, bool fromStart);
    void SetLineCount(HtmlPage* page) const { page->LineCount = row0_ + flow_.Lines(); }

private:
    static void Write(void* self, int row, int col, const char* text, int n) {
        auto* const layout = static_cast<BodyLayout*>(self);
        layout->Grid(row, col, &row, &col);
        PrintText(layout->file_, &row, &col, text, n, 0);
    }
    // The image position of a position of the flow.
    void Grid(int row, int col, int* gridRow, int* gridCol) const {
        *gridRow = row0_ + row;
        *gridCol = col0_ + col;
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
        rowOpen_ = true;
    }
    void EndRow() {
        const int height = rowIndex_ < table_->Rows ? table_->pRowHeights[rowIndex_] : 0;
        rowTop_ += height + (table_->flBorder ? 1 : 0); // below its rule, when drawn
        ++rowIndex_;
        rowOpen_ = false;
    }
    void StartCell() {
        if (link_)
            LinkEnd(pCurrentPage); // a link ends with its cell
        ++cell_;
        if (cell_ > 0 && cell_ - 1 < table_->Cols)
            cellCol_ += 1 + table_->pColWidths[cell_ - 1] + 2 * table_->Padding;
        row0_ = rowTop_;
        col0_ = cellCol_;
        // The cell's text wraps inside its column, as it was measured.
        flow_ = HtmlFlow(Write, this, false,
                         cell_ < table_->Cols ? std::max(table_->pColWidths[cell_], 1) : 0);
    }
    void LinkStart(HtmlLink* link);
    void LinkEnd(HtmlPage* page);
    void Table(List* body, HtmlElem* e, bool measure);

    HtmlFile* file_;
    TextTable* table_;
    int row0_; // the origin of the flow: the page's or the cell's top left
    int col0_;
    HtmlFlow flow_;
    int rowTop_; // the first text line of the row
    int cellCol_ = 0;
    int cell_ = -1;
    int rowIndex_ = 0;
    bool rowOpen_ = false;
    bool linkOpen_ = false;
    HtmlLink* link_ = nullptr;
};

void BodyLayout::LinkStart(HtmlLink* link) {
    if (link_)
        LinkEnd(pCurrentPage); // an anchor left open ends where the next begins
    link_ = link;
    if (!link)
        return;
    if (link->Kind == HTMLLINK_HREF) {
        flow_.OpenMarker('<');
        linkOpen_ = true;
        return; // its start is the marker's, known at its end
    }
    int row;
    int col;
    flow_.Settle(&row, &col);
    Grid(row, col, &link->Start, &link->End);
}

void BodyLayout::LinkEnd(HtmlPage* page) {
    if (!link_)
        return;
    if (linkOpen_) {
        Grid(flow_.MarkerRow(), flow_.MarkerCol(), &link_->Start, &link_->End);
        flow_.Literal(">", 1);
        linkOpen_ = false;
    }
    int row;
    int col;
    Grid(flow_.Row(), flow_.Col(), &row, &col);
    HtmlImageLinkEnd(link_, row, col);
    ListPushItem(&page->Links, &link_, sizeof link_);
    link_ = nullptr; // a second end tag adds nothing
}

void BodyLayout::Table(List* body, HtmlElem* e, bool measure) {
    if (measure) {
        ListLink* const mark = body->pWalk;
        const bool sized = table_ && cell_ >= 0 && cell_ < table_->Cols;
        GetTextTable(file_, e, sized ? table_->pColWidths[cell_] : 0);
        body->pWalk = mark;
        if (e->pTag != HtmlFitabTag)
            return; // laid out flat: its cells' texts follow as text
    }
    auto* const t = static_cast<TextTable*>(e->pValue);
    if (!t || !InsideCell()) {
        HtmlSkipTable(body);
        return;
    }
    int row;
    int col;
    flow_.Box(t->Width, t->Height, &row, &col);
    Grid(row, col, &t->Y, &t->X);
    BodyLayout(file_, t, t->Y, t->X).Walk(body, false);
}

bool BodyLayout::Walk(List* body, bool fromStart) {
    HtmlPage* const page = pCurrentPage;
    if (table_)
        DrawTableArea(file_, table_);
    for (auto* e = static_cast<HtmlElem*>(ListWalk(body, fromStart ? 0 : 1)); e;
         e = static_cast<HtmlElem*>(ListWalk(body, 1))) {
        if (!e->pTag) {
            if (InsideCell())
                flow_.Text(static_cast<const char*>(e->pValue), e->Len);
            continue;
        }
        if (e->pTag == HtmlFitabTag) {
            Table(body, e, false);
            continue;
        }
        const int key = HtmlKeyOf(e->pTag);
        switch (key) {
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
            if (table_) {
                if (link_)
                    LinkEnd(page);
                return false;
            }
            break;
        case KEY_IMG:
            if (InsideCell())
                flow_.Image(static_cast<const char*>(e->pValue));
            break;
        default:
            if (InsideCell())
                flow_.Tag(key);
            break;
        }
    }
    if (link_)
        LinkEnd(page);
    return true;
}

} // namespace

void HtmlSkipTable(List* body) {
    int depth = 0;
    while (auto* e = static_cast<HtmlElem*>(ListWalk(body, 1))) {
        const int key = e->pTag == HtmlFitabTag ? KEY_TABLE : HtmlKeyOf(e->pTag);
        if (key == KEY_TABLE)
            ++depth;
        else if (key == KEY_TABLE_END && depth-- == 0)
            return;
    }
}

void BuildTextBody(HtmlFile* file, TextTable* table, int row, int col) {
    HtmlPage* const page = pCurrentPage;
    if (!page || !HtmlImageOpen())
        return;
    BodyLayout layout(file, table, row, col);
    if (layout.Walk(&page->Body, !table))
        layout.SetLineCount(page);
}
