/*
 * Combines the settings of nested canvas groups by walking from an object up through its parents.
 * The two yes-or-no questions stop at the first group that refuses, while the alpha multiplies
 * through. A null object has no groups, so it is allowed and has alpha 1.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {

ROLVEX_REFLECT(CanvasGroup, Behaviour, alpha, interactable, blocksRaycasts, ignoreParentGroups);

namespace {

// Calls f on each enabled group from the object up, until f says stop or a group
// ignores its parents.
template <class F>
void Walk(const GameObject* go, F&& f) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        bool last = false;
        for (const auto& c : t->gameObject()->components()) {
            auto g = dynamic_cast<const CanvasGroup*>(c.get());
            if (!g || !g->isActiveAndEnabled()) continue;
            if (!f(*g)) return;
            // Only noted here, so that further groups on the same object still count before the
            // walk ends.
            last = last || g->ignoreParentGroups;
        }
        if (last) return;
    }
}

}  // namespace

bool CanvasGroup::AllowsRaycasts(const GameObject* go) {
    bool allowed = true;
    Walk(go, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts; });
    return allowed;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
    bool allowed = true;
    Walk(go, [&](const CanvasGroup& g) { return allowed = g.interactable; });
    return allowed;
}

float CanvasGroup::GroupAlpha(const GameObject* go) {
    float a = 1;
    Walk(go, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

}  // namespace engine
