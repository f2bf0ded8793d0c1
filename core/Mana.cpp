#include "core/Mana.h"

#include "core/Level.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(Mana, Energy, level, baseRecoveryPerTick, baseMana);

const BonusCache<IManaBonus>& Mana::bonuses() const {
    if (!bonuses_.collected()) bonuses_.Collect(GetComponents<IManaBonus>());
    return bonuses_;
}

int Mana::max() const {
    const int base = baseMana.Get(level ? level->current : 1);
    return base + bonuses().Sum([base](IManaBonus& b) { return b.GetManaBonus(base); });
}

int Mana::recoveryPerTick() const {
    return baseRecoveryPerTick +
           bonuses().Sum([](IManaBonus& b) { return b.GetManaRecoveryBonus(); });
}
