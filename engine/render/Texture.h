#pragma once

#include <string>

#include "engine/scene/Object.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror, MirrorOnce };

/// Base of every image asset. Headless there is no GPU copy; the fields are what a
/// window front end would upload with. Made directly, it is a handle to an image
/// asset by name.
class Texture : public Object {
public:
    Texture() = default;

    /// Pixels.
    int width() const { return width_; }
    int height() const { return height_; }

    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    /// 0..16; 1 is off.
    int anisoLevel = 1;
    /// Asset path or handle name the texture was made from; empty for run-time textures.
    std::string path;

    /// The limits anisotropic filtering is held to when it is forced on everywhere
    /// (QualitySettings::anisotropicFiltering); values are clamped to 0..16.
    static void SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax);
    static int globalAnisotropicMin() { return globalAnisoMin_; }
    static int globalAnisotropicMax() { return globalAnisoMax_; }

protected:
    Texture(int width, int height) : width_(width), height_(height) {}
    int width_ = 0;
    int height_ = 0;

private:
    static inline int globalAnisoMin_ = 1;
    static inline int globalAnisoMax_ = 16;
};

}  // namespace engine
