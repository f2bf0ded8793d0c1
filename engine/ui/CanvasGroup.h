#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {

class GameObject;

/// Settings for a whole subtree of the interface: a fading window, a drag ghost that
/// must not catch the pointer, a panel whose buttons are switched off together.
/// Groups nest: a subtree is interactable or hit only when every enabled group above
/// it allows it, up to one that ignores its parents' groups.
class CanvasGroup : public Behaviour {
public:
    /// 0..1; multiplies the alpha of everything below (the front end applies it).
    float alpha = 1;
    /// Selectables below work only while true.
    bool interactable = true;
    /// Graphics below take pointer rays only while true.
    bool blocksRaycasts = true;
    /// This group's settings are final; groups above it don't count.
    bool ignoreParentGroups = false;

    /// Whether the groups above the object (itself included) let it take rays, let it
    /// be interacted with, and the alpha they give it.
    static bool AllowsRaycasts(const GameObject* go);
    static bool AllowsInteraction(const GameObject* go);
    static float GroupAlpha(const GameObject* go);
};

}  // namespace engine
