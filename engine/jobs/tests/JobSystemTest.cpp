/*
 * Checks the job system's promises about coverage, ordering, helping and failure, using jobs that
 * write to native arrays or to locals of the test. Lambdas capture a NativeArray by value because
 * its copies alias the same memory, so results show in the test's own array after Complete. Locals
 * captured by reference must outlive the job, which is why handles are completed before a test
 * reads its results or returns. Most checks rely on arrays starting at zero, so a slot that was
 * skipped or visited twice stands out.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/base/LogCapture.h"
#include "engine/jobs/Atomics.h"
#include "engine/jobs/JobSystem.h"
#include "engine/jobs/NativeArray.h"

using namespace engine;

namespace {

TEST(JobSystemTest, PoolHasAtLeastOneWorker) {
    EXPECT_GE(JobSystem::workerCount(), 1);
}

TEST(JobSystemTest, ParallelForRunsEveryIndexExactlyOnce) {
    struct Case {
        int count;
        int batchSize;
    };
    // The cases cover an empty range, a batch larger than the range, exact division and a short
    // remainder: 999 indices in batches of 10 leave a last batch of 9.
    const Case cases[] = {
        {0, 1},   {1, 1},       {10, 3},   {1000, 7},     {1000, 1},
        {5, 100}, {1000, 1000}, {999, 10}, {1 << 16, 64}, {100003, 4},
    };
    for (const Case& c : cases) {
        NativeArray<int> hits(c.count, Allocator::TempJob);
        JobSystem::ParallelFor(c.count, c.batchSize, [hits](int i) {
            AtomicIncrement(hits, i);
        }).Complete();
        // Mismatches are counted first, so a broken case gives one failure message instead of up
        // to 100003.
        int wrong = 0;
        for (int h : hits)
            wrong += h != 1;
        EXPECT_EQ(wrong, 0) << c.count << " indices in batches of " << c.batchSize;
    }
}

TEST(JobSystemTest, BatchesCoverTheRangeWithTheLastOneShort) {
    NativeArray<int> lengths(4, Allocator::TempJob);
    JobSystem::ParallelForBatch(10, 3, [lengths](int start, int length) {
        // Batches start at 0, 3, 6 and 9, so dividing by 3 gives each its own slot; the last has
        // one index left.
        lengths[start / 3] = length;
    }).Complete();
    EXPECT_EQ(lengths.ToArray(), (std::vector<int>{3, 3, 3, 1}));
}

TEST(JobSystemTest, ManySmallJobsAllComplete) {
    constexpr int kJobs = 400;
    constexpr int kPerJob = 13;
    NativeArray<int> out(kJobs * kPerJob, Allocator::TempJob);
    std::vector<JobHandle> handles;
    for (int j = 0; j < kJobs; ++j) {
        // Each index adds to a slot of its own, so running one twice shows up as well as missing
        // one. Job 2 with i = 5 adds 32 to slot 31; a repeat would leave 64.
        handles.push_back(JobSystem::ParallelFor(
            kPerJob, 2, [out, j](int i) { out[j * kPerJob + i] += j * kPerJob + i + 1; }));
    }
    JobHandle::CompleteAll(handles);
    for (const JobHandle& h : handles)
        EXPECT_TRUE(h.IsCompleted());
    int wrong = 0;
    for (int i = 0; i < out.Length(); ++i)
        wrong += out[i] != i + 1;
    EXPECT_EQ(wrong, 0);
}

TEST(JobSystemTest, DependentJobWaitsForItsDependency) {
    constexpr int kCount = 64;
    NativeArray<int> produced(kCount, Allocator::TempJob);
    std::atomic<int> finished{0};
    JobHandle first = JobSystem::ParallelFor(kCount, 4, [&, produced](int i) {
        // The delay stretches the first job, so that a dependent starting too early would be
        // likely to catch it unfinished.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        produced[i] = i * 2;
        finished.fetch_add(1);
    });
    NativeArray<int> early(1, Allocator::TempJob);
    NativeArray<int> sums(kCount, Allocator::TempJob);
    JobHandle second = JobSystem::ParallelFor(
        kCount, 1,
        [&, produced, sums, early](int i) {
            // Failures are recorded in a shared counter and checked on the test's thread after
            // completion.
            if (finished.load() != kCount) AtomicIncrement(early, 0);
            sums[i] = produced[i] + 1;
        },
        first);
    second.Complete();
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_EQ(early[0], 0);
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(sums[i], i * 2 + 1);
}

TEST(JobSystemTest, ChainRunsInOrderAndCombinedHandleWaitsForAll) {
    std::atomic<int> clock{0};
    // A plain vector is enough, since each job writes its own element and the test reads them
    // after the join.
    std::vector<int> order(20, -1);
    JobHandle previous;
    for (int j = 0; j < 20; ++j) {
        // Each job takes the next tick of the clock, so job j gets tick j only if the jobs before
        // it in the chain have run. The first depends on an empty handle, which holds nothing
        // back.
        previous = JobSystem::Schedule([&, j] { order[j] = clock.fetch_add(1); }, previous);
    }

    std::atomic<int> branchesDone{0};
    JobHandle a = JobSystem::Schedule([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        branchesDone.fetch_add(1);
    });
    JobHandle b = JobSystem::ParallelFor(8, 1, [&](int) { branchesDone.fetch_add(1); });
    int seenByJoin = -1;
    JobHandle join = JobSystem::Schedule([&] { seenByJoin = branchesDone.load(); },
                                         JobHandle::CombineDependencies(a, b, previous));
    join.Complete();
    for (int j = 0; j < 20; ++j)
        EXPECT_EQ(order[j], j);
    // One increment from the single job and eight from the parallel one make 9; a smaller number
    // would mean the join ran before a branch had finished.
    EXPECT_EQ(seenByJoin, 9);

    // Nothing to wait for: combined empty handles and finished ones complete at once.
    JobHandle none = JobHandle::CombineDependencies(JobHandle{}, join);
    none.Complete();
    EXPECT_TRUE(none.IsCompleted());
    EXPECT_TRUE(JobHandle{}.IsCompleted());
}

TEST(JobSystemTest, EmptyJobCompletesWithItsDependency) {
    std::atomic<bool> release{false};
    JobHandle gate = JobSystem::Schedule([&] {
        while (!release.load())
            std::this_thread::yield();
    });
    // There are no indices to run, yet the handle must still carry the dependency, or work chained
    // after an empty loop would overtake the gate.
    JobHandle empty = JobSystem::ParallelFor(
        0, 8, [](int) {}, gate);
    EXPECT_FALSE(empty.IsCompleted());
    release = true;
    empty.Complete();
    EXPECT_TRUE(gate.IsCompleted());
}

TEST(JobSystemTest, CompleteRunsWorkOnTheCallingThreadWhenWorkersAreBusy) {
    // Occupy every worker; the job waited for can then only run on the waiting thread.
    const int workers = JobSystem::workerCount();
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    std::vector<JobHandle> blockers;
    for (int w = 0; w < workers; ++w) {
        blockers.push_back(JobSystem::Schedule([&] {
            started.fetch_add(1);
            // The time limit turns a failure into a wrong thread id instead of a hang: if the
            // waiting thread did not help, a blocker would give up after five seconds and free a
            // worker for the job.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!release.load() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }));
    }
    // No blocker returns before the release or its time limit, so once as many have started as
    // there are workers, each worker is held by one.
    while (started.load() < workers)
        std::this_thread::yield();

    std::thread::id ranOn;
    JobSystem::Schedule([&] { ranOn = std::this_thread::get_id(); }).Complete();
    release = true;
    JobHandle::CompleteAll(blockers);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(JobSystemTest, ThrowingBodyIsLoggedOnceAndTheHandleCompletes) {
    LogCapture log;
    NativeArray<int> ran(100, Allocator::TempJob);
    JobHandle failing = JobSystem::ParallelFor(100, 10, [ran](int i) {
        if (i % 10 == 5) throw std::runtime_error("voxel job failed");
        ran[i] = 1;
    });
    bool dependentRan = false;
    JobSystem::Schedule([&] { dependentRan = true; }, failing).Complete();
    EXPECT_TRUE(failing.IsCompleted());
    EXPECT_TRUE(dependentRan);
    // All ten batches throw, at indices 5, 15 and so on up to 95, but the job as a whole logs a
    // single entry.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].type, LogType::Exception);
    EXPECT_EQ(log.entries()[0].message, "voxel job failed");
    // Each batch stops at its throw; the indices before it ran.
    for (int batch = 0; batch < 10; ++batch) {
        // For batch 3, index 34 ran before the throw at 35 and index 36 was never reached.
        EXPECT_EQ(ran[batch * 10 + 4], 1);
        EXPECT_EQ(ran[batch * 10 + 6], 0);
    }
}

TEST(JobSystemTest, AtomicsCountCorrectlyUnderContention) {
    NativeArray<int> bins(16, Allocator::TempJob);
    NativeArray<int64_t> total(1, Allocator::TempJob);
    JobSystem::ParallelFor(160000, 16, [bins, total](int i) {
        AtomicIncrement(bins, i % 16);
        AtomicAdd(total, 0, i);
    }).Complete();
    for (int b : bins)
        EXPECT_EQ(b, 10000);
    // The sum is 12,799,920,000, beyond 32 bits, so the total and the product are both computed in
    // int64_t.
    EXPECT_EQ(total[0], int64_t{160000} * 159999 / 2);

    // A counter stepping by 3 hands out 3, 6, 9 whatever thread asks.
    int counter = 0;
    std::vector<int> got;
    for (int k = 0; k < 3; ++k)
        got.push_back(AtomicAdd(counter, 3));
    EXPECT_EQ(got, (std::vector<int>{3, 6, 9}));

    EXPECT_EQ(AtomicExchange(bins, 2, 7), 10000);
    EXPECT_EQ(bins[2], 7);
    // The new value comes before the comparand. The call returns the value it found either way, so
    // a result equal to the comparand is what tells the caller that the swap took place.
    EXPECT_EQ(AtomicCompareExchange(bins, 2, 1, 99), 7) << "no swap when the comparand differs";
    EXPECT_EQ(AtomicCompareExchange(bins, 2, 1, 7), 7);
    EXPECT_EQ(bins[2], 1);
    EXPECT_EQ(AtomicDecrement(bins, 2), 0);
}

}  // namespace
