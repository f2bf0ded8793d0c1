#pragma once

#include "engine/render/Sprite.h"
#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// A sprite (or a plain colour when it has none) drawn over the element's rectangle.
/// A filled image shows only fillAmount of itself, by fillMethod from fillOrigin.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Ref<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    /// Which edge or corner the fill starts from (0 = left/bottom, per method).
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    /// 0..1.
    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1; NaN reads as 0.
    void SetFillAmount(float value);

private:
    float fillAmount_ = 1;
};

}  // namespace engine
