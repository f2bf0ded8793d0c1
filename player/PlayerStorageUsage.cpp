/*
 * Moves item stacks between the open chest and the player's bag or equipment. A drag arrives as a
 * message with two slot indices, source first; its handler finds the chest through the open
 * window, then picks merge, split or swap and calls the matching move method. That method passes
 * Gate for itself, looks up both slots and lets SlotPair change them in place. The chest window's
 * split toggle lives in splitIT, which a second component flips and a chest-to-chest split uses
 * up.
 */
#include "player/PlayerStorageUsage.h"

#include "core/Health.h"
#include "core/Item.h"
#include "core/Utils.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Reflection.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerInventory.h"
#include "player/Storage.h"
#include "ui/UIStorage.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(PlayerStorageUsage, Behaviour, health, inventory, equipment, splitKeys, splitIT);
ROLVEX_REFLECT(plStorageUsage, Behaviour, pl);

namespace {

bool Valid(const std::vector<ItemSlot>& slots, int index) {
    return index >= 0 && static_cast<size_t>(index) < slots.size();
}

ItemSlot* At(std::vector<ItemSlot>& slots, int index) {
    // Points into the vector itself, so SlotPair's changes land in the real slots; the pointer
    // must not be kept past a resize of the vector.
    return Valid(slots, index) ? &slots[static_cast<size_t>(index)] : nullptr;
}

/// Both slots exist and hold stacks of the same item: a drag between them merges.
bool Mergeable(const std::vector<ItemSlot>& a, int i, const std::vector<ItemSlot>& b, int j) {
    // The indices are checked before either slot is read, and two empty slots do not count as the
    // same item.
    if (!Valid(a, i) || !Valid(b, j)) return false;
    const ItemSlot& x = a[static_cast<size_t>(i)];
    const ItemSlot& y = b[static_cast<size_t>(j)];
    return !x.empty() && !y.empty() && x.item == y.item;
}

}  // namespace

void PlayerStorageUsage::DeclareMessages(MessageTable& t) const {
    // The strings are the names the messages are matched by; renaming a handler alone leaves them
    // as they are, and each drag's name gives the order of its two indices.
    t.On("OnDragAndDrop_StorageSlot_StorageSlot",
         &PlayerStorageUsage::OnDragAndDrop_StorageSlot_StorageSlot);
    t.On("OnDragAndDrop_InventorySlot_StorageSlot",
         &PlayerStorageUsage::OnDragAndDrop_InventorySlot_StorageSlot);
    t.On("OnDragAndDrop_StorageSlot_InventorySlot",
         &PlayerStorageUsage::OnDragAndDrop_StorageSlot_InventorySlot);
    t.On("OnDragAndDrop_EquipmentSlot_StorageSlot",
         &PlayerStorageUsage::OnDragAndDrop_EquipmentSlot_StorageSlot);
    t.On("OnDragAndDrop_StorageSlot_EquipmentSlot",
         &PlayerStorageUsage::OnDragAndDrop_StorageSlot_EquipmentSlot);
    t.On("sortStorage", &PlayerStorageUsage::sortStorage);
}

Storage* PlayerStorageUsage::OpenStorage() {
    UIStorage* window = UIStorage::uii.get();
    // A closed window may still hold the last chest, so open is tested before storage is used.
    return window && window->open ? window->storage.get() : nullptr;
}

Storage* PlayerStorageUsage::Gate(GameObject* storageObject) const {
    if (!storageObject || !health || health->current() <= 0) return nullptr;
    return storageObject->GetComponent<Storage>();
}

// ---- chest to chest ----

void PlayerStorageUsage::SwapStorageStorage(GameObject* storageObject, int fromIndex, int toIndex) {
    Storage* s = Gate(storageObject);
    // Equal indices would hand SlotPair the same slot as both source and destination.
    if (!s || fromIndex == toIndex) return;
    ItemSlot* from = At(s->slots, fromIndex);
    ItemSlot* to = At(s->slots, toIndex);
    if (from && to) SlotPair::Swap(*from, *to);
}

void PlayerStorageUsage::StorageSplit(GameObject* storageObject, int fromIndex, int toIndex) {
    Storage* s = Gate(storageObject);
    if (!s || fromIndex == toIndex) return;
    ItemSlot* from = At(s->slots, fromIndex);
    ItemSlot* to = At(s->slots, toIndex);
    if (from && to) SlotPair::Split(*from, *to);
}

void PlayerStorageUsage::StorageMerge(GameObject* storageObject, int fromIndex, int toIndex) {
    Storage* s = Gate(storageObject);
    if (!s || fromIndex == toIndex) return;
    ItemSlot* from = At(s->slots, fromIndex);
    ItemSlot* to = At(s->slots, toIndex);
    if (from && to) SlotPair::Merge(*from, *to);
}

// ---- bag and chest ----

void PlayerStorageUsage::SwapInventoryStorage(GameObject* storageObject, int inventoryIndex,
                                              int storageIndex) {
    Storage* s = Gate(storageObject);
    if (!s || !inventory) return;
    ItemSlot* bag = At(inventory->slots, inventoryIndex);
    ItemSlot* chest = At(s->slots, storageIndex);
    if (bag && chest) SlotPair::Swap(*bag, *chest);
}

void PlayerStorageUsage::MergeInventoryStorage(GameObject* storageObject, int inventoryIndex,
                                               int storageIndex) {
    Storage* s = Gate(storageObject);
    if (!s || !inventory) return;
    ItemSlot* bag = At(inventory->slots, inventoryIndex);
    ItemSlot* chest = At(s->slots, storageIndex);
    if (bag && chest) SlotPair::Merge(*bag, *chest);
}

void PlayerStorageUsage::MergeStorageInventory(GameObject* storageObject, int storageIndex,
                                               int inventoryIndex) {
    Storage* s = Gate(storageObject);
    if (!s || !inventory) return;
    ItemSlot* bag = At(inventory->slots, inventoryIndex);
    ItemSlot* chest = At(s->slots, storageIndex);
    // The source comes first, so the arguments are the reverse of those in MergeInventoryStorage.
    if (bag && chest) SlotPair::Merge(*chest, *bag);
}

// ---- equipment and chest ----

void PlayerStorageUsage::MergeEquipStorage(GameObject* storageObject, int equipmentIndex,
                                           int storageIndex) {
    Storage* s = Gate(storageObject);
    if (!s || !equipment) return;
    ItemSlot* worn = At(equipment->slots, equipmentIndex);
    ItemSlot* chest = At(s->slots, storageIndex);
    if (worn && chest) SlotPair::Merge(*worn, *chest);
}

void PlayerStorageUsage::MergeStorageEquip(GameObject* storageObject, int storageIndex,
                                           int equipIndex) {
    Storage* s = Gate(storageObject);
    if (!s || !equipment) return;
    ItemSlot* worn = At(equipment->slots, equipIndex);
    ItemSlot* chest = At(s->slots, storageIndex);
    if (worn && chest) SlotPair::Merge(*chest, *worn);
}

void PlayerStorageUsage::SwapStorageEquip(GameObject*, int, int) {}

void PlayerStorageUsage::sortStorage() {
    if (Storage* s = OpenStorage()) s->SortSlots("The chest");
}

// ---- the chest window's drags ----

void PlayerStorageUsage::OnDragAndDrop_StorageSlot_StorageSlot(std::array<int, 2> slotIndices) {
    Storage* s = OpenStorage();
    if (!s) return;
    const auto [from, to] = slotIndices;
    // Merging is tried before splitting, so two stacks of one item join even while the split
    // toggle is set, and the toggle then stays set for a later drag. A stack dropped on its own
    // slot also counts as mergeable, but StorageMerge returns on equal indices.
    if (Mergeable(s->slots, from, s->slots, to)) {
        StorageMerge(s->gameObject(), from, to);
    } else if (splitIT || Utils::AnyKeyPressed(splitKeys)) {
        // Cleared before the split is tried, so a split that is turned away also uses up the
        // toggle. A split started by a held key clears it too.
        splitIT = false;
        StorageSplit(s->gameObject(), from, to);
    } else {
        SwapStorageStorage(s->gameObject(), from, to);
    }
}

void PlayerStorageUsage::OnDragAndDrop_InventorySlot_StorageSlot(std::array<int, 2> slotIndices) {
    Storage* s = OpenStorage();
    if (!s || !inventory) return;
    const auto [bag, chest] = slotIndices;
    if (Mergeable(inventory->slots, bag, s->slots, chest)) {
        MergeInventoryStorage(s->gameObject(), bag, chest);
    } else {
        // An empty slot is never mergeable, so a stack dropped on one comes here and changes
        // places with it.
        SwapInventoryStorage(s->gameObject(), bag, chest);
    }
}

void PlayerStorageUsage::OnDragAndDrop_StorageSlot_InventorySlot(std::array<int, 2> slotIndices) {
    Storage* s = OpenStorage();
    if (!s || !inventory) return;
    // The chest index arrives first here, but SwapInventoryStorage takes the bag index first: a
    // drag {4, 1} swaps bag slot 1 with chest slot 4.
    const auto [chest, bag] = slotIndices;
    if (Mergeable(inventory->slots, bag, s->slots, chest)) {
        MergeStorageInventory(s->gameObject(), chest, bag);
    } else {
        SwapInventoryStorage(s->gameObject(), bag, chest);
    }
}

void PlayerStorageUsage::OnDragAndDrop_EquipmentSlot_StorageSlot(std::array<int, 2> slotIndices) {
    Storage* s = OpenStorage();
    const auto [worn, chest] = slotIndices;
    // Anything but two stacks of the same item leaves both slots unchanged, an empty chest slot
    // included.
    if (s && equipment && Mergeable(equipment->slots, worn, s->slots, chest)) {
        MergeEquipStorage(s->gameObject(), worn, chest);
    }
}

void PlayerStorageUsage::OnDragAndDrop_StorageSlot_EquipmentSlot(std::array<int, 2> slotIndices) {
    Storage* s = OpenStorage();
    const auto [chest, worn] = slotIndices;
    if (s && equipment && Mergeable(equipment->slots, worn, s->slots, chest)) {
        MergeStorageEquip(s->gameObject(), chest, worn);
    }
}

// ---- the window's buttons ----

void plStorageUsage::DeclareMessages(MessageTable& t) const {
    t.On("setIt", &plStorageUsage::setIt);
    t.On("sortIt", &plStorageUsage::sortIt);
}

void plStorageUsage::Start() {
    // A link set beforehand wins over the search by tag; if neither gives a player, both buttons
    // do nothing.
    if (pl) return;
    if (GameObject* player = GameObject::FindWithTag("Player")) {
        pl = player->GetComponent<PlayerStorageUsage>();
    }
}

void plStorageUsage::setIt() {
    // A second press before the next split takes the request back.
    if (pl) pl->splitIT = !pl->splitIT;
}

void plStorageUsage::sortIt() {
    if (pl) pl->sortStorage();
}
