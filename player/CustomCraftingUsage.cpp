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

constexpr float kReach = 10;

ItemSlot* At(std::vector<ItemSlot>& slots, int index) {
    return index >= 0 && static_cast<size_t>(index) < slots.size()
               ? &slots[static_cast<size_t>(index)]
               : nullptr;
}

bool SameFilled(const ItemSlot* a, const ItemSlot* b) {
    return a && b && !a->empty() && !b->empty() && a->item == b->item;
}

PlayerInventory* Bag() {
    GameObject* player = PlayerLook::player.get();
    return player ? player->GetComponent<PlayerInventory>() : nullptr;
}

}  // namespace

void CustomCraftingUsage::DeclareMessages(MessageTable& t) const {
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
    if (!health || health->current() <= 0) return nullptr;
    if (Vector3::Distance(player->transform()->position(), storageObject->transform()->position()) >
        kReach) {
        return nullptr;
    }
    return container;
}

// ---- inside the furnace ----

void CustomCraftingUsage::CmdSwapStorageStorage(GameObject* storageObject, int from, int to) {
    CustomCraftingStorage* s = Gate(storageObject);
    if (!s || from == to) return;
    ItemSlot* a = At(s->slots, from);
    ItemSlot* b = At(s->slots, to);
    if (a && b) SlotPair::Swap(*a, *b);
}

void CustomCraftingUsage::CmdStorageSplit(GameObject* storageObject, int from, int to) {
    CustomCraftingStorage* s = Gate(storageObject);
    if (!s || from == to) return;
    ItemSlot* a = At(s->slots, from);
    ItemSlot* b = At(s->slots, to);
    if (a && b) SlotPair::Split(*a, *b);
}

void CustomCraftingUsage::CmdStorageMerge(GameObject* storageObject, int from, int to) {
    CustomCraftingStorage* s = Gate(storageObject);
    if (!s || from == to) return;
    ItemSlot* a = At(s->slots, from);
    ItemSlot* b = At(s->slots, to);
    if (a && b) SlotPair::Merge(*a, *b);
}

// ---- the bag and the furnace ----

void CustomCraftingUsage::CmdSwapInventoryStorage(GameObject* storageObject, int inventoryIndex,
                                                  int storageIndex) {
    CustomCraftingStorage* s = Gate(storageObject);
    PlayerInventory* bag = Bag();
    if (!s || !bag) return;
    ItemSlot* a = At(bag->slots, inventoryIndex);
    ItemSlot* b = At(s->slots, storageIndex);
    if (a && b) SlotPair::Swap(*a, *b);
}

void CustomCraftingUsage::CmdMergeInventoryStorage(GameObject* storageObject, int inventoryIndex,
                                                   int storageIndex) {
    CustomCraftingStorage* s = Gate(storageObject);
    PlayerInventory* bag = Bag();
    if (!s || !bag) return;
    ItemSlot* a = At(bag->slots, inventoryIndex);
    ItemSlot* b = At(s->slots, storageIndex);
    if (a && b) SlotPair::Merge(*a, *b);
}

void CustomCraftingUsage::CmdMergeStorageInventory(GameObject* storageObject, int storageIndex,
                                                   int inventoryIndex) {
    CustomCraftingStorage* s = Gate(storageObject);
    PlayerInventory* bag = Bag();
    if (!s || !bag) return;
    ItemSlot* a = At(s->slots, storageIndex);
    ItemSlot* b = At(bag->slots, inventoryIndex);
    if (a && b) SlotPair::Merge(*a, *b);
}

// ---- the furnace window's drags ----

void CustomCraftingUsage::OnDragAndDrop_FurnaceSlot_FurnaceSlot(std::array<int, 2> slotIndices) {
    CustomCraftingStorage* s = OpenFurnace();
    if (!s) return;
    const auto [from, to] = slotIndices;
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
    const auto [inFurnace, inBag] = slotIndices;
    if (SameFilled(At(bag->slots, inBag), At(s->slots, inFurnace))) {
        CmdMergeStorageInventory(s->gameObject(), inFurnace, inBag);
    } else {
        CmdSwapInventoryStorage(s->gameObject(), inBag, inFurnace);
    }
}
