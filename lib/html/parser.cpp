// The parser of a help page's head and body: tags, runs of text gathered in
// place with white space shrunk, character references decoded to UTF-8 as
// they are read, and anchors turned into link records.
//
// Everything is parsed in the file's own bytes: a run of text is written at a
// position that trails the reading, so it never overtakes what is still to
// be read, and every element points into those bytes. Malformed input ends
// cleanly at the NUL after the content.
#include "html/html_private.h"

#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <cstring>
#include <strings.h>

char* HtmlSplitTag(char* text, char** attributes) {
    while (HtmlIsSpace(*text))
        ++text;
    char* name = text;
    while (*text && !HtmlIsSpace(*text))
        ++text;
    if (*text)
        *text++ = '\0';
    *attributes = text;
    return name;
}

char* GetKeyWord(HtmlFile* file) {
    if (!file || !file->pScan)
        return nullptr;
    char* open = std::strchr(file->pScan, '<');
    // Comments hold no tags.
    while (open && std::strncmp(open, "<!--", 4) == 0) {
        char* const close = std::strstr(open + 4, "-->");
        open = close ? std::strchr(close + 3, '<') : nullptr;
    }
    if (!open) {
        file->pScan += std::strlen(file->pScan);
        return nullptr;
    }
    *open = '\0';
    char* const text = open + 1;
    char* const close = std::strchr(text, '>');
    if (!close) {
        file->pScan = text + std::strlen(text);
        return nullptr;
    }
    *close = '\0';
    file->pScan = close + 1;
    return text;
}

namespace {

char anchorTag[] = "a"; // the tags of the anchors that id= and <a .../> make
char anchorEndTag[] = "/a";

// Cuts a "/" that closes a self-closing tag (<br/>, <a name="x" />) off its
// name or attribute text; true when there was one.
bool CutSelfClosing(char* name, char* attributes) {
    char* const text = *attributes ? attributes : name;
    const std::size_t length = std::strlen(text);
    if (length == 0 || text[length - 1] != '/')
        return false;
    if (text == name || length == 1 || HtmlIsSpace(text[length - 2]) || text[length - 2] == '"' ||
        text[length - 2] == '\'')
        text[length - 1] = '\0';
    else
        return false;
    return true;
}

// The value of the attribute id= in a tag's attribute text, copied into
// value (empty when there is none or it does not fit).
void IdValue(const char* attributes, char (&value)[HTML_PATH_SIZE]) {
    value[0] = '\0';
    for (const char* p = attributes; (p = StrCaseStr(p, "id=")); p += 3) {
        if (p != attributes && !HtmlIsSpace(p[-1]))
            continue;
        const char* v = p + 3;
        const char quote = *v == '"' || *v == '\'' ? *v++ : '\0';
        std::size_t n = 0;
        while (v[n] && (quote ? v[n] != quote : !HtmlIsSpace(v[n]) && v[n] != '/'))
            ++n;
        if (n > 0 && n < HTML_PATH_SIZE) {
            std::memcpy(value, v, n);
            value[n] = '\0';
        }
        return;
    }
}

// An anchor named id (a named target without text) appended to list.
void AddIdAnchor(List* list, const char* id) {
    const std::size_t length = std::strlen(id);
    auto* const link = static_cast<HtmlLink*>(GetMem(static_cast<int>(sizeof(HtmlLink) + length)));
    if (!link)
        return;
    char* const target = reinterpret_cast<char*>(link + 1);
    std::memcpy(target, id, length + 1);
    link->pTarget = target;
    link->Kind = HTMLLINK_NAME;
    HtmlElem elem{anchorTag, link, 0};
    if (!ListPushItem(list, &elem, sizeof elem)) {
        PutMem(link);
        return;
    }
    AddAtribute(list, anchorEndTag, nullptr);
}

// The end of the raw text of a script or style element at p: the "<" of its
// end tag "</name", or the end of the content.
char* RawTextEnd(char* p, const char* name) {
    const std::size_t length = std::strlen(name);
    for (; (p = std::strchr(p, '<')); ++p)
        if (p[1] == '/' && strncasecmp(p + 2, name, length) == 0)
            return p;
    return nullptr;
}

// Passes over a comment at p ("<!--"): returns the position after its
// "-->", or the end of the content.
char* CommentEnd(char* p) {
    char* const close = std::strstr(p + 4, "-->");
    return close ? close + 3 : p + std::strlen(p);
}

bool IsPreName(const char* name) {
    return strcasecmp(name, "pre") == 0 || strcasecmp(name, "xmp") == 0 ||
           strcasecmp(name, "listing") == 0;
}

} // namespace

void ParseHtml(HtmlFile* file, List* list, const char* end) {
    if (!file || !file->pScan || !list)
        return;
    char* r = file->pScan; // reading
    char* w = nullptr;     // writing, while a run is open
    char* run = nullptr;   // start of the open run
    int pre = 0;           // inside pre: white space stays as it is
    auto openRun = [&] {
        if (!run)
            run = w = r;
    };
    auto endRun = [&] {
        if (run) {
            *w = '\0';
            AddAtribute(list, nullptr, run);
            run = nullptr;
        }
    };
    while (*r) {
        const char c = *r;
        if (c == '<' && std::strncmp(r, "<!--", 4) == 0) {
            *r = '\0';
            endRun();
            r = CommentEnd(r);
            continue;
        }
        if (c == '<') {
            *r++ = '\0';
            endRun();
            char* const text = r;
            while (*r && *r != '>')
                ++r;
            if (*r)
                *r++ = '\0';
            char* attributes;
            char* const name = HtmlSplitTag(text, &attributes);
            if (name[0] == '/' && end && strcasecmp(name + 1, end) == 0) {
                file->pScan = r;
                return;
            }
            const bool selfClosing = CutSelfClosing(name, attributes);
            if (strcasecmp(name, "script") == 0 || strcasecmp(name, "style") == 0) {
                // Their text is not shown: the end tag is read next.
                if (!selfClosing) {
                    char* const close = RawTextEnd(r, name);
                    r = close ? close : r + std::strlen(r);
                }
                continue;
            }
            if (IsPreName(name))
                ++pre;
            else if (name[0] == '/' && IsPreName(name + 1) && pre > 0)
                --pre;
            char id[HTML_PATH_SIZE];
            IdValue(attributes, id);
            if (id[0])
                AddIdAnchor(list, id);
            AddAtribute(list, name, attributes);
            if (selfClosing && strcasecmp(name, "a") == 0)
                AddAtribute(list, anchorEndTag, nullptr);
            continue;
        }
        if (c == '&' && r[1] == '#') {
            int length;
            const char32_t ch = HtmlNumericReference(r + 2, &length);
            if (length > 0) {
                // Never longer than the reference it replaces.
                openRun();
                r += 2 + length;
                w += HtmlPutUtf8(ch, w);
                continue;
            }
        }
        if (c == '&') {
            openRun();
            char32_t first;
            char32_t second;
            if (const int length = HtmlNamedReference(r + 1, &first, &second)) {
                char bytes[8];
                int n = HtmlPutUtf8(first, bytes);
                if (second)
                    n += HtmlPutUtf8(second, bytes + n);
                r += 1 + length;
                // A few names of two characters are longer than the name
                // itself; where the text has not shrunk before them, there
                // is room for the first character only.
                if (w + n > r)
                    n = HtmlPutUtf8(first, bytes);
                std::memcpy(w, bytes, static_cast<std::size_t>(n));
                w += n;
                continue;
            }
            *w++ = *r++;
            continue;
        }
        if (HtmlIsSpace(c) && !pre) {
            // White space shrinks to its first character; it stays in the
            // text, so that the words around a tag stay apart.
            openRun();
            *w++ = c;
            ++r;
            while (HtmlIsSpace(*r))
                ++r;
            continue;
        }
        openRun();
        *w++ = c;
        ++r;
    }
    // A run still open at the end of the content is not an element.
    if (run)
        *w = '\0';
    file->pScan = r;
}

void AddAtribute(List* list, char* name, char* value) {
    HtmlElem elem{name, value, value ? StrLen(value) : 0};
    if (name && strcasecmp(name, "a") == 0) {
        auto* const link = static_cast<HtmlLink*>(GetMem(sizeof(HtmlLink)));
        if (!link)
            return;
        if (value) {
            static const char delims[] = " \t\n";
            SetTokenBuf(value);
            for (char* word = GetTokenParse(value, delims); word;
                 word = GetTokenParse(nullptr, delims)) {
                char* const eq = std::strchr(word, '=');
                if (!eq)
                    continue;
                *eq = '\0';
                char* v = eq + 1;
                if (*v == '"')
                    ++v;
                if (char* const quote = std::strchr(v, '"'))
                    *quote = '\0';
                switch (FindTokenC(word, ",name,href,")) {
                case 1:
                    link->pTarget = v;
                    link->Kind = HTMLLINK_NAME;
                    break;
                case 2:
                    link->pTarget = v;
                    link->Kind = HTMLLINK_HREF;
                    break;
                default:
                    break;
                }
            }
        }
        elem.pValue = link;
    }
    if (!ListPushItem(list, &elem, sizeof elem) && elem.pValue != value)
        PutMem(elem.pValue);
}
