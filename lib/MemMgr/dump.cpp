// DumpMem: the state of every block of the pool on standard output.
#include "MemMgr/pool_private.h"

#include <cstdio>

namespace {

long AsLong(const void* p) {
    return reinterpret_cast<long>(p);
}

// Free nodes are counted three ways, side by side: blank MAT entries, the block's FreeNodeCount,
// and SizeCnt, which is the block's nodes minus the lengths recorded at allocation starts in
// Nodes.
void DumpOrdinary(const MemBlock* b) {
    int free = 0;
    for (int i = 0; i < MEM_BLOCK_NODES; ++i)
        free += b->MAT[i] == ' ';
    int counted = 0;
    for (const MemNode& node : b->Nodes)
        counted += node.NodeCount;
    std::printf(
        "\n============ Block(%li) size(%li) Free(%i) Used(%i) FreeNodeCount(%i) SizeCnt(%i) "
        "<==(%li) (%li)==>\n\tBlock MAT:",
        AsLong(b), static_cast<long>(b->Size), free, MEM_BLOCK_NODES - free, b->FreeNodeCount,
        MEM_BLOCK_NODES - counted, AsLong(b->pPrev), AsLong(b->pNext));
    for (int i = 0; i < MEM_BLOCK_NODES; ++i) {
        // The MAT is shown 64 entries to a line.
        if (i % 64 == 0)
            std::fputs("\n\t", stdout);
        // A free entry is a blank, printed as '_' so it can be seen.
        std::putchar(b->MAT[i] == ' ' ? '_' : b->MAT[i]);
    }
    std::fputs("\n\n\tAllocated Nodes:\n", stdout);
    for (int i = 0; i < MEM_BLOCK_NODES; ++i) {
        const MemNode& node = b->Nodes[i];
        // An entry with a zero count marks no allocation start, since releasing one clears its
        // entry.
        if (node.NodeCount == 0 || !node.pAddr)
            continue;
        // The content is shown as a string, bounded by the allocation.
        std::printf("\tMAT index(%6i) Memory Addr(%6li) nodes(%5i) size(%5i) Memory(%.*s)\n", i,
                    AsLong(node.pAddr), node.NodeCount, node.NodeCount * MEM_NODE_SIZE,
                    node.NodeCount * MEM_NODE_SIZE, node.pAddr);
    }
    std::putchar('\n');
}

} // namespace

void DumpMem() {
    for (const MemBlock* b = pMemB; b; b = b->pNext) {
        // Every node of a dedicated block is marked used, so only its line is printed, and it
        // gives the data area's address, not the header's.
        if (b->Size > MEM_BLOCK_SIZE)
            std::printf(
                "\n============ Dedicated Block(%li) size(%li) FreeNodeCount(%i) <==(%li) (%li)==>",
                AsLong(b->pMemory), static_cast<long>(b->Size), b->FreeNodeCount, AsLong(b->pPrev),
                AsLong(b->pNext));
        else
            DumpOrdinary(b);
    }
}
