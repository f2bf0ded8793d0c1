#pragma once

#include <string>

#include "core/ScriptableItem.h"

namespace engine {
class AudioClip;
}

/// Answer of a can-use test.
enum class Usability : uint8_t { Usable = 0, Cooldown = 1, Empty = 2, Never = 3 };

/// An item that does something when the player uses it.
class UsableItem : public ScriptableItem {
public:
    bool keepUsingWhileButtonDown = false;
    engine::Ref<engine::AudioClip> successfulUseSound;
    engine::Ref<engine::AudioClip> failedUseSound;
    engine::Ref<engine::AudioClip> emptySound;
    bool simpleShootMode = false;
    bool shoulderLookAtWhileHolding = false;
    /// Seconds.
    float cooldown = 0;
    std::string _cooldownCategory;

    /// Items of one category share one cooldown; an empty or blank category means
    /// the asset's own name.
    std::string cooldownCategory() const;

    std::string ToolTip() const override;
};
