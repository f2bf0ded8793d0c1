#pragma once

#include <cstdint>
#include <new>

#include "engine/jobs/Atomics.h"
#include "engine/jobs/NativeArray.h"

namespace Burrowix {

/// A count in its own small block of memory, so that job workers can share it by
/// pointer. Increment and Decrement are for the owning thread; workers use the
/// Concurrent view, whose operations are atomic. Copies share the count; Dispose
/// frees it once, for the copy that calls it.
struct NativeCounter {
    int32_t* m_Counter = nullptr;
    /// The step of every increment and decrement.
    int32_t increment = 1;
    engine::Allocator m_AllocatorLabel = engine::Allocator::Invalid;

    /// What a job holds: the count's address and the step.
    struct Concurrent {
        int32_t* m_Counter = nullptr;
        int32_t increment = 1;
        /// Adds the step atomically; returns the new count (minus the step: the first
        /// slot this call reserved).
        int32_t Increment() const { return engine::AtomicAdd(*m_Counter, increment); }
        int32_t Decrement() const { return engine::AtomicAdd(*m_Counter, -increment); }
        /// Adds `steps` steps at once; returns the new count.
        int32_t Add(int32_t steps) const {
            return engine::AtomicAdd(*m_Counter, steps * increment);
        }
    };

    NativeCounter() = default;
    NativeCounter(engine::Allocator allocator, int32_t inc)
        : m_Counter(new (std::align_val_t{alignof(int32_t)}) int32_t(0)),
          increment(inc),
          m_AllocatorLabel(allocator) {}

    int32_t Count() const { return *m_Counter; }
    void SetCount(int32_t value) { *m_Counter = value; }
    int32_t Increment() { return *m_Counter += increment; }
    int32_t Decrement() { return *m_Counter -= increment; }
    bool IsCreated() const { return m_Counter != nullptr; }
    void Dispose() {
        ::operator delete (m_Counter, std::align_val_t{alignof(int32_t)});
        m_Counter = nullptr;
    }
    Concurrent ToConcurrent() const { return {m_Counter, increment}; }
};

}  // namespace Burrowix
