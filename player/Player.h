#pragma once

#include <string>
#include <unordered_map>

#include "engine/scene/Behaviour.h"

/// The local player's cooldowns: every usable item of one cooldown category waits
/// for the same end time.
class Player : public engine::Behaviour {
public:
    /// The object of the Player that woke last; everyone else reads PlayerLook::player.
    static inline engine::Ref<engine::GameObject> player;
    std::string className;
    /// Category → game time in seconds at which its cooldown ends. Not saved.
    std::unordered_map<std::string, float> itemCooldowns;

    /// Seconds left, never below 0; 0 for a category never used.
    float GetItemCooldown(const std::string& category) const;
    /// The category's cooldown ends `cooldown` seconds from now, replacing any earlier end.
    void SetItemCooldown(const std::string& category, float cooldown);

protected:
    void Awake() override;
};
