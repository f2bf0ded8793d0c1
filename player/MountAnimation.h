#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {
class Animator;
class Renderer;
}  // namespace engine
class Mount;

/// Drives a mount's animator from its rider: forward speed, swimming and death.
/// Runs only while `rend` is drawn.
class MountAnimation : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<Mount> mount;
    engine::Ref<engine::Renderer> rend;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    int idDirZ_ = 0, idSwimming_ = 0, idDead_ = 0;
};
