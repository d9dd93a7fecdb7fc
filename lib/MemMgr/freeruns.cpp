// The node bitmap of a block and the free runs of its words: the search for
// the lowest node at which k free nodes start, as a search of the MAT from
// its start would find it, without reading the MAT.
#include "MemMgr/index.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace memidx {
namespace {

constexpr int kWords = MEM_BLOCK_NODES / 64;
constexpr std::uint64_t kAll = ~std::uint64_t{0};

// The longest run of set bits of x, shorter than 2^levels, without branches:
// r[j] marks the bits at which runs of at least 2^j start, and the length is
// put together from the largest power of two down, since a run of a + b
// starts at i exactly when one of a does and one of b starts at i + a.
template <int levels> int LongestRun(std::uint64_t x) {
    std::uint64_t r[levels];
    r[0] = x;
#pragma GCC unroll 6
    for (int j = 1; j < levels; ++j)
        r[j] = r[j - 1] & (r[j - 1] >> (1 << (j - 1)));
    std::uint64_t starts = kAll; // where runs of at least len start
    int len = 0;
    // Masks instead of branches: whether a step finds a longer run is as
    // good as random.
#pragma GCC unroll 6
    for (int j = levels - 1; j >= 0; --j) {
        const std::uint64_t longer = starts & (r[j] >> len);
        const std::uint64_t found = std::uint64_t{0} - static_cast<std::uint64_t>(longer != 0);
        starts = (longer & found) | (starts & ~found);
        len += (1 << j) & static_cast<int>(found);
    }
    return len;
}

// The longest run of set bits of x, known to be at most bound: short runs,
// the common case in a word that nodes are taken from, in fewer steps.
int LongestOnesUpTo(std::uint64_t x, int bound) {
    return bound >= 16 ? LongestOnes(x) : LongestRun<4>(x);
}

// The free runs at both ends of word w, exact.
void ComputeEnds(PoolBlock* b, int w) {
    const std::uint64_t free = ~b->FreeMap[w];
    b->WordHead[w] = static_cast<std::uint8_t>(std::countr_one(free));
    b->WordTail[w] = static_cast<std::uint8_t>(std::countl_one(free));
}

// The mask of n bits from bit on (n from 1 to 64 - bit).
std::uint64_t BitsMask(unsigned bit, unsigned n) {
    return (n == 64 ? kAll : ((std::uint64_t{1} << n) - 1)) << bit;
}

// Marks nodes used and keeps the summaries of their words exact: the run at
// a word's start ends before the first taken node at the latest, the run at
// its end starts after the last one, and the longest run, no longer than
// before, is measured anew.
void Take(PoolBlock* b, unsigned f, unsigned c) {
    while (c > 0) {
        const unsigned w = f / 64;
        const unsigned bit = f % 64;
        const unsigned n = c < 64 - bit ? c : 64 - bit;
        const std::uint64_t word = b->FreeMap[w] | BitsMask(bit, n);
        b->FreeMap[w] = word;
        b->WordHead[w] = static_cast<std::uint8_t>(std::min<unsigned>(b->WordHead[w], bit));
        b->WordTail[w] =
            static_cast<std::uint8_t>(std::min<unsigned>(b->WordTail[w], 64 - bit - n));
        b->WordMax[w] = static_cast<std::uint8_t>(LongestOnesUpTo(~word, b->WordMax[w]));
        f += n;
        c -= n;
    }
}

// Marks nodes free and keeps the summaries of their words exact: the
// longest free run of a word changes only through the run the freed nodes
// now belong to. Returns the length of that run when it lies inside one
// word, away from both of its ends; else -1.
int Release(PoolBlock* b, unsigned f, unsigned c) {
    int inWord = -1;
    const bool oneWord = f % 64 + c <= 64;
    while (c > 0) {
        const unsigned w = f / 64;
        const unsigned bit = f % 64;
        const unsigned n = c < 64 - bit ? c : 64 - bit;
        const std::uint64_t word = b->FreeMap[w] & ~BitsMask(bit, n);
        b->FreeMap[w] = word;
        const std::uint64_t free = ~word;
        b->WordHead[w] = static_cast<std::uint8_t>(std::countr_one(free));
        b->WordTail[w] = static_cast<std::uint8_t>(std::countl_one(free));
        // The free run through the freed bits: from bit - left to end + right.
        const unsigned end = bit + n;
        const int right = end == 64 ? 0 : std::countr_one(free >> end);
        const int left = bit == 0 ? 0 : std::countl_one(free << (64 - bit));
        const int run = left + static_cast<int>(n) + right;
        if (run > b->WordMax[w])
            b->WordMax[w] = static_cast<std::uint8_t>(run);
        if (oneWord && static_cast<unsigned>(left) < bit && end + static_cast<unsigned>(right) < 64)
            inWord = run;
        f += n;
        c -= n;
    }
    return inWord;
}

// The lowest bit at which k set bits start in x, k at most 64; x must hold one.
int FirstRunInWord(std::uint64_t x, int k) {
    int len = 1;
    while (len * 2 <= k) {
        x &= x >> len;
        len *= 2;
    }
    if (len < k)
        x &= x >> (k - len);
    return std::countr_zero(x);
}

// First node at or after pos whose bit equals `used`, or MEM_BLOCK_NODES.
int NextWithState(const std::uint64_t* map, int pos, bool used) {
    if (pos >= MEM_BLOCK_NODES)
        return MEM_BLOCK_NODES;
    int w = pos / 64;
    std::uint64_t bits = (used ? map[w] : ~map[w]) & (kAll << (pos % 64));
    while (!bits) {
        if (++w == kWords)
            return MEM_BLOCK_NODES;
        bits = used ? map[w] : ~map[w];
    }
    return w * 64 + std::countr_zero(bits);
}

// Last used node before pos, or -1.
int PrevUsed(const std::uint64_t* map, int pos) {
    if (pos <= 0)
        return -1;
    int w = (pos - 1) / 64;
    const int bit = (pos - 1) % 64;
    std::uint64_t bits = map[w] & (bit == 63 ? kAll : ((std::uint64_t{1} << (bit + 1)) - 1));
    while (!bits) {
        if (--w < 0)
            return -1;
        bits = map[w];
    }
    return w * 64 + 63 - std::countl_zero(bits);
}

// AtLeast, inlined into the search.
inline std::uint32_t AtLeastInline(const std::uint8_t* a, const std::uint8_t* b, int k) {
#if defined(__SSE2__)
    // Sixteen words at a time: v >= k exactly when max(v, k) == v.
    const __m128i kv = _mm_set1_epi8(static_cast<char>(k));
    std::uint32_t mask = 0;
    for (int half = 0; half < 2; ++half) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * half));
        if (b)
            v = _mm_add_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * half)));
        const __m128i ge = _mm_cmpeq_epi8(_mm_max_epu8(v, kv), v);
        mask |= static_cast<std::uint32_t>(_mm_movemask_epi8(ge)) << (16 * half);
    }
    return mask;
#else
    return AtLeastScalar(a, b, k);
#endif
}

} // namespace

// The longest run of set bits of x.
int LongestOnes(std::uint64_t x) {
    return x == kAll ? 64 : LongestRun<6>(x);
}

std::uint32_t AtLeastScalar(const std::uint8_t* a, const std::uint8_t* b, int k) {
    std::uint32_t mask = 0;
    for (int w = 0; w < kWords; ++w)
        if (a[w] + (b ? b[w] : 0) >= k)
            mask |= std::uint32_t{1} << w;
    return mask;
}

std::uint32_t AtLeast(const std::uint8_t* a, const std::uint8_t* b, int k) {
    return AtLeastInline(a, b, k);
}

void InitRuns(PoolBlock* b) {
    std::fill(std::begin(b->FreeMap), std::end(b->FreeMap), 0);
    std::fill(std::begin(b->WordHead), std::end(b->WordHead), 0);
    std::fill(std::begin(b->WordTail), std::end(b->WordTail), 0);
    std::fill(std::begin(b->WordMax), std::end(b->WordMax), 0);
    for (int w = 0; w < kWords; ++w) {
        ComputeEnds(b, w);
        b->WordMax[w] = 64;
    }
    b->MaxRun = MEM_BLOCK_NODES;
}

void MarkUsed(PoolBlock* b, int first, int count) {
    Take(b, static_cast<unsigned>(first), static_cast<unsigned>(count));
}
int MarkFree(PoolBlock* b, int first, int count) {
    return Release(b, static_cast<unsigned>(first), static_cast<unsigned>(count));
}

int FindFreeRun(const PoolBlock* b, int k) {
    if (k > 64) {
        // Long runs: walk the free runs from the start.
        int pos = 0;
        while (pos < MEM_BLOCK_NODES) {
            const int start = NextWithState(b->FreeMap, pos, false);
            if (start >= MEM_BLOCK_NODES)
                break;
            const int end = NextWithState(b->FreeMap, start, true);
            if (end - start >= k)
                return start;
            pos = end;
        }
        return -1;
    }
    // A run of k starts either inside a word (that word's longest run is long
    // enough) or at the free end of a word and goes on into the next one.
    const std::uint32_t inside = AtLeastInline(b->WordMax, nullptr, k);
    const std::uint32_t across = AtLeastInline(b->WordTail, b->WordHead + 1, k);
    const int w1 = inside ? std::countr_zero(inside) : kWords;
    const int w2 = across ? std::countr_zero(across) : kWords;
    if (w2 < w1)
        return 64 * w2 + 64 - b->WordTail[w2];
    if (w1 < kWords)
        return 64 * w1 + FirstRunInWord(~b->FreeMap[w1], k);
    return -1;
}

int FreeRunAround(const PoolBlock* b, int i) {
    return NextWithState(b->FreeMap, i, true) - (PrevUsed(b->FreeMap, i) + 1);
}

} // namespace memidx
