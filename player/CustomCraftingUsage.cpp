/*
 * Turns drags in the furnace window into moves of stacks between the player's bag and the furnace.
 * A drag message arrives with two slot indices, and its handler picks merge, split or swap by what
 * the slots hold and whether a split key is held. It then calls a Cmd method with the furnace's
 * object, which goes through Gate for the player and container checks and through Command for the
 * slot lookup. The handlers only choose the move; the checks are made again in the commands, which
 * can also be called directly.
 */
#include "player/CustomCraftingUsage.h"

#include "core/Health.h"
#include "core/Item.h"
#include "core/Utils.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "player/CustomCraftingStorage.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "ui/UIStorage.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(CustomCraftingUsage, Behaviour, splitKeys);

namespace {

// Gate refuses only what lies beyond this distance; exactly 10 still passes.
constexpr float kReach = 10;

ItemSlot* At(std::vector<ItemSlot>& slots, int index) {
    // The sign is tested before the cast, since -1 as a size_t would become a huge index. The
    // pointer leads into the vector and lasts only until the list is resized.
    return index >= 0 && static_cast<size_t>(index) < slots.size()
               ? &slots[static_cast<size_t>(index)]
               : nullptr;
}

// Decides whether a drag merges. Missing or empty slots give false, so those drags fall through to
// a split or swap.
bool SameFilled(const ItemSlot* a, const ItemSlot* b) {
    return a && b && !a->empty() && !b->empty() && a->item == b->item;
}

// Looked up afresh on each call, so a player that appears or is replaced later is picked up; null
// without a player or an inventory.
PlayerInventory* Bag() {
    GameObject* player = PlayerLook::player.get();
    return player ? player->GetComponent<PlayerInventory>() : nullptr;
}

}  // namespace

void CustomCraftingUsage::DeclareMessages(MessageTable& t) const {
    // The handlers are found by these strings, which name the source slot's tag first and the
    // target's second. Renaming a tag means changing the string with it.
    t.On("OnDragAndDrop_FurnaceSlot_FurnaceSlot",
         &CustomCraftingUsage::OnDragAndDrop_FurnaceSlot_FurnaceSlot);
    t.On("OnDragAndDrop_InventorySlot_FurnaceSlot",
         &CustomCraftingUsage::OnDragAndDrop_InventorySlot_FurnaceSlot);
    t.On("OnDragAndDrop_FurnaceSlot_InventorySlot",
         &CustomCraftingUsage::OnDragAndDrop_FurnaceSlot_InventorySlot);
}

CustomCraftingStorage* CustomCraftingUsage::OpenFurnace() {
    UIStorage* window = UIStorage::uii.get();
    return window ? window->storage1.get() : nullptr;
}

CustomCraftingStorage* CustomCraftingUsage::Gate(GameObject* storageObject) const {
    GameObject* player = PlayerLook::player.get();
    if (!storageObject || !player) return nullptr;
    auto* container = storageObject->GetComponent<CustomCraftingStorage>();
    if (!container) return nullptr;
    const Health* health = player->GetComponent<Health>();
    // A player without a Health component is refused just like a dead one.
    if (!health || health->current() <= 0) return nullptr;
    if (Vector3::Distance(player->transform()->position(), storageObject->transform()->position()) >
        kReach) {
        return nullptr;
    }
    return container;
}

// ---- the commands ----

namespace {

// Tells Command which list an index belongs to, as bag and furnace indices overlap.
enum class Side { Furnace, Bag };

}  // namespace

/// Runs `move` on slot `a` of one list and slot `b` of another once the gate lets the
/// command through and both slots exist; the furnace-to-furnace moves also need two
/// distinct slots.
template <class Move>
static void Command(CustomCraftingStorage* s, Side first, int a, Side second, int b, Move move) {
    // The bag is fetched only when one side needs it, so moves inside the furnace work without
    // one.
    PlayerInventory* bag = first == Side::Bag || second == Side::Bag ? Bag() : nullptr;
    if (!s || ((first == Side::Bag || second == Side::Bag) && !bag)) return;
    // Equal indices would hand the same slot to `move` twice. The test is limited to
    // furnace-to-furnace moves because slot 3 of the bag and slot 3 of the furnace are different
    // slots.
    if (first == Side::Furnace && second == Side::Furnace && a == b) return;
    auto& listA = first == Side::Bag ? bag->slots : s->slots;
    auto& listB = second == Side::Bag ? bag->slots : s->slots;
    ItemSlot* x = At(listA, a);
    ItemSlot* y = At(listB, b);
    // An index outside its list yields null from At, and the command then changes nothing.
    if (x && y) move(*x, *y);
}

void CustomCraftingUsage::CmdSwapStorageStorage(GameObject* storageObject, int from, int to) {
    Command(Gate(storageObject), Side::Furnace, from, Side::Furnace, to, SlotPair::Swap);
}

void CustomCraftingUsage::CmdStorageSplit(GameObject* storageObject, int from, int to) {
    Command(Gate(storageObject), Side::Furnace, from, Side::Furnace, to, SlotPair::Split);
}

void CustomCraftingUsage::CmdStorageMerge(GameObject* storageObject, int from, int to) {
    Command(Gate(storageObject), Side::Furnace, from, Side::Furnace, to, SlotPair::Merge);
}

void CustomCraftingUsage::CmdSwapInventoryStorage(GameObject* storageObject, int inventoryIndex,
                                                  int storageIndex) {
    Command(Gate(storageObject), Side::Bag, inventoryIndex, Side::Furnace, storageIndex,
            SlotPair::Swap);
}

// Merging has a command for each direction, because the slot passed first is the one dragged from
// and the second is the one dropped on.
void CustomCraftingUsage::CmdMergeInventoryStorage(GameObject* storageObject, int inventoryIndex,
                                                   int storageIndex) {
    Command(Gate(storageObject), Side::Bag, inventoryIndex, Side::Furnace, storageIndex,
            SlotPair::Merge);
}

void CustomCraftingUsage::CmdMergeStorageInventory(GameObject* storageObject, int storageIndex,
                                                   int inventoryIndex) {
    Command(Gate(storageObject), Side::Furnace, storageIndex, Side::Bag, inventoryIndex,
            SlotPair::Merge);
}

// ---- the furnace window's drags ----

void CustomCraftingUsage::OnDragAndDrop_FurnaceSlot_FurnaceSlot(std::array<int, 2> slotIndices) {
    CustomCraftingStorage* s = OpenFurnace();
    if (!s) return;
    const auto [from, to] = slotIndices;
    // Merging is tested before the split keys, so a drag onto a stack of the same item merges even
    // while a key is held. A bad index counts as no match here and is turned away later in
    // Command.
    if (SameFilled(At(s->slots, from), At(s->slots, to))) {
        CmdStorageMerge(s->gameObject(), from, to);
    } else if (Utils::AnyKeyPressed(splitKeys)) {
        CmdStorageSplit(s->gameObject(), from, to);
    } else {
        CmdSwapStorageStorage(s->gameObject(), from, to);
    }
}

void CustomCraftingUsage::OnDragAndDrop_InventorySlot_FurnaceSlot(std::array<int, 2> slotIndices) {
    CustomCraftingStorage* s = OpenFurnace();
    PlayerInventory* bag = Bag();
    if (!s || !bag) return;
    // The pair holds the dragged slot first and the target second, here bag and then furnace.
    const auto [inBag, inFurnace] = slotIndices;
    if (SameFilled(At(bag->slots, inBag), At(s->slots, inFurnace))) {
        CmdMergeInventoryStorage(s->gameObject(), inBag, inFurnace);
    } else {
        CmdSwapInventoryStorage(s->gameObject(), inBag, inFurnace);
    }
}

void CustomCraftingUsage::OnDragAndDrop_FurnaceSlot_InventorySlot(std::array<int, 2> slotIndices) {
    CustomCraftingStorage* s = OpenFurnace();
    PlayerInventory* bag = Bag();
    if (!s || !bag) return;
    // The pair is the other way round here, furnace first. Mixing up the two would still compile,
    // as both are plain ints.
    const auto [inFurnace, inBag] = slotIndices;
    if (SameFilled(At(bag->slots, inBag), At(s->slots, inFurnace))) {
        CmdMergeStorageInventory(s->gameObject(), inFurnace, inBag);
    } else {
        // The swap command serves both drag directions and takes the bag's index first, so the
        // arguments change places compared with the merge above.
        CmdSwapInventoryStorage(s->gameObject(), inBag, inFurnace);
    }
}
