#pragma once

#include "core/Energy.h"

/// Falls steadily; once empty it drains whatever its underflow link names (health).
class Hunger : public Energy {
public:
    int _recoveryPerTick = -2;
    int baseHunger = 10000;

    int max() const override { return baseHunger; }
    int recoveryPerTick() const override { return _recoveryPerTick; }
};
