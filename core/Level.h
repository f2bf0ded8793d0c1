#pragma once

#include "engine/scene/MonoBehaviour.h"

/// A character's level.
class Level : public engine::MonoBehaviour {
public:
    int current = 1;
    int max = 1;
};
