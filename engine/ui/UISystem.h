#pragma once

#include "engine/math/Vector2.h"

namespace engine {

class GameObject;
class RectTransform;

/// The user-interface area's place in the frame. Each frame, in the UI-events phase:
/// rectangles and layouts are brought up to date, then the current event system
/// turns this frame's pointer input into events, then the pointer over 3D colliders
/// is updated. Before the OnGUI pass layouts are updated again (so what is drawn
/// includes this frame's changes) and the immediate-mode GUI starts its frame.
class UISystem {
public:
    /// Adds the frame hooks once; every UI component calls it, so callers need not.
    static void Install();

    /// Screen size in pixels that screen-space canvases fill and GUI coordinates use.
    static Vector2 ScreenSize();

    /// Gives the object a RectTransform in place of its plain transform (keeping pose
    /// and hierarchy) unless it has one.
    static RectTransform* EnsureRectTransform(GameObject* go);

    /// Rectangles of every canvas placed, then every layout group and size fitter
    /// rebuilt, parents' sizes before children's positions.
    static void UpdateCanvases();
};

}  // namespace engine
