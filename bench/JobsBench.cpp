// What the job system costs over a plain loop: the same body over a million elements on one
// thread and through ParallelFor at several batch sizes. With the cheap body the per-batch
// cost dominates at small batches; with the heavier one the parallel speed-up shows.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/jobs/JobSystem.h"
#include "engine/jobs/NativeArray.h"

namespace {

using engine::Allocator;
using engine::JobSystem;
using engine::NativeArray;

constexpr int kCount = 1'000'000;

inline float Cheap(int i) {
    return static_cast<float>(i) * 0.5f + 1.0f;
}

// Roughly the arithmetic of one marching-cubes corner: a few dozen flops and a square root.
inline float Heavy(int i) {
    float x = static_cast<float>(i) * 1e-3f;
    for (int k = 0; k < 16; ++k)
        x = x * 0.999f + std::sqrt(x + static_cast<float>(k));
    return x;
}

template <float (*Body)(int)>
void BM_PlainLoop(benchmark::State& state) {
    NativeArray<float> out(kCount, Allocator::Persistent);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            out[i] = Body(i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <float (*Body)(int)>
void BM_ParallelFor(benchmark::State& state) {
    const auto batchSize = static_cast<int>(state.range(0));
    NativeArray<float> out(kCount, Allocator::Persistent);
    for (auto _ : state) {
        JobSystem::ParallelFor(kCount, batchSize, [out](int i) { out[i] = Body(i); }).Complete();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["batches"] = static_cast<double>((kCount + batchSize - 1) / batchSize);
    state.counters["workers"] = JobSystem::workerCount();
}

// Scheduling and completing one tiny job: the floor under every job the game starts.
void BM_ScheduleAndCompleteEmptyJob(benchmark::State& state) {
    for (auto _ : state)
        JobSystem::Schedule([] {}).Complete();
}

}  // namespace

BENCHMARK(BM_PlainLoop<Cheap>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParallelFor<Cheap>)
    ->Arg(1)
    ->Arg(4)
    ->Arg(64)
    ->Arg(1024)
    ->Arg(16384)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_PlainLoop<Heavy>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParallelFor<Heavy>)
    ->Arg(4)
    ->Arg(64)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_ScheduleAndCompleteEmptyJob)->Unit(benchmark::kMicrosecond)->UseRealTime();
