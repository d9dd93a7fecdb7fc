// Differential test of the pool: a long random sequence of GetMem, AdjustMem
// and PutMem is run against a small reference model that keeps each block's
// allocation table as a string and searches it from the start, blocks in
// creation order. Every returned address, every block's counters and table,
// and the contents of every live allocation are compared after each step.
#include <zorvo/MemMgr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The model's node size, nodes per block and block size of 32 × 2048 = 65536 bytes must agree with
// the pool's, or no address comparison could hold.
constexpr int kNode = 32;
constexpr int kNodes = 2048;
constexpr int kBlock = kNode * kNodes;

int Rounded(int n) {
    // Always adds one node, even on an exact multiple: 1 and 31 give 32, but 32 gives 64. So there
    // is always at least one byte after the request.
    return (n / kNode + 1) * kNode;
}

// One model block. mat has one character per node, ' ' free and 'U' used. count[i] is the node
// count of the allocation starting at node i and 0 elsewhere.
struct ModelBlock {
    char* mem = nullptr;
    int size = kBlock;
    // Only set for dedicated blocks. Shared blocks keep 0, and the pool's UsedSize is compared
    // against that.
    int usedSize = 0;
    int freeNodes = kNodes;
    std::string mat = std::string(kNodes, ' ');
    std::vector<int> count = std::vector<int>(kNodes, 0);
    bool dedicated() const { return size > kBlock; }
};

// The pool's rules, written as plainly as possible.
class Model {
public:
    std::vector<ModelBlock> blocks;

    char* Get(int n) {
        if (n == 0)
            return nullptr;
        // Example: a request of 65536 rounds to 65568, beyond one block, so it gets a dedicated
        // block of (65568 + 65535) / 65536 × 65536 = 131072 bytes.
        const int s = Rounded(n);
        if (s > kBlock) {
            ModelBlock& b = NewBlock((s + kBlock - 1) / kBlock * kBlock);
            // A dedicated block's counts stay 0, which is why SameBlocks skips its node check.
            b.mat = std::string(kNodes, 'U');
            b.freeNodes = 0;
            b.usedSize = s;
            return b.mem;
        }
        const int k = s / kNode;
        const std::string pattern(static_cast<size_t>(k), ' ');
        // First fit: blocks in creation order, and in each the first run of k free nodes from the
        // start. When every block has been passed over, a new one is appended and found on the
        // next turn.
        for (size_t bi = 0;; ++bi) {
            if (bi == blocks.size())
                NewBlock(s);
            ModelBlock& b = blocks[bi];
            // Too few free nodes in all: skip the block without searching.
            if (k > b.freeNodes)
                continue;
            const size_t i = b.mat.find(pattern);
            if (i == std::string::npos)
                continue;
            b.mat.replace(i, static_cast<size_t>(k), pattern.size(), 'U');
            b.count[i] = k;
            b.freeNodes -= k;
            return b.mem + kNode * i;
        }
    }

    // Unknown or null pointers are ignored. A pointer that does not start an allocation has count
    // 0 and frees nothing.
    void Put(char* p) {
        const int bi = Find(p);
        if (bi < 0)
            return;
        ModelBlock& b = blocks[static_cast<size_t>(bi)];
        if (b.dedicated()) {
            // A dedicated block holds one allocation, so the whole block goes.
            blocks.erase(blocks.begin() + bi);
            return;
        }
        const int i = static_cast<int>((p - b.mem) / kNode);
        if (b.count[static_cast<size_t>(i)]) {
            b.freeNodes += b.count[static_cast<size_t>(i)];
            b.mat.replace(static_cast<size_t>(i),
                          static_cast<size_t>(b.count[static_cast<size_t>(i)]),
                          static_cast<size_t>(b.count[static_cast<size_t>(i)]), ' ');
            b.count[static_cast<size_t>(i)] = 0;
        }
        // A block left with no used node is removed, just as the pool gives back empty blocks.
        if (b.mat.find('U') == std::string::npos)
            blocks.erase(blocks.begin() + bi);
    }

    char* Adjust(char* p, int n) {
        // Size 0 frees the allocation and returns null.
        if (n == 0) {
            Put(p);
            return nullptr;
        }
        const int bi = Find(p);
        // An address outside every block, null included, makes this a plain Get.
        if (bi < 0)
            return Get(n);
        const int s = Rounded(n);
        ModelBlock& b = blocks[static_cast<size_t>(bi)];
        // Big or dedicated case: the allocation stays if it fits the block, only usedSize changes,
        // and a shrunken dedicated block stays dedicated. Otherwise Get comes before Put, so the
        // new block is appended before the old one goes.
        if (s > kBlock || b.dedicated()) {
            if (s > b.size) {
                // Get is passed the rounded s and rounds again: 70000 gives s 70016 and then a
                // request of 70048.
                char* q = Get(s);
                Put(p);
                return q;
            }
            blocks[static_cast<size_t>(bi)].usedSize = s;
            return p;
        }
        const int i = static_cast<int>((p - b.mem) / kNode);
        const int k = s / kNode;
        const int m = b.count[static_cast<size_t>(i)];
        if (k == m)
            return p;
        // Shrinking frees the tail nodes i + k to i + m - 1, and the address stays.
        if (k < m) {
            b.mat.replace(static_cast<size_t>(i + k), static_cast<size_t>(m - k),
                          static_cast<size_t>(m - k), ' ');
            b.count[static_cast<size_t>(i)] = k;
            b.freeNodes += m - k;
            return p;
        }
        const int d = k - m;
        // Forward growth is tried first: the d nodes right after the allocation must be free and
        // inside the block.
        if (i + k <= kNodes && b.mat.compare(static_cast<size_t>(i + m), static_cast<size_t>(d),
                                             std::string(static_cast<size_t>(d), ' ')) == 0) {
            b.mat.replace(static_cast<size_t>(i), static_cast<size_t>(k), static_cast<size_t>(k),
                          'U');
            b.count[static_cast<size_t>(i)] = k;
            b.freeNodes -= d;
            return p;
        }
        // Backward growth, tried only when forward fails: the d nodes just before node i must be
        // free. With m 2, k 3 and node i - 1 free, the start moves back one node and the address
        // drops by 32 bytes.
        if (i - d >= 0 && b.mat.compare(static_cast<size_t>(i - d), static_cast<size_t>(d),
                                        std::string(static_cast<size_t>(d), ' ')) == 0) {
            b.mat.replace(static_cast<size_t>(i - d), static_cast<size_t>(k),
                          static_cast<size_t>(k), 'U');
            b.count[static_cast<size_t>(i - d)] = k;
            // The old start's count is cleared because the allocation now begins at i - d.
            b.count[static_cast<size_t>(i)] = 0;
            b.freeNodes -= d;
            return b.mem + kNode * (i - d);
        }
        // Neither neighbour has room, so it moves the same way, Get before Put.
        char* q = Get(s);
        Put(p);
        return q;
    }

private:
    int Find(const char* p) const {
        if (!p)
            return -1;
        for (size_t bi = 0; bi < blocks.size(); ++bi)
            if (p >= blocks[bi].mem && p - blocks[bi].mem < blocks[bi].size)
                return static_cast<int>(bi);
        return -1;
    }

    // A new block is the one that the real pool appended at the tail of its
    // list; its address is taken from there.
    ModelBlock& NewBlock(int size) {
        ModelBlock b;
        // A shared request always gets a full block, and a dedicated one gets its rounded size.
        b.size = size < kBlock ? kBlock : size;
        MemBlock* tail = pMemB;
        while (tail && tail->pNext)
            tail = tail->pNext;
        // This relies on the real pool having made its block first, so each pool call must come
        // before the matching model call.
        b.mem = tail ? tail->pMemory : nullptr;
        blocks.push_back(b);
        return blocks.back();
    }
};

struct Live {
    char* p = nullptr;
    int n = 0;     // bytes asked for
    char fill = 0; // every asked-for byte holds this
    int dirty = 0; // bytes from here to the end of the allocation are zero
};

void Fill(Live& a, char fill) {
    a.fill = fill;
    // Bytes up to n now hold fill, so dirty moves up to at least n.
    std::memset(a.p, fill, static_cast<size_t>(a.n));
    a.dirty = std::max(a.dirty, a.n);
}

::testing::AssertionResult SameBlocks(const Model& model) {
    size_t bi = 0;
    // The pool's block list and the model's vector are walked together and must match block by
    // block in order.
    for (const MemBlock* b = pMemB; b; b = b->pNext, ++bi) {
        if (bi >= model.blocks.size())
            return ::testing::AssertionFailure() << "pool has more blocks than the model";
        const ModelBlock& m = model.blocks[bi];
        if (b->pMemory != m.mem || b->Size != m.size || b->FreeNodeCount != m.freeNodes ||
            b->UsedSize != m.usedSize)
            return ::testing::AssertionFailure()
                   << "block " << bi << ": size " << b->Size << "/" << m.size << " free "
                   << b->FreeNodeCount << "/" << m.freeNodes << " used " << b->UsedSize << "/"
                   << m.usedSize;
        // MAT is read as a C string and must equal the model's kNodes characters exactly.
        if (std::string(b->MAT) != m.mat)
            return ::testing::AssertionFailure() << "block " << bi << ": MAT differs";
        // Each block's successor must point back to it, or the pool's list is broken.
        if (b->pNext && b->pNext->pPrev != b)
            return ::testing::AssertionFailure() << "block " << bi << ": broken back link";
        if (!m.dedicated())
            for (int i = 0; i < kNodes; ++i)
                if (b->Nodes[i].NodeCount != m.count[static_cast<size_t>(i)] ||
                    (m.count[static_cast<size_t>(i)] &&
                     b->Nodes[i].pAddr != b->pMemory + kNode * i))
                    return ::testing::AssertionFailure() << "block " << bi << ": node " << i;
    }
    if (bi != model.blocks.size())
        return ::testing::AssertionFailure() << "model has more blocks than the pool";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Holds(const Live& a) {
    for (int j = 0; j < a.n; ++j)
        if (a.p[j] != a.fill)
            return ::testing::AssertionFailure() << "content lost at byte " << j;
    // The byte beyond the request belongs to the allocation and reads as zero.
    if (a.dirty <= a.n && a.p[a.n] != 0)
        return ::testing::AssertionFailure() << "byte after the request is not zero";
    return ::testing::AssertionSuccess();
}

int RandomSize(std::mt19937& rng) {
    // Sizes split as 70% from 1 to 200, 25% from 200 to 6199, 3% from 30000 to 65536 and 2% from
    // 65536 up. The top of the third band rounds past one block, so the boundary is hit.
    const int kind = static_cast<int>(rng() % 100);
    if (kind < 70)
        return 1 + static_cast<int>(rng() % 200);
    if (kind < 95)
        return 200 + static_cast<int>(rng() % 6000);
    if (kind < 98)
        return 30000 + static_cast<int>(rng() % 35537);
    return 65536 + static_cast<int>(rng() % 140000);
}

void RunSequence(unsigned seed, int steps, int slots) {
    // The model starts with no blocks, so the pool must be empty too. Each run releases everything
    // so that the next one can start.
    ASSERT_EQ(pMemB, nullptr);
    std::mt19937 rng(seed);
    Model model;
    std::vector<Live> live(static_cast<size_t>(slots));
    for (int step = 0; step < steps; ++step) {
        Live& a = live[rng() % live.size()];
        const int op = static_cast<int>(rng() % 10);
        // An empty slot, or op 0 to 3, means a new allocation. Op 4 to 6 frees it and 7 to 9
        // adjusts it.
        if (!a.p || op < 4) {
            if (a.p) {
                PutMem(a.p);
                model.Put(a.p);
            }
            a.n = RandomSize(rng);
            a.dirty = 0;
            // The pool call comes first, because a new model block takes its address from the tail
            // of the pool's list.
            a.p = static_cast<char*>(GetMem(a.n));
            ASSERT_EQ(a.p, model.Get(a.n)) << "GetMem(" << a.n << ") at step " << step;
            // Up to and including byte n: the spare byte from Rounded must be zero too.
            for (int j = 0; j <= a.n; ++j)
                ASSERT_EQ(a.p[j], 0) << "GetMem area not zero at step " << step;
            // Fill values run from 1 to 250, never 0, so each zero check can tell written bytes
            // from cleared ones.
            Fill(a, static_cast<char>(1 + step % 250));
        } else if (op < 7) {
            PutMem(a.p);
            model.Put(a.p);
            a = Live{};
        } else {
            const int n = RandomSize(rng);
            char* q = static_cast<char*>(AdjustMem(a.p, n));
            ASSERT_EQ(q, model.Adjust(a.p, n)) << "AdjustMem to " << n << " at step " << step;
            const int kept = std::min(a.n, n);
            for (int j = 0; j < kept; ++j)
                ASSERT_EQ(q[j], a.fill) << "AdjustMem lost content at step " << step;
            // What the allocation gains, and what it cut off before, is zero.
            a.dirty = std::min(a.dirty, Rounded(n));
            for (int j = std::max(a.dirty, kept); j <= n; ++j)
                ASSERT_EQ(q[j], 0) << "AdjustMem added non-zero bytes at step " << step;
            a.p = q;
            a.n = n;
            Fill(a, static_cast<char>(1 + step % 250));
        }
        ASSERT_TRUE(SameBlocks(model)) << "after step " << step;
    }
    for (const Live& a : live) {
        if (a.p) {
            ASSERT_TRUE(Holds(a));
        }
    }
    for (Live& a : live)
        if (a.p) {
            PutMem(a.p);
            model.Put(a.p);
        }
    ASSERT_TRUE(SameBlocks(model));
    EXPECT_EQ(pMemB, nullptr) << "releasing everything leaves the pool empty";
}

TEST(PoolModel, FewSlotsManyReuses) {
    // With only 40 slots, allocations are freed and made again often, which works the reuse of
    // freed nodes.
    RunSequence(1, 20000, 40);
}
TEST(PoolModel, ManySlotsManyBlocks) {
    // With 1500 slots live at once the pool spreads over many blocks, so the first-fit order
    // across blocks matters.
    RunSequence(7, 20000, 1500);
}

TEST(PoolModel, ShrinkingAndGrowingInPlace) {
    // Adjustments only, so that forward and backward growth happen often.
    ASSERT_EQ(pMemB, nullptr);
    std::mt19937 rng(3);
    Model model;
    std::vector<Live> live(64);
    for (int step = 0; step < 20000; ++step) {
        Live& a = live[rng() % live.size()];
        // Sizes from 0 to 699: 0 frees, and an empty slot makes this a plain allocation.
        const int n = static_cast<int>(rng() % 700);
        char* q = static_cast<char*>(AdjustMem(a.p, n));
        ASSERT_EQ(q, model.Adjust(a.p, n)) << "step " << step;
        const int kept = std::min(a.n, n);
        // A null result, from size 0, has no content to check.
        for (int j = 0; q && j < kept; ++j) {
            ASSERT_EQ(q[j], a.fill) << "step " << step;
        }
        a.p = q;
        // A freed slot is kept with size 0, so the next step starts it afresh.
        a.n = q ? n : 0;
        if (q)
            Fill(a, static_cast<char>(1 + step % 200));
        ASSERT_TRUE(SameBlocks(model)) << "after step " << step;
    }
}

} // namespace
