#pragma once

#include <cstdint>
#include <string>

#include "core/Registry.h"
#include "core/ScriptableItem.h"

namespace engine {
class Collider;
}

struct Quest;

/// A quest definition; the kinds (kill, gather, location) add their rules.
class ScriptableQuest : public engine::DataAsset {
public:
    std::string toolTip;
    int requiredLevel = 0;
    engine::Ref<ScriptableQuest> predecessor;
    int64_t rewardGold = 0;
    int64_t rewardExperience = 0;
    engine::Ref<ScriptableItem> rewardItem;

    virtual void OnKilled(engine::GameObject* player, int questIndex, engine::GameObject* victim);
    /// `location` is the trigger volume entered.
    virtual void OnLocation(engine::GameObject* player, int questIndex, engine::Collider* location);
    virtual bool IsFulfilled(engine::GameObject* player, const Quest& quest) = 0;
    virtual void OnCompleted(engine::GameObject* player, const Quest& quest);
    virtual std::string ToolTip(engine::GameObject* player, const Quest& quest) const;

    /// Every quest asset by name; empty while names repeat.
    static const DefinitionDictionary<ScriptableQuest>& dict();
    /// Looks up a definition; raises KeyNotFoundError with the standard hint.
    static ScriptableQuest& Get(const std::string& name);
};

/// One entry of the player's quest log: a definition's name and its progress.
struct Quest {
    std::string name;
    int field0 = 0;
    bool completed = false;

    Quest() = default;
    explicit Quest(const ScriptableQuest& data) : name(data.name()) {}
    /// Every question below asks the definition registered under `name` anew and
    /// raises KeyNotFoundError when there is none.
    ScriptableQuest& data() const { return ScriptableQuest::Get(name); }

    int requiredLevel() const { return data().requiredLevel; }
    /// Empty when the quest has no predecessor.
    std::string predecessor() const;
    int64_t rewardGold() const { return data().rewardGold; }
    int64_t rewardExperience() const { return data().rewardExperience; }
    ScriptableItem* rewardItem() const { return data().rewardItem.get(); }

    void OnKilled(engine::GameObject* player, int questIndex, engine::GameObject* victim) const;
    /// "Found Location!" floats above the local player when the place reached is this
    /// entry's own (the entry changed), not for every open quest.
    void OnLocation(engine::GameObject* player, int questIndex, engine::Collider* location) const;
    bool IsFulfilled(engine::GameObject* player) const;
    void OnCompleted(engine::GameObject* player) const;
    /// The definition's tooltip with "{STATUS}" as "<i>Complete!</i>" once fulfilled.
    std::string ToolTip(engine::GameObject* player) const;
};
