#pragma once

#include "core/BonusCache.h"
#include "core/BonusInterfaces.h"
#include "core/Energy.h"

/// Air: recovers above water and drains under it (see Switch).
class Breath : public Energy {
public:
    /// Its sign says whether the player is under water; Switch sets it.
    int baseRecoveryPerTick = 10;
    int baseBreath = 100;

    int max() const override;
    int recoveryPerTick() const override;

    /// Drain under water, recover otherwise; repeating a call changes nothing.
    void Switch(bool underWater);

private:
    mutable BonusCache<IBreathBonus> bonuses_;
};
