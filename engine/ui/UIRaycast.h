#pragma once

#include <vector>

#include "engine/math/Vector2.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Graphic;

/// Drawing order and pointer hits of the screen-space user interface.
///
/// Canvases draw by their render order (sortingOrder; a nested canvas uses its
/// parent's unless it overrides sorting), equal orders in creation order. Inside a
/// canvas a parent draws before its children and children in sibling order, so
/// later siblings and deeper children are on top.
struct UIRaycast {
    /// Every drawn graphic of the screen-space canvases, bottom first.
    static std::vector<Graphic*> DrawnGraphics();
    /// The graphics under the point that take pointer rays (active, enabled,
    /// raycastTarget, not under a canvas group that lets rays through, inside the
    /// rectangle and every mask above), topmost first.
    static std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint);
    /// The topmost of RaycastAll; invalid when nothing is hit.
    static RaycastResult RaycastTop(const Vector2& screenPoint);
};

}  // namespace engine
