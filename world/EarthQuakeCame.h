#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

/// Shakes the main camera about its resting place for a while, then puts it back.
class EarthQuakeCame : public engine::Behaviour {
public:
    /// Metres: radius of the random offset.
    float power = 0.7f;
    /// Seconds of shaking left.
    float duration = 1;
    /// How fast `duration` runs down per second.
    float slowDownAmount = 1;
    /// The main camera's transform, taken at start and by each shake.
    engine::Ref<engine::Transform> camera;
    bool shouldShake = false;
    /// The camera's local position at rest.
    engine::Vector3 startPosition;
    /// `duration` as it was before the shake, restored after it.
    float initialDuration = 0;

    /// Starts a shake; wired to an event in the scene.
    void ShakeCam();

protected:
    void Start() override;
    void Update() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    void TakeCamera();
};
