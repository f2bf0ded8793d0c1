/*
 * Keeps the player's quest list and takes quests from accepted to completed. Accept adds an entry
 * when CanAccept allows it, kills and entered quest locations go to the handlers of the open
 * quests, and Complete pays out once CanComplete holds. Completed quests stay in the list, which
 * blocks a second acceptance and satisfies predecessors. Quests are matched by name throughout.
 */
#include "world/PlayerQuests.h"

#include "core/Combat.h"
#include "core/Experience.h"
#include "core/Health.h"
#include "core/Level.h"
#include "core/Registry.h"
#include "core/chatBox.h"
#include "engine/base/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"

using namespace engine;

ROLVEX_REFLECT(PlayerQuests, Behaviour, health, level, experience, inventory, quests);

namespace {

void AtCamera(const std::string& text) {
    if (Camera* camera = Camera::main()) chatBox::fm(text, Color::blue, camera->transform());
}

}  // namespace

// Without a Health the player counts as dead and can neither accept nor complete.
bool PlayerQuests::Alive() const {
    return health && health->current() > 0;
}

// Finds completed quests as well as open ones; −1 when the name is not in the list.
int PlayerQuests::GetQuestIndexByName(const std::string& questName) const {
    for (size_t i = 0; i < quests.size(); ++i) {
        if (quests[i].name == questName) return static_cast<int>(i);
    }
    return -1;
}

bool PlayerQuests::HasCompleted(const std::string& questName) const {
    for (const Quest& q : quests)
        if (q.name == questName && q.completed) return true;
    return false;
}

bool PlayerQuests::HasActive(const std::string& questName) const {
    for (const Quest& q : quests)
        if (q.name == questName && !q.completed) return true;
    return false;
}

bool PlayerQuests::CanAccept(const ScriptableQuest& quest) const {
    // A player without a Level counts as level 1, so a quest requiring 2 is refused.
    const int playerLevel = level ? level->current : 1;
    return playerLevel >= quest.requiredLevel && GetQuestIndexByName(quest.name()) == -1 &&
           (!quest.predecessor || HasCompleted(quest.predecessor->name()));
}

void PlayerQuests::Accept(const ScriptableQuest& quest) {
    if (!Alive() || !CanAccept(quest)) return;
    AtCamera("Quest Accepted!");
    quests.emplace_back(quest);
}

bool PlayerQuests::CanComplete(const std::string& questName) const {
    const int index = GetQuestIndexByName(questName);
    if (index == -1) return false;
    const Quest& quest = quests[static_cast<size_t>(index)];
    if (quest.completed || !quest.IsFulfilled(gameObject())) return false;
    ScriptableItem* reward = quest.rewardItem();
    // A reward item needs an inventory with room for it; a quest without one can complete with no
    // inventory at all.
    return !reward || (inventory && inventory->CanAdd(Item(*reward), 1));
}

void PlayerQuests::Complete(const ScriptableQuest& questData) {
    if (!Alive()) return;
    const int index = GetQuestIndexByName(questData.name());
    if (index == -1) return;
    // A working copy: its completed flag reaches the list only through the assignment at the end,
    // after the rewards are given.
    Quest quest = quests[static_cast<size_t>(index)];
    if (!CanComplete(quest.name)) return;

    // The skills adjusted are those of PlayerLook::player, while gold, experience and items go to
    // this component's own references.
    if (PlayerLook::player) {
        if (auto* combat = PlayerLook::player->GetComponent<Combat>()) {
            for (const char* attribute : {"Luck", "Focus", "Loyalty", "Courage"})
                combat->adjustSkill(attribute);
        }
    }
    quest.OnCompleted(gameObject());
    if (inventory) inventory->gold += quest.rewardGold();
    if (experience) experience->SetCurrent(experience->current() + quest.rewardExperience());
    if (ScriptableItem* reward = quest.rewardItem(); reward && inventory)
        inventory->Add(Item(*reward), 1, Vector3::zero);
    AtCamera("Quest Completed!");
    quest.completed = true;
    quests[static_cast<size_t>(index)] = quest;
}

// Each quest has its own try, so a KeyNotFoundError in one is logged and the rest still get the
// event; other exceptions pass through.
template <class Ask>
void PlayerQuests::ForEachOpen(Ask&& ask) {
    for (size_t i = 0; i < quests.size(); ++i) {
        if (quests[i].completed) continue;
        try {
            ask(quests[i], static_cast<int>(i));
        } catch (const KeyNotFoundError& e) {
            Debug::LogError(e.what());
        }
    }
}

void PlayerQuests::OnKilledEnemy(GameObject* enemy) {
    // The handler runs on a temporary copy, so changes to that copy's own fields are dropped; the
    // index tells it which list entry is meant.
    ForEachOpen([&](const Quest& q, int i) { Quest(q).OnKilled(gameObject(), i, enemy); });
}

void PlayerQuests::OnTriggerEnter(Collider* other) {
    if (!other || other->gameObject()->tag() != "QuestLocation") return;
    ForEachOpen([&](const Quest& q, int i) { Quest(q).OnLocation(gameObject(), i, other); });
}
