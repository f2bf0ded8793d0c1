#pragma once

#include "engine/scene/Behaviour.h"

/// The body's inverse-kinematics settings the look switches between its view modes.
class IKHandling : public engine::Behaviour {
public:
    /// The body turns with the look-at target (forced look); off in free look so the
    /// head turns alone.
    bool lookAtBodyWeightActive = true;
};
