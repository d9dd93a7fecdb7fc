// helptty: a tool for the people who write help files of the terminal help
// viewer. helptty FILE shows the file in the help menu on the terminal, as a
// program's menus show it on "h"; --dump shows every page of a file as the
// viewer lays it out, with its links and their offsets; --check follows every
// link of every page and lists the broken ones.
#include "common/tooldir.h"
#include "html/html_private.h" // link resolution and target lookup of the viewer

#include <zorvo/Dbm.h>
#include <zorvo/HelpTty.h>
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/html.h>
#include <zorvo/utils.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

namespace {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kBroken = 1;     // --check found a broken link
constexpr int kUnreadable = 2; // a FILE that is not a readable help file, or a wrong command line

// Widths of the text: --dump's, and the range of --cols.
constexpr int kDumpWidth = 80;
constexpr int kNarrowest = 20;
constexpr int kWidest = 1000;

const char kUsageText[] =
    "usage: helptty [--cols N] --dump FILE\n"
    "       helptty [--cols N] FILE\n"
    "       helptty --check FILE...\n"
    "       helptty --help\n"
    "  FILE           show FILE in the help menu: type the number of a link to\n"
    "                 follow it, c for the contents, b to go back, e to leave\n"
    "  --dump FILE    print every page of FILE in order: a header line with the\n"
    "                 page's name, its laid-out text, then its links with their\n"
    "                 targets and offsets in the page text\n"
    "  --cols N       wrap the text to N columns (20 to 1000; --dump: 80, the\n"
    "                 help menu: the terminal's width)\n"
    "  --check FILE   follow every link of every page of each FILE (targets in\n"
    "                 the same file, other files and their targets) and list\n"
    "                 each broken one\n"
    "exit status: 0 all well, 1 a broken link (--check) or the end of input in\n"
    "the help menu, 2 a FILE that cannot be read as a help file, or a wrong\n"
    "command line\n";

// A text of the file (UTF-8, as the viewer keeps it) in the terminal's
// codeset, as the page texts are written; null gives "".
std::string Shown(const char* text) {
    std::string out;
    const bool utf8 = HtmlOutputIsUtf8();
    const int n = text ? static_cast<int>(std::strlen(text)) : 0;
    for (int i = 0; i < n;) {
        char32_t c;
        const int length = HtmlGetUtf8(text + i, n - i, &c);
        c = length ? c : U'?';
        i += length ? length : 1;
        HtmlEncode(out, c, utf8);
    }
    return out;
}

std::string PageName(const HtmlPage* page) {
    return page->pName ? Shown(page->pName) : "(unnamed)";
}

// The link's text in the page text (of length bytes), its markers included.
std::string_view LinkText(const HtmlPage* page, std::size_t length, const HtmlLink* link) {
    const std::size_t start = std::min(static_cast<std::size_t>(std::max(link->Start, 0)), length);
    const std::size_t end = std::min(static_cast<std::size_t>(std::max(link->End, 0)), length);
    return std::string_view(page->pText ? page->pText : "", page->pText ? length : 0)
        .substr(start, end > start ? end - start : 0);
}

std::size_t TextLength(const HtmlPage* page) {
    return page->pText ? std::strlen(page->pText) : 0;
}

template <typename Visit> void ForEachPage(const HtmlFile* file, Visit visit) {
    for (const ListLink* l = file->Pages.pFirst; l; l = l->pNext)
        visit(static_cast<HtmlPage*>(l->pItem));
}

template <typename Visit> void ForEachLink(const HtmlPage* page, Visit visit) {
    for (const ListLink* l = page->Links.pFirst; l; l = l->pNext)
        visit(*static_cast<HtmlLink**>(l->pItem));
}

HtmlFile* ReadHelpFile(const char* path) {
    std::string name(path);
    HtmlFile* const file = ParseHtmlFile(name.data(), nullptr);
    if (!file)
        std::fprintf(stderr,
                     "%s: cannot read help file %s: unreadable, empty or without an html tag\n",
                     my_name, path);
    return file;
}

// The text on one line: line feeds of a link's text become blanks.
std::string OneLine(std::string_view text) {
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

int Dump(const char* path) {
    const HtmlFile* const file = ReadHelpFile(path);
    if (!file)
        return kUnreadable;
    ForEachPage(file, [](const HtmlPage* page) {
        std::printf("==== page %s ====\n", PageName(page).c_str());
        std::fputs(page->pText ? page->pText : "", stdout);
        std::printf("---- links: %d\n", page->Links.Count);
        const std::size_t length = TextLength(page);
        ForEachLink(page, [page, length](const HtmlLink* link) {
            static const char* const kinds[] = {"none", "name", "href"};
            const char* const kind =
                link->Kind >= 0 && link->Kind <= 2 ? kinds[link->Kind] : "none";
            // One line an anchor, also when its text wraps over lines.
            const std::string text = OneLine(LinkText(page, length, link));
            std::printf("%s \"%s\" %d-%d \"%s\"\n", kind, Shown(link->pTarget).c_str(), link->Start,
                        link->End, text.c_str());
        });
    });
    return kOk;
}

// The targets of a help file: its page names and named anchors.
struct Targets {
    bool readable = false;
    std::unordered_set<std::string> names;
};

// The anchors are taken from the elements of the pages' bodies, so that a
// file read only for its targets need not be laid out.
void Collect(const HtmlFile* file, Targets& targets) {
    targets.readable = true;
    ForEachPage(file, [&](const HtmlPage* page) {
        if (page->pName)
            targets.names.insert(page->pName);
        for (const ListLink* l = page->Body.pFirst; l; l = l->pNext) {
            const auto* const e = static_cast<const HtmlElem*>(l->pItem);
            if (!e->pTag || e->pTag == HtmlFitabTag || strcasecmp(e->pTag, "a") != 0)
                continue;
            const auto* const link = static_cast<const HtmlLink*>(e->pValue);
            if (link && link->Kind == HTMLLINK_NAME && link->pTarget)
                targets.names.insert(link->pTarget);
        }
    });
}

// Releases the file parsed last, so that the check never fills the viewer's
// table of files however many files it reads.
void Release(HtmlFile* file) {
    if (FileIndex > 0 && aFile[FileIndex - 1] == file)
        aFile[--FileIndex] = nullptr;
    HtmlFreeFile(file);
}

// The link check: every file is read once, whatever the number of links to
// it and however its name is spelt, and only its targets are kept.
class LinkCheck {
public:
    // The targets of the file at path, read when it was not before.
    const Targets& Of(const char* path) {
        const std::string key = Key(path);
        if (const auto known = files_.find(key); known != files_.end())
            return known->second;
        Targets& targets = files_[key];
        std::string name(path);
        const int before = FileIndex;
        HtmlParseOnly = true;
        HtmlFile* const file = ParseHtmlFile(name.data(), nullptr);
        HtmlParseOnly = false;
        if (file) {
            Collect(file, targets);
            if (FileIndex > before)
                Release(file); // read for this look-up only
        }
        return targets;
    }
    void Add(const char* path, const HtmlFile* file) { Collect(file, files_[Key(path)]); }

private:
    static std::string Key(const char* path) {
        char real[PATH_MAX];
        return realpath(path, real) ? std::string(real) : std::string(path);
    }
    std::unordered_map<std::string, Targets> files_;
};

const char kExternal[] = "external";

// Why a link of file is broken, kExternal for an address outside the help
// files, or null when it leads somewhere.
const char* Broken(LinkCheck& check, const HtmlFile* file, const Targets& own,
                   const HtmlLink* link) {
    char path[HTML_PATH_SIZE];
    char target[HTML_PATH_SIZE];
    switch (HtmlResolveLink(file, link->pTarget ? link->pTarget : "", path, target)) {
    case LinkDest::External:
        return kExternal;
    case LinkDest::TooLong:
        return "file unreadable (name too long)";
    case LinkDest::SameFile:
        return own.names.count(target[0] == '#' ? target + 1 : target) ? nullptr
                                                                       : "no such page or anchor";
    case LinkDest::OtherFile:
        break;
    }
    const Targets& other = check.Of(path);
    if (!other.readable)
        return "file unreadable";
    if (target[0] && !other.names.count(target[0] == '#' ? target + 1 : target))
        return "no such page or anchor";
    return nullptr;
}

int Check(int count, char** paths) {
    int status = kOk;
    int links = 0;
    int broken = 0;
    int external = 0;
    int files = 0;
    LinkCheck check;
    for (int i = 0; i < count; ++i) {
        HtmlFile* const file = ReadHelpFile(paths[i]);
        if (!file) {
            status = kUnreadable;
            continue;
        }
        ++files;
        check.Add(paths[i], file);
        const Targets& own = check.Of(paths[i]);
        const std::string name = file->pName;
        ForEachPage(file, [&](const HtmlPage* page) {
            const std::size_t length = TextLength(page);
            ForEachLink(page, [&](const HtmlLink* link) {
                if (link->Kind != HTMLLINK_HREF)
                    return;
                ++links;
                const char* const why = Broken(check, file, own, link);
                if (why == kExternal)
                    ++external;
                if (!why || why == kExternal)
                    return;
                ++broken;
                const std::string text = OneLine(LinkText(page, length, link));
                std::printf("%s: page %s: link \"%s\" to \"%s\": %s\n", name.c_str(),
                            PageName(page).c_str(), text.c_str(), Shown(link->pTarget).c_str(),
                            why);
            });
        });
        Release(file);
    }
    std::printf("%d links checked in %d files, %d broken", links, files, broken);
    if (external)
        std::printf(", %d to addresses outside the help files (not followed)", external);
    std::printf("\n");
    if (status == kOk && broken)
        status = kBroken;
    return status;
}

// The help menu on the terminal, until the user leaves it.
int Show(const char* argv0, const char* path) {
    static std::string tool = ToolDir(argv0);
    pToolPath = tool.data();
    pDrvCoreDB = NlsOpenDB("CoreString", 0);
    std::atexit([] {
        DbTClose(pDrvCoreDB);
        pDrvCoreDB = nullptr;
    });
    TtyHelpSetWidth(); // before the file is read and laid out
    if (!HtmlHelp(path, nullptr))
        return kUnreadable;
    TtyHtmlHelp(path, nullptr, my_name);
    return kOk;
}

} // namespace

int main(int argc, char** argv) {
    static char name[] = "helptty";
    my_name = name;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsageText, stdout);
        return kOk;
    }
    // --cols N before the other arguments: the width pages are wrapped to.
    int cols = 0;
    if (argc >= 3 && std::strcmp(argv[1], "--cols") == 0) {
        char* end = nullptr;
        const long n = std::strtol(argv[2], &end, 10);
        if (*argv[2] == '\0' || *end != '\0' || n < kNarrowest || n > kWidest) {
            std::fprintf(stderr, "%s: --cols wants a width of %d to %d columns\n", my_name,
                         kNarrowest, kWidest);
            return kUnreadable;
        }
        cols = static_cast<int>(n);
        argc -= 2;
        argv += 2;
    }
    if (argc == 2 && argv[1][0] != '-') {
        HtmlWrapWidth = cols; // else the terminal's width
        return Show(argv[0], argv[1]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
        HtmlWrapWidth = cols ? cols : kDumpWidth;
        return Dump(argv[2]);
    }
    if (argc >= 3 && std::strcmp(argv[1], "--check") == 0)
        return Check(argc - 2, argv + 2);
    std::fputs(kUsageText, stderr);
    return kUnreadable;
}
