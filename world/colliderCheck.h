#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {
class Collider;
class Renderer;
}  // namespace engine

/// A breakable container (a crate, a barrel): broken, it leaves its remains and
/// stays hidden and without collider for the rest of the scene.
class colliderCheck : public engine::Behaviour {
public:
    /// The broken remains.
    engine::Ref<engine::GameObject> crushPrefab;
    engine::Ref<engine::Renderer> rend;
    engine::Ref<engine::Collider> collide;

    /// Breaks it; wired to an event in the scene.
    void KillSelf();

protected:
    void DeclareMessages(engine::MessageTable& t) const override;
};
