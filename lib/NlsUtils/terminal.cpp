// Texts for the terminal: the catalogue's and the installer's texts are
// ISO 8859-1; when LANG names the UTF-8 codeset (fr_FR.UTF-8, de_DE.utf8)
// they are converted on their way to the terminal, so that a UTF-8 terminal
// shows "démon" and not a replacement character. Files keep the texts as
// they are.
#include "NlsUtils/nls_private.h"
#include "utils/console.h"
#include <zorvo/MemMgr.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <string>
#include <strings.h>

namespace {

// The UTF-8 text of ISO 8859-1 bytes, by iconv; the bytes unchanged should
// iconv be unable to convert (an ISO 8859-1 byte always converts).
std::string ToUtf8(const char* text, std::size_t length) {
    const iconv_t cd = iconv_open("UTF-8", "ISO-8859-1");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(text, length);
    std::string out(length * 2, '\0'); // at most two bytes a character
    char* in = const_cast<char*>(text);
    std::size_t inLeft = length;
    char* dst = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        return std::string(text, length);
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

int NlsIsUtf8Lang(const char* lang) {
    if (!lang)
        return 0;
    const char* const dot = std::strchr(lang, '.');
    if (!dot)
        return 0;
    // The codeset ends at a modifier (de_DE.UTF-8@euro).
    std::string codeset(dot + 1, std::strcspn(dot + 1, "@"));
    return strcasecmp(codeset.c_str(), "UTF-8") == 0 || strcasecmp(codeset.c_str(), "utf8") == 0;
}

int NlsTerminalIsUtf8() {
    static const int utf8 = NlsIsUtf8Lang(std::getenv("LANG"));
    return utf8;
}

char* NlsTerminalText(const char* text) {
    if (!text)
        return SaveStr_("");
    if (!NlsTerminalIsUtf8())
        return SaveStr_(text);
    return SaveStr_(ToUtf8(text, std::strlen(text)).c_str());
}

void NlsPutTerminal(FILE* stream, const char* text) {
    if (!stream || !text)
        return;
    const std::string out = NlsTerminalIsUtf8() ? ToUtf8(text, std::strlen(text)) : text;
    if (stream == stdout || stream == stderr)
        console::Write(stream, out); // after progress dots, a report starts a line
    else
        std::fwrite(out.data(), 1, out.size(), stream);
}
