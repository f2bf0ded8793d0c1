/*
 * Applies bag actions to the inherited `slots`: pair moves, item use, sorting and drops. Requests
 * arrive as direct calls or through the messages registered in DeclareMessages. A pair move passes
 * PairAllowed, then hands references to both slots to SlotPair. Dropping a slot copies its stack,
 * tries to spawn it in the world and zeroes the slot's amount once that has worked. A drag between
 * two slots picks merge, split or swap, in that order of preference.
 */
#include "player/PlayerInventory.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <typeinfo>
#include <utility>

#include "core/Health.h"
#include "core/PotionItem.h"
#include "core/Registry.h"
#include "core/UsableItem.h"
#include "core/Utils.h"
#include "engine/animation/Animator.h"
#include "engine/base/Debug.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerLook.h"
#include "world/ItemDrop.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(PlayerInventory, Inventory, health, pL, size, defaultItems, ss, dropRadius,
               dropSolverAttempts, splitIT);

namespace {

// The kind the sort groups by: the definition's most derived registered type.

}  // namespace

void PlayerInventory::Start() {
    // `pL` is looked up afresh even if it was already set, while an assigned `health` is kept.
    pL = GetComponent<Player>();
    if (!health) health = GetComponent<Health>();
}

void PlayerInventory::DeclareMessages(MessageTable& t) const {
    // The base class registers its own messages first; the ones below are added to the same table
    // under the exact names senders must use.
    Inventory::DeclareMessages(t);
    t.On("OnDragAndDrop_InventorySlot_InventorySlot",
         &PlayerInventory::OnDragAndDrop_InventorySlot_InventorySlot);
    t.On("OnDragAndClear_InventorySlot", &PlayerInventory::OnDragAndClear_InventorySlot);
    t.On("UseItem", &PlayerInventory::UseItem);
    t.On("sortInventory", &PlayerInventory::sortInventory);
    t.On("OnDeath", &PlayerInventory::OnDeath);
    t.On("OnRespawn", &PlayerInventory::OnRespawn);
}

bool PlayerInventory::Alive() const {
    // A missing Health counts as dead, so the gated actions stay refused until one is assigned.
    return health && health->current() > 0;
}

bool PlayerInventory::ValidIndex(int index) const {
    return index >= 0 && index < static_cast<int>(slots.size());
}

bool PlayerInventory::PairAllowed(int fromIndex, int toIndex) const {
    // Checks both indices before the callers cast them to size_t, where a negative value would
    // become a huge one. Equal indices are refused so that a slot is never paired with itself.
    return Alive() && fromIndex != toIndex && ValidIndex(fromIndex) && ValidIndex(toIndex);
}

void PlayerInventory::SwapInventoryInventory(int fromIndex, int toIndex) {
    if (!PairAllowed(fromIndex, toIndex)) return;
    SlotPair::Swap(slots[static_cast<size_t>(fromIndex)], slots[static_cast<size_t>(toIndex)]);
}

void PlayerInventory::InventorySplit(int fromIndex, int toIndex) {
    if (!PairAllowed(fromIndex, toIndex)) return;
    SlotPair::Split(slots[static_cast<size_t>(fromIndex)], slots[static_cast<size_t>(toIndex)]);
}

void PlayerInventory::InventoryMerge(int fromIndex, int toIndex) {
    if (!PairAllowed(fromIndex, toIndex)) return;
    SlotPair::Merge(slots[static_cast<size_t>(fromIndex)], slots[static_cast<size_t>(toIndex)]);
}

void PlayerInventory::UseItem(int index) {
    if (!Alive() || !ValidIndex(index)) return;
    // This is a reference to the live slot, so its contents may change once Use runs below.
    const ItemSlot& slot = slots[static_cast<size_t>(index)];
    if (slot.empty()) return;
    auto* usable = dynamic_cast<UsableItem*>(&slot.item.data());
    if (!usable || usable->CanUse(*this, index) != Usability::Usable) return;

    // The drinking motion starts with the sip, before the potion takes effect.
    if (dynamic_cast<PotionItem*>(usable) && PlayerLook::player) {
        if (auto* animator = PlayerLook::player->GetComponent<Animator>())
            animator->SetTrigger("Drink");
    }
    // Using may consume the stack or swap another item into the slot; the hook belongs
    // to the item that was used.
    const Item used = slot.item;
    usable->Use(*this, index);
    OnUsedItem(used);
}

void PlayerInventory::OnUsedItem(const Item& item) {
    if (auto* usable = dynamic_cast<UsableItem*>(&item.data())) usable->OnUsed(*this);
}

bool PlayerInventory::DropItem(const Item& item, int amount, const Vector3& location) {
    Vector3 at;
    // The pointer test is made from the player's position. `location` plays no part in choosing
    // the spot; it is only handed on to the spawned drop.
    if (!ItemDrop::PointerWorldPoint(transform()->position(), kPointerDropReach, 0, at))
        return false;
    return ItemDrop::Spawn(item, amount, location, at, transform()->rotation()) != nullptr;
}

bool PlayerInventory::DropItem2(const Item& item, int amount, const Vector3& location) {
    return DropItem3(item, amount, location, transform()->position());
}

bool PlayerInventory::DropItem3(const Item& item, int amount, const Vector3& location,
                                const Vector3& dropLocation) {
    const Vector3 at =
        Utils::ReachableRandomUnitCircleOnNavMesh(dropLocation, dropRadius, dropSolverAttempts);
    return ItemDrop::Spawn(item, amount, location, at, transform()->rotation()) != nullptr;
}

void PlayerInventory::ClearIfDropped(int index, bool dropped) {
    // Emptying a slot means setting its amount to 0; the item value stays behind. The index isn't
    // checked here, so callers must have validated it.
    if (dropped) slots[static_cast<size_t>(index)].amount = 0;
}

void PlayerInventory::DropItem(int index) {
    if (!Alive()) return;
    DropItemAndClearSlot(index);
}

void PlayerInventory::DropItemAndClearSlot(int index) {
    if (!ValidIndex(index) || slots[static_cast<size_t>(index)].empty()) return;
    // Works on a copy while the slot keeps its stack, so a refused drop needs no undo.
    const ItemSlot slot = slots[static_cast<size_t>(index)];
    ClearIfDropped(index, DropItem(slot.item, slot.amount, slot.location));
}

void PlayerInventory::DropItemAndClearSlot2(int index) {
    if (!ValidIndex(index) || slots[static_cast<size_t>(index)].empty()) return;
    const ItemSlot slot = slots[static_cast<size_t>(index)];
    ClearIfDropped(index, DropItem2(slot.item, slot.amount, slot.location));
}

void PlayerInventory::DropItemAndClearSlot3(int index) {
    if (!ValidIndex(index)) return;
    slots[static_cast<size_t>(index)].amount = 0;
}

// Text order for names shown to the player: letters compare without regard to case
// first, so "arrow" and "Axe" sort as a reader expects; only names equal but for case
// fall back to lowercase first. Fixed, so every machine sorts a bag the same way.
void PlayerInventory::sortInventory() {
    SortSlots("The bag");
}

void PlayerInventory::OnDragAndDrop_InventorySlot_InventorySlot(std::array<int, 2> slotIndices) {
    const auto [from, to] = slotIndices;
    // Indices are tested here only to read both slots. A bad one falls through to the split or
    // swap, whose own gate refuses it.
    if (ValidIndex(from) && ValidIndex(to)) {
        const ItemSlot& a = slots[static_cast<size_t>(from)];
        const ItemSlot& b = slots[static_cast<size_t>(to)];
        // Merging comes before the split test, so dragging onto an equal stack merges even with a
        // split key held, and leaves the toggle set. A filled slot dragged onto itself, such as
        // {3, 3}, also lands here, and PairAllowed then refuses it.
        if (!a.empty() && !b.empty() && a.item == b.item) {
            InventoryMerge(from, to);
            return;
        }
    }
    if (splitIT || Utils::AnyKeyPressed(ss)) {
        // Cleared before the attempt, so the toggle serves one drag even when the split is
        // refused.
        splitIT = false;
        InventorySplit(from, to);
        return;
    }
    SwapInventoryInventory(from, to);
}

void PlayerInventory::OnDragAndClear_InventorySlot(int slotIndex) {
    // The pointer test is DropItem's own: out of reach or over nothing keeps the stack.
    DropItem(slotIndex);
}
