// The block memory pool: the library's own allocator.
//
// Memory is taken from the system in blocks. An ordinary block holds 2048
// nodes of 32 bytes; a request larger than that gets a dedicated block of its
// own. Every area handed out is zero-filled, starts on a 32-byte boundary of
// its block and has room for at least one byte beyond what was asked for.
#pragma once

#include <cstdint>

// The library exports the names declared here, and only those (it is built
// with hidden visibility).
#pragma GCC visibility push(default)

inline constexpr int MEM_NODE_SIZE = 32;
inline constexpr int MEM_BLOCK_NODES = 2048;
inline constexpr int MEM_BLOCK_SIZE = MEM_NODE_SIZE * MEM_BLOCK_NODES; // 65536

struct MemNode {
    std::uint16_t NodeCount; // nodes of the allocation that starts here, 0 if none
    char* pAddr;             // pMemory + 32 * index while an allocation starts here
};

struct MemBlock {
    MemBlock* pNext;
    MemBlock* pPrev;
    std::int32_t Size;          // bytes in the data area; > 65536 means dedicated
    std::int32_t UsedSize;      // dedicated: rounded size of its allocation; else 0
    std::int32_t FreeNodeCount; // ordinary: free nodes; dedicated: 0
    char* pMemory;              // the data area
    MemNode Nodes[MEM_BLOCK_NODES];
    char MAT[MEM_BLOCK_NODES + 1]; // ' ' free node, 'U' used node, NUL after the last
};

extern MemBlock* pMemB;       // head of the block list, in order of creation
extern const char OutOfMem[]; // "Unable to allocate memory"

// Public interface.
void* GetMem(int n);
void PutMem(void* p);
void* AdjustMem(void* p, int n);
void DumpMem();

#pragma GCC visibility pop
