/*
 * Runs jobs as batches of indices on a fixed pool of worker threads, in dependency order.
 * ScheduleBatches and CombineDependencies build a JobState and pass it to Submit, which parks it
 * with its unfinished dependencies, queues it, or finishes it at once when it has no batches.
 * Workers and threads blocked in Complete take the front job and claim its batches through an
 * atomic counter; the thread that counts off the last one calls FinishLocked, which releases the
 * dependents. One mutex guards the queue and the dependency links, and bodies run without it, so
 * they can schedule jobs themselves.
 */
#include "engine/jobs/JobSystem.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/base/Debug.h"
#include "engine/jobs/JobState.h"

namespace engine {
namespace {

using StatePtr = std::shared_ptr<JobState>;
// Bodies of finished jobs, destroyed once the lock is released: a capture's destructor may
// schedule work of its own.
using Bodies = std::vector<std::function<void(int, int)>>;

class Scheduler {
public:
    Scheduler() {
        const unsigned hardware = std::thread::hardware_concurrency();
        // hardware_concurrency may return 0 when the count is unknown; the cast to int before
        // subtracting turns that into -1, which max lifts to 1. With 8 hardware threads the pool
        // gets 7 workers.
        const int workers = std::max(1, static_cast<int>(hardware) - 1);
        threads_.reserve(static_cast<size_t>(workers));
        for (int i = 0; i < workers; ++i)
            threads_.emplace_back([this] { WorkerLoop(); });
    }

    ~Scheduler() {
        {
            // Set under the lock so that a worker cannot test stopping_, miss the change and then
            // sleep through the notify. A worker inside RunBatches returns from it before it sees
            // the flag, so join waits for that.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        workReady_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    static Scheduler& Get() {
        static Scheduler scheduler;
        return scheduler;
    }

    // Read without the lock: threads_ stops growing when the constructor ends, and no job can be
    // queued before Get returns.
    int workerCount() const { return static_cast<int>(threads_.size()); }

    void Submit(const StatePtr& job, const std::vector<StatePtr>& dependencies) {
        Bodies dead;
        int wake = 0;
        {
            std::lock_guard lock(mutex_);
            // FinishLocked sets done under this same lock, so a dependency cannot finish between
            // the test and the push_back. Null entries come from default handles and count as
            // completed. A dependency listed twice is counted twice and later released twice, so
            // the count still reaches zero.
            for (const StatePtr& dep : dependencies) {
                if (dep && !dep->done.load(std::memory_order_acquire)) {
                    dep->dependents.push_back(job);
                    ++job->pendingDependencies;
                }
            }
            // Nobody is woken here: FinishLocked queues the job when its last dependency
            // completes.
            if (job->pendingDependencies > 0) return;
            if (job->batchCount == 0) {
                wake = FinishLocked(job, dead);
            } else {
                ready_.push_back(job);
                wake = job->batchCount;
            }
        }
        Notify(wake);
    }

    /// Runs pending batches on the calling thread until `job` has completed.
    void Wait(const StatePtr& job) {
        std::unique_lock lock(mutex_);
        while (!job->done.load(std::memory_order_acquire)) {
            if (StatePtr work = PeekLocked()) {
                // RunBatches takes the mutex itself when it finishes a job, and std::mutex is not
                // recursive. The work may belong to a different job than the awaited one.
                lock.unlock();
                RunBatches(work);
                lock.lock();
            } else {
                ++waiters_;
                // No predicate is needed, as the loop tests done and the queue again after each
                // wakeup, spurious ones included.
                progress_.wait(lock);
                --waiters_;
            }
        }
    }

private:
    void WorkerLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (stopping_) return;
            if (StatePtr work = PeekLocked()) {
                lock.unlock();
                RunBatches(work);
                lock.lock();
            } else {
                workReady_.wait(lock);
            }
        }
    }

    /// Wakes as many workers as there are new batches (all of them at most), and every
    /// thread waiting in Complete, which may help or may be done.
    void Notify(int newBatches) {
        // Call with the lock released, since it is taken below. With 7 workers, 3 new batches wake
        // up to three of them and 7 or more wake the whole pool.
        if (newBatches >= workerCount()) {
            workReady_.notify_all();
        } else {
            for (int i = 0; i < newBatches; ++i)
                workReady_.notify_one();
        }
        bool anyWaiter;
        {
            std::lock_guard lock(mutex_);
            anyWaiter = waiters_ > 0;
        }
        if (anyWaiter) progress_.notify_all();
    }

    /// The first ready job that still has batches to hand out.
    StatePtr PeekLocked() {
        while (!ready_.empty()) {
            const StatePtr& front = ready_.front();
            // A job whose batches are all claimed may still be running; it can leave the queue
            // because batchesLeft, not ready_, tracks its completion.
            if (front->nextBatch.load(std::memory_order_relaxed) < front->batchCount) return front;
            ready_.pop_front();
        }
        return nullptr;
    }

    void RunBatches(const StatePtr& job) {
        // Batches are claimed in runs that shrink as the job drains (large while much is
        // left, single batches at the end), so tiny batches don't all queue on one shared
        // counter, and finished batches are counted off once per run for the same reason.
        const int64_t total = job->batchCount;
        const int64_t share = 2 * (workerCount() + 1);
        int64_t seen = job->nextBatch.load(std::memory_order_relaxed);
        int ran = 0;
        while (seen < total) {
            // With 100 batches and 7 workers share is 16, so the first run takes 100 / 16 = 6
            // batches and the next, from 94 left, takes 5. Below 32 left, each run is a single
            // batch.
            const int64_t want = std::max<int64_t>(1, (total - seen) / share);
            const int64_t first = job->nextBatch.fetch_add(want, std::memory_order_relaxed);
            // Other threads may have advanced the counter since seen was read, so first can lie
            // past the end, and a run that starts inside is cut off at total.
            if (first >= total) break;
            const int64_t last = std::min(first + want, total);
            for (int64_t batch = first; batch < last; ++batch)
                RunBatch(*job, static_cast<int>(batch));
            ran += static_cast<int>(last - first);
            seen = first + want;
        }
        // fetch_sub returns the value before subtracting, so it equals ran for just the one thread
        // that brings the count to zero. acq_rel makes the writes of all batches visible to that
        // thread before it publishes done.
        if (ran > 0 && job->batchesLeft.fetch_sub(ran, std::memory_order_acq_rel) == ran) {
            Bodies dead;
            int wake;
            {
                std::lock_guard lock(mutex_);
                wake = FinishLocked(job, dead);
            }
            Notify(wake);
        }
    }

    static void RunBatch(JobState& job, int batch) {
        const int start = batch * job.batchSize;
        // The last batch may be short: count 10 with batchSize 4 gives batch 2 the start 8 and the
        // length 2.
        const int length = std::min(job.batchSize, job.count - start);
        try {
            job.fn(start, length);
        } catch (const std::exception& e) {
            // exchange returns the old flag, so one throwing batch logs and later ones stay
            // silent. Catching here also lets RunBatches count the batch as finished.
            if (!job.failed.exchange(true)) Debug::LogException(e);
        } catch (...) {
            if (!job.failed.exchange(true)) Debug::LogError("Unknown exception escaped a job");
        }
    }

    // Completing one job can complete a chain of empty ones (combined handles), so this
    // walks dependents with an explicit stack rather than recursing. Returns the number of
    // batches that became ready.
    int FinishLocked(const StatePtr& first, Bodies& dead) {
        int newBatches = 0;
        std::vector<StatePtr> finished{first};
        while (!finished.empty()) {
            StatePtr job = std::move(finished.back());
            finished.pop_back();
            if (job->fn) dead.push_back(std::move(job->fn));
            // A moved-from std::function is left in an unspecified state, so it is emptied
            // explicitly.
            job->fn = nullptr;
            // Release pairs with the acquire loads in Complete and IsCompleted, which read done
            // without the lock.
            job->done.store(true, std::memory_order_release);
            for (StatePtr& next : job->dependents) {
                if (--next->pendingDependencies > 0) continue;
                if (next->batchCount == 0) {
                    finished.push_back(std::move(next));
                } else {
                    newBatches += next->batchCount;
                    ready_.push_back(std::move(next));
                }
            }
            job->dependents.clear();
        }
        return newBatches;
    }

    // Guards ready_, waiters_, stopping_ and the dependency fields of each JobState.
    std::mutex mutex_;
    std::condition_variable workReady_;  // workers
    std::condition_variable progress_;   // threads inside Complete
    std::deque<StatePtr> ready_;
    std::vector<std::thread> threads_;
    int waiters_ = 0;
    bool stopping_ = false;
};

StatePtr NewState(int count, int batchSize, std::function<void(int, int)> fn) {
    auto state = std::make_shared<JobState>();
    state->count = count;
    state->batchSize = batchSize;
    // Rounds up without the overflow that count + batchSize - 1 could cause: 10 indices in batches
    // of 4 give 2 + 1 = 3.
    state->batchCount = count / batchSize + (count % batchSize != 0 ? 1 : 0);
    state->batchesLeft.store(state->batchCount, std::memory_order_relaxed);
    state->fn = std::move(fn);
    return state;
}

}  // namespace

JobHandle JobSystem::ScheduleBatches(int count, int batchSize, BatchFn fn, JobHandle dependsOn) {
    assert(count >= 0 && batchSize > 0);
    StatePtr state = NewState(count, batchSize, std::move(fn));
    Scheduler::Get().Submit(state, {dependsOn.state_});
    return JobHandle(std::move(state));
}

int JobSystem::workerCount() {
    return Scheduler::Get().workerCount();
}

// ---- JobHandle --------------------------------------------------------------------------

void JobHandle::Complete() const {
    if (!state_ || state_->done.load(std::memory_order_acquire)) return;
    Scheduler::Get().Wait(state_);
}

bool JobHandle::IsCompleted() const {
    return !state_ || state_->done.load(std::memory_order_acquire);
}

JobHandle JobHandle::CombineDependencies(const JobHandle& a, const JobHandle& b) {
    const JobHandle list[] = {a, b};
    return CombineDependencies(list);
}

JobHandle JobHandle::CombineDependencies(const JobHandle& a, const JobHandle& b,
                                         const JobHandle& c) {
    const JobHandle list[] = {a, b, c};
    return CombineDependencies(list);
}

JobHandle JobHandle::CombineDependencies(std::span<const JobHandle> handles) {
    std::vector<StatePtr> dependencies;
    dependencies.reserve(handles.size());
    for (const JobHandle& h : handles)
        dependencies.push_back(h.state_);
    // Zero batches and no body: the state is never queued and completes with its last dependency,
    // or inside Submit if none is pending, as for an empty span.
    StatePtr state = NewState(0, 1, nullptr);
    Scheduler::Get().Submit(state, dependencies);
    return JobHandle(std::move(state));
}

void JobHandle::CompleteAll(std::span<const JobHandle> handles) {
    for (const JobHandle& h : handles)
        h.Complete();
}

}  // namespace engine
