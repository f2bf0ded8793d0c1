/*
 * Builds sprites from a texture, a pixel rect and a normalised pivot.
 */
#include "engine/render/Sprite.h"

#include "engine/render/Texture2D.h"

namespace engine {

std::unique_ptr<Sprite> Sprite::Create(Texture2D* texture, const Rect& rect, const Vector2& pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_unique<Sprite>();
    if (texture) s->SetName(texture->name());
    s->texture_ = texture;
    s->rect_ = rect;
    s->pivot_ = pivot;
    // Zero, negative and NaN scales become 100, so the stored value is above zero.
    s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return s;
}

}  // namespace engine
