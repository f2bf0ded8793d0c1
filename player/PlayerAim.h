#pragma once

#include "engine/scene/Behaviour.h"

/// Pitch operations on an aim pivot, for scene bindings.
class PlayerAim : public engine::Behaviour {
public:
    /// Lowers the pivot's world pitch (Euler x) by `amount` degrees.
    void SetRotation(float amount);
    /// The pivot's pitch in degrees, -180..180.
    float GetAngle() const;
    /// A pitch in degrees (0..360) as GetAngle reports it.
    static float CheckAngle(float value);
};
