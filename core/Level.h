#pragma once

#include "engine/scene/Behaviour.h"

/// A character's level.
class Level : public engine::Behaviour {
public:
    int current = 1;
    int max = 1;
};
