/*
 * Keeps two- and three-dimensional grids in one contiguous heap block each, reachable by checked
 * index or as a flat run of size() values through data(). The block's length equals the product of
 * the dimensions, and whole-grid copy, fill and comparison depend on that. Copying duplicates the
 * cells, while moving hands over the block and leaves the source with zero dimensions. Index
 * checks are asserts, so in builds with NDEBUG staying in range is up to the caller.
 */
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>

namespace engine {

/// A dense rows × columns grid. Terrain grids (heights, holes, detail layers) are
/// always laid out as [z][x]: the row is the sample's z index, the column its x
/// index, so `grid(z, x)` and `grid[z][x]` address the same cell. A window read at
/// (xBase, yBase) has width() = columns along x and height() = rows along z.
template <class T>
class Array2D {
public:
    Array2D() = default;
    // Negative dimensions count as 0. A grid of size 0 made here still holds a zero-length block,
    // whereas a default-constructed one holds null.
    Array2D(int rows, int columns, T fill = T{})
        : rows_(std::max(rows, 0)), columns_(std::max(columns, 0)) {
        data_ = std::make_unique<T[]>(size());
        std::fill_n(data_.get(), size(), fill);
    }
    // The delegated constructor sets the dimensions and allocates the block, so the copy has room
    // for size() cells.
    Array2D(const Array2D& other) : Array2D(other.rows_, other.columns_) {
        std::copy_n(other.data_.get(), size(), data_.get());
    }
    Array2D(Array2D&& other) noexcept
        : rows_(other.rows_), columns_(other.columns_), data_(std::move(other.data_)) {
        // The source's pointer is null after the move, so its dimensions must drop to 0 as well;
        // otherwise Fill or a copy of it would run over a null block.
        other.rows_ = other.columns_ = 0;
    }
    Array2D& operator=(const Array2D& other) {
        // The copy is complete before it is moved in, so an allocation that throws leaves this
        // grid as it was.
        if (this != &other) *this = Array2D(other);
        return *this;
    }
    Array2D& operator=(Array2D&& other) noexcept {
        rows_ = other.rows_;
        columns_ = other.columns_;
        data_ = std::move(other.data_);
        other.rows_ = other.columns_ = 0;
        return *this;
    }

    /// Rows (z).
    int rows() const { return rows_; }
    /// Columns (x).
    int columns() const { return columns_; }
    int width() const { return columns_; }
    int height() const { return rows_; }
    /// Dimension 0 is the rows (z), 1 the columns (x).
    int GetLength(int dimension) const { return dimension == 0 ? rows_ : columns_; }
    // Each factor is widened before the product, which could overflow an int: 50000 × 50000 is 2.5
    // billion.
    size_t size() const { return static_cast<size_t>(rows_) * static_cast<size_t>(columns_); }
    bool empty() const { return size() == 0; }

    T& operator()(int row, int column) {
        assert(row >= 0 && row < rows_ && column >= 0 && column < columns_);
        // Rows lie one after another: with 3 columns, cell (2, 1) is element 2 * 3 + 1 = 7.
        return data_[static_cast<size_t>(row) * columns_ + column];
    }
    const T& operator()(int row, int column) const {
        assert(row >= 0 && row < rows_ && column >= 0 && column < columns_);
        return data_[static_cast<size_t>(row) * columns_ + column];
    }
    /// Row pointer, so that `grid[z][x]` reads like the C# form.
    T* operator[](int row) {
        // Just the row can be checked here. The caller applies the column to the raw pointer,
        // where a column that is too large runs on into the next row.
        assert(row >= 0 && row < rows_);
        return data_.get() + static_cast<size_t>(row) * columns_;
    }
    const T* operator[](int row) const {
        assert(row >= 0 && row < rows_);
        return data_.get() + static_cast<size_t>(row) * columns_;
    }

    // Null for a default-constructed or moved-from grid.
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    void Fill(const T& value) { std::fill_n(data_.get(), size(), value); }

    friend bool operator==(const Array2D& a, const Array2D& b) {
        // The shapes are compared first, so std::equal gets two blocks of the same length and a 2
        // × 3 grid differs from a 3 × 2 one with the same values.
        return a.rows_ == b.rows_ && a.columns_ == b.columns_ &&
               std::equal(a.data_.get(), a.data_.get() + a.size(), b.data_.get());
    }

private:
    int rows_ = 0;
    int columns_ = 0;
    std::unique_ptr<T[]> data_;
};

/// A dense grid of [z][x][layer] values: alphamap windows, one weight per layer.
template <class T>
class Array3D {
public:
    Array3D() = default;
    Array3D(int rows, int columns, int layers, T fill = T{})
        : rows_(std::max(rows, 0)), columns_(std::max(columns, 0)), layers_(std::max(layers, 0)) {
        data_ = std::make_unique<T[]>(size());
        std::fill_n(data_.get(), size(), fill);
    }
    Array3D(const Array3D& other) : Array3D(other.rows_, other.columns_, other.layers_) {
        std::copy_n(other.data_.get(), size(), data_.get());
    }
    Array3D(Array3D&& other) noexcept
        : rows_(other.rows_),
          columns_(other.columns_),
          layers_(other.layers_),
          data_(std::move(other.data_)) {
        // As in Array2D, all dimensions go to 0 with the pointer, so size() matches the missing
        // block.
        other.rows_ = other.columns_ = other.layers_ = 0;
    }
    Array3D& operator=(const Array3D& other) {
        if (this != &other) *this = Array3D(other);
        return *this;
    }
    Array3D& operator=(Array3D&& other) noexcept {
        rows_ = other.rows_;
        columns_ = other.columns_;
        layers_ = other.layers_;
        data_ = std::move(other.data_);
        other.rows_ = other.columns_ = other.layers_ = 0;
        return *this;
    }

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int layers() const { return layers_; }
    /// Dimension 0 is the rows (z), 1 the columns (x), 2 the layers.
    int GetLength(int dimension) const {
        return dimension == 0 ? rows_ : (dimension == 1 ? columns_ : layers_);
    }
    // One zero dimension makes the whole grid empty, for example the weights of a terrain with no
    // layers.
    size_t size() const {
        return static_cast<size_t>(rows_) * static_cast<size_t>(columns_) *
               static_cast<size_t>(layers_);
    }
    bool empty() const { return size() == 0; }

    T& operator()(int row, int column, int layer) { return data_[Index(row, column, layer)]; }
    const T& operator()(int row, int column, int layer) const {
        return data_[Index(row, column, layer)];
    }

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    void Fill(const T& value) { std::fill_n(data_.get(), size(), value); }

    friend bool operator==(const Array3D& a, const Array3D& b) {
        return a.rows_ == b.rows_ && a.columns_ == b.columns_ && a.layers_ == b.layers_ &&
               std::equal(a.data_.get(), a.data_.get() + a.size(), b.data_.get());
    }

private:
    size_t Index(int row, int column, int layer) const {
        assert(row >= 0 && row < rows_ && column >= 0 && column < columns_ && layer >= 0 &&
               layer < layers_);
        // The layer index runs fastest, so the weights of one cell lie side by side. With 4
        // columns and 3 layers, (1, 2, 1) is element (1 * 4 + 2) * 3 + 1 = 19.
        return (static_cast<size_t>(row) * columns_ + column) * layers_ + layer;
    }

    int rows_ = 0;
    int columns_ = 0;
    int layers_ = 0;
    std::unique_ptr<T[]> data_;
};

}  // namespace engine
