/*
 * Holds the non-template parts of the native buffers: the length mismatch error and a
 * bounds-checked copy between two strided layouts. CopyStrided validates strides and both ranges
 * through Fits before it writes the first byte.
 */
#include "engine/jobs/NativeArray.h"

#include <fmt/format.h>

namespace engine {
namespace {

// Whether `count` elements of `size` bytes, `stride` apart from `offset`, stay inside a buffer
// of `capacity` bytes; written so no intermediate product can overflow.
bool Fits(size_t capacity, size_t offset, size_t stride, size_t size, size_t count) {
    if (count == 0) return offset <= capacity;
    if (offset > capacity || size > capacity - offset) return false;
    const size_t room =
        capacity - offset - size;  // bytes the last element may start past the first
    // For capacity 100, offset 4, stride 16 and size 4, room is 92 and 92 / 16 = 5 steps, so 6
    // elements fit; the last covers bytes 84 to 87. Stride 0 keeps every element in one place and
    // must not reach the division.
    return count - 1 <= (stride == 0 ? count - 1 : room / stride);
}

}  // namespace

void ThrowLengthMismatch() {
    throw std::invalid_argument("Source and destination arrays must have the same length");
}

void CopyStrided(std::span<const std::byte> source, size_t sourceOffset, size_t sourceStride,
                 std::span<std::byte> destination, size_t destinationOffset,
                 size_t destinationStride, size_t elementSize, size_t count) {
    // A single element takes no step, so its strides are not checked.
    if (count > 1 && (sourceStride < elementSize || destinationStride < elementSize)) {
        throw std::invalid_argument(
            fmt::format("Strided copy: strides {} and {} are shorter than the {}-byte element",
                        sourceStride, destinationStride, elementSize));
    }
    if (!Fits(source.size(), sourceOffset, sourceStride, elementSize, count)) {
        throw std::out_of_range(fmt::format(
            "Strided copy of {} elements of {} bytes (stride {}, offset {}) reads past the "
            "{}-byte source",
            count, elementSize, sourceStride, sourceOffset, source.size()));
    }
    if (!Fits(destination.size(), destinationOffset, destinationStride, elementSize, count)) {
        throw std::out_of_range(fmt::format(
            "Strided copy of {} elements of {} bytes (stride {}, offset {}) writes past the "
            "{}-byte destination",
            count, elementSize, destinationStride, destinationOffset, destination.size()));
    }
    for (size_t i = 0; i < count; ++i) {
        // memcpy requires that the two elements of a pair do not overlap.
        std::memcpy(destination.data() + destinationOffset + i * destinationStride,
                    source.data() + sourceOffset + i * sourceStride, elementSize);
    }
}

}  // namespace engine
