// The table of parsed help files: reading a file (or a text in memory),
// cutting it into pages and laying every page out, and finding a file parsed
// before.
//
// Files stay in aFile for the life of the process. A file is entered only
// when it has a page; the table holds HTML_MAX_FILES files, and a file beyond
// them is refused like one that cannot be read.
#include "html/html_private.h"

#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <cstring>
#include <strings.h>

HtmlFile* aFile[HTML_MAX_FILES];
int FileIndex = 0;
int CurrentFile = 0;
HtmlPage* pCurrentPage = nullptr;
bool HtmlParseOnly = false;

namespace {

HtmlPage* FirstPage(const HtmlFile* file) {
    return file && file->Pages.pFirst ? static_cast<HtmlPage*>(file->Pages.pFirst->pItem) : nullptr;
}

// Passes over a page marked SkipPage: the scan goes on after the ">" that
// follows the next "/HTML" (any case), or at the end of the content.
void SkipPage(HtmlFile* file) {
    char* const end = file->pScan + std::strlen(file->pScan);
    char* const close = StrCaseStr(file->pScan, "/HTML");
    char* const bracket = close ? std::strchr(close, '>') : nullptr;
    file->pScan = bracket ? bracket + 1 : end;
}

// The top level of a file: html tags start pages, head and body sections are
// parsed into the page they belong to, everything else is passed over.
void ParsePages(HtmlFile* file) {
    HtmlPage* page = nullptr;
    while (char* text = GetKeyWord(file)) {
        char* attributes;
        char* const tag = HtmlSplitTag(text, &attributes);
        switch (FindTokenC(tag, ",html,head,body,/html,")) {
        case 1: {
            if (std::strstr(attributes, "SkipPage")) {
                SkipPage(file);
                break;
            }
            char* name = StrCaseStr(attributes, "page=\"");
            if (page && !name)
                break; // the current page goes on
            HtmlPage fresh{};
            if (name) {
                name += 6;
                if (char* const quote = std::strchr(name, '"'))
                    *quote = '\0';
                fresh.pName = name;
            }
            if (auto* const made =
                    static_cast<HtmlPage*>(ListPushItem(&file->Pages, &fresh, sizeof fresh)))
                page = made;
            break;
        }
        case 2:
            if (page && page->Head.Count == 0)
                ParseHtml(file, &page->Head, "head");
            break;
        case 3:
            if (page)
                ParseHtml(file, &page->Body, "body");
            break;
        default:
            break;
        }
    }
}

} // namespace

HtmlFile* FindHtmlFile(const char* path) {
    if (!path)
        return nullptr;
    for (int i = 0; i < FileIndex; ++i)
        if (aFile[i] && std::strcmp(aFile[i]->pName, path) == 0) {
            CurrentFile = i;
            return aFile[i];
        }
    return nullptr;
}

HtmlFile* ParseHtmlFile(char* path, const char* content) {
    if (!path || HtmlIsExternal(path))
        return nullptr;
    if (strncasecmp(path, "file://", 7) == 0)
        path += 7;
    char* target = nullptr;
    if (char* const hash = std::strchr(path, '#')) {
        *hash = '\0';
        target = hash + 1;
    }

    if (HtmlFile* const known = FindHtmlFile(path); known && known->Pages.Count > 0) {
        // A file read before: its first page, or the target when one is named.
        pCurrentPage = FirstPage(known);
        if (target && *target)
            GoToTarget(target);
        return known;
    }
    if (FileIndex >= HTML_MAX_FILES)
        return nullptr;

    char* const read = content ? nullptr : GetSavedFileContent(path, nullptr);
    if (!content && !read)
        return nullptr;
    // The text in UTF-8, from the file's character set.
    const char* const bytes = content ? content : read;
    char* const data = SaveStr_(HtmlToUtf8(bytes, std::strlen(bytes)).c_str());
    PutMem(read);
    if (!data)
        return nullptr;
    auto* const file = static_cast<HtmlFile*>(GetMem(sizeof(HtmlFile)));
    if (!file) {
        PutMem(data);
        return nullptr;
    }
    file->pName = SaveStr_(path);
    file->pContent = file->pScan = data;
    ParsePages(file);
    if (file->Pages.Count == 0) {
        // Nothing to keep: the slot stays free for the next file.
        ListDelAllItems(&file->Pages);
        PutMem(file->pName);
        PutMem(data);
        PutMem(file);
        return nullptr;
    }

    CurrentFile = FileIndex;
    aFile[FileIndex++] = file;
    for (ListLink* l = file->Pages.pFirst; l && !HtmlParseOnly; l = l->pNext) {
        pCurrentPage = static_cast<HtmlPage*>(l->pItem);
        PrintTextImage(file);
    }
    pCurrentPage = FirstPage(file);
    if (target && *target)
        GoToTarget(target);
    return file;
}

namespace {

// Releases the links and tables that elements of list own, then the elements.
void FreeElements(List* list) {
    for (ListLink* l = list->pFirst; l; l = l->pNext) {
        auto* const e = static_cast<HtmlElem*>(l->pItem);
        HtmlForgetTable(e);
        if (e->pTag == HtmlFitabTag) {
            auto* const t = static_cast<TextTable*>(e->pValue);
            PutMem(t->pRowHeights);
            PutMem(t->pColWidths);
            PutMem(t);
        } else if (e->pTag && strcasecmp(e->pTag, "a") == 0) {
            PutMem(e->pValue);
        }
    }
    ListDelAllItems(list);
}

} // namespace

void HtmlFreeFile(HtmlFile* file) {
    if (!file)
        return;
    for (ListLink* l = file->Pages.pFirst; l; l = l->pNext) {
        auto* const page = static_cast<HtmlPage*>(l->pItem);
        if (page == pCurrentPage)
            pCurrentPage = nullptr;
        FreeElements(&page->Head);
        FreeElements(&page->Body);
        ListDelAllItems(&page->Links);
        PutMem(page->pText);
    }
    ListDelAllItems(&file->Pages);
    PutMem(file->pContent);
    PutMem(file->pName);
    PutMem(file);
}

void HtmlResetState() {
    for (HtmlFile*& f : aFile)
        f = nullptr;
    FileIndex = 0;
    CurrentFile = 0;
    pCurrentPage = nullptr;
    HistoryI = 0;
    TargetPos = 0;
    flBuildingFile = 0;
    HtmlEntryFile = 0;
    HtmlWrapWidth = 0;
    HtmlParseOnly = false;
}
