#pragma once

#include "engine/scene/Behaviour.h"

/// On a body-part collider: blows through it are scaled (a head takes more).
class DamageArea : public engine::Behaviour {
public:
    float multiplier = 1;
};
