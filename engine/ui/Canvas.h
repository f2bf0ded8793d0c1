#pragma once

#include <vector>

#include "engine/math/Vector2.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

/// The root of a user-interface tree. A screen-space canvas on a root object sizes
/// its own rectangle to the screen (divided by scaleFactor) and scales it back up,
/// so its elements' world coordinates are screen pixels, origin bottom-left.
/// Screen-space-camera canvases are laid out the same way (there is no camera plane
/// headless); world-space canvases keep the rectangle they are given and take no
/// pointer hits.
class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// Higher draws on top and is hit first.
    int sortingOrder = 0;
    /// A nested canvas draws by its own sortingOrder instead of its parent's.
    bool overrideSorting = false;
    /// Canvas units to screen pixels; must be above 0.
    float scaleFactor = 1;

    RectTransform* rectTransform() const;
    /// The root canvas of this one (itself when it is a root).
    Canvas* rootCanvas() const;
    bool isRootCanvas() const;
    /// The outermost enabled canvas of an active object at or above `t`; null when there
    /// is none (or `t` is null).
    static Canvas* OutermostAbove(const Transform* t);
    /// Its sorting order as drawing sees it: its own when a root or overriding,
    /// else that of the canvas it sits in.
    int renderOrder() const;

    /// Screen size in pixels that screen-space canvases fill.
    static Vector2 ScreenSize();
    /// Brings every canvas's rectangles and layouts up to date now.
    static void ForceUpdateCanvases();
    /// Enabled canvases of active objects, in creation order (instance ids).
    static std::vector<Canvas*> AllCanvases();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RectTransform;
    /// Fits the rectangle of a root screen-space canvas to the screen.
    void DriveRect();
    bool Drives() const;
};

}  // namespace engine
