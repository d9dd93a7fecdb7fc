// Choice of the built-in message table from LANG, made once per run.
#include "messages.h"
#include <zorvo/NlsUtils.h>
#include <zorvo/utils.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The known language codes, in the order of kTables.
// The names every Linux host uses for German and Portuguese, de_DE and pt_BR,
// stand beside the installer's own ge_GE and pr_BR.
constexpr const char* kLanguageCodes = ",en_US,es_ES,it_IT,fr_FR,ge_GE,pr_BR,de_DE,pt_BR";
const char* const* const kTables[] = {NLS_ENGLISH, NLS_SPANISH,    NLS_ITALIAN, NLS_FRENCH,
                                      NLS_GERMAN,  NLS_PORTUGUESE, NLS_GERMAN,  NLS_PORTUGUESE};

const char* const* SelectTable() {
    // Whether the terminal takes UTF-8 is fixed now, while LANG still names
    // its codeset.
    NlsTerminalIsUtf8();
    const char* lang = std::getenv("LANG");
    if (lang == nullptr)
        return NLS_ENGLISH;
    // LANG loses its codeset suffix for the rest of the run, so the commands run
    // later see the shortened value too. The string getenv returns may not be
    // written to; the environment gets the shortened copy instead.
    std::string code = lang;
    if (const std::size_t dot = code.find('.'); dot != std::string::npos) {
        code.resize(dot);
        setenv("LANG", code.c_str(), 1);
    }
    // A value holding the list's delimiter would match several codes at once.
    const int position =
        code.find(',') == std::string::npos ? FindToken(code.c_str(), kLanguageCodes) : 0;
    return position > 0 ? kTables[position - 1] : NLS_ENGLISH;
}

} // namespace

const char* nlsSetupStrCvt(int n) {
    static const char* const* const table = SelectTable();
    return table[n];
}

void SetupSay(int n, ...) {
    va_list ap;
    va_start(ap, n);
    std::string line;
    va_list again;
    va_copy(again, ap);
    const int size = std::vsnprintf(nullptr, 0, nlsSetupStrCvt(n), ap);
    if (size > 0) {
        line.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(line.data(), line.size(), nlsSetupStrCvt(n), again);
        line.resize(static_cast<std::size_t>(size));
    }
    va_end(again);
    va_end(ap);
    NlsPutTerminal(stdout, line.c_str());
}
