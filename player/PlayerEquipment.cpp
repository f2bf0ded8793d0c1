#include "player/PlayerEquipment.h"

#include <cassert>

#include "core/EquipmentItem.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "player/Player.h"

using namespace engine;

ROLVEX_REFLECT(EquipmentInfo, void, requiredCategory, location, location2, defaultItem);
ROLVEX_REFLECT(PlayerEquipment, Equipment, slotInfo, pL);

PlayerEquipment::PlayerEquipment() {
    for (const char* category : {"LeftHand", "Head", "Chest", "Ammo", "RightHand", "Legs", "Feet",
                                 "Shoulders", "Belt", "Capes", "Gloves"}) {
        EquipmentInfo info;
        info.requiredCategory = category;
        slotInfo.push_back(info);
    }
}

void PlayerEquipment::Start() {
    pL = GetComponent<Player>();
}

void PlayerEquipment::RefreshLocation(int index) {
    assert(index >= 0 && index < static_cast<int>(slotInfo.size()));
    const EquipmentInfo& info = slotInfo[static_cast<size_t>(index)];
    if (info.requiredCategory.empty() || !info.location) return;

    // Taken off the attachment point at once: the destroy waits for the frame's end, and
    // a second refresh within the frame must see the point empty.
    for (Transform* point : {info.location.get(), info.location2.get()}) {
        if (!point || point->childCount() == 0) continue;
        Transform* shown = point->GetChild(0);
        shown->SetParent(nullptr);
        Object::Destroy(shown->gameObject());
    }
    if (index >= static_cast<int>(slots.size()) || slots[static_cast<size_t>(index)].empty())
        return;

    const auto* item =
        dynamic_cast<const EquipmentItem*>(&slots[static_cast<size_t>(index)].item.data());
    if (!item) return;
    const std::pair<GameObject*, Transform*> models[] = {{item->modelPrefab, info.location},
                                                         {item->modelPrefab2, info.location2}};
    for (const auto& [model, point] : models) {
        if (!model || !point) continue;
        GameObject* shown = Object::Instantiate(model, point, false);
        shown->SetName(model->name());
    }
}
