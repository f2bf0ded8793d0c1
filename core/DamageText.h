#pragma once

#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

/// A number that rises from where it starts and fades, then goes away.
class DamageText : public engine::Behaviour {
public:
    engine::Vector3 start;
    engine::Vector3 end;
    /// Over 0..1 of `time`: how far along the way, and how faded.
    engine::AnimationCurve acMove;
    engine::AnimationCurve acAlpha;
    /// Seconds.
    float time = 2;

protected:
    void Start() override;
    void Update() override;

private:
    float elapsed_ = 0;
};
