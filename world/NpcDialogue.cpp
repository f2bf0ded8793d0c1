/*
 * Opens a character's dialogue window when the mouse is released over it. The enter and exit
 * handlers keep isOver, and Open tests it together with the player's distance and health before it
 * changes camera or window. The window's fields are filled before Show, and the character turns
 * last.
 */
#include "world/NpcDialogue.h"

#include "core/Health.h"
#include "core/ScriptableDialogue.h"
#include "core/Utils.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/PlayerLook.h"
#include "ui/UINpcDialogue.h"
#include "world/NpcTrading.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(NpcDialogue, Behaviour, dialogue, rotater, target2, target3, pL);

void NpcDialogue::OnMouseEnter() {
    isOver = true;
}

void NpcDialogue::OnMouseExit() {
    isOver = false;
}

void NpcDialogue::OnMouseUp() {
    Open();
}

void NpcDialogue::Open() {
    GameObject* player = PlayerLook::player.get();
    if (!pL && player) pL = player->GetComponent<PlayerLook>();
    if (!isOver || Utils::IsCursorOverUserInterface() || !player) return;
    const Health* health = player->GetComponent<Health>();
    const Vector3 toPlayer = player->transform()->position() - transform()->position();
    // Exactly talkDistance is already too far, and a player without a Health can't talk at all.
    if (!(toPlayer.magnitude() < UINpcDialogue::talkDistance) || !health || health->current() < 1)
        return;
    UINpcDialogue* window = UINpcDialogue::singleton.get();
    if (!window || !dialogue) return;

    if (target2 && pL) {
        // Detached with its world pose kept, so the camera doesn't swing along when its former
        // parent turns.
        if (Camera* camera = Camera::main()) camera->transform()->SetParent(nullptr, true);
        pL->target2 = target2;
        pL->target3 = target3;
        PlayerLook::looking = true;
        Transform* look = pL->transform();
        // Only the heading survives: a look at (30, 90, 0) ends at (0, 90, 0).
        look->SetRotation(Quaternion::Euler(0, look->eulerAngles().y, 0));
    }
    // A character without wares leaves no earlier merchant's wares behind: its
    // dialogue then offers no trade.
    window->nT = GetComponent<NpcTrading>();
    window->npcLoc = transform();
    window->sD = dialogue;
    window->Show(*dialogue, player);

    if (rotater) {
        Quaternion q = Quaternion::LookRotation(toPlayer);
        // Dropping x and z leaves a turn about the vertical axis, so the character stays upright
        // when the player stands higher or lower; normalizing restores unit length.
        q.x = 0;
        q.z = 0;
        transform()->SetRotation(q.normalized());
    }
}
