#pragma once

#include "engine/scene/MonoBehaviour.h"

/// A character's skills, casting and buffs.
class Skills : public engine::MonoBehaviour {
public:
    /// Set while a blow on this character is being dealt; a cast in progress fizzles.
    bool attacked = false;
};
