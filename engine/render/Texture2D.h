#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace engine {

enum class TextureFormat { Alpha8, RGB24, RGBA32, ARGB32, RGBAFloat, R8, RFloat, DXT1, DXT5 };

/// A 2D image with its pixels on the CPU side. A texture made by name only (an asset
/// reference that hasn't been read) has no pixels and is not readable.
class Texture2D : public Texture {
public:
    /// Sizes below 1 are raised to 1. Pixels start transparent black.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32,
              bool mipChain = true);
    /// A handle to an image asset (named afterwards); no pixels until read.
    Texture2D();
    explicit Texture2D(std::string assetName);

    TextureFormat format() const { return format_; }
    int mipmapCount() const { return mipChain_ ? MipCount() : 1; }
    bool isReadable() const { return readable_; }

    /// Outside the image the wrap mode decides: Clamp takes the nearest edge pixel,
    /// the others repeat. Clear on an unreadable texture (logged once).
    Color GetPixel(int x, int y) const;
    /// Bilinear read at u, v in 0..1.
    Color GetPixelBilinear(float u, float v) const;
    /// Pixels outside the image are ignored.
    void SetPixel(int x, int y, const Color& color);
    /// Row by row from the bottom left.
    const std::vector<Color>& GetPixels() const { return pixels_; }
    /// Refused (logged) unless there is exactly one colour per pixel.
    void SetPixels(std::span<const Color> colors);
    /// A block of blockWidth x blockHeight from (x, y); refused when it leaves the image
    /// or the colour count is wrong.
    void SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color> colors);
    std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;

    /// Hands the pixel changes to the GPU copy; headless it counts the calls.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    int applyCount() const { return applyCount_; }
    /// New size and format; the pixels start transparent black again.
    bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);
    bool Reinitialize(int width, int height) {
        return Reinitialize(width, height, format_, mipChain_);
    }

    /// Shared 4x4 textures that live for the whole run.
    static Texture2D* whiteTexture();
    static Texture2D* blackTexture();

private:
    int MipCount() const;
    bool CheckReadable() const;
    /// (x, y) inside the image.
    size_t PixelIndex(int x, int y) const;

    TextureFormat format_;
    bool mipChain_;
    bool readable_ = true;
    std::vector<Color> pixels_;
    int applyCount_ = 0;
    mutable bool warned_ = false;
};

}  // namespace engine
