#pragma once

#include <atomic>
#include <cassert>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "engine/jobs/NativeArray.h"

namespace engine {

// Atomic read-modify-writes on plain integers that jobs share (counters, per-cell tallies).
// Each is one sequentially consistent operation; the value must be naturally aligned.

/// Adds and returns the new value.
template <std::integral T>
T AtomicAdd(T& target, std::type_identity_t<T> value) {
    assert(reinterpret_cast<uintptr_t>(&target) % std::atomic_ref<T>::required_alignment == 0);
    return static_cast<T>(std::atomic_ref<T>(target).fetch_add(value) + value);
}
/// Adds 1 and returns the new value.
template <std::integral T>
T AtomicIncrement(T& target) {
    return AtomicAdd(target, T{1});
}
/// Subtracts 1 and returns the new value.
template <std::integral T>
T AtomicDecrement(T& target) {
    return AtomicAdd(target, static_cast<T>(-1));
}
/// Stores value and returns what was there before.
template <std::integral T>
T AtomicExchange(T& target, std::type_identity_t<T> value) {
    return std::atomic_ref<T>(target).exchange(value);
}
/// Stores value when the target equals comparand; returns what was there before either way.
template <std::integral T>
T AtomicCompareExchange(T& target, std::type_identity_t<T> value,
                        std::type_identity_t<T> comparand) {
    std::atomic_ref<T>(target).compare_exchange_strong(comparand, value);
    return comparand;
}
template <std::integral T>
T AtomicRead(T& target) {
    return std::atomic_ref<T>(target).load();
}

// The same on one element of a native array; index is bounds-checked by the array.

template <std::integral T>
T AtomicAdd(const NativeArray<T>& array, int index, std::type_identity_t<T> value) {
    return AtomicAdd(array[index], value);
}
template <std::integral T>
T AtomicIncrement(const NativeArray<T>& array, int index) {
    return AtomicIncrement(array[index]);
}
template <std::integral T>
T AtomicDecrement(const NativeArray<T>& array, int index) {
    return AtomicDecrement(array[index]);
}
template <std::integral T>
T AtomicExchange(const NativeArray<T>& array, int index, std::type_identity_t<T> value) {
    return AtomicExchange(array[index], value);
}
template <std::integral T>
T AtomicCompareExchange(const NativeArray<T>& array, int index, std::type_identity_t<T> value,
                        std::type_identity_t<T> comparand) {
    return AtomicCompareExchange(array[index], value, comparand);
}

}  // namespace engine
