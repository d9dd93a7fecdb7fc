// Entry validation on untrusted formats and entries: the first line of the
// input is the format, the rest the entry. A mismatch is shown with its
// press-Return prompt; standard input and output are /dev/null, so the
// prompt returns at once and nothing reaches the terminal.
#include "fuzz_input.h"
#include <zorvo/TextMenu.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet =
        std::freopen("/dev/null", "r", stdin) && std::freopen("/dev/null", "w", stdout);
    if (!quiet)
        std::abort();
    const auto [format, entry] = fuzz::HeadAndRest(fuzz::Text(data, size));
    const int code = ValidateEntry(entry.c_str(), format.c_str());
    if (code < VALID_OK || code > VALID_FORBIDDEN)
        __builtin_trap();
    (void)ValidateEntryTty(entry.c_str(), format.c_str());
    (void)ValidateEntryLen(entry.c_str(), format.c_str());
    (void)ValidateEntryDigit(entry.c_str());
    int min = 0;
    (void)getMinMax(format.c_str(), &min);
    return 0;
}
