// Record files on untrusted bytes: the input is written as a store in a
// scratch tool directory below the working directory, read through the plain
// record interface, then loaded as an image by the typed store and walked
// record by record.
#include "fuzz_input.h"
#include <zorvo/Dbm.h>
#include <zorvo/MemMgr.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchDir scratch("recordfile_fuzz");
    static const bool dbMade = std::filesystem::create_directories(scratch.dir + "/db");
    (void)dbMade;
    std::string& tool = scratch.dir;
    pToolPath = tool.data();
    const std::string path = tool + "/db/fuzz.xdb";
    {
        FILE* const out = std::fopen(path.c_str(), "wb");
        if (!out)
            std::abort();
        if (size > 0 && std::fwrite(data, 1, size, out) != size)
            std::abort();
        std::fclose(out);
    }

    // The plain interface, by name.
    if (char* const list = DbmGetRecordList("fuzz", ",", ";"))
        PutMem(list);
    if (DbLink* const links = DbmGetDbLinkList("fuzz", ""))
        DbmFreeDbLinkList(links);

    // The typed store's image and walk.
    DbTHandle* const h = DbTOpen(path.c_str(), DBT_KEEPIMAGE);
    if (!h)
        return 0;
    DbLink* const links = DbmTGetDbLinkList(h, "");
    for (const DbLink* l = links; l; l = l->pNext) {
        const int n = DbmTGetRecordSize(h, l->pKey);
        if (n < 0)
            __builtin_trap();
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        if (DbmTGetRecord(h, l->pKey, buffer.data()) > n)
            __builtin_trap();
    }
    DbmFreeDbLinkList(links);
    if (char* const list = DbmTGetRecordList(h, ",", ";"))
        PutMem(list);
    DbTClose(h);
    return 0;
}
