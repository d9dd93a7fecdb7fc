// The pool against glibc malloc/free and against calloc/free on three
// workloads, in one run; prints the ratio pool time / malloc time and pool
// time / calloc time of each. calloc is the like-for-like baseline: the pool
// hands out zero-filled areas of at least n + 1 bytes, and so does calloc
// here.
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Each adapter gives the templates a static Get(n) and Put(p), so one benchmark body measures
// every allocator the same way; Pool passes straight to GetMem and PutMem.
struct Pool {
    static void* Get(int n) { return GetMem(n); }
    static void Put(void* p) { PutMem(p); }
};
struct Malloc {
    static void* Get(int n) { return std::malloc(static_cast<size_t>(n)); }
    static void Put(void* p) { std::free(p); }
};

// Asks for n + 1 zero-filled bytes, so Get(10) becomes calloc(1, 11) and matches what the pool
// hands out.
struct Calloc {
    static void* Get(int n) { return std::calloc(1, static_cast<size_t>(n) + 1); }
    static void Put(void* p) { std::free(p); }
};

// One million fixed steps from seed 42, so every allocator replays the same sequence: a slot from
// 0 to 1023 and a size of 1 + (0..255), that is 1 to 256 bytes.
struct ChurnPlan {
    std::vector<int> slot, size;
    ChurnPlan() {
        std::mt19937 rng(42);
        for (int i = 0; i < 1000000; ++i) {
            slot.push_back(static_cast<int>(rng() % 1024));
            size.push_back(1 + static_cast<int>(rng() % 256));
        }
    }
};
// The static local builds the plan on the first call; BM_Churn makes that call before its timed
// loop, so building the plan is never timed.
const ChurnPlan& Churn() {
    static const ChurnPlan plan;
    return plan;
}

template <typename A> void BM_Churn(benchmark::State& state) {
    const ChurnPlan& plan = Churn();
    std::vector<void*> live(1024, nullptr);
    for (auto _ : state) {
        for (size_t i = 0; i < plan.slot.size(); ++i) {
            void*& s = live[static_cast<size_t>(plan.slot[i])];
            // The new block is taken while the slot's old one is still live, then the old one is
            // released. On a slot's first visit s is still null, so Put receives null.
            void* p = A::Get(plan.size[i]);
            A::Put(s);
            s = p;
            benchmark::DoNotOptimize(p);
        }
        // Releases the up to 1024 survivors and nulls the slots, so each iteration starts again
        // from empty slots.
        for (void*& s : live) {
            A::Put(s);
            s = nullptr;
        }
    }
}

// 200,000 sizes of 32 + (0..168), that is 32 to 200 bytes, and a release order shuffled from seed
// 7.
struct ManyPlan {
    std::vector<int> size;
    std::vector<int> order;
    ManyPlan() {
        std::mt19937 rng(7);
        for (int i = 0; i < 200000; ++i) {
            size.push_back(32 + static_cast<int>(rng() % 169));
            order.push_back(i);
        }
        std::shuffle(order.begin(), order.end(), rng);
    }
};
const ManyPlan& Many() {
    static const ManyPlan plan;
    return plan;
}

template <typename A> void BM_ManyBlocks(benchmark::State& state) {
    const ManyPlan& plan = Many();
    // Sized once outside the timed loop, so the timing covers only the allocator's calls.
    std::vector<void*> live(plan.size.size());
    for (auto _ : state) {
        // All 200,000 blocks are live at once, then released in the shuffled order rather than the
        // order they were taken.
        for (size_t i = 0; i < live.size(); ++i)
            live[i] = A::Get(plan.size[i]);
        for (int i : plan.order)
            A::Put(live[static_cast<size_t>(i)]);
    }
}

void BM_Strings_Pool(benchmark::State& state) {
    // A program always holds saved strings of its own (its name, its paths):
    // one stays alive, so that the block is not given back at every release.
    char* const held = SaveStr("%s", "setup");
    int i = 0;
    for (auto _ : state) {
        // The counter makes the strings grow, for example "queue/1" (7 characters), then
        // "queue/10" (8) and so on.
        char* s = SaveStr("%s/%d", "queue", ++i);
        benchmark::DoNotOptimize(s);
        PutMem(s);
    }
    PutMem(held);
}

void BM_Strings_Malloc(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        char* s = nullptr;
        // asprintf measures, allocates and formats in one call; a negative return means it failed.
        if (asprintf(&s, "%s/%d", "queue", ++i) < 0)
            state.SkipWithError("asprintf failed");
        benchmark::DoNotOptimize(s);
        std::free(s);
    }
}

// A saved string as SaveStr makes it: formatted, then copied into a
// zero-filled area of its length + 1.
void BM_Strings_Calloc(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        char buf[64];
        // snprintf returns the length: when i is 12 it writes "queue/12", n is 8, and calloc gives
        // 9 bytes whose last byte stays zero after the memcpy of 8.
        const int n = std::snprintf(buf, sizeof buf, "%s/%d", "queue", ++i);
        char* const s = static_cast<char*>(std::calloc(1, static_cast<size_t>(n) + 1));
        if (!s) {
            state.SkipWithError("calloc failed");
            // Leaves the timed loop once the run is marked as failed.
            break;
        }
        std::memcpy(s, buf, static_cast<size_t>(n));
        benchmark::DoNotOptimize(s);
        std::free(s);
    }
}

// main's reporter rows look these names up, so a renamed benchmark loses its ratio line.
BENCHMARK_TEMPLATE(BM_Churn, Pool)->Name("churn/pool")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Churn, Malloc)->Name("churn/malloc")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Churn, Calloc)->Name("churn/calloc")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ManyBlocks, Pool)->Name("many_blocks/pool")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ManyBlocks, Malloc)
    ->Name("many_blocks/malloc")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ManyBlocks, Calloc)
    ->Name("many_blocks/calloc")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strings_Pool)->Name("strings/pool");
BENCHMARK(BM_Strings_Malloc)->Name("strings/malloc");
BENCHMARK(BM_Strings_Calloc)->Name("strings/calloc");

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Each row gives a label, then the pool benchmark and the baseline it is divided by.
    RatioReporter reporter(
        "ratio pool time / baseline time (goals: at most 2 against malloc, at most 1.5 "
        "against calloc)",
        {{"churn / malloc", "churn/pool", "churn/malloc"},
         {"churn / calloc", "churn/pool", "churn/calloc"},
         {"many_blocks / malloc", "many_blocks/pool", "many_blocks/malloc"},
         {"many_blocks / calloc", "many_blocks/pool", "many_blocks/calloc"},
         {"strings / malloc", "strings/pool", "strings/malloc"},
         {"strings / calloc", "strings/pool", "strings/calloc"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
