#pragma once

#include "engine/math/Vector2.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class RectTransform;

/// Clips everything below it (and its own graphic) to its rectangle, for drawing and
/// for pointer hits alike.
class Mask : public Behaviour {
public:
    /// Draw the mask's own graphic; the clipping applies either way.
    bool showMaskGraphic = true;

    RectTransform* rectTransform() const;
    /// The screen point lies inside the clipping rectangle.
    bool Contains(const Vector2& screenPoint) const;

protected:
    void Awake() override;
};

}  // namespace engine
