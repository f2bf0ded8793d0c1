/*
 * Derives maximum mana and recovery from the level and the bonus components whenever asked.
 */
#include "core/Mana.h"

#include "core/Level.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(Mana, Energy, level, baseRecoveryPerTick, baseMana);

int Mana::max() const {
    // A missing level link counts as level 1. Bonuses are computed from this base, so they don't
    // build on each other.
    const int base = baseMana.Get(level ? level->current : 1);
    return base +
           bonuses_.CollectedOn(*this).Sum([base](IManaBonus& b) { return b.GetManaBonus(base); });
}

int Mana::recoveryPerTick() const {
    return baseRecoveryPerTick +
           bonuses_.CollectedOn(*this).Sum([](IManaBonus& b) { return b.GetManaRecoveryBonus(); });
}
