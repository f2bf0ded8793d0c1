#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "engine/jobs/Atomics.h"
#include "engine/jobs/NativeArray.h"

namespace Burrowix {

namespace NativeCollections {
struct Utils {
    /// Atomically adds 1 to element `index` of a job buffer of ints. The caller keeps
    /// the index inside the buffer (asserted in debug builds).
    static void IncrementAt(const engine::NativeArray<int32_t>& bytes, int index) {
        engine::AtomicIncrement(bytes, index);
    }
};
}  // namespace NativeCollections

struct DirectNativeCollectionsAccess {
    /// Copies every element of the slice into `destination`, which must have the same
    /// length (std::invalid_argument "Source and destination arrays must have the same
    /// length" otherwise, with nothing copied). A packed slice goes as one block.
    template <class T>
    static void CopyTo(const engine::NativeSlice<T>& slice, std::span<T> destination) {
        if (destination.size() != static_cast<size_t>(slice.Length()))
            engine::ThrowLengthMismatch();
        if (slice.Length() == 0) return;
        if (slice.Stride() == static_cast<int>(sizeof(T)))
            std::memcpy(destination.data(), &slice[0], destination.size_bytes());
        else
            slice.CopyTo(destination);
    }
};

}  // namespace Burrowix
