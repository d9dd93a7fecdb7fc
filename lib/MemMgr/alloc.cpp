// Allocation, release and resizing of pool memory.
//
// Placement is first fit: the first block in creation order that has a run
// of enough free nodes, and in it the lowest node at which such a run
// starts. Every area handed out is zero-filled.
#include "MemMgr/index.h"

#include <climits>
#include <cstring>

namespace {

// The rounded size of a request: the smallest multiple of 32 above n.
int RoundedSize(int n) {
    return (n / MEM_NODE_SIZE + 1) * MEM_NODE_SIZE;
}

bool IsDedicated(const PoolBlock* b) {
    return b->Size > MEM_BLOCK_SIZE;
}

int NodeIndex(const PoolBlock* b, const void* p) {
    return static_cast<int>((static_cast<const char*>(p) - b->pMemory) / MEM_NODE_SIZE);
}

// Sets count MAT entries from first on to state; short runs, the common
// case, without a call.
void SetMAT(PoolBlock* b, int first, int count, char state) {
    if (count < 8 && first + 8 <= MEM_BLOCK_NODES + 1) {
        // Eight entries read, the first count of them replaced, written back.
        std::uint64_t entries;
        std::memcpy(&entries, b->MAT + first, sizeof entries);
        const std::uint64_t mask = (std::uint64_t{1} << (8 * count)) - 1;
        const std::uint64_t fill = 0x0101010101010101u * static_cast<unsigned char>(state);
        entries = (entries & ~mask) | (fill & mask);
        std::memcpy(b->MAT + first, &entries, sizeof entries);
        return;
    }
    std::memset(b->MAT + first, state, static_cast<std::size_t>(count));
}

// Takes count nodes from first on in an ordinary block.
void TakeNodes(PoolBlock* b, int first, int count) {
    SetMAT(b, first, count, 'U');
    memidx::MarkUsed(b, first, count);
    b->FreeNodeCount -= count;
}

// Notes that the nodes below end have been handed out: from there on the
// data area reads as zero without clearing.
void Touch(PoolBlock* b, int end) {
    if (b->Untouched < end)
        b->Untouched = end;
}

// Gives count nodes from first on back to the block.
void ReleaseNodes(PoolBlock* b, int first, int count) {
    SetMAT(b, first, count, ' ');
    const int inWord = memidx::MarkFree(b, first, count);
    b->FreeNodeCount += count;
    // MaxRun only bounds the longest run from above: it needs raising only
    // where the freed run may exceed it.
    if (b->MaxRun < b->FreeNodeCount) {
        const int run = inWord >= 0 ? inWord : memidx::FreeRunAround(b, first);
        if (run > b->MaxRun)
            memidx::SetMaxRun(b, run);
    }
}

// Records that an allocation of k nodes starts at node i (k = 0: none does),
// in the block's Nodes and in the allocator's compact copy of their counts.
void SetStart(PoolBlock* b, int i, int k) {
    b->Nodes[i] =
        k ? MemNode{static_cast<std::uint16_t>(k), b->pMemory + MEM_NODE_SIZE * i} : MemNode{};
    b->Counts[i] = static_cast<std::uint16_t>(k);
}

void* AllocateIn(PoolBlock* b, int i, int k) {
    TakeNodes(b, i, k);
    char* p = b->pMemory + MEM_NODE_SIZE * i;
    SetStart(b, i, k);
    // Only the nodes that were handed out before need clearing.
    int clear = k;
    if (i + k > b->Untouched) {
        clear = b->Untouched > i ? b->Untouched - i : 0;
        b->Untouched = i + k;
    }
    if (clear > 0)
        std::memset(p, 0, static_cast<std::size_t>(clear) * MEM_NODE_SIZE);
    return p;
}

void* GetDedicated(int size) {
    // The data area is the size rounded up to whole blocks.
    const long area =
        (static_cast<long>(size) + MEM_BLOCK_SIZE - 1) / MEM_BLOCK_SIZE * MEM_BLOCK_SIZE;
    if (area > INT_MAX)
        return nullptr;
    PoolBlock* b = AsPool(GetNewBlock(static_cast<int>(area)));
    if (!b)
        return nullptr;
    if (!b->MemoryMapped) // a fresh mapping reads as zero already
        std::memset(b->pMemory, 0, static_cast<std::size_t>(size));
    std::memset(b->MAT, 'U', MEM_BLOCK_NODES);
    memidx::MarkUsed(b, 0, MEM_BLOCK_NODES);
    memidx::SetMaxRun(b, 0);
    b->FreeNodeCount = 0;
    b->UsedSize = size;
    return b->pMemory;
}

// The allocation that starts at p in block b: true when p is one.
bool IsAllocationStart(const PoolBlock* b, const void* p) {
    if (IsDedicated(b))
        return p == b->pMemory;
    const MemNode& node = b->Nodes[NodeIndex(b, p)];
    return node.NodeCount != 0 && node.pAddr == p;
}

} // namespace

void* GetMem(int n) {
    if (n <= 0 || n > INT_MAX - MEM_NODE_SIZE)
        return nullptr;
    const int size = RoundedSize(n);
    if (size > MEM_BLOCK_SIZE)
        return GetDedicated(size);
    const int k = size / MEM_NODE_SIZE;
    // Blocks whose MaxRun says they may hold k free nodes, in list order; a
    // block that has no such run after all learns it. The head of the list,
    // when it may hold them, is the first such block.
    PoolBlock* const head = AsPool(pMemB);
    if (head && !IsDedicated(head) && head->MaxRun >= k) {
        const int i = memidx::FindFreeRun(head, k);
        if (i >= 0)
            return AllocateIn(head, i, k);
        memidx::SetMaxRun(head, k - 1);
    }
    while (PoolBlock* b = memidx::FirstCandidate(k)) {
        const int i = memidx::FindFreeRun(b, k);
        if (i >= 0)
            return AllocateIn(b, i, k);
        memidx::SetMaxRun(b, k - 1);
    }
    PoolBlock* b = AsPool(GetNewBlock(size));
    if (!b)
        return nullptr;
    return AllocateIn(b, memidx::FindFreeRun(b, k), k);
}

void PutMem(void* p) {
    PoolBlock* b = AsPool(FindBlock(p));
    if (!b)
        return;
    if (IsDedicated(b)) {
        FreeBlock(b);
        return;
    }
    // The compact counts say whether an allocation starts at p: one starts
    // at node i exactly when its count is set, at pMemory + 32 * i.
    const std::ptrdiff_t offset = static_cast<const char*>(p) - b->pMemory;
    const int i = static_cast<int>(offset / MEM_NODE_SIZE);
    const int count = b->Counts[i];
    if (count != 0 && offset % MEM_NODE_SIZE == 0) {
        ReleaseNodes(b, i, count);
        SetStart(b, i, 0);
    }
    if (b->FreeNodeCount == MEM_BLOCK_NODES)
        FreeBlock(b);
}

void* AdjustMem(void* p, int n) {
    if (n <= 0) {
        if (p)
            PutMem(p);
        return nullptr;
    }
    PoolBlock* b = AsPool(FindBlock(p));
    if (!p || !b)
        return GetMem(n);
    if (!IsAllocationStart(b, p) || n > INT_MAX - MEM_NODE_SIZE)
        return nullptr; // not an allocation of the pool: nothing changes
    const int size = RoundedSize(n);
    char* const area = static_cast<char*>(p);

    if (size > MEM_BLOCK_SIZE || IsDedicated(b)) {
        if (size > b->Size) {
            char* q = static_cast<char*>(GetMem(size));
            if (!q)
                return nullptr; // the old allocation stays as it was
            const int keep =
                IsDedicated(b) ? b->UsedSize : b->Nodes[NodeIndex(b, p)].NodeCount * MEM_NODE_SIZE;
            std::memcpy(q, area, static_cast<std::size_t>(keep));
            PutMem(p);
            return q;
        }
        // A dedicated block keeps its area; only the used size changes.
        if (size < b->UsedSize)
            std::memset(area + size, 0, static_cast<std::size_t>(b->UsedSize - size));
        else if (size > b->UsedSize)
            std::memset(area + b->UsedSize, 0, static_cast<std::size_t>(size - b->UsedSize));
        b->UsedSize = size;
        return p;
    }

    const int i = NodeIndex(b, p);
    const int k = size / MEM_NODE_SIZE;
    const int m = b->Counts[i];
    if (k == m)
        return p;
    if (k < m) {
        const int d = m - k;
        std::memset(area + MEM_NODE_SIZE * k, 0, static_cast<std::size_t>(d) * MEM_NODE_SIZE);
        SetStart(b, i, k);
        ReleaseNodes(b, i + k, d);
        return p;
    }
    const int d = k - m;
    if (i + k <= MEM_BLOCK_NODES && TestMAT(b->MAT + i + m, ' ', d)) {
        TakeNodes(b, i + m, d);
        Touch(b, i + k);
        std::memset(area + MEM_NODE_SIZE * m, 0, static_cast<std::size_t>(d) * MEM_NODE_SIZE);
        SetStart(b, i, k);
        return p;
    }
    if (i - d >= 0 && TestMAT(b->MAT + i - d, ' ', d)) {
        TakeNodes(b, i - d, d);
        char* q = b->pMemory + MEM_NODE_SIZE * (i - d);
        std::memmove(q, area, static_cast<std::size_t>(m) * MEM_NODE_SIZE);
        std::memset(q + MEM_NODE_SIZE * m, 0, static_cast<std::size_t>(d) * MEM_NODE_SIZE);
        SetStart(b, i - d, k);
        SetStart(b, i, 0);
        return q;
    }
    char* q = static_cast<char*>(GetMem(size));
    if (!q)
        return nullptr; // the old allocation stays as it was
    std::memcpy(q, area, static_cast<std::size_t>(m) * MEM_NODE_SIZE);
    PutMem(p);
    return q;
}
