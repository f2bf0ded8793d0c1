#pragma once

#include "core/BonusCache.h"
#include "core/BonusInterfaces.h"
#include "core/Energy.h"
#include "core/LevelBased.h"

class Level;

/// Pays for skills. Grows with the level and the mana bonuses on the same object.
class Mana : public Energy {
public:
    engine::Ref<Level> level;
    int baseRecoveryPerTick = 1;
    LevelBasedInt baseMana{100, 0};

    int max() const override;
    int recoveryPerTick() const override;

private:
    mutable BonusCache<IManaBonus> bonuses_;
};
