#pragma once

#include <cstdint>

#include "core/ScriptableQuest.h"

/// A quest to kill `killAmount` creatures named like the `killTarget` template.
class KillQuest : public ScriptableQuest {
public:
    /// Only its name is used.
    engine::Ref<engine::GameObject> killTarget;
    int32_t killAmount = 0;

    /// Counts a kill of a creature whose object name equals the target's, up to
    /// killAmount. With no target set nothing counts.
    void OnKilled(engine::GameObject* player, int questIndex, engine::GameObject* victim) override;
    bool IsFulfilled(engine::GameObject* player, const Quest& quest) override;
    std::string ToolTip(engine::GameObject* player, const Quest& quest) const override;
};
