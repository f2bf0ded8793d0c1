#pragma once

#include "engine/scene/MonoBehaviour.h"

/// On a body-part collider: blows through it are scaled (a head takes more).
class DamageArea : public engine::MonoBehaviour {
public:
    float multiplier = 1;
};
