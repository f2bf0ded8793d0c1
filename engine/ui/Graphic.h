#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class Canvas;
class RectTransform;

/// Something a canvas draws: a coloured rectangle that pointer rays can hit.
class Graphic : public Behaviour {
public:
    Color color = Color::white;
    /// Pointer rays stop at this graphic (and its object receives the events).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    /// The nearest enabled canvas above this graphic; null when it sits in none.
    Canvas* canvas() const;
    /// Drawn this frame: active, enabled, inside an enabled canvas.
    bool IsDrawn() const;
    /// The screen point (pixels, origin bottom-left) is inside the rectangle, no mask
    /// above clips it away and no canvas group above lets rays through.
    bool Raycast(const Vector2& screenPoint) const;

protected:
    /// Gives the object a RectTransform; a subclass that has its own Awake calls this one.
    void Awake() override;
};

}  // namespace engine
