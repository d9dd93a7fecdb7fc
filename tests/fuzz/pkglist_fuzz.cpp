// The package list reader and checker on untrusted lists: lines,
// continuations, limits, NUL bytes, the words a line would refuse and every
// finding of the check; no command runs.
#include "pkglist.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FILE* const in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!in)
        return 0;
    int next = 1;
    PkgRecord record;
    while (ReadPkgRecord(in, next, record))
        (void)CheckPkgRecord(record, "2.6.32");
    std::rewind(in);
    (void)ScanPkgList(in);
    std::fclose(in);
    return 0;
}
