#pragma once

#include <cstdint>

#include "core/ScriptableQuest.h"

/// A quest to hold `gatherAmount` of `gatherItem` in the bag, all stacks together;
/// handing it in takes them.
class GatherQuest : public ScriptableQuest {
public:
    engine::Ref<ScriptableItem> gatherItem;
    int32_t gatherAmount = 0;

    /// Never fulfilled without an item.
    bool IsFulfilled(engine::GameObject* player, const Quest& quest) override;
    void OnCompleted(engine::GameObject* player, const Quest& quest) override;
    std::string ToolTip(engine::GameObject* player, const Quest& quest) const override;
};
