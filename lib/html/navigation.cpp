// Navigation of the help viewer: jumps to targets with their history, the
// start of a help display, following links (to a target of the same file, a
// file read before or a file still to be read), Back and Contents.
//
// Every jump to a target and every link followed to another file records the
// position it left in History (100 entries; a full history records nothing),
// so Back returns across files; Contents leads to the first page of the file
// the help display started with.
#include "html/html_private.h"

#include <zorvo/utils.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

HistoryEntry History[HTML_HISTORY_SIZE];
int HistoryI = 0;
int TargetPos = 0;
char flBuildingFile = 0;
int HtmlEntryFile = 0;

namespace {

HtmlFile* CurrentHtmlFile() {
    return CurrentFile >= 0 && CurrentFile < FileIndex ? aFile[CurrentFile] : nullptr;
}

HtmlPage* FirstPage(const HtmlFile* file) {
    return file && file->Pages.pFirst ? static_cast<HtmlPage*>(file->Pages.pFirst->pItem) : nullptr;
}

// Copies src into dst, refusing a text that does not fit.
bool CopyText(char (&dst)[HTML_PATH_SIZE], const char* src) {
    const std::size_t length = std::strlen(src);
    if (length >= HTML_PATH_SIZE)
        return false;
    std::memcpy(dst, src, length + 1);
    return true;
}

// A flag set for the time of a scope.
class BuildingFile {
public:
    BuildingFile() { flBuildingFile = 1; }
    ~BuildingFile() { flBuildingFile = 0; }
    BuildingFile(const BuildingFile&) = delete;
    BuildingFile& operator=(const BuildingFile&) = delete;
};

// Follows a link to another file (read when it was not before), to its
// target or its first page, recording the position left behind so that Back
// returns across files. Unreadable when the file cannot be read, NoTarget
// (on its first page) when it has no such target.
LinkResult OpenOtherFile(char (&path)[HTML_PATH_SIZE], const char* target) {
    const HistoryEntry left{CurrentFile, pCurrentPage, TargetPos};
    const int history = HistoryI;
    char name[HTML_PATH_SIZE];
    std::memcpy(name, path, sizeof name); // the parser cuts its copy at a "#"
    HtmlFile* const file = ParseHtmlFile(name, nullptr);
    HistoryI = history; // a target named in path records nothing of its own
    if (!file)
        return LinkResult::Unreadable;
    HtmlLink* anchor = nullptr;
    HtmlPage* const page = target[0] ? HtmlFindTarget(file, target, &anchor) : nullptr;
    if (HistoryI < HTML_HISTORY_SIZE)
        History[HistoryI++] = left;
    pCurrentPage = page ? page : FirstPage(file);
    TargetPos = anchor ? anchor->Start : 0;
    return target[0] && !page ? LinkResult::NoTarget : LinkResult::Followed;
}

} // namespace

HtmlPage* HtmlFindTarget(const HtmlFile* file, const char* target, HtmlLink** anchor) {
    if (anchor)
        *anchor = nullptr;
    if (!file || !target)
        return nullptr;
    if (*target == '#')
        ++target;
    for (ListLink* pl = file->Pages.pFirst; pl; pl = pl->pNext) {
        auto* const page = static_cast<HtmlPage*>(pl->pItem);
        if (page->pName && std::strcmp(page->pName, target) == 0)
            return page;
        for (ListLink* ll = page->Links.pFirst; ll; ll = ll->pNext) {
            HtmlLink* const link = *static_cast<HtmlLink**>(ll->pItem);
            if (link->Kind == HTMLLINK_NAME && link->pTarget &&
                std::strcmp(link->pTarget, target) == 0) {
                if (anchor)
                    *anchor = link;
                return page;
            }
        }
    }
    return nullptr;
}

void SetHistory() {
    if (HistoryI < 0 || HistoryI >= HTML_HISTORY_SIZE)
        return;
    History[HistoryI++] = HistoryEntry{CurrentFile, pCurrentPage, TargetPos};
}

void GoToTarget(const char* target) {
    HtmlLink* anchor;
    HtmlPage* const page = HtmlFindTarget(CurrentHtmlFile(), target, &anchor);
    if (!page)
        return;
    if (!anchor) {
        TargetPos = 0;
        SetHistory();
        pCurrentPage = page;
        return;
    }
    SetHistory();
    pCurrentPage = page;
    TargetPos = anchor->Start;
}

bool HtmlIsExternal(const char* href) {
    const char* p = href;
    if (!std::isalpha(static_cast<unsigned char>(*p)))
        return false;
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.')
        ++p;
    // One letter before ":" is a drive, not a scheme; "file:" names a file.
    return *p == ':' && p - href > 1 && strncasecmp(href, "file:", 5) != 0;
}

LinkDest HtmlResolveLink(const HtmlFile* current, const char* href, char (&path)[HTML_PATH_SIZE],
                         char (&target)[HTML_PATH_SIZE]) {
    path[0] = target[0] = '\0';
    if (HtmlIsExternal(href))
        return LinkDest::External;
    const bool fileUrl = strncasecmp(href, "file://", 7) == 0;
    if (!fileUrl && href[0] == '#')
        return CopyText(target, href) ? LinkDest::SameFile : LinkDest::TooLong;

    // "name#target" where name is the current file's own name.
    const char* const lastHash = std::strrchr(href, '#');
    if (current && lastHash) {
        const char* const own = StripPath(current->pName);
        const std::size_t length = static_cast<std::size_t>(lastHash - href);
        if (std::strlen(own) == length && std::strncmp(href, own, length) == 0)
            return CopyText(target, lastHash) ? LinkDest::SameFile : LinkDest::TooLong;
    }

    // Another file: cut at the first "#", relative to the current file's directory.
    const char* name = fileUrl ? href + 7 : href;
    const char* const hash = std::strchr(name, '#');
    const std::size_t nameLength = hash ? static_cast<std::size_t>(hash - name) : std::strlen(name);
    if (hash && !CopyText(target, hash))
        return LinkDest::TooLong;
    const char* const slash = current ? std::strrchr(current->pName, '/') : nullptr;
    const std::size_t dirLength =
        name[0] != '/' && slash ? static_cast<std::size_t>(slash - current->pName) + 1 : 0;
    if (dirLength + nameLength >= HTML_PATH_SIZE)
        return LinkDest::TooLong;
    std::memcpy(path, current ? current->pName : "", dirLength);
    std::memcpy(path + dirLength, name, nameLength);
    path[dirLength + nameLength] = '\0';
    if (current && std::strcmp(path, current->pName) == 0 && target[0])
        return LinkDest::SameFile;
    return LinkDest::OtherFile;
}

int HtmlHelp(const char* path, const char* content) {
    if (!path)
        return 0;
    HistoryI = 0;
    HtmlFile* file = nullptr;
    {
        const BuildingFile building;
        char name[HTML_PATH_SIZE];
        if (CopyText(name, path))
            file = ParseHtmlFile(name, content);
    }
    if (file) {
        HtmlEntryFile = CurrentFile;
        return 1;
    }
    if (content)
        std::printf("Error reading HTML buffer\n");
    else
        std::printf("Error in reading HTML file %s\n", path);
    return 0;
}

LinkResult HtmlFollowLink(HtmlLink* link, char (&path)[HTML_PATH_SIZE],
                          char (&target)[HTML_PATH_SIZE]) {
    path[0] = target[0] = '\0';
    if (!link || !link->pTarget)
        return LinkResult::NoTarget;
    const BuildingFile building;
    const LinkDest dest = HtmlResolveLink(CurrentHtmlFile(), link->pTarget, path, target);
    if (dest == LinkDest::SameFile) {
        const HtmlFile* const file = CurrentHtmlFile();
        CopyText(path, file ? file->pName : "");
    }
    if (target[0] == '#')
        std::memmove(target, target + 1, std::strlen(target)); // its NUL too
    switch (dest) {
    case LinkDest::SameFile:
        if (!HtmlFindTarget(CurrentHtmlFile(), target, nullptr))
            return LinkResult::NoTarget;
        GoToTarget(target);
        return LinkResult::Followed;
    case LinkDest::OtherFile:
        return OpenOtherFile(path, target);
    case LinkDest::External:
        return LinkResult::External;
    case LinkDest::TooLong:
        break;
    }
    return LinkResult::Unreadable;
}

void ProcessLink(HtmlLink* link) {
    if (!link || !link->pTarget)
        return;
    char path[HTML_PATH_SIZE];
    char target[HTML_PATH_SIZE];
    const LinkResult result = HtmlFollowLink(link, path, target);
    if (result == LinkResult::Unreadable || result == LinkResult::External)
        std::printf("Error in reading file %s\n", link->pTarget);
}

int HtmlSetHistory(int mode) {
    if (HistoryI <= 0)
        return 0;
    if (mode == 0) {
        HistoryI = 0;
        CurrentFile = HtmlEntryFile < FileIndex ? HtmlEntryFile : 0;
        pCurrentPage = FirstPage(FileIndex > 0 ? aFile[CurrentFile] : nullptr);
    } else if (mode == -1) {
        const HistoryEntry& e = History[--HistoryI];
        CurrentFile = e.File;
        pCurrentPage = e.pPage;
    }
    return 1;
}

void HtmlProcessLink(int pos) {
    if (flBuildingFile || FileIndex == 0 || !pCurrentPage || pCurrentPage->Links.Count == 0)
        return;
    for (ListLink* l = pCurrentPage->Links.pFirst; l; l = l->pNext) {
        HtmlLink* const link = *static_cast<HtmlLink**>(l->pItem);
        if (link->Kind == HTMLLINK_HREF && link->Start <= pos && pos < link->End) {
            TargetPos = pos;
            ProcessLink(link);
            return;
        }
    }
}
