/*
 * Lets an item in the bag drive the build tool found on the main camera. Use either switches that
 * tool to demolition, which costs nothing, or checks the item's slot and first part id against the
 * tool's categories, hands them over and spends one unit as the last step. Both forms of CanUse
 * give the same answer, whatever the index.
 */
#include "core/BuildingItem.h"

#include <cassert>

#include "building/BaseBuilding.h"
#include "building/BuildingPlacer11.h"
#include "engine/base/Debug.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerInventory.h"

using namespace engine;

ROLVEX_REFLECT(BuildingItem, UsableItem, buildingSlot, isTool, ids);

Usability BuildingItem::Answer() const {
    return isTool || !ids.empty() ? Usability::Usable : Usability::Never;
}

Usability BuildingItem::CanUse(PlayerInventory& /*inventory*/, int /*inventoryIndex*/) {
    return Answer();
}

Usability BuildingItem::CanUse(PlayerEquipment& /*equipment*/, int /*equipmentIndex*/,
                               const Vector3& /*lookAt*/) {
    return Answer();
}

void BuildingItem::Use(PlayerEquipment& /*equipment*/, int /*equipmentIndex*/,
                       const Vector3& /*lookAt*/) {}

void BuildingItem::Use(PlayerInventory& inventory, int inventoryIndex) {
    assert(inventoryIndex >= 0 && inventoryIndex < static_cast<int>(inventory.slots.size()));
    Camera* camera = Camera::main();
    BuildingPlacer11* tool = camera ? camera->GetComponent<BuildingPlacer11>() : nullptr;
    if (!tool) return;
    if (isTool) {
        tool->SetEnabled(true);
        tool->isDestroyButtonPressed = true;
        return;
    }
    // The demolition branch has returned before this test, so it also works on a tool that is
    // already open.
    if (tool->enabled() || ids.empty()) return;
    // An item naming a part the tool doesn't have would be spent on nothing.
    const auto& slots = tool->buildingsCategories;
    // The order matters: the slot is tested before it indexes the categories, and ids[0] exists
    // because an empty list has already returned.
    if (buildingSlot < 0 || buildingSlot >= static_cast<int>(slots.size()) || ids[0] < 0 ||
        ids[0] >= static_cast<int>(slots[static_cast<size_t>(buildingSlot)].buildings.size())) {
        Debug::LogError("BuildingItem " + name() + ": the build tool has no part " +
                        std::to_string(ids[0]) + " in slot " + std::to_string(buildingSlot));
        return;
    }
    tool->SetEnabled(true);
    tool->openButtons();
    tool->listId = 0;
    tool->ids = ids;
    tool->SetCurrentSlot(buildingSlot);
    tool->SetCurrentId(ids[0]);
    inventory.slots[static_cast<size_t>(inventoryIndex)].DecreaseAmount(1);
}
