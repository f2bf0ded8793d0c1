/*
 * Adds the bonuses found on the player to the base air capacity and to the base change per tick,
 * whose sign carries the under-water state.
 */
#include "core/Breath.h"

#include <cstdlib>

#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(Breath, Energy, baseRecoveryPerTick, baseBreath);

int Breath::max() const {
    const int base = baseBreath;
    return base + bonuses_.CollectedOn(*this).Sum(
                      [base](IBreathBonus& b) { return b.GetBreathBonus(base); });
}

int Breath::recoveryPerTick() const {
    // Bonuses join the signed rate: under water a bonus of 3 turns -10 into -7.
    return baseRecoveryPerTick + bonuses_.CollectedOn(*this).Sum(
                                     [](IBreathBonus& b) { return b.GetBreathRecoveryBonus(); });
}

void Breath::Switch(bool underWater) {
    const int magnitude = std::abs(baseRecoveryPerTick);
    baseRecoveryPerTick = underWater ? -magnitude : magnitude;
}
