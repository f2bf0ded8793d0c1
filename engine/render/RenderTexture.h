#pragma once

#include "engine/render/Texture.h"

namespace engine {

enum class RenderTextureFormat { ARGB32, Depth, ARGBHalf, RFloat, Default };

/// An image cameras draw into. Headless, Create only marks it as made.
class RenderTexture : public Texture {
public:
    /// Sizes are clamped to at least 1 pixel. depth is the depth buffer's bits (0, 16, 24, 32).
    RenderTexture(int width, int height, int depth,
                  RenderTextureFormat format = RenderTextureFormat::Default);

    /// Changing the size of a created texture releases it first, as a GPU copy would be.
    void SetSize(int width, int height);
    int depth() const { return depth_; }
    void SetDepth(int bits) { depth_ = bits; }
    RenderTextureFormat format() const { return format_; }
    int antiAliasing = 1;

    /// Makes the GPU copy; true when it exists afterwards.
    bool Create();
    void Release();
    bool IsCreated() const { return created_; }

    /// The texture drawing goes to when no camera names one; null for the screen.
    static RenderTexture* active() { return active_.get(); }
    static void SetActive(RenderTexture* texture) { active_ = texture; }

private:
    int depth_;
    RenderTextureFormat format_;
    bool created_ = false;
    static inline Ref<RenderTexture> active_;
};

}  // namespace engine
