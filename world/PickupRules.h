#pragma once

#include <optional>

#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
class Renderer;
}  // namespace engine
class Combat;
class Inventory;
class UIHud;

// What item and gold drops share: who may pick up, from how far, and the first steps
// of a pick-up.
namespace PickupRules {

/// Squared metres: a drop is within reach below this.
inline constexpr float kReachSqr = 10;

engine::GameObject* player();
Inventory* playerInventory();
bool playerStunned();
/// Squared distance from `position` to the player is below kReachSqr.
bool InReach(const engine::Vector3& position);
/// Where a drop's pick-up button goes (GUI space, centred 85 px above the drop on
/// screen), or nothing while the display is closed, the drop unseen or out of reach.
std::optional<engine::Rect> ButtonRect(const engine::Vector3& position, const UIHud* hud,
                                       const engine::Renderer* renderer);
/// The player's "pickUp" animation and the one-second pick-up lock.
void StartPickupMotion();

}  // namespace PickupRules
