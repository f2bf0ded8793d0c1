/*
 * Keeps one end time per item category and derives the time left from the game clock, so nothing
 * has to count down each frame.
 */
#include "player/Player.h"

#include "engine/base/Time.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

using namespace engine;

// The cooldowns are run-time state and stay out of the data.
ROLVEX_REFLECT(Player, Behaviour, className);

void Player::Awake() {
    player = gameObject();
}

float Player::GetItemCooldown(const std::string& category) const {
    const auto it = itemCooldowns.find(category);
    if (it == itemCooldowns.end()) return 0;
    // An end time of 12 read at 10 gives 2; read at 12 or later it gives 0.
    return Time::time >= it->second ? 0.0f : it->second - Time::time;
}

void Player::SetItemCooldown(const std::string& category, float cooldown) {
    itemCooldowns[category] = Time::time + cooldown;
}

namespace {
[[maybe_unused]] const bool resetHook =
    engine::Runtime::AddResetHook("Player", [] { Player::player = nullptr; });
}  // namespace
