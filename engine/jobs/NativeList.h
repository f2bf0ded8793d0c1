#pragma once

#include <cassert>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/jobs/NativeArray.h"

namespace engine {

/// A growable native buffer. Copies alias the same list. Growing is not thread-safe: jobs
/// may read and write elements, but only one thread at a time may add or remove.
template <class T>
class NativeList {
    static_assert(std::is_trivially_copyable_v<T>, "native buffers hold plain records");

public:
    NativeList() = default;
    explicit NativeList(Allocator allocator) : NativeList(0, allocator) {}
    NativeList(int initialCapacity, Allocator allocator)
        : state_(std::make_shared<State>()), allocator_(allocator) {
        assert(initialCapacity >= 0);
        state_->items.reserve(static_cast<size_t>(initialCapacity));
    }

    bool IsCreated() const { return state_ && !state_->disposed; }
    /// Ends the list for every alias and frees its memory.
    void Dispose() {
        if (!state_) return;
        state_->disposed = true;
        std::vector<T>().swap(state_->items);
        state_.reset();
    }

    int Length() const { return state_ ? static_cast<int>(state_->items.size()) : 0; }
    int Capacity() const { return state_ ? static_cast<int>(state_->items.capacity()) : 0; }

    T& operator[](int index) const {
        assert(IsCreated() && "native list used after Dispose");
        assert(index >= 0 && index < Length() && "native list index out of range");
        return state_->items[static_cast<size_t>(index)];
    }

    void Add(const T& value) const { Items().push_back(value); }
    void AddRange(std::span<const T> values) const {
        Items().insert(Items().end(), values.begin(), values.end());
    }
    /// Removes element index by moving the last one into its place (order not kept).
    void RemoveAtSwapBack(int index) const {
        std::vector<T>& items = Items();
        assert(index >= 0 && index < static_cast<int>(items.size()));
        items[static_cast<size_t>(index)] = items.back();
        items.pop_back();
    }
    /// New elements are zeroed.
    void Resize(int length) const {
        assert(length >= 0);
        Items().resize(static_cast<size_t>(length), T{});
    }
    void Clear() const { Items().clear(); }

    std::span<T> AsSpan() const { return state_ ? std::span<T>(state_->items) : std::span<T>(); }
    T* begin() const { return AsSpan().data(); }
    T* end() const { return AsSpan().data() + Length(); }
    /// A copy of the elements as a fixed-length array.
    NativeArray<T> ToArray(Allocator allocator) const {
        return NativeArray<T>(std::span<const T>(AsSpan()), allocator);
    }
    Allocator allocator() const { return allocator_; }

private:
    struct State {
        std::vector<T> items;
        bool disposed = false;
    };
    std::vector<T>& Items() const {
        assert(IsCreated() && "native list used after Dispose");
        return state_->items;
    }

    std::shared_ptr<State> state_;
    Allocator allocator_ = Allocator::Invalid;
};

}  // namespace engine
