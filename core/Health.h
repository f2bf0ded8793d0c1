#pragma once

#include <string>

#include "core/BonusCache.h"
#include "core/BonusInterfaces.h"
#include "core/Energy.h"
#include "core/LevelBased.h"

class Level;
class UIHud;

/// Hit points. The maximum grows with the level and with the health bonuses of the
/// components on the same object (collected at first use; later ones aren't seen).
class Health : public Energy {
public:
    engine::Ref<Level> level;
    /// The display name creature panels show.
    std::string nameOfMob;
    int baseRecoveryPerTick = 0;
    LevelBasedInt baseHealth{100, 0};
    /// The heads-up display; found by the tag "HUD" when needed.
    engine::Ref<UIHud> hud;

    int max() const override;
    int recoveryPerTick() const override;

    /// Wired to the level-up event: back to full health.
    void OnLevelUp();
    /// Wired to the player's onEmpty: counts the death, moves the object to the dead
    /// layer and clears the player's target.
    void hasDied();

protected:
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    mutable BonusCache<IHealthBonus> bonuses_;
};
