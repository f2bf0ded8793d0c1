/*
 * Keeps a storage and a furnace open while the living player stays within reach, checking both
 * each frame. The two are independent: each has its own location and closes by itself.
 */
#include "ui/UIStorage.h"

#include "core/Health.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "player/PlayerLook.h"
#include "player/Storage.h"

using namespace engine;

ROLVEX_REFLECT(UIStorage, Behaviour, panel, open, storageLoc, storageLoc1);

namespace {

constexpr float kReach = 3;

}  // namespace

void UIStorage::Awake() {
    uii = this;
}

void UIStorage::Open() {
    if (panel) panel->SetActive(true);
}

// UICustomCraftingImproved hides its panel once storage1 is empty.
void UIStorage::closeFurnace() {
    storage1 = nullptr;
    storageLoc1 = Vector3::zero;
}

void UIStorage::Update() {
    GameObject* player = PlayerLook::player.get();
    Health* health = player ? player->GetComponent<Health>() : nullptr;
    // No player or no Health counts as dead, which closes both.
    const bool dead = !health || health->current() <= 0;
    if (open) {
        const bool away =
            !player || Vector3::Distance(player->transform()->position(), storageLoc) > kReach;
        if (away || dead || !storage) {
            open = false;
            if (panel) panel->SetActive(false);
        }
    }
    // The panel can also be hidden from elsewhere, and open has to follow it.
    if (panel && !panel->activeSelf()) open = false;
    if (storage1) {
        const bool away =
            !player || Vector3::Distance(player->transform()->position(), storageLoc1) > kReach;
        if (away || dead) closeFurnace();
    }
}
