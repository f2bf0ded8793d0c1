#pragma once

#include <array>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/scene/Behaviour.h"

class Health;
class PlayerEquipment;
class PlayerInventory;
class Storage;

/// Moves stacks between the open chest, the bag and the equipment: the chest
/// window's drags and its sort. Every move needs a living player, the chest's object
/// with its Storage, and valid slot indices; otherwise it does nothing.
class PlayerStorageUsage : public engine::Behaviour {
public:
    engine::Ref<Health> health;
    engine::Ref<PlayerInventory> inventory;
    engine::Ref<PlayerEquipment> equipment;
    /// While one is held, a drag between chest slots splits.
    std::vector<engine::KeyCode> splitKeys{engine::KeyCode::LeftShift, engine::KeyCode::RightShift};
    /// The chest window's split toggle: the next drag between chest slots splits.
    bool splitIT = false;

    // Between two chest slots (also nothing for equal indices).
    void SwapStorageStorage(engine::GameObject* storageObject, int fromIndex, int toIndex);
    void StorageSplit(engine::GameObject* storageObject, int fromIndex, int toIndex);
    void StorageMerge(engine::GameObject* storageObject, int fromIndex, int toIndex);
    // Between the bag and a chest.
    void SwapInventoryStorage(engine::GameObject* storageObject, int inventoryIndex,
                              int storageIndex);
    /// The chest stack takes from the bag stack.
    void MergeInventoryStorage(engine::GameObject* storageObject, int inventoryIndex,
                               int storageIndex);
    /// The bag stack takes from the chest stack.
    void MergeStorageInventory(engine::GameObject* storageObject, int storageIndex,
                               int inventoryIndex);
    // Between the equipment and a chest: merges only, and the looks stay as they are.
    void MergeEquipStorage(engine::GameObject* storageObject, int equipmentIndex, int storageIndex);
    void MergeStorageEquip(engine::GameObject* storageObject, int storageIndex, int equipIndex);
    /// There is no exchange between the equipment and a chest.
    void SwapStorageEquip(engine::GameObject* storageObject, int storageIndex, int equipmentIndex);
    /// Sorts the open chest (all or nothing, as the bag's sort).
    void sortStorage();

    void OnDragAndDrop_StorageSlot_StorageSlot(std::array<int, 2> slotIndices);
    void OnDragAndDrop_InventorySlot_StorageSlot(std::array<int, 2> slotIndices);
    void OnDragAndDrop_StorageSlot_InventorySlot(std::array<int, 2> slotIndices);
    void OnDragAndDrop_EquipmentSlot_StorageSlot(std::array<int, 2> slotIndices);
    void OnDragAndDrop_StorageSlot_EquipmentSlot(std::array<int, 2> slotIndices);

    /// The chest whose window is open, or null.
    static Storage* OpenStorage();

protected:
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    /// The chest of `storageObject` when the player lives; null otherwise.
    Storage* Gate(engine::GameObject* storageObject) const;
};

/// Connects the chest window's split toggle and sort button.
class plStorageUsage : public engine::Behaviour {
public:
    engine::Ref<PlayerStorageUsage> pl;

    void setIt();
    void sortIt();

protected:
    void Start() override;
    void DeclareMessages(engine::MessageTable& t) const override;
};
