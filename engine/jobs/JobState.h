#pragma once

// The scheduler's record of one job; shared by JobHandle and JobSystem, not for game code.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

struct JobState {
    std::function<void(int start, int length)> fn;
    int count = 0;
    int batchSize = 1;
    int batchCount = 0;
    std::atomic<int> nextBatch{0};    // next batch to hand out
    std::atomic<int> batchesLeft{0};  // batches not yet finished
    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};  // an exception was already logged
    // Guarded by the scheduler's lock:
    int pendingDependencies = 0;
    std::vector<std::shared_ptr<JobState>> dependents;
};

}  // namespace engine
