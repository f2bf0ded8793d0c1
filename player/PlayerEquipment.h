#pragma once

#include <string>
#include <vector>

#include "core/Equipment.h"
#include "core/ScriptableItem.h"

class Player;

/// One equipment slot's definition.
struct EquipmentInfo {
    /// An item fits when its own category starts with this; also how code finds a slot.
    std::string requiredCategory;
    /// Attachment point of the item's first model.
    engine::Ref<engine::Transform> location;
    /// Attachment point of the item's second model.
    engine::Ref<engine::Transform> location2;
    /// What a new character starts with in this slot.
    ScriptableItemAndAmount defaultItem;
};

/// The local player's worn and held items with their slot table.
class PlayerEquipment : public Equipment {
public:
    /// One definition per entry of `slots`, same order.
    std::vector<EquipmentInfo> slotInfo;
    /// Found at start; the usable items read their category cooldowns from it.
    engine::Ref<Player> pL;

    PlayerEquipment();

    /// Brings the models attached for slot `index` in step with its content.
    void RefreshLocation(int index);

protected:
    void Start() override;
};
