/*
 * Ties a drawable element to its surroundings in the hierarchy: it finds the canvas it belongs to
 * and decides whether a screen point hits it. Both walk from the object itself up through its
 * parents.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UISystem.h"

namespace engine {

ROLVEX_REFLECT(Graphic, Behaviour, color, raycastTarget);

void Graphic::Awake() {
    UISystem::EnsureRectTransform(gameObject());
    UISystem::Install();
}

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

// A disabled canvas is passed over, and the search goes on to the one above it.
Canvas* Graphic::canvas() const {
    for (Transform* t = transform(); t; t = t->parent()) {
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>()) {
            if (c->isActiveAndEnabled()) return c;
        }
    }
    return nullptr;
}

bool Graphic::IsDrawn() const {
    return isActiveAndEnabled() && canvas() != nullptr;
}

// Every enabled mask on the way up must contain the point, so nested masks intersect.
// raycastTarget is not consulted here.
bool Graphic::Raycast(const Vector2& screenPoint) const {
    const RectTransform* rt = rectTransform();
    if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint)) return false;
    if (!CanvasGroup::AllowsRaycasts(gameObject())) return false;
    for (Transform* t = transform(); t; t = t->parent()) {
        for (Mask* m : t->gameObject()->GetComponents<Mask>()) {
            if (m->isActiveAndEnabled() && !m->Contains(screenPoint)) return false;
        }
    }
    return true;
}

}  // namespace engine
