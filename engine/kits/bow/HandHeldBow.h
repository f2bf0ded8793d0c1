#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Coroutine.h"

namespace engine {

class Animator;

/// A bow in someone's hand. Given the user's animator and pull hand it draws, aims
/// along the main camera's view (its own forward without a camera) and looses one
/// arrow from the pull hand. The arrow is told "Loosed" once it faces its flight.
class HandHeldBow : public Behaviour {
public:
    /// The arrow template.
    Ref<GameObject> arrow;
    /// Seconds from the start of the draw to the release.
    float drawTime = 0.5f;

    /// Starts a draw; ignored while one runs or without an arrow. The animator's bool
    /// "Draw" is set for the draw and its trigger "Release" fires at the release.
    void Shoot(Animator* userAnimator, Transform* pullHand);
    bool isDrawing() const { return drawing_; }
    /// Where an arrow released now would fly.
    Vector3 AimDirection() const;

private:
    Coroutine Draw(Ref<Animator> userAnimator, Ref<Transform> pullHand);

    bool drawing_ = false;
};

}  // namespace engine
