/*
 * Answers what drops need to know about the player and starts the shared pick-up motion. The
 * lookups go through player(), asked anew on each call, so a missing player gives null, false or
 * nothing instead of a stale pointer. ButtonRect adds tests of display, visibility and camera.
 */
#include "world/PickupRules.h"

#include "core/Combat.h"
#include "core/Inventory.h"
#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "player/PlayerLook.h"
#include "player/PlayerMovement.h"
#include "ui/UIHud.h"

using namespace engine;

namespace PickupRules {

GameObject* player() {
    return PlayerLook::player.get();
}

Inventory* playerInventory() {
    GameObject* p = player();
    return p ? p->GetComponent<Inventory>() : nullptr;
}

// A missing player or Combat counts as not stunned.
bool playerStunned() {
    GameObject* p = player();
    const Combat* combat = p ? p->GetComponent<Combat>() : nullptr;
    return combat && combat->stunned;
}

// Comparing squares avoids a square root; the reach is about 3.16 m. An offset of (3, 0, 0) gives
// 9 and passes, while (3, 0, 1) gives 10 and fails.
bool InReach(const Vector3& position) {
    GameObject* p = player();
    return p && (position - p->transform()->position()).sqrMagnitude() < kReachSqr;
}

void StartPickupMotion() {
    GameObject* p = player();
    if (!p) return;
    if (auto* animator = p->GetComponentInChildren<Animator>()) animator->SetTrigger("pickUp");
    if (auto* movement = p->GetComponent<PlayerMovement>()) movement->pickUpEnd1();
}

std::optional<engine::Rect> ButtonRect(const engine::Vector3& position, const UIHud* hud,
                                       const engine::Renderer* renderer) {
    // Cheapest tests first: this runs for every drop on every GUI pass.
    if (!hud || !hud->isOpen) return std::nullopt;
    if (!renderer || !renderer->isVisible()) return std::nullopt;
    if (!InReach(position)) return std::nullopt;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return std::nullopt;
    const engine::Vector3 screen = camera->WorldToScreenPoint(position);
    // Screen y counts up from the bottom, GUI y down from the top. With height 1080 and the drop
    // at (600, 400), the button starts at (475, 595) and spans x 475 to 725.
    return engine::Rect(screen.x - 125,
                        static_cast<float>(engine::Screen::height()) - screen.y - 85, 250, 45);
}

}  // namespace PickupRules
