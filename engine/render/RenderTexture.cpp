/*
 * Keeps a render texture's size and created flag in step: sizes are raised to at least 1, and a
 * real size change clears the flag until Create runs again.
 */
#include "engine/render/RenderTexture.h"

#include "engine/scene/Runtime.h"

#include <algorithm>

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Texture(std::max(1, width), std::max(1, height)), depth_(depth), format_(format) {
    SetName("RenderTexture");
}

void RenderTexture::SetSize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // Compared after clamping, so SetSize(0, 0) on a 1x1 texture leaves it created.
    if (width == width_ && height == height_) return;
    Release();
    width_ = width;
    height_ = height;
}

bool RenderTexture::Create() {
    created_ = true;
    return created_;
}

void RenderTexture::Release() {
    created_ = false;
}

namespace {
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("RenderTexture", [] { RenderTexture::SetActive(nullptr); });
}  // namespace

}  // namespace engine
