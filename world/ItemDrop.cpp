/*
 * Carries an item stack in the world and hands it to the player's bag. The button and the tap both
 * go through TryPickup, which checks room and locks before Pickup moves the stack; instaPickup
 * skips the locks and the motion. Spawn goes the other way and makes a drop from a stack, and
 * PointerWorldPoint finds a spot under the pointer.
 */
#include "world/ItemDrop.h"

#include <algorithm>
#include <cctype>

#include "core/Inventory.h"
#include "core/ScriptableItem.h"
#include "core/Utils.h"
#include "core/chatBox.h"
#include "engine/base/Debug.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "engine/ui/GUI.h"
#include "player/PlayerLook.h"
#include "player/PlayerMovement.h"
#include "ui/GameStateManager.h"
#include "ui/UIHud.h"
#include "world/PickupRules.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(ItemDrop, Behaviour, itemData, amount, location, resourceDrop, miniMap, rendererr,
               item, once, isOver);

namespace {

// An empty string counts as blank too, since all_of is true on an empty range. The unsigned char
// parameter matters because isspace is undefined for negative values.
bool Blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

void AnnouncePickup(const Item& item, int amount) {
    chatBox::fm("+" + std::to_string(amount) + " " + item.name, Color::grey,
                PlayerLook::player->transform());
}

}  // namespace

void ItemDrop::Awake() {
    // A name already on the item wins over the authored definition.
    if (Blank(item.name) && itemData) item = Item(*itemData);
    miniMap = UIHud::Find();
    rendererr = GetComponentInChildren<Renderer>();
}

void ItemDrop::Start() {
    if (transform()->position().y < -100) Destroy(gameObject(), 1);
}

void ItemDrop::OnGUI() {
    if (once) return;
    const auto button =
        PickupRules::ButtonRect(transform()->position(), miniMap.get(), rendererr.get());
    if (!button) return;
    const std::string label = "x" + std::to_string(amount) + " " + item.name;
    if (GUI::Button(*button, label, miniMap->guiStyle.button) && !PickupRules::playerStunned())
        TryPickup();
}

void ItemDrop::OnMouseEnter() {
    isOver = true;
}

void ItemDrop::OnMouseExit() {
    isOver = false;
}

void ItemDrop::OnMouseUpAsButton() {
    if (!isOver || once || !PickupRules::InReach(transform()->position())) return;
    if (Utils::IsCursorOverUserInterface() || PickupRules::playerStunned()) return;
    TryPickup();
}

void ItemDrop::TryPickup() {
    Inventory* bag = PickupRules::playerInventory();
    if (!bag) return;
    const bool fits = bag->CanAdd(item, amount);
    if (amount > 0 && fits) {
        // While another pick-up or a cast is running the click is dropped silently, and the stack
        // stays for another try.
        if (!PlayerMovement::pickingUp && !PlayerLook::casting) Pickup();
    } else if (!fits) {
        // Reached only when the bag refuses; an empty stack that would fit gets no message.
        chatBox::fm("inventory full", Color::red, PlayerLook::player->transform());
    }
}

void ItemDrop::Pickup() {
    PickupRules::StartPickupMotion();
    // Relies on TryPickup having found the bag and checked its room. The bag, the message and the
    // harvest count all read amount, so it is zeroed after them.
    PickupRules::playerInventory()->Add(item, amount, location);
    AnnouncePickup(item, amount);
    once = true;
    if (resourceDrop) GameStateManager::itemsHarvestedS += amount;
    amount = 0;
    Destroy(gameObject(), 0.6f);
}

void ItemDrop::instaPickup() {
    // The upper bound is exclusive, giving 1 or 2. The roll replaces the amount set earlier, even
    // if the stack then stays on the ground.
    amount = Random::Range(1, 3);
    Inventory* bag = PickupRules::playerInventory();
    if (!bag) return;
    if (bag->CanAdd(item, amount)) {
        bag->Add(item, amount, location);
        AnnouncePickup(item, amount);
        Destroy(gameObject());
        return;
    }
    // With no room, the drop moves to a point picked around the player with radius 1.5 and three
    // attempts, and can still be picked up by hand.
    transform()->SetPosition(Utils::ReachableRandomUnitCircleOnNavMesh(
        PlayerLook::player->transform()->position(), 1.5f, 3));
}

ItemDrop* ItemDrop::Spawn(const Item& item, int amount, const Vector3& location, const Vector3& at,
                          const Quaternion& rotation) {
    const ScriptableItem& data = item.data();
    ItemDrop* drop = data.drop ? data.drop->GetComponent<ItemDrop>() : nullptr;
    if (!drop) {
        Debug::LogWarning(item.name + " has no drop template; it stays where it is.");
        return nullptr;
    }
    ItemDrop* made = Instantiate(drop, at, rotation);
    // Overwrites the stack the template came with, so the drop carries exactly what the caller
    // handed over.
    made->item = item;
    made->amount = amount;
    made->location = location;
    return made;
}

bool ItemDrop::PointerWorldPoint(const Vector3& from, float reach, float raise, Vector3& point) {
    Camera* camera = Camera::main();
    if (!camera) return false;
    RaycastHit hit;
    if (!Physics::Raycast(camera->ScreenPointToRay(Input::mousePosition()), hit)) return false;
    point = hit.point + Vector3::up * raise;
    // Reach is measured to the raised point: a hit 2.9 m away on level ground, raised by 1, is
    // about 3.07 m off and fails a reach of 3. The point is written even then, so callers must go
    // by the result.
    return Vector3::Distance(point, from) < reach;
}
