// The characters of help files: the character set a file names (a byte
// order mark, <meta charset>, <meta http-equiv> or an XML declaration),
// its bytes decoded to UTF-8 once when it is read, the named and numeric
// character references, and the text of a page encoded for the terminal.
//
// Inside the viewer all text is UTF-8 and every character is whole: bytes
// that are not valid in the file's character set become the characters that
// Windows-1252 gives them, so nothing later cuts a character in half.
#include "html/html_private.h"

#include <zorvo/NlsUtils.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <strings.h>

namespace {

// Where Windows-1252 differs from ISO 8859-1: the characters of 0x80 to 0x9F.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021, 0x2C6,  0x2030, 0x160,
    0x2039, 0x152,  0x8D,   0x17D,  0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};

constexpr char32_t kReplacement = 0xFFFD;

char32_t Windows1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252[byte - 0x80] : byte;
}

void Append(std::string& out, char32_t c) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(HtmlPutUtf8(c, bytes)));
}

// The value of a charset= or encoding= in text (a name of letters, digits
// and "-_.:"), or "".
std::string CharsetValue(const char* text, std::size_t length, const char* key) {
    const std::string tag(text, length);
    const char* const at = StrCaseStr(tag.c_str(), key);
    if (!at)
        return "";
    const char* v = at + std::strlen(key);
    while (*v == '"' || *v == '\'' || *v == ' ')
        ++v;
    std::size_t n = 0;
    while (v[n] && (std::isalnum(static_cast<unsigned char>(v[n])) || std::strchr("-_.:", v[n])))
        ++n;
    return std::string(v, n);
}

// The character set named by the file: its byte order mark, an XML
// declaration at its start, or a meta tag before the end of its first head.
std::string NamedCharset(const char* data, std::size_t size) {
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        return "utf-8";
    constexpr std::size_t kLook = 64 * 1024; // a head longer than this names none
    const std::string head(data, std::min(size, kLook));
    if (strncasecmp(head.c_str(), "<?xml", 5) == 0) {
        const std::size_t end = head.find("?>");
        const std::string name =
            CharsetValue(head.c_str(), end == std::string::npos ? head.size() : end, "encoding=");
        if (!name.empty())
            return name;
    }
    for (const char* p = head.c_str(); (p = StrCaseStr(p, "<meta")); p += 5) {
        const char* const close = std::strchr(p, '>');
        const std::size_t length = close ? static_cast<std::size_t>(close - p) : std::strlen(p);
        const std::string name = CharsetValue(p, length, "charset=");
        if (!name.empty())
            return name;
    }
    return "";
}

bool IsUtf8Name(const std::string& name) {
    return strcasecmp(name.c_str(), "utf-8") == 0 || strcasecmp(name.c_str(), "utf8") == 0;
}

// The names that HTML reads as Windows-1252 (ISO 8859-1 among them: its
// codes 0x80 to 0x9F are control characters that documents never mean).
bool IsWindows1252Name(const std::string& name) {
    static const char* const names[] = {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1",
                                        "l1",         "us-ascii",  "ascii",      "windows-1252",
                                        "cp1252",     "x-cp1252",  "iso-ir-100", "ibm819"};
    for (const char* n : names)
        if (strcasecmp(name.c_str(), n) == 0)
            return true;
    return false;
}

std::string FromUtf8(const char* data, std::size_t size) {
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < size;) {
        char32_t c;
        const int n =
            HtmlGetUtf8(data + i, static_cast<int>(std::min<std::size_t>(size - i, 4)), &c);
        if (n > 0) {
            out.append(data + i, static_cast<std::size_t>(n));
            i += static_cast<std::size_t>(n);
        } else {
            Append(out, Windows1252(static_cast<unsigned char>(data[i])));
            ++i;
        }
    }
    return out;
}

std::string FromWindows1252(const char* data, std::size_t size) {
    std::string out;
    out.reserve(size + size / 8);
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte < 0x80)
            out += static_cast<char>(byte);
        else
            Append(out, Windows1252(byte));
    }
    return out;
}

// Another character set, through iconv; a byte it cannot convert becomes
// U+FFFD. False when iconv does not know the set.
bool FromIconv(const std::string& name, const char* data, std::size_t size, std::string& out) {
    const iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.clear();
    out.reserve(size + size / 2);
    char buffer[4096];
    char* in = const_cast<char*>(data);
    std::size_t inLeft = size;
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t done = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            Append(out, kReplacement); // a byte it cannot convert, or a cut sequence
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return true;
}

} // namespace

int HtmlPutUtf8(char32_t c, char* out) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

int HtmlGetUtf8(const char* s, int n, char32_t* c) {
    if (n <= 0)
        return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) {
        *c = b0;
        return 1;
    }
    int length;
    char32_t value;
    char32_t least;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        value = b0 & 0x1F;
        least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        value = b0 & 0x0F;
        least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        value = b0 & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (n < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (b & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *c = value;
    return length;
}

int HtmlWidth(const char* text, int n) {
    int width = 0;
    for (int i = 0; i < n; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++width;
    return width;
}

namespace {

// The parser decodes references in place, and each is at least as long as
// its UTF-8, except a few names of two characters (&nGt; is 5 bytes, its
// characters 6): those are written as the two numeric references they stand
// for, which are longer.
void WidenReferences(std::string& text) {
    for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) {
        char32_t first;
        char32_t second;
        const int length = HtmlNamedReference(text.c_str() + at + 1, &first, &second);
        if (length == 0 || second == 0)
            continue;
        char bytes[8];
        const int n = HtmlPutUtf8(first, bytes) + HtmlPutUtf8(second, bytes);
        if (n <= 1 + length)
            continue;
        char numeric[32];
        const int written =
            std::snprintf(numeric, sizeof numeric, "&#x%X;&#x%X;", static_cast<unsigned>(first),
                          static_cast<unsigned>(second));
        text.replace(at, static_cast<std::size_t>(1 + length), numeric,
                     static_cast<std::size_t>(written));
        at += static_cast<std::size_t>(written) - 1;
    }
}

std::string Decode(const char* data, std::size_t size) {
    std::string name = NamedCharset(data, size);
    if (IsUtf8Name(name)) {
        if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
            data += 3;
            size -= 3;
        }
        return FromUtf8(data, size);
    }
    std::string out;
    if (!name.empty() && !IsWindows1252Name(name) && FromIconv(name, data, size, out))
        return out;
    return FromWindows1252(data, size);
}

} // namespace

std::string HtmlToUtf8(const char* data, std::size_t size) {
    std::string text = Decode(data, size);
    WidenReferences(text);
    return text;
}

char32_t HtmlNumericReference(const char* p, int* length) {
    // p is just after "&#".
    const bool hex = *p == 'x' || *p == 'X';
    const char* digits = hex ? p + 1 : p;
    unsigned long value = 0;
    const char* q = digits;
    for (;; ++q) {
        int d;
        if (*q >= '0' && *q <= '9')
            d = *q - '0';
        else if (hex && *q >= 'a' && *q <= 'f')
            d = *q - 'a' + 10;
        else if (hex && *q >= 'A' && *q <= 'F')
            d = *q - 'A' + 10;
        else
            break;
        value = std::min(value * (hex ? 16ul : 10ul) + static_cast<unsigned long>(d), 0x110000ul);
    }
    if (q == digits) {
        *length = 0;
        return 0;
    }
    if (*q == ';')
        ++q;
    *length = static_cast<int>(q - p);
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    if (value >= 0x80 && value < 0xA0)
        return Windows1252(static_cast<unsigned char>(value));
    return static_cast<char32_t>(value);
}

int HtmlNamedReference(const char* p, char32_t* first, char32_t* second) {
    // p is just after "&": the longest name of the table that stands there.
    char name[HTML_ENTITY_NAME_MAX + 2];
    int n = 0;
    while (n < HTML_ENTITY_NAME_MAX && std::isalnum(static_cast<unsigned char>(p[n]))) {
        name[n] = p[n];
        ++n;
    }
    if (n == 0)
        return 0;
    const HtmlEntity* const begin = HtmlEntities;
    const HtmlEntity* const end = HtmlEntities + HtmlEntityCount;
    auto find = [&](int length) -> const HtmlEntity* {
        name[length] = '\0';
        const HtmlEntity* const e =
            std::lower_bound(begin, end, name, [](const HtmlEntity& a, const char* b) {
                return std::strcmp(a.name, b) < 0;
            });
        return e != end && std::strcmp(e->name, name) == 0 ? e : nullptr;
    };
    if (p[n] == ';') {
        name[n] = ';';
        if (const HtmlEntity* const e = find(n + 1)) {
            *first = e->first;
            *second = e->second;
            return n + 1;
        }
    }
    // The names recognised without ";" (amp, lt, copy, eacute, ...), longest first.
    for (int length = n; length > 1; --length)
        if (const HtmlEntity* const e = find(length)) {
            *first = e->first;
            *second = e->second;
            return length;
        }
    return 0;
}

bool HtmlOutputIsUtf8() {
    return NlsTerminalIsUtf8() != 0;
}

void HtmlEncode(std::string& out, char32_t c, bool utf8) {
    if (c == 0xA0) {
        out += ' '; // a no-break space is a blank on the terminal
        return;
    }
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        out += '?'; // control characters never reach the terminal
        return;
    }
    if (utf8) {
        Append(out, c);
        return;
    }
    if (c < 0x100) {
        out += static_cast<char>(c);
        return;
    }
    // ISO 8859-1 lacks it: a look-alike of one character, else "?".
    static const struct {
        char32_t c;
        char as;
    } alike[] = {{0x2018, '\''}, {0x2019, '\''}, {0x201A, '\''}, {0x2032, '\''}, {0x201C, '"'},
                 {0x201D, '"'},  {0x201E, '"'},  {0x2033, '"'},  {0x2010, '-'},  {0x2011, '-'},
                 {0x2012, '-'},  {0x2013, '-'},  {0x2014, '-'},  {0x2015, '-'},  {0x2212, '-'},
                 {0x2022, '*'},  {0x2026, '.'},  {0x2039, '<'},  {0x203A, '>'},  {0x2002, ' '},
                 {0x2003, ' '},  {0x2009, ' '},  {0x200A, ' '},  {0x202F, ' '},  {0x2044, '/'},
                 {0x2215, '/'},  {0x2217, '*'},  {0x2264, '<'},  {0x2265, '>'},  {0x2192, '>'},
                 {0x2190, '<'},  {0x2122, 'T'},  {0x0152, 'O'},  {0x0153, 'o'},  {0x0160, 'S'},
                 {0x0161, 's'},  {0x017D, 'Z'},  {0x017E, 'z'},  {0x0178, 'Y'},  {0x2C6, '^'},
                 {0x2DC, '~'},   {0x192, 'f'}};
    for (const auto& a : alike)
        if (a.c == c) {
            out += a.as;
            return;
        }
    out += '?';
}
