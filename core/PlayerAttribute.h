#pragma once

#include "core/BonusInterfaces.h"
#include "engine/scene/Behaviour.h"

class Level;

/// Points bought with levels, one per level, spent in the attributes window.
class PlayerAttribute : public engine::Behaviour {
public:
    engine::Ref<Level> level;
    int value = 0;

    /// The level minus the points spent on every attribute of this object; may be
    /// negative after a level is lost.
    int PointsSpendable() const;
};

class Strength : public PlayerAttribute, public IHealthBonus {
public:
    float healthBonusPercentPerPoint = 0.01f;
    int GetHealthBonus(int baseHealth) override;
    int GetHealthRecoveryBonus() override { return 0; }
};

class Intelligence : public PlayerAttribute, public IManaBonus {
public:
    float manaBonusPercentPerPoint = 0.01f;
    int GetManaBonus(int baseMana) override;
    int GetManaRecoveryBonus() override { return 0; }
};

class Dexterity : public PlayerAttribute, public IEnduranceBonus {
public:
    float staminaBonusPercentPerPoint = 0.01f;
    int GetDexterityBonus(int baseEndurance) override;
};
