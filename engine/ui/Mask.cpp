/*
 * Registers the mask's one option, asks for a rectangle when the component wakes, and tests screen
 * points against that rectangle.
 */
#include "engine/ui/Mask.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UISystem.h"

namespace engine {

ROLVEX_REFLECT(Mask, Behaviour, showMaskGraphic);

void Mask::Awake() {
    UISystem::EnsureRectTransform(gameObject());
}

RectTransform* Mask::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

bool Mask::Contains(const Vector2& screenPoint) const {
    const RectTransform* rt = rectTransform();
    // Without a RectTransform the answer is false: no point counts as inside.
    return rt && RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint);
}

}  // namespace engine
