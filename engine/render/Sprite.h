#pragma once

#include <memory>
#include <string>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Object.h"

namespace engine {

class Texture2D;

/// A rectangle of a texture drawn as a 2D image.
class Sprite : public Object {
public:
    /// A handle to a sprite asset by name (named afterwards), without a texture.
    Sprite() = default;
    /// rect is in the texture's pixels; pivot is normalised to the rect (0.5, 0.5 the
    /// centre). The caller owns the sprite; the texture must outlive it to be drawn.
    static std::unique_ptr<Sprite> Create(Texture2D* texture, const Rect& rect,
                                          const Vector2& pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100);

    Texture2D* texture() const { return texture_.get(); }
    const Rect& rect() const { return rect_; }
    /// Pixels from the rect's bottom left.
    Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    /// Asset path the sprite was made from; empty for run-time sprites.
    std::string path;

private:
    Ref<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_ = 100;
};

}  // namespace engine
