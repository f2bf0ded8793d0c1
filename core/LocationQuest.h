#pragma once

#include "core/ScriptableQuest.h"

/// A quest to reach a place: a trigger volume tagged "QuestLocation" whose object
/// bears this quest asset's name.
class LocationQuest : public ScriptableQuest {
public:
    void OnLocation(engine::GameObject* player, int questIndex,
                    engine::Collider* location) override;
    bool IsFulfilled(engine::GameObject* player, const Quest& quest) override;
    std::string ToolTip(engine::GameObject* player, const Quest& quest) const override;
};
