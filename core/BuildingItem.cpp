#include "core/BuildingItem.h"

#include <cassert>

#include "building/BuildingPlacer11.h"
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
    if (tool->enabled() || ids.empty()) return;
    tool->SetEnabled(true);
    tool->openButtons();
    tool->listId = 0;
    tool->ids = ids;
    tool->SetCurrentSlot(buildingSlot);
    tool->SetCurrentId(ids[0]);
    inventory.slots[static_cast<size_t>(inventoryIndex)].DecreaseAmount(1);
}
