#include "core/Breath.h"

#include <cstdlib>

#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(Breath, Energy, baseRecoveryPerTick, baseBreath);

const BonusCache<IBreathBonus>& Breath::bonuses() const {
    if (!bonuses_.collected()) bonuses_.Collect(GetComponents<IBreathBonus>());
    return bonuses_;
}

int Breath::max() const {
    const int base = baseBreath;
    return base + bonuses().Sum([base](IBreathBonus& b) { return b.GetBreathBonus(base); });
}

int Breath::recoveryPerTick() const {
    return baseRecoveryPerTick +
           bonuses().Sum([](IBreathBonus& b) { return b.GetBreathRecoveryBonus(); });
}

void Breath::Switch(bool underWater) {
    const int magnitude = std::abs(baseRecoveryPerTick);
    baseRecoveryPerTick = underWater ? -magnitude : magnitude;
}
