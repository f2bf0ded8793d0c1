#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

/// One stage of a plant's growth: the model it shows, how long it lasts, and how the
/// plant grows, shrinks or turns meanwhile.
class PlantStageClass : public engine::Behaviour {
public:
    enum class Action { Grow = 0, Decrease = 1 };
    enum class Rotation { None = 0, Rotate = 1, Billboard = 2 };

    /// Seconds the stage lasts.
    float GrowTime = 0;
    /// The stage's model.
    engine::Ref<engine::GameObject> GrowGO;
    /// Scale units per second.
    float GrowSpeed = 0;
    /// The axes of the plant's scale that change.
    bool X = true;
    bool Y = true;
    bool Z = true;
    Action actions = Action::Grow;
    Rotation rotations = Rotation::None;
    /// Degrees per second about the plant's own axes, for Rotate.
    engine::Vector3 RotationSpeed;
};
