// The flow of a page's text on lines: words and the white space between
// them, the lines that block tags start, the empty lines around paragraphs,
// list markers and indents, and preformatted text.
//
// Line breaks are owed, not made at once: a block tag asks for its lines and
// the next text pays them, so a page or a cell neither begins nor ends with
// empty lines, and two blocks in a row leave one empty line between them.
#include "html/html_private.h"

#include <zorvo/utils.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

constexpr int TAB_WIDTH = 8;
constexpr int LIST_INDENT = 3;  // blanks before a list item's marker
constexpr int BLOCK_INDENT = 4; // of a definition and a quotation
constexpr int RULE_WIDTH = 40;  // of hr
constexpr char kRule[] = "----------------------------------------";
static_assert(sizeof kRule == RULE_WIDTH + 1);

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

void HtmlFlow::Break() {
    emptyAbove_ = written_ ? 0 : emptyAbove_ + 1;
    ++row_;
    col_ = LineStart();
    written_ = false;
    marker_ = false;
    space_ = false;
}

void HtmlFlow::Block(int lines) {
    space_ = false;
    if (!any_ || marker_)
        return;
    pending_ = std::max(pending_, lines);
}

// Pays the line breaks owed before text.
void HtmlFlow::Flush() {
    if (pending_ > 0) {
        if (written_)
            Break();
        while (emptyAbove_ < pending_ - 1)
            Break();
        pending_ = 0;
    }
    if (!written_)
        col_ = LineStart();
}

void HtmlFlow::Settle(int* row, int* col) {
    Flush();
    if (space_ && written_) {
        Place(" ", 1);
        space_ = false;
    }
    *row = row_;
    *col = col_;
}

void HtmlFlow::Place(const char* text, int n) {
    if (n <= 0)
        return;
    if (out_)
        out_(context_, row_, col_, text, n);
    col_ += HtmlWidth(text, n);
    maxCol_ = std::max(maxCol_, col_);
    written_ = true;
    any_ = true;
}

void HtmlFlow::Word(const char* text, int n) {
    Flush();
    const int width = HtmlWidth(text, n);
    const bool blank = space_ && written_ && !marker_;
    // Room for the blank, a link's markers and the word, or a new line; a
    // list item's marker keeps its first word, however long.
    const int need = (blank ? 1 : 0) + (openMarker_ ? 1 : 0) + (closing_ ? 1 : 0) + width;
    minCol_ = std::max(minCol_, LineStart() + need - (blank ? 1 : 0));
    if (wrap_ > 0 && written_ && !marker_ && col_ + need > wrap_)
        Break();
    if (openMarker_)
        PlaceMarker();
    else if (space_ && written_ && !marker_)
        Place(" ", 1);
    space_ = false;
    marker_ = false;
    Place(text, n);
}

void HtmlFlow::PlaceMarker() {
    if (!openMarker_)
        return;
    const char text[1] = {openMarker_};
    openMarker_ = 0;
    Flush();
    if (space_ && written_ && !marker_)
        Place(" ", 1);
    space_ = false;
    marker_ = false;
    markRow_ = row_;
    markCol_ = col_;
    Place(text, 1);
}

void HtmlFlow::Literal(const char* text, int n) {
    PlaceMarker();
    Flush();
    const bool space = space_;
    marker_ = false;
    Place(text, n);
    space_ = space;
    closing_ = false;
}

void HtmlFlow::OpenMarker(char marker) {
    PlaceMarker();
    openMarker_ = marker;
    closing_ = true;
    markRow_ = row_;
    markCol_ = col_;
}

void HtmlFlow::PreText(const char* text, int n) {
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\n') {
            if (!preStart_) {
                Flush();
                any_ = true;
                Break();
            }
        } else if (c == '\t') {
            Flush();
            const int to = LineStart() + ((col_ - LineStart()) / TAB_WIDTH + 1) * TAB_WIDTH;
            Place("        ", to - col_);
        } else if (c != '\r') {
            int end = i;
            while (end < n && text[end] != '\n' && text[end] != '\t' && text[end] != '\r')
                ++end;
            PlaceMarker();
            Flush();
            Place(text + i, end - i);
            minCol_ = std::max(minCol_, col_);
            i = end - 1;
        }
        preStart_ = false;
    }
}

void HtmlFlow::Text(const char* text, int n) {
    if (pre_ > 0) {
        PreText(text, n);
        return;
    }
    for (int i = 0; i < n;) {
        if (IsBlank(text[i])) {
            if (text[i] == '\n' && lineFeeds_)
                Block(1);
            else
                space_ = true;
            ++i;
            continue;
        }
        int end = i;
        while (end < n && !IsBlank(text[end]))
            ++end;
        Word(text + i, end - i);
        i = end;
    }
}

void HtmlFlow::Item() {
    Block(1);
    Flush();
    any_ = true;
    char marker[32];
    int n = 0;
    int indent = indent_;
    if (depth_ > 0 && overflow_ == 0) {
        Level& level = levels_[depth_ - 1];
        if (level.kind == KEY_OL)
            n = std::snprintf(marker, sizeof marker, "%*s%i. ", LIST_INDENT, "", ++level.counter);
        else if (level.kind == KEY_UL)
            n = std::snprintf(marker, sizeof marker, "%*s* ", LIST_INDENT, "");
        indent = level.indent;
    }
    if (n <= 0)
        return;
    if (written_)
        Break();
    col_ = indent;
    Place(marker, n);
    minCol_ = std::max(minCol_, col_);
    indent_ = indent + n;
    marker_ = true;
}

void HtmlFlow::Open(int kind, int lines, int indent) {
    Block(lines);
    if (depth_ == static_cast<int>(std::size(levels_))) {
        ++overflow_;
        return;
    }
    levels_[depth_++] = Level{kind, indent_, 0};
    indent_ += indent;
}

void HtmlFlow::Close(int kind, int lines) {
    if (overflow_ > 0) {
        --overflow_;
    } else {
        // The innermost level of that kind ends, and the levels inside it.
        for (int d = depth_ - 1; d >= 0; --d)
            if (levels_[d].kind == kind) {
                indent_ = levels_[d].indent;
                depth_ = d;
                break;
            }
    }
    Block(lines > 0 ? lines : depth_ > 0 ? 1 : 2);
}

bool HtmlFlow::Tag(int key) {
    const int margin = depth_ > 0 ? 1 : 2; // lists inside lists keep no empty line
    if (key == KEY_BR || key == KEY_HR || key == KEY_LI)
        PlaceMarker(); // a link that opens before them shows its marker before them
    switch (key) {
    case KEY_BR:
        Flush();
        any_ = true;
        Break();
        return true;
    case KEY_P:
    case KEY_P_END:
    case KEY_H1:
    case KEY_H2:
    case KEY_H3:
    case KEY_H4:
    case KEY_H5:
    case KEY_H6:
    case KEY_H1_END:
    case KEY_H2_END:
    case KEY_H3_END:
    case KEY_H4_END:
    case KEY_H5_END:
    case KEY_H6_END:
        Block(2);
        return true;
    case KEY_DIV:
    case KEY_DIV_END:
    case KEY_BLOCK:
    case KEY_BLOCK_END:
    case KEY_DT_END:
    case KEY_DD_END:
    case KEY_LI_END:
        Block(1);
        return true;
    case KEY_HR:
        Block(1);
        Flush();
        any_ = true;
        // A rule of RULE_WIDTH columns, or less within the width.
        Place(kRule, wrap_ > 0 ? std::clamp(wrap_ - col_, 1, RULE_WIDTH) : RULE_WIDTH);
        Block(1);
        return true;
    case KEY_OL:
    case KEY_UL:
        Open(key, margin, 0);
        return true;
    case KEY_OL_END:
    case KEY_UL_END:
        Close(key - 1, 0);
        return true;
    case KEY_LI:
        Item();
        return true;
    case KEY_DL:
        Open(KEY_DL, margin, 0);
        return true;
    case KEY_DL_END:
        Close(KEY_DL, 0);
        return true;
    case KEY_DT:
    case KEY_DD:
        Block(1);
        if (depth_ > 0 && overflow_ == 0 && levels_[depth_ - 1].kind == KEY_DL)
            indent_ = levels_[depth_ - 1].indent + (key == KEY_DD ? BLOCK_INDENT : 0);
        return true;
    case KEY_BLOCKQUOTE:
        Open(KEY_BLOCKQUOTE, 2, BLOCK_INDENT);
        return true;
    case KEY_BLOCKQUOTE_END:
        Close(KEY_BLOCKQUOTE, 2);
        return true;
    case KEY_PRE:
        Block(2);
        ++pre_;
        preStart_ = true;
        return true;
    case KEY_PRE_END:
        if (pre_ > 0)
            --pre_;
        preStart_ = false;
        Block(2);
        return true;
    default:
        return false;
    }
}

void HtmlFlow::Box(int width, int height, int* row, int* col) {
    PlaceMarker();
    Block(1);
    Flush();
    if (written_)
        Break();
    *row = row_;
    *col = col_;
    maxCol_ = std::max(maxCol_, col_ + width);
    minCol_ = std::max(minCol_, col_ + width);
    any_ = true;
    row_ += height;
    col_ = LineStart();
    written_ = false;
    emptyAbove_ = 0;
    pending_ = 0;
    marker_ = false;
    space_ = false;
    Block(1);
}

void HtmlFlow::Image(const char* attributes) {
    // The alternative text: alt="...", alt='...' or alt=word.
    for (const char* p = attributes; p && (p = StrCaseStr(p, "alt=")); p += 4) {
        if (p != attributes && !IsBlank(p[-1]))
            continue;
        const char* v = p + 4;
        const char quote = *v == '"' || *v == '\'' ? *v++ : '\0';
        int n = 0;
        while (v[n] && (quote ? v[n] != quote : !IsBlank(v[n])))
            ++n;
        Text(v, n);
        return;
    }
}
