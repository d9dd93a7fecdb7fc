// The pool's interface over the C heap, for the fuzz builds (option
// ZORVO_FUZZ_HEAP_POOL): one heap area per allocation, so that the
// sanitizers see every overrun of an area and LeakSanitizer every area never
// released. What callers rely on stays: areas are zero-filled with a byte to
// spare, a pointer the pool did not hand out is left alone by PutMem and
// replaced by a new area in AdjustMem. There are no blocks: pMemB stays null
// and DumpMem prints nothing.
#include "MemMgr/pool_private.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

MemBlock* pMemB = nullptr;
const char OutOfMem[] = "Unable to allocate memory";
const char* pMemZeroDevice = "/dev/zero";
int MemMapFailures = 0;

namespace {

// The areas handed out and the bytes asked for each.
std::unordered_map<void*, int>& Areas() {
    static auto* const areas = new std::unordered_map<void*, int>;
    return *areas;
}

} // namespace

void* GetMem(int n) {
    if (n <= 0 || n > INT_MAX - MEM_NODE_SIZE)
        return nullptr;
    void* const p = std::calloc(static_cast<std::size_t>(n) + 1, 1);
    if (p)
        Areas()[p] = n;
    return p;
}

void PutMem(void* p) {
    const auto it = Areas().find(p);
    if (it == Areas().end())
        return;
    Areas().erase(it);
    std::free(p);
}

void* AdjustMem(void* p, int n) {
    if (n <= 0) {
        PutMem(p);
        return nullptr;
    }
    const auto it = Areas().find(p);
    if (it == Areas().end())
        return GetMem(n);
    if (n > INT_MAX - MEM_NODE_SIZE)
        return nullptr;
    const int old = it->second;
    auto* const q = static_cast<char*>(std::realloc(p, static_cast<std::size_t>(n) + 1));
    if (!q)
        return nullptr; // the old area stays as it was
    if (n > old)
        std::memset(q + old, 0, static_cast<std::size_t>(n - old) + 1);
    else
        q[n] = '\0';
    Areas().erase(it);
    Areas()[q] = n;
    return q;
}

void DumpMem() {}

MemBlock* FindBlock(const void*) {
    return nullptr;
}
