#pragma once

#include <array>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/scene/Behaviour.h"

class CustomCraftingStorage;

/// Moves stacks between the bag and the open furnace and inside the furnace: the
/// furnace window's drags. The furnace window's slots carry the tag "FurnaceSlot", so
/// its drags never reach a chest and the chest window's never reach the furnace.
/// Every command needs the furnace's object with its container within 10 units of a
/// living player and valid slot indices; otherwise it does nothing.
class CustomCraftingUsage : public engine::Behaviour {
public:
    /// While one is held, a drag between furnace slots splits.
    std::vector<engine::KeyCode> splitKeys{engine::KeyCode::LeftShift, engine::KeyCode::RightShift};

    void CmdSwapStorageStorage(engine::GameObject* storageObject, int from, int to);
    void CmdStorageSplit(engine::GameObject* storageObject, int from, int to);
    void CmdStorageMerge(engine::GameObject* storageObject, int from, int to);
    void CmdSwapInventoryStorage(engine::GameObject* storageObject, int inventoryIndex,
                                 int storageIndex);
    void CmdMergeInventoryStorage(engine::GameObject* storageObject, int inventoryIndex,
                                  int storageIndex);
    void CmdMergeStorageInventory(engine::GameObject* storageObject, int storageIndex,
                                  int inventoryIndex);

    void OnDragAndDrop_FurnaceSlot_FurnaceSlot(std::array<int, 2> slotIndices);
    void OnDragAndDrop_InventorySlot_FurnaceSlot(std::array<int, 2> slotIndices);
    void OnDragAndDrop_FurnaceSlot_InventorySlot(std::array<int, 2> slotIndices);

    /// The open furnace's container, or null.
    static CustomCraftingStorage* OpenFurnace();

protected:
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    /// The container of `storageObject` when the player lives within reach of it.
    CustomCraftingStorage* Gate(engine::GameObject* storageObject) const;
};
