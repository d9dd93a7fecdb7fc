// The package list reader on untrusted lists: lines, continuations, limits,
// NUL bytes and the words a line would refuse; no command runs.
#include "pkglist_private.h"
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    flUseLog = 0; // refusals are logged warnings: no log in this run
    FILE* const in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!in)
        return 0;
    (void)ScanPkgList(in);
    std::fclose(in);
    return 0;
}
