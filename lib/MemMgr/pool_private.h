// Internals of the pool, shared by its files and included by its tests: the
// allocator's own record of a block (the public MemBlock and the allocator's
// bookkeeping after it), the internal steps in calling order, and the hooks
// through which tests make the system's memory fail.
#pragma once

#include <zorvo/MemMgr.h>

#include <cstdint>

// Every block of the list is a PoolBlock: the header that MapBlock obtains
// holds the public record first and the allocator's bookkeeping after it.
struct PoolBlock : MemBlock {
    std::uint64_t FreeMap[MEM_BLOCK_NODES / 64]; // bit set: node used (mirrors MAT)
    // Free runs of each word of FreeMap: at its start, at its end, longest
    // (the entries after the 32nd stay 0).
    alignas(16) std::uint8_t WordHead[48];
    alignas(16) std::uint8_t WordTail[48];
    alignas(16) std::uint8_t WordMax[48];
    std::uint16_t Counts[MEM_BLOCK_NODES]; // Nodes[i].NodeCount, packed for lookups
    std::int32_t MaxRun;                   // no run of free nodes of the block is longer
    std::int32_t Slot;                     // position in the placement index
    std::int32_t HeaderLength;             // bytes obtained for this header
    std::int32_t MemoryLength;             // bytes obtained for the data area
    std::uint8_t HeaderMapped;             // 1: header is a mapping, 0: heap memory
    std::uint8_t MemoryMapped;             // 1: data area is a mapping, 0: heap memory
    // Nodes from Untouched on were not handed out since the data area came
    // from the system as zero pages: they read as zero without clearing. A
    // data area from the heap has none such (MEM_BLOCK_NODES).
    std::int32_t Untouched;
};

inline PoolBlock* AsPool(MemBlock* b) {
    return static_cast<PoolBlock*>(b);
}
inline const PoolBlock* AsPool(const MemBlock* b) {
    return static_cast<const PoolBlock*>(b);
}

// Internal steps.
void* MapBlock(int n, bool* mapped = nullptr);
MemBlock* GetNewBlock(int n);
void PushBlock(MemBlock* b);
MemBlock* PopBlock(MemBlock* b);
MemBlock* FindBlock(const void* p);
void FreeBlock(MemBlock* b);
int TestMAT(const char* p, char ch, int n);

// Test hooks: the device that blocks are mapped from, and a count of coming
// requests for system memory that are to fail.
extern const char* pMemZeroDevice; // "/dev/zero"
extern int MemMapFailures;
