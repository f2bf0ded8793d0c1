#include "ui/GameStateManager.h"

#include "engine/data/PlayerPrefs.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(GameStateManager, MonoBehaviour);

void GameStateManager::ReadStatistics() {
    timesDiedS = PlayerPrefs::GetInt("timesDied", 0);
    enemiesDefeatedS = PlayerPrefs::GetInt("enemiesDefeated", 0);
    successfulDodgesS = PlayerPrefs::GetInt("dodges", 0);
    containersBrokenS = PlayerPrefs::GetInt("containersBroken", 0);
    spellsCastedS = PlayerPrefs::GetInt("spellsCasted", 0);
    itemsHarvestedS = PlayerPrefs::GetInt("itemsHarvested", 0);
    itemsCraftedS = PlayerPrefs::GetInt("itemsCrafted", 0);
}

void GameStateManager::Awake() {
    singleton = this;
    ReadStatistics();
}
