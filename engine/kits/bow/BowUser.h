#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {

class Animator;

/// On whoever draws a bow: the animator that plays the draw and the hand that pulls
/// the string.
class BowUser : public Behaviour {
public:
    Ref<Animator> animator;
    Ref<Transform> pullHand;
};

}  // namespace engine
