#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

/// Where a native buffer's memory comes from. All kinds share one allocator here; the kind
/// is kept so code reads the same as where the distinction matters (lifetime intent).
enum class Allocator { Invalid, None, Temp, TempJob, Persistent };
enum class NativeArrayOptions { ClearMemory, UninitializedMemory };

/// Alignment of every native buffer: a cache line, so buffers never share one at their start
/// and any record type up to this alignment can be laid over the bytes.
inline constexpr size_t kNativeAlignment = 64;

/// The memory of one native buffer, shared by every handle that aliases it.
struct NativeBlock {
    explicit NativeBlock(size_t byteCount)
        : bytes(byteCount),
          data(byteCount ? ::operator new (byteCount, std::align_val_t{kNativeAlignment})
                         : nullptr) {}
    ~NativeBlock() {
        if (data) ::operator delete (data, std::align_val_t{kNativeAlignment});
    }
    NativeBlock(const NativeBlock&) = delete;
    NativeBlock& operator=(const NativeBlock&) = delete;

    size_t bytes;
    void* data;
    std::atomic<bool> disposed{false};
};

template <class T>
class NativeSlice;

/// A fixed-length buffer of plain records that jobs share. Copies alias the same memory (a
/// job captures the array by value and writes into the caller's buffer), like a span that
/// keeps its memory alive. Dispose ends the buffer for every alias: using any of them
/// afterwards is a bug (asserted); the memory itself goes when the last alias does, so a
/// forgotten Dispose leaks nothing.
template <class T>
class NativeArray {
    static_assert(std::is_trivially_copyable_v<T>, "native buffers hold plain records");

public:
    NativeArray() = default;
    /// length >= 0; zeroed unless UninitializedMemory.
    NativeArray(int length, Allocator allocator,
                NativeArrayOptions options = NativeArrayOptions::ClearMemory);
    NativeArray(std::span<const T> source, Allocator allocator);

    /// Made and not disposed (through this or any alias).
    bool IsCreated() const { return block_ && !block_->disposed.load(std::memory_order_relaxed); }
    void Dispose();
    int Length() const { return length_; }
    Allocator allocator() const { return allocator_; }

    /// index in 0..Length()-1 (asserted).
    T& operator[](int index) const {
        assert(index >= 0 && index < length_ && "native array index out of range");
        assert(IsCreated() && "native array used after Dispose");
        return data_[index];
    }
    T* data() const { return data_; }
    T* begin() const { return data_; }
    T* end() const { return data_ + length_; }
    std::span<T> AsSpan() const { return {data_, static_cast<size_t>(length_)}; }

    /// Throws std::invalid_argument unless the lengths are equal; nothing is copied then.
    void CopyFrom(std::span<const T> source) const;
    void CopyFrom(const NativeArray& source) const {
        CopyFrom(std::span<const T>(source.AsSpan()));
    }
    void CopyTo(std::span<T> destination) const;
    void CopyTo(const NativeArray& destination) const { CopyTo(destination.AsSpan()); }
    std::vector<T> ToArray() const { return {begin(), end()}; }

    /// Copies `length` records; throws std::out_of_range when either range leaves its array.
    static void Copy(const NativeArray& source, int sourceIndex, const NativeArray& destination,
                     int destinationIndex, int length);

    /// An alias of records start..start+length-1 (asserted to lie inside).
    NativeArray GetSubArray(int start, int length) const;

    /// The same bytes seen as records of U (an alias). Throws std::invalid_argument when the
    /// byte count is not a whole number of U records, as happens with a truncated file.
    template <class U>
    NativeArray<U> Reinterpret() const;

    NativeSlice<T> Slice() const { return NativeSlice<T>(*this); }
    NativeSlice<T> Slice(int start, int length) const {
        return NativeSlice<T>(*this, start, length);
    }

private:
    template <class>
    friend class NativeArray;
    template <class>
    friend class NativeSlice;

    std::shared_ptr<NativeBlock> block_;
    T* data_ = nullptr;
    int length_ = 0;
    Allocator allocator_ = Allocator::Invalid;
};

/// Throws std::invalid_argument with the message the voxel loader reports.
[[noreturn]] void ThrowLengthMismatch();

/// A view of every `stride`-th byte run of a native buffer as records of T: a whole array, a
/// range of it, or one field of each record (SliceWithStride). Keeps the memory alive.
template <class T>
class NativeSlice {
    static_assert(std::is_trivially_copyable_v<T>, "native buffers hold plain records");

public:
    NativeSlice() = default;
    explicit NativeSlice(const NativeArray<T>& array) : NativeSlice(array, 0, array.Length()) {}
    /// Records start..start+length-1 of the array (asserted to lie inside).
    NativeSlice(const NativeArray<T>& array, int start, int length)
        : block_(array.block_),
          base_(reinterpret_cast<std::byte*>(array.data_ + start)),
          length_(length) {
        assert(start >= 0 && length >= 0 && start <= array.Length() - length);
    }

    int Length() const { return length_; }
    /// Bytes from one element to the next.
    int Stride() const { return stride_; }

    T& operator[](int index) const {
        assert(index >= 0 && index < length_ && "native slice index out of range");
        assert(!block_ || !block_->disposed.load(std::memory_order_relaxed));
        return *reinterpret_cast<T*>(base_ + static_cast<ptrdiff_t>(index) * stride_);
    }

    /// The field of type U that lies `offsetBytes` into each element (same stride).
    template <class U>
    NativeSlice<U> SliceWithStride(int offsetBytes) const {
        assert(offsetBytes >= 0 && offsetBytes + static_cast<int>(sizeof(U)) <= stride_);
        NativeSlice<U> s;
        s.block_ = block_;
        s.base_ = base_ + offsetBytes;
        s.length_ = length_;
        s.stride_ = stride_;
        assert(reinterpret_cast<uintptr_t>(s.base_) % alignof(U) == 0 && stride_ % alignof(U) == 0);
        return s;
    }

    /// Element i to destination[i]; throws std::invalid_argument unless the lengths are equal.
    void CopyTo(std::span<T> destination) const {
        if (destination.size() != static_cast<size_t>(length_)) ThrowLengthMismatch();
        for (int i = 0; i < length_; ++i)
            std::memcpy(&destination[static_cast<size_t>(i)], base_ + ptrdiff_t{i} * stride_,
                        sizeof(T));
    }
    void CopyFrom(std::span<const T> source) const {
        if (source.size() != static_cast<size_t>(length_)) ThrowLengthMismatch();
        for (int i = 0; i < length_; ++i)
            std::memcpy(base_ + ptrdiff_t{i} * stride_, &source[static_cast<size_t>(i)], sizeof(T));
    }
    std::vector<T> ToArray() const {
        std::vector<T> out(static_cast<size_t>(length_));
        CopyTo(out);
        return out;
    }

private:
    template <class>
    friend class NativeSlice;

    std::shared_ptr<NativeBlock> block_;
    std::byte* base_ = nullptr;
    int length_ = 0;
    int stride_ = static_cast<int>(sizeof(T));
};

/// Copies `count` elements of `elementSize` bytes, element i from
/// source[sourceOffset + i*sourceStride] to destination[destinationOffset + i*destinationStride].
/// Throws std::out_of_range when any element would reach past either buffer and
/// std::invalid_argument when a stride is shorter than an element; nothing is copied then.
void CopyStrided(std::span<const std::byte> source, size_t sourceOffset, size_t sourceStride,
                 std::span<std::byte> destination, size_t destinationOffset,
                 size_t destinationStride, size_t elementSize, size_t count);

// ---- templates ---------------------------------------------------------------------------

template <class T>
NativeArray<T>::NativeArray(int length, Allocator allocator, NativeArrayOptions options)
    : block_(std::make_shared<NativeBlock>(static_cast<size_t>(length) * sizeof(T))),
      data_(static_cast<T*>(block_->data)),
      length_(length),
      allocator_(allocator) {
    assert(length >= 0);
    assert(allocator != Allocator::Invalid && allocator != Allocator::None);
    if (options == NativeArrayOptions::ClearMemory && data_)
        std::memset(static_cast<void*>(data_), 0, block_->bytes);
}

template <class T>
NativeArray<T>::NativeArray(std::span<const T> source, Allocator allocator)
    : NativeArray(static_cast<int>(source.size()), allocator,
                  NativeArrayOptions::UninitializedMemory) {
    if (!source.empty()) std::memcpy(static_cast<void*>(data_), source.data(), source.size_bytes());
}

template <class T>
void NativeArray<T>::Dispose() {
    if (block_) block_->disposed.store(true, std::memory_order_relaxed);
    block_.reset();
    data_ = nullptr;
    length_ = 0;
}

template <class T>
void NativeArray<T>::CopyFrom(std::span<const T> source) const {
    if (source.size() != static_cast<size_t>(length_)) ThrowLengthMismatch();
    if (!source.empty())
        std::memmove(static_cast<void*>(data_), source.data(), source.size_bytes());
}

template <class T>
void NativeArray<T>::CopyTo(std::span<T> destination) const {
    if (destination.size() != static_cast<size_t>(length_)) ThrowLengthMismatch();
    if (length_ > 0)
        std::memmove(static_cast<void*>(destination.data()), data_, destination.size_bytes());
}

template <class T>
void NativeArray<T>::Copy(const NativeArray& source, int sourceIndex,
                          const NativeArray& destination, int destinationIndex, int length) {
    const auto inside = [](int index, int count, int size) {
        return index >= 0 && count >= 0 && index <= size - count;
    };
    if (!inside(sourceIndex, length, source.Length()) ||
        !inside(destinationIndex, length, destination.Length())) {
        throw std::out_of_range("Copy of " + std::to_string(length) + " records from index " +
                                std::to_string(sourceIndex) + " of " +
                                std::to_string(source.Length()) + " to index " +
                                std::to_string(destinationIndex) + " of " +
                                std::to_string(destination.Length()) + " leaves an array");
    }
    if (length > 0)
        std::memmove(static_cast<void*>(destination.data_ + destinationIndex),
                     source.data_ + sourceIndex, static_cast<size_t>(length) * sizeof(T));
}

template <class T>
NativeArray<T> NativeArray<T>::GetSubArray(int start, int length) const {
    assert(start >= 0 && length >= 0 && start <= length_ - length);
    NativeArray sub = *this;
    sub.data_ = data_ + start;
    sub.length_ = length;
    return sub;
}

template <class T>
template <class U>
NativeArray<U> NativeArray<T>::Reinterpret() const {
    static_assert(std::is_trivially_copyable_v<U>, "native buffers hold plain records");
    const size_t bytes = static_cast<size_t>(length_) * sizeof(T);
    if (bytes % sizeof(U) != 0) {
        throw std::invalid_argument(std::to_string(bytes) + " bytes are not a whole number of " +
                                    std::to_string(sizeof(U)) + "-byte records");
    }
    assert(reinterpret_cast<uintptr_t>(data_) % alignof(U) == 0);
    NativeArray<U> view;
    view.block_ = block_;
    view.data_ = reinterpret_cast<U*>(data_);
    view.length_ = static_cast<int>(bytes / sizeof(U));
    view.allocator_ = allocator_;
    return view;
}

}  // namespace engine
