// The help viewer on untrusted help files: the input is parsed as a help
// file held in memory, every page is laid out, every link to a target of the
// same file is followed (links to other files are not: nothing is read from
// disk) and each jump is taken back. Every link lies within its page text.
#include "html/html_private.h"
#include <zorvo/html.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet =
        std::freopen("/dev/null", "r", stdin) && std::freopen("/dev/null", "w", stdout);
    if (!quiet)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    char name[] = "html_fuzz.d/help.html";
    HtmlResetState();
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
        for (HtmlLink* const link : links) {
            if (link->Kind != HTMLLINK_HREF || !link->pTarget)
                continue;
            char path[HTML_PATH_SIZE];
            char target[HTML_PATH_SIZE];
            if (HtmlResolveLink(aFile[CurrentFile], link->pTarget, path, target) !=
                LinkDest::SameFile)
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
