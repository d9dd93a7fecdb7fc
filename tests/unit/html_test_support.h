// Helpers of the help viewer's tests: parsing a help text held in memory and
// reaching its pages, elements and links.
#pragma once

#include "html/html_private.h"

#include <zorvo/html.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every test starts with no file parsed and an empty history.
class HtmlTest : public ::testing::Test {
protected:
    void SetUp() override { HtmlResetState(); }

    // Parses text as the help file named name; null when it has no page.
    static HtmlFile* Parse(const std::string& text, std::string name = "mem.html") {
        return ParseHtmlFile(name.data(), text.c_str());
    }
    static std::vector<HtmlPage*> Pages(const HtmlFile* file) {
        std::vector<HtmlPage*> pages;
        for (const ListLink* l = file->Pages.pFirst; l; l = l->pNext)
            pages.push_back(static_cast<HtmlPage*>(l->pItem));
        return pages;
    }
    static std::vector<HtmlElem*> Elems(const List& list) {
        std::vector<HtmlElem*> elems;
        for (const ListLink* l = list.pFirst; l; l = l->pNext)
            elems.push_back(static_cast<HtmlElem*>(l->pItem));
        return elems;
    }
    static std::vector<HtmlLink*> Links(const HtmlPage* page) {
        std::vector<HtmlLink*> links;
        for (const ListLink* l = page->Links.pFirst; l; l = l->pNext)
            links.push_back(*static_cast<HtmlLink**>(l->pItem));
        return links;
    }
    // The laid-out text of the only (or first) page of a body.
    static std::string BodyText(const std::string& body, const std::string& head = "") {
        HtmlFile* const file =
            Parse("<html><head>" + head + "</head><body>" + body + "</body></html>");
        if (!file)
            return "(no page)";
        return Pages(file)[0]->pText;
    }
    static std::string LinkText(const HtmlPage* page, const HtmlLink* link) {
        return std::string(page->pText + link->Start,
                           static_cast<std::size_t>(link->End - link->Start));
    }
};
