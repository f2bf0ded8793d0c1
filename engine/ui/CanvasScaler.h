#pragma once

#include "engine/math/Vector2.h"
#include "engine/scene/Behaviour.h"

namespace engine {

/// Sets its canvas's scaleFactor from the screen each frame: a constant factor, or
/// scaled so that a reference resolution fills the screen (by width, by height or
/// between the two, geometrically, by matchWidthOrHeight).
class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    /// ConstantPixelSize: the factor; above 0.
    float scaleFactor = 1;
    /// ScaleWithScreenSize: the resolution the layout was made for, pixels.
    Vector2 referenceResolution{800, 600};
    /// 0 follows the width, 1 the height.
    float matchWidthOrHeight = 0;

    /// The factor for a screen of this size.
    float FactorFor(const Vector2& screen) const;
    /// Writes the factor into the canvas on this object now.
    void Apply();
};

}  // namespace engine
