/*
 * Offers a gold pile through an on-screen button and a tap, both ending in Pickup, which moves the
 * amount to the player's bag and announces it. The once flag, shared by both routes, keeps a pile
 * from being paid out twice.
 */
#include "world/GoldDrop.h"

#include "core/Inventory.h"
#include "core/Utils.h"
#include "core/chatBox.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "engine/ui/GUI.h"
#include "player/PlayerLook.h"
#include "player/PlayerMovement.h"
#include "ui/UIHud.h"
#include "world/PickupRules.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(GoldDrop, Behaviour, gold, miniMap, rendererr, once, isOver);

void GoldDrop::Start() {
    // Piles that fell below y = -100 or hold nothing are removed after a second.
    if (transform()->position().y < -100 || gold <= 0) Destroy(gameObject(), 1);
    miniMap = UIHud::Find();
    rendererr = GetComponentInChildren<Renderer>();
}

void GoldDrop::OnGUI() {
    if (once) return;
    const auto button =
        PickupRules::ButtonRect(transform()->position(), miniMap.get(), rendererr.get());
    if (!button) return;
    const std::string label = "x" + std::to_string(gold) + " Gold";
    // Gold takes no bag room, so neither the pick-up lock nor a waiting spell holds it.
    if (GUI::Button(*button, label, miniMap->guiStyle.button) && !PickupRules::playerStunned() &&
        gold > 0)
        Pickup();
}

void GoldDrop::OnMouseEnter() {
    isOver = true;
}

void GoldDrop::OnMouseExit() {
    isOver = false;
}

void GoldDrop::OnMouseUpAsButton() {
    if (!isOver || once || !PickupRules::InReach(transform()->position())) return;
    // Unlike the button, a tap is ignored while another pick-up is running or when the cursor is
    // over the interface.
    if (Utils::IsCursorOverUserInterface() || PlayerMovement::pickingUp) return;
    if (PickupRules::playerStunned() || gold <= 0) return;
    Pickup();
}

void GoldDrop::Pickup() {
    Inventory* bag = PickupRules::playerInventory();
    // Leaving before anything changes keeps the pile available for a later try.
    if (!bag) return;
    PickupRules::StartPickupMotion();
    // The object lives another 0.6 s, during which this flag turns further clicks away.
    once = true;
    bag->gold += gold;
    chatBox::fm("+" + std::to_string(gold) + " Gold", Color::yellow,
                PlayerLook::player->transform());
    // Cleared only after the bag and the message have read the amount.
    gold = 0;
    Destroy(gameObject(), 0.6f);
}
