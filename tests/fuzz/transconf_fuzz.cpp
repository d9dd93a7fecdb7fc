// The translation table on untrusted text: the first line of the input is
// LANG, the rest the trans.conf of a scratch tool directory below the
// working directory; the catalogue chooses the language of the run from
// them. The choice is one word of the table, or en_US.
#include "NlsUtils/nls_private.h"
#include "fuzz_input.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchDir scratch("transconf_fuzz");
    pToolPath = scratch.dir.data();
    const auto [lang, table] =
        fuzz::HeadAndRest(std::string(reinterpret_cast<const char*>(data), size));
    {
        FILE* const out = std::fopen((scratch.dir + "/trans.conf").c_str(), "wb");
        if (!out)
            std::abort();
        if (!table.empty() && std::fwrite(table.data(), 1, table.size(), out) != table.size())
            std::abort();
        std::fclose(out);
    }
    if (setenv("LANG", lang.c_str(), 1) != 0)
        return 0;

    nls::ForgetLanguage();
    const char* const chosen = GetDesiredNLSLang();
    if (!chosen || chosen[0] == '\0' || std::strpbrk(chosen, " \t\r\n"))
        __builtin_trap();
    if (GetDesiredNLSLang() != chosen) // fixed for the run
        __builtin_trap();
    nls::ForgetLanguage();
    return 0;
}
