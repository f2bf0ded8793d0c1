#pragma once

#include <initializer_list>
#include <memory>
#include <span>

namespace engine {

struct JobState;

/// A scheduled job (or a set of them). Copies refer to the same job. A default handle
/// stands for "nothing to wait for" and is already complete.
class JobHandle {
public:
    JobHandle() = default;

    /// Blocks until the job and everything it depends on has run; the calling thread runs
    /// pending batches meanwhile. Any number of calls, from any thread that is not inside
    /// the job itself.
    void Complete() const;
    bool IsCompleted() const;

    /// A handle that completes once every given handle has completed.
    static JobHandle CombineDependencies(const JobHandle& a, const JobHandle& b);
    static JobHandle CombineDependencies(const JobHandle& a, const JobHandle& b,
                                         const JobHandle& c);
    static JobHandle CombineDependencies(std::span<const JobHandle> handles);
    static void CompleteAll(std::span<const JobHandle> handles);

    friend bool operator==(const JobHandle&, const JobHandle&) = default;

private:
    friend class JobSystem;
    explicit JobHandle(std::shared_ptr<JobState> state) : state_(std::move(state)) {}
    std::shared_ptr<JobState> state_;
};

}  // namespace engine
