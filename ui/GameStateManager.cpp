/*
 * Loads the statistics counters from the preferences when the component awakes and publishes the
 * component as the singleton. The counters are static, so they can be raised without an instance
 * and outlive the object.
 */
#include "ui/GameStateManager.h"

#include "engine/data/Preferences.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

using namespace engine;

ROLVEX_REFLECT(GameStateManager, Behaviour);

// Overwrites the live counts, so raises that were not yet saved are lost when this runs again.
void GameStateManager::ReadStatistics() {
    timesDiedS = Preferences::GetInt("timesDied", 0);
    enemiesDefeatedS = Preferences::GetInt("enemiesDefeated", 0);
    successfulDodgesS = Preferences::GetInt("dodges", 0);
    containersBrokenS = Preferences::GetInt("containersBroken", 0);
    spellsCastedS = Preferences::GetInt("spellsCasted", 0);
    itemsHarvestedS = Preferences::GetInt("itemsHarvested", 0);
    itemsCraftedS = Preferences::GetInt("itemsCrafted", 0);
}

void GameStateManager::Awake() {
    singleton = this;
    ReadStatistics();
}

namespace {
// Statics survive the scene; without this hook the next run would start with the old singleton and
// counts.
[[maybe_unused]] const bool resetHook = engine::Runtime::AddResetHook("GameStateManager", [] {
    GameStateManager::singleton = nullptr;
    for (int32_t* counter : {&GameStateManager::timesDiedS, &GameStateManager::enemiesDefeatedS,
                             &GameStateManager::successfulDodgesS,
                             &GameStateManager::containersBrokenS, &GameStateManager::spellsCastedS,
                             &GameStateManager::itemsHarvestedS, &GameStateManager::itemsCraftedS})
        *counter = 0;
});
}  // namespace
