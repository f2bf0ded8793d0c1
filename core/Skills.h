#pragma once

#include "engine/scene/Behaviour.h"

/// A character's skills, casting and buffs.
class Skills : public engine::Behaviour {
public:
    /// Set while a blow on this character is being dealt; a cast in progress fizzles.
    bool attacked = false;
};
