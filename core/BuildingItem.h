#pragma once

#include <vector>

#include "core/UsableItem.h"

/// Opens the build tool on a part category, or is the demolition tool.
class BuildingItem : public UsableItem {
public:
    /// The build tool's part category.
    int buildingSlot = 0;
    bool isTool = false;
    /// Part ids within the category; the first is placed first.
    std::vector<int> ids;

    /// Usable; Never for a part item without ids, which would have nothing to place.
    Usability CanUse(PlayerInventory& inventory, int inventoryIndex) override;
    Usability CanUse(PlayerEquipment& equipment, int equipmentIndex,
                     const engine::Vector3& lookAt) override;
    /// Opens the build tool on the main camera on this item's parts and spends one; the
    /// demolition item only switches the tool to demolition. Nothing while the tool is
    /// already open for building, nor (logged) when the tool has no such part.
    void Use(PlayerInventory& inventory, int inventoryIndex) override;
    void Use(PlayerEquipment& equipment, int equipmentIndex,
             const engine::Vector3& lookAt) override;

private:
    Usability Answer() const;
};
