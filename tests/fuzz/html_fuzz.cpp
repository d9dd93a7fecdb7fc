// The help viewer on untrusted help files: the input is parsed as a help
// file held in memory (in the character set it names, wrapped to a width its
// first byte chooses), every page is laid out, every link to a target of the
// same file or to a second file held in memory is followed (nothing is read
// from disk) and each jump is taken back, across files too. Every link lies
// within its page text.
#include "html/html_private.h"
#include <zorvo/html.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Whether the file at path was parsed (FindHtmlFile would also make it current).
bool Parsed(const char* path) {
    for (int i = 0; i < FileIndex; ++i)
        if (std::strcmp(aFile[i]->pName, path) == 0)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet =
        std::freopen("/dev/null", "r", stdin) && std::freopen("/dev/null", "w", stdout);
    if (!quiet || size == 0)
        return 0;
    // The first byte chooses the width pages wrap to (0: the source's lines);
    // the rest up to a form feed is a second file, other.html, that links of
    // the first may lead to (parsed from memory: nothing is read from disk).
    const int widths[] = {0, 20, 33, 80, 132};
    const std::string all(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = all.find('\f');
    const std::string text = split == std::string::npos ? all : all.substr(split + 1);
    HtmlResetState();
    HtmlWrapWidth = widths[data[0] % std::size(widths)];
    if (split != std::string::npos) {
        char other[] = "html_fuzz.d/other.html";
        ParseHtmlFile(other, all.substr(0, split).c_str());
    }
    char name[] = "html_fuzz.d/help.html";
    HtmlFile* const file = ParseHtmlFile(name, text.c_str());
    if (file) {
        std::vector<HtmlLink*> links;
        for (const ListLink* p = file->Pages.pFirst; p; p = p->pNext) {
            const auto* const page = static_cast<const HtmlPage*>(p->pItem);
            const std::size_t length = page->pText ? std::strlen(page->pText) : 0;
            for (const ListLink* l = page->Links.pFirst; l; l = l->pNext) {
                HtmlLink* const link = *static_cast<HtmlLink**>(l->pItem);
                if (link->Start < 0 || link->End < link->Start ||
                    static_cast<std::size_t>(link->End) > length)
                    __builtin_trap();
                links.push_back(link);
            }
        }
        HtmlEntryFile = CurrentFile;
        for (HtmlLink* const link : links) {
            if (link->Kind != HTMLLINK_HREF || !link->pTarget)
                continue;
            char path[HTML_PATH_SIZE];
            char target[HTML_PATH_SIZE];
            const LinkDest dest = HtmlResolveLink(aFile[CurrentFile], link->pTarget, path, target);
            // Targets of the file, and the other file (parsed before: no disk).
            if (dest == LinkDest::OtherFile && !Parsed(path))
                continue;
            if (dest != LinkDest::SameFile && dest != LinkDest::OtherFile)
                continue;
            ProcessLink(link);
            (void)HtmlSetHistory(-1);
        }
        (void)HtmlSetHistory(0);
    }
    for (int i = 0; i < FileIndex; ++i)
        HtmlFreeFile(aFile[i]);
    HtmlResetState();
    return 0;
}
