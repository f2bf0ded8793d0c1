/*
 * Keeps an image as a row-by-row array of colours in memory and reads or writes it by pixel, block
 * or filtered sample. Pixel access first passes CheckReadable, which refuses textures made by name
 * and those whose pixels Apply has dropped. Reinitialize gives such a texture fresh pixels and
 * makes it readable again.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/Debug.h"

namespace engine {

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture(std::max(1, width), std::max(1, height)), format_(format), mipChain_(mipChain) {
    SetName("Texture2D");
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Color::clear);
}

// Leaves the size at 0x0 with no pixels, so pixel calls are refused until Reinitialize succeeds.
Texture2D::Texture2D() : format_(TextureFormat::RGBA32), mipChain_(true), readable_(false) {
    SetName("Texture2D");
}

Texture2D::Texture2D(std::string assetName)
    : format_(TextureFormat::RGBA32), mipChain_(true), readable_(false) {
    path = assetName;
    SetName(std::move(assetName));
}

// Does no range check; callers must wrap or test x and y first. On a 4-wide image (1, 2) gives 2 *
// 4 + 1 = 9.
size_t Texture2D::PixelIndex(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
}

int Texture2D::MipCount() const {
    int levels = 1;
    // Halves the longer side down to 1, rounding down: 5x3 goes 5, 2, 1 and counts 3 levels.
    for (int s = std::max(width_, height_); s > 1; s /= 2)
        ++levels;
    return levels;
}

bool Texture2D::CheckReadable() const {
    if (readable_) return true;
    // The first refusal is logged and later ones stay silent, so a per-pixel loop doesn't flood
    // the log.
    if (!warned_) {
        warned_ = true;
        Debug::LogErrorFormat("Texture {} is not readable; its pixels cannot be used", name());
    }
    return false;
}

Color Texture2D::GetPixel(int x, int y) const {
    // The empty test also keeps a zero width or height away from the remainder below.
    if (!CheckReadable() || pixels_.empty()) return Color::clear;
    auto wrap = [this](int v, int size) {
        if (wrapMode == TextureWrapMode::Clamp) return std::clamp(v, 0, size - 1);
        const int m = v % size;
        // The C++ remainder keeps the sign of v: -1 % 4 is -1, and adding 4 gives column 3.
        return m < 0 ? m + size : m;
    };
    x = wrap(x, width_);
    y = wrap(y, height_);
    return pixels_[PixelIndex(x, y)];
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Pixel centres sit at half steps, hence the 0.5 shift. With width 4, u = 0.5 gives fx = 1.5,
    // an even mix of columns 1 and 2.
    const float fx = u * static_cast<float>(width_) - 0.5f;
    const float fy = v * static_cast<float>(height_) - 0.5f;
    // Floor, not a plain cast, keeps the weight in 0..1 below zero: u = 0 gives fx = -0.5, column
    // -1 and weight 0.5. GetPixel then brings column -1 back into the image.
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    const Color bottom = Color::LerpUnclamped(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    const Color top = Color::LerpUnclamped(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    if (!CheckReadable()) return;
    // Writes outside the image are dropped without a log, whereas GetPixel maps such coordinates
    // inside.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[PixelIndex(x, y)] = color;
}

void Texture2D::SetPixels(std::span<const Color> colors) {
    if (!CheckReadable()) return;
    if (colors.size() != pixels_.size()) {
        Debug::LogErrorFormat("Texture {}: {} colours given for {} pixels", name(), colors.size(),
                              pixels_.size());
        return;
    }
    pixels_.assign(colors.begin(), colors.end());
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight,
                          std::span<const Color> colors) {
    if (!CheckReadable()) return;
    // Everything is checked before the first write, so a refused block changes nothing. On a
    // 4-wide image, x = 3 with blockWidth 2 reaches 5 and is refused.
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width_ ||
        y + blockHeight > height_ ||
        colors.size() != static_cast<size_t>(blockWidth) * static_cast<size_t>(blockHeight)) {
        Debug::LogErrorFormat(
            "Texture {}: block at ({}, {}) of {}x{} with {} colours does not fit the {}x{} image",
            name(), x, y, blockWidth, blockHeight, colors.size(), width_, height_);
        return;
    }
    for (int j = 0; j < blockHeight; ++j) {
        for (int i = 0; i < blockWidth; ++i) {
            // Colours are packed by the block's own width, not the image's: in a 2-wide block, i =
            // 1 and j = 1 reads colours[3].
            pixels_[PixelIndex(x + i, y + j)] =
                colors[static_cast<size_t>(j) * static_cast<size_t>(blockWidth) +
                       static_cast<size_t>(i)];
        }
    }
}

// An empty result means a refused call or a block of zero area.
std::vector<Color> Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight) const {
    std::vector<Color> out;
    if (!CheckReadable()) return out;
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width_ ||
        y + blockHeight > height_) {
        Debug::LogErrorFormat("Texture {}: block at ({}, {}) of {}x{} lies outside the {}x{} image",
                              name(), x, y, blockWidth, blockHeight, width_, height_);
        return out;
    }
    out.reserve(static_cast<size_t>(blockWidth) * static_cast<size_t>(blockHeight));
    for (int j = 0; j < blockHeight; ++j) {
        for (int i = 0; i < blockWidth; ++i)
            out.push_back(pixels_[PixelIndex(x + i, y + j)]);
    }
    return out;
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
    ++applyCount_;
    if (makeNoLongerReadable) {
        readable_ = false;
        pixels_.clear();
        // Clearing alone keeps the capacity; this asks the vector to give the memory back.
        pixels_.shrink_to_fit();
    }
}

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
    // Refused before any field changes, so a failed call leaves the old image whole.
    if (width < 1 || height < 1) {
        Debug::LogErrorFormat("Texture {}: size {}x{} refused", name(), width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    mipChain_ = mipChain;
    readable_ = true;
    // Earlier pixels are discarded, not scaled; the new image starts out clear.
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color::clear);
    return true;
}

namespace {

std::unique_ptr<Texture2D> SolidTexture(std::string name, const Color& color) {
    auto tex = std::make_unique<Texture2D>(4, 4);
    tex->SetName(std::move(name));
    // The count must equal the 4x4 size above, or SetPixels refuses the fill.
    std::vector<Color> pixels(16, color);
    tex->SetPixels(pixels);
    return tex;
}

}  // namespace

// Built on first call and then shared, so a change made through this pointer shows for every user.
// The static keeps ownership; callers must not delete it.
Texture2D* Texture2D::whiteTexture() {
    static const std::unique_ptr<Texture2D> t = SolidTexture("White", Color::white);
    return t.get();
}

Texture2D* Texture2D::blackTexture() {
    static const std::unique_ptr<Texture2D> t = SolidTexture("Black", Color::black);
    return t.get();
}

}  // namespace engine
