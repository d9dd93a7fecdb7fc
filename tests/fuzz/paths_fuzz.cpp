// Path functions on untrusted names: the library's splitting of a path and
// the installer's cut of a target at its Zorvo/qvxx components.
#include "fuzz_input.h"
#include "setup.h"
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::Text(data, size);
    (void)StripPath(path.c_str());
    (void)StripPathExt(path.c_str());
    (void)StripFn(path.c_str());
    (void)StripPathName(path.c_str());

    char* const target = SaveStr_(path.c_str());
    const std::size_t before = std::strlen(target);
    StripToBaseName(target);
    // The cut only shortens the path, and keeps its beginning.
    if (std::strlen(target) > before || path.compare(0, std::strlen(target), target) != 0)
        __builtin_trap();
    PutMem(target);
    return 0;
}
