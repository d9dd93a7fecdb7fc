// Internal bookkeeping of the pool: an index from addresses to blocks, an
// index of the ordinary blocks in creation order by a bound of their longest
// free run, and the node bitmaps that mirror each block's MAT.
#pragma once

#include "MemMgr/pool_private.h"

#include <cstdint>

namespace memidx {

// Address index: the block whose data area holds p, or null.
void AddBlockRange(PoolBlock* b);
void RemoveBlockRange(PoolBlock* b);
PoolBlock* LookupBlock(const void* p); // falls back to the list walk

// Placement index over the ordinary blocks in list order.
void AddOrdinary(PoolBlock* b);
void RemoveOrdinary(PoolBlock* b);
void SetMaxRun(PoolBlock* b, int bound); // no free run of b is longer than bound
// The first ordinary block, in list order, that may hold a run of k free nodes.
PoolBlock* FirstCandidate(int k);

// Node bitmaps (bit set = node used) and the free runs of their words.
void InitRuns(PoolBlock* b); // all nodes free
void MarkUsed(PoolBlock* b, int first, int count);
// Returns the length of the free run that the freed nodes now belong to when
// it lies inside one word of the bitmap, away from its ends; else -1.
int MarkFree(PoolBlock* b, int first, int count);
// Lowest node at which k free nodes start, or -1.
int FindFreeRun(const PoolBlock* b, int k);
// Bit w of the result is set when a[w] + b[w] >= k, for the 32 words of a
// block's bitmap; b may be null; the sums must fit in a byte. AtLeast uses
// vector instructions where the machine has them, AtLeastScalar never.
std::uint32_t AtLeast(const std::uint8_t* a, const std::uint8_t* b, int k);
std::uint32_t AtLeastScalar(const std::uint8_t* a, const std::uint8_t* b, int k);

// The longest run of set bits of x.
int LongestOnes(std::uint64_t x);

// Length of the free run that holds node i (i must be free).
int FreeRunAround(const PoolBlock* b, int i);

} // namespace memidx
