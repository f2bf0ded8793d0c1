#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

/// Spins an object after a delay, its spin easing towards a target.
class RotateObject : public engine::Behaviour {
public:
    /// Degrees per frame about the object's own axes: the spin it eases towards.
    engine::Vector3 RotateOffset;
    /// Degrees per frame: the spin now.
    engine::Vector3 RotateMulti;
    /// Seconds after creation before it starts.
    float m_delay = 0;
    /// Game time of creation.
    float m_Time = 0;

protected:
    void Awake() override;
    void Update() override;
};
