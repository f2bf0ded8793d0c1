#pragma once

#include <string>
#include <vector>

#include "core/ScriptableQuest.h"
#include "engine/scene/Behaviour.h"

class Health;
class Level;
class Experience;
class PlayerInventory;

/// The player's quest log: entries in the order they were accepted; completed ones
/// stay, so each quest is done at most once.
class PlayerQuests : public engine::Behaviour {
public:
    engine::Ref<Health> health;
    engine::Ref<Level> level;
    engine::Ref<Experience> experience;
    engine::Ref<PlayerInventory> inventory;
    std::vector<Quest> quests;

    /// Index of the first entry of that name, or −1.
    int GetQuestIndexByName(const std::string& questName) const;
    bool HasCompleted(const std::string& questName) const;
    bool HasActive(const std::string& questName) const;
    /// Level high enough, never taken before, predecessor (if any) handed in.
    bool CanAccept(const ScriptableQuest& quest) const;
    /// A living player takes the quest on when CanAccept allows ("Quest Accepted!").
    void Accept(const ScriptableQuest& quest);
    /// Open, fulfilled, and the reward item (if any) fits.
    bool CanComplete(const std::string& questName) const;
    /// Hands the quest in: trains, lets the quest take what it needs, pays gold,
    /// experience and the reward item, and marks the entry completed.
    void Complete(const ScriptableQuest& questData);
    /// Every open entry, in list order, hears of the kill.
    void OnKilledEnemy(engine::GameObject* enemy);

protected:
    /// Entering a "QuestLocation" volume tells every open entry of the place.
    void OnTriggerEnter(engine::Collider* other) override;

private:
    bool Alive() const;
    /// Asks every open entry in turn; an entry whose definition is gone is logged and
    /// skipped, so the others still hear of it.
    template <class Ask>
    void ForEachOpen(Ask&& ask);
};
