#pragma once

#include <cassert>
#include <functional>
#include <utility>

#include "engine/jobs/JobHandle.h"

namespace engine {

/// The worker pool behind every job: one worker per hardware thread beside the main one
/// (at least one). Workers start on first use and stop at exit.
///
/// A job's body runs on workers in batches of consecutive indices, each index exactly once;
/// batches run in any order and at the same time, so a body may write only what its own
/// index owns (or use the atomics of Atomics.h); it is called as const from many threads. An
/// exception escaping a batch is logged once per job and ends that batch; the other batches still
/// run and the handle still completes.
class JobSystem {
public:
    /// Runs `body(i)` for every i in 0..count-1, in batches of `batchSize` (> 0) indices,
    /// once `dependsOn` has completed. count 0 gives a handle that completes with its
    /// dependency.
    template <class F>
    static JobHandle ParallelFor(int count, int batchSize, F&& body, JobHandle dependsOn = {});

    /// Runs `body(start, length)` once per batch of the index range 0..count-1.
    template <class F>
    static JobHandle ParallelForBatch(int count, int batchSize, F&& body, JobHandle dependsOn = {});

    /// Runs `body()` once on a worker, once `dependsOn` has completed.
    template <class F>
    static JobHandle Schedule(F&& body, JobHandle dependsOn = {});

    /// Worker threads in the pool (the main thread helps besides them).
    static int workerCount();

private:
    using BatchFn = std::function<void(int start, int length)>;
    static JobHandle ScheduleBatches(int count, int batchSize, BatchFn fn, JobHandle dependsOn);
};

template <class F>
JobHandle JobSystem::ParallelFor(int count, int batchSize, F&& body, JobHandle dependsOn) {
    assert(count >= 0 && batchSize > 0);
    // The loop sits inside the batch so the body can be inlined into it; the pool pays one
    // indirect call per batch, not per index.
    return ScheduleBatches(
        count, batchSize,
        [fn = std::forward<F>(body)](int start, int length) {
            const int end = start + length;
            for (int i = start; i < end; ++i)
                fn(i);
        },
        std::move(dependsOn));
}

template <class F>
JobHandle JobSystem::ParallelForBatch(int count, int batchSize, F&& body, JobHandle dependsOn) {
    assert(count >= 0 && batchSize > 0);
    return ScheduleBatches(
        count, batchSize,
        [fn = std::forward<F>(body)](int start, int length) { fn(start, length); },
        std::move(dependsOn));
}

template <class F>
JobHandle JobSystem::Schedule(F&& body, JobHandle dependsOn) {
    return ScheduleBatches(
        1, 1, [fn = std::forward<F>(body)](int, int) mutable { fn(); }, std::move(dependsOn));
}

}  // namespace engine
