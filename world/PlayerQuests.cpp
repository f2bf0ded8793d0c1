#include "world/PlayerQuests.h"

#include "core/Experience.h"
#include "core/Health.h"
#include "core/Level.h"
#include "core/Registry.h"
#include "engine/base/Debug.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerInventory.h"

using namespace engine;

ROLVEX_REFLECT(PlayerQuests, Behaviour, health, level, experience, inventory, quests);

int PlayerQuests::GetQuestIndexByName(const std::string& questName) const {
    for (size_t i = 0; i < quests.size(); ++i) {
        if (quests[i].name == questName) return static_cast<int>(i);
    }
    return -1;
}

void PlayerQuests::OnKilledEnemy(GameObject* enemy) {
    for (size_t i = 0; i < quests.size(); ++i) {
        if (quests[i].completed) continue;
        // An entry whose definition is gone must not stop the kill reaching the others,
        // nor the rest of the creature's death.
        try {
            quests[i].data().OnKilled(gameObject(), static_cast<int>(i), enemy);
        } catch (const KeyNotFoundError& e) {
            Debug::LogError(e.what());
        }
    }
}
