#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {
class Camera;
}

/// Turns the chest along the camera's view while `aiming` is set (by scene data;
/// nothing in the game sets it).
class AimScript : public engine::Behaviour {
public:
    /// The chest bone.
    engine::Ref<engine::Transform> chest;
    bool aiming = false;
    /// The chest's forward (set) or right (unset) serves as the up hint of its turn.
    bool Up = false;
    /// The main camera, taken at start.
    engine::Ref<engine::Camera> cam;

protected:
    void Start() override;
    void LateUpdate() override;
};
