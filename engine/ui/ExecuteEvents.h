#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

/// Finds and calls event handlers on scene objects. A handler counts when its
/// component is enabled on an active object; every such component of the object is
/// called, in the order they were added, each guarded so that one that throws is
/// logged and the others still run.
struct ExecuteEvents {
    template <class Handler>
    static bool CanHandle(const GameObject* go) {
        if (!go || !go->activeInHierarchy()) return false;
        for (const auto& c : go->components()) {
            if (Counts<Handler>(c.get())) return true;
        }
        return false;
    }

    /// The object itself or the nearest parent with a handler of the kind; null if none.
    template <class Handler>
    static GameObject* GetEventHandler(GameObject* go) {
        for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
            if (CanHandle<Handler>(t->gameObject())) return t->gameObject();
        }
        return nullptr;
    }

    /// Calls `call(Handler&)` on each handler of the object; false when it has none.
    template <class Handler, class F>
    static bool Execute(GameObject* go, F&& call) {
        if (!go || !go->alive()) return false;
        std::vector<Ref<Component>> found;
        for (const auto& c : go->components()) {
            if (Counts<Handler>(c.get())) found.emplace_back(c.get());
        }
        for (const auto& ref : found) {
            Component* c = ref.get();
            if (!c || !Counts<Handler>(c)) continue;
            Handler* h = dynamic_cast<Handler*>(c);
            Runtime::Guard([&] { call(*h); });
        }
        return !found.empty();
    }

    /// Execute on the object or the nearest parent that handles the kind; returns the
    /// object that handled it, or null.
    template <class Handler, class F>
    static GameObject* ExecuteHierarchy(GameObject* go, F&& call) {
        GameObject* target = GetEventHandler<Handler>(go);
        if (target) Execute<Handler>(target, std::forward<F>(call));
        return target;
    }

private:
    template <class Handler>
    static bool Counts(Component* c) {
        if (!c || !c->alive() || !dynamic_cast<Handler*>(c)) return false;
        if (auto b = dynamic_cast<SwitchableComponent*>(c)) return b->isActiveAndEnabled();
        return c->gameObject()->activeInHierarchy();
    }
};

}  // namespace engine
