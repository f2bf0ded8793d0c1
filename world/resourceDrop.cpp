/*
 * Gives the player a resource on one of two messages: OnDeath2 lays it on the ground beside the
 * player, while addtoBackPack tries the bag first and falls back to the ground.
 */
#include "world/resourceDrop.h"

#include "core/Utils.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "world/ItemDrop.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(resourceDrop, Behaviour, crossHair, resourcer, isStorage, pI);

namespace {

// Reads the player without a check, so callers must first make sure there is one.
Vector3 BesidePlayer() {
    return Utils::ReachableRandomUnitCircleOnNavMesh(PlayerLook::player->transform()->position(), 1,
                                                     4) +
           Vector3::up * 0.5f;
}

}  // namespace

void resourceDrop::DeclareMessages(MessageTable& t) const {
    t.On("OnDeath2", &resourceDrop::OnDeath2);
    t.On("addtoBackPack", &resourceDrop::addtoBackPack);
}

void resourceDrop::OnDeath2() {
    if (!resourcer || !PlayerLook::player) return;
    Instantiate(resourcer, BesidePlayer(), Quaternion::identity);
}

void resourceDrop::addtoBackPack() {
    if (!resourcer || !PlayerLook::player) return;
    // The item is known only from the prefab's ItemDrop, so a copy has to be made before the bag
    // can be asked.
    GameObject* made = Instantiate(resourcer, Vector3::zero, Quaternion::identity);
    auto* drop = made->GetComponent<ItemDrop>();
    if (!pI) pI = PlayerLook::player->GetComponent<PlayerInventory>();
    if (!drop) {
        // Without an ItemDrop there is nothing to hand over, so the copy is removed again.
        Destroy(made);
        return;
    }
    if (pI && pI->CanAdd(drop->item, 1)) {
        pI->Add(drop->item, 1, Vector3::zero);
        // The bag now holds the unit; leaving the copy in the world would give the player a second
        // one.
        Destroy(made);
        return;
    }
    // A full bag must not swallow the part the player gave back: the unit lies
    // beside the player to be picked up later.
    drop->amount = 1;
    made->transform()->SetPosition(BesidePlayer());
}
