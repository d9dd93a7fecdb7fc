// Saved strings and the library's string helpers.
#include "utils/format.h"
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// A pool allocation of exactly len + 1 bytes; out of memory ends the process.
char* SavedArea(std::size_t len) {
    // GetMem takes an int size. SysError never returns, so callers never see null.
    auto* p = static_cast<char*>(GetMem(static_cast<int>(len + 1)));
    if (!p)
        SysError("%s", common_109);
    return p;
}

// The text is built in a std::string of any length, then copied with its NUL into the pool.
char* SaveFormatted(const char* fmt, va_list ap) {
    std::string text;
    AppendFormatV(text, fmt, ap);
    char* p = SavedArea(text.size());
    std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

} // namespace

void AppendFormatV(std::string& text, const char* fmt, va_list ap) {
    va_list again;
    // The first vsnprintf uses up ap, so the second pass for long texts needs its own copy.
    va_copy(again, ap);
    char small[512];
    const int len = std::vsnprintf(small, sizeof small, fmt, ap);
    // When len is 0 (empty text) or negative (an encoding error), nothing is appended.
    if (len > 0) {
        if (static_cast<std::size_t>(len) < sizeof small) {
            text.append(small, static_cast<std::size_t>(len));
        } else {
            const std::size_t at = text.size();
            // For example, with at = 3 and len = 600, the string grows to 604 so that vsnprintf
            // has room for its NUL. The resize to 603 then drops that NUL slot.
            text.resize(at + static_cast<std::size_t>(len) + 1);
            std::vsnprintf(text.data() + at, static_cast<std::size_t>(len) + 1, fmt, again);
            text.resize(at + static_cast<std::size_t>(len));
        }
    }
    va_end(again);
}

char* SaveStr(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char* p = SaveFormatted(fmt, ap);
    va_end(ap);
    return p;
}

char* SaveStr__(const char* fmt, ...) {
    // Unlike SaveStr, a null fmt gives nullptr here.
    if (!fmt)
        return nullptr;
    va_list ap;
    va_start(ap, fmt);
    char* p = SaveFormatted(fmt, ap);
    va_end(ap);
    return p;
}

char* SaveStr_(const char* s) {
    // s must not be null; strlen is called on it unchecked.
    const std::size_t len = std::strlen(s);
    char* p = SavedArea(len);
    std::memcpy(p, s, len + 1);
    return p;
}

char* GetEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? SaveStr_(value) : nullptr;
}

char* GetHostname() {
    char name[256];
    if (gethostname(name, sizeof name) != 0)
        return nullptr;
    // A name that fills the buffer may be left without a terminator, so the last byte is set.
    name[sizeof name - 1] = '\0';
    char* p = SaveStr_(name);
    // Cut at the first line end that follows other characters.
    char* s = p + std::strspn(p, "\n\r");
    s[std::strcspn(s, "\n\r")] = '\0';
    return p;
}

namespace {

// This returns the first position in s where sub matches under same. For an empty sub, no
// character equals the NUL, so the result is nullptr.
template <typename Same> char* SearchSub(const char* s, const char* sub, Same same) {
    if (!s || !sub)
        return nullptr;
    for (const char* p = s; *p; ++p) {
        if (!same(*p, *sub))
            continue;
        const char* a = p;
        const char* b = sub;
        while (*a && *b && same(*a, *b)) {
            ++a;
            ++b;
        }
        if (!*b)
            return const_cast<char*>(p);
    }
    return nullptr;
}

} // namespace

char* StrStr(const char* s, const char* sub) {
    return SearchSub(s, sub, [](char a, char b) { return a == b; });
}

char* StrCaseStr(const char* s, const char* sub) {
    return SearchSub(s, sub, [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) ==
               std::toupper(static_cast<unsigned char>(b));
    });
}

char* StrNStr(const char* s, const char* sub, int n) {
    if (!s || !*s || !sub || n < 1)
        return nullptr;
    const char* p = std::strstr(s, sub);
    // Each search resumes one past the last match, so matches may overlap. For example, "aaa" with
    // "aa" and n = 2 gives the match at index 1.
    while (p && --n > 0)
        p = std::strstr(p + 1, sub);
    return const_cast<char*>(p);
}

char* StrChr(const char* s, int ch) {
    if (!s || ch == 0)
        return nullptr;
    for (const char* p = s; *p; ++p) {
        // A backslash hides the character after it, so an escaped ch is never found. A backslash
        // at the end stops the scan.
        if (*p == '\\') {
            if (!*++p)
                break;
            continue;
        }
        if (*p == static_cast<char>(ch))
            return const_cast<char*>(p);
    }
    return nullptr;
}

char* StrNChr(const char* s, char ch, int n) {
    if (!s || n < 1)
        return nullptr;
    // This finds the nth ch. For example, "a,b,c" with ',' and n = 2 gives index 3.
    for (const char* p = s; *p; ++p)
        if (*p == ch && --n == 0)
            return const_cast<char*>(p);
    return nullptr;
}

int StrLen(const char* s) {
    return static_cast<int>(std::strlen(s));
}

void SetVarContent(void* dst, const void* src, int n, char reverse) {
    auto* d = static_cast<unsigned char*>(dst);
    const auto* s = static_cast<const unsigned char*>(src);
    // When reversing, with n = 4, d[0] takes s[3] and d[3] takes s[0].
    for (int i = 0; i < n; ++i)
        d[i] = reverse ? s[n - 1 - i] : s[i];
}

double MaxD(double a, double b) {
    return a > b ? a : b;
}

float CvtFloatFormat(int from, int to, float value) {
    if (from < 0 || from > 2 || to < 0 || to > 2)
        return value;
    const double v = value;
    // This switch handles the six pairs of different from and to values. Equal codes fall to
    // default and come back unchanged. For example, from 2 to 1 with 36 gives 36 / 72 * 2.54 =
    // 1.27.
    switch (from * 10 + to) {
    case 10:
        return static_cast<float>(v / 2.54);
    case 20:
        return static_cast<float>(v / 72);
    case 1:
        return static_cast<float>(v * 2.54);
    case 21:
        return static_cast<float>(v / 72 * 2.54);
    case 2:
        return static_cast<float>(v * 72);
    case 12:
        return static_cast<float>(v / 2.54 * 72);
    default:
        return value;
    }
}

char* StripAllBackslashes(char* s) {
    if (!s)
        return s;
    char* out = s;
    // The string is compacted in place, so "a\\b" becomes "ab".
    for (const char* p = s; *p; ++p)
        if (*p != '\\')
            *out++ = *p;
    *out = '\0';
    return s;
}

char* StripNonPrint(char* s, char keepLineEnds) {
    if (!s)
        return nullptr;
    char* out = s;
    for (const char* p = s; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // Tabs are not printable and are dropped. Only CR and LF survive, and only when
        // keepLineEnds is set.
        if (std::isprint(c) || (keepLineEnds && (c == '\r' || c == '\n')))
            *out++ = *p;
    }
    *out = '\0';
    return s;
}
