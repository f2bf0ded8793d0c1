/*
 * Computes maximum health and recovery afresh on each call from the level, the base values and the
 * bonus components on the same object. Level-up and death arrive as messages, which
 * DeclareMessages binds by name to their handlers.
 */
#include "core/Health.h"

#include "core/Level.h"
#include "engine/scene/Reflect.h"
#include "ui/GameStateManager.h"
#include "ui/UIHud.h"

using namespace engine;

ROLVEX_REFLECT(Health, Energy, level, nameOfMob, baseRecoveryPerTick, baseHealth, hud);

namespace {
// The layer the player's object goes to at death; respawning moves it back.
constexpr int kDeadLayer = 24;
}  // namespace

int Health::max() const {
    // Without a level link the object counts as level 1. Each bonus is worked out from this base
    // alone, so bonuses add up and don't compound.
    const int base = baseHealth.Get(level ? level->current : 1);
    return base + bonuses_.CollectedOn(*this).Sum(
                      [base](IHealthBonus& b) { return b.GetHealthBonus(base); });
}

int Health::recoveryPerTick() const {
    return baseRecoveryPerTick + bonuses_.CollectedOn(*this).Sum(
                                     [](IHealthBonus& b) { return b.GetHealthRecoveryBonus(); });
}

void Health::OnLevelUp() {
    SetCurrent(max());
}

void Health::hasDied() {
    // The display that was found stays in the field, so later deaths skip the search.
    if (!hud) hud = UIHud::Find();
    GameStateManager::timesDiedS += 1;
    gameObject()->SetLayer(kDeadLayer);
    if (hud) hud->removeTarget();
}

void Health::DeclareMessages(MessageTable& t) const {
    Energy::DeclareMessages(t);
    t.On("OnLevelUp", &Health::OnLevelUp);
    t.On("hasDied", &Health::hasDied);
}
