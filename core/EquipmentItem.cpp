#include "core/EquipmentItem.h"

#include <cassert>

#include "core/Extensions.h"
#include "core/chatBox.h"
#include "engine/render/Texture.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"

using namespace engine;

// The two caches are run-time state, not data.
ROLVEX_REFLECT(EquipmentItem, UsableItem, modelPrefab, modelPrefab2, category, healthBonus,
               manaBonus, damageBonus, magicdamageBonus, defenseBonus, dexterityBonus, itemTexture);
ROLVEX_REFLECT(AmmoItem, EquipmentItem);

std::string EquipmentItem::ToolTip() const {
    std::string tip = UsableItem::ToolTip();
    ReplaceAll(tip, "{CATEGORY}", category);
    ReplaceAll(tip, "{HEALTHBONUS}", std::to_string(healthBonus));
    ReplaceAll(tip, "{MANABONUS}", std::to_string(manaBonus));
    ReplaceAll(tip, "{DAMAGEBONUS}", std::to_string(damageBonus));
    ReplaceAll(tip, "{MAGICDAMAGEBONUS}", std::to_string(magicdamageBonus));
    ReplaceAll(tip, "{DEXBONUS}", std::to_string(dexterityBonus));
    ReplaceAll(tip, "{DEFENSEBONUS}", std::to_string(defenseBonus));
    return tip;
}

namespace {

struct ConflictRule {
    std::vector<std::string> newItem;
    std::vector<std::string> pushedBack;
};

bool ContainsAny(const std::string& text, const std::vector<std::string>& words) {
    for (const auto& w : words) {
        if (text.find(w) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

const std::vector<std::string>& EquipmentItem::ConflictingWords(const std::string& itemName) {
    // Two-handed bows exclude one-handed weapons and the reverse; spears exclude what
    // the off hand would hold. First match wins, so "Crossbow" is a bow.
    static const ConflictRule rules[] = {
        {{"Axe", "Sword", "Mace"}, {"bow", "Bow"}},
        {{"bow", "Bow"}, {"Axe", "Sword", "Spear", "Mace"}},
        {{"Spear"}, {"Shield", "Torch", "Bow"}},
        {{"Torch", "Shield"}, {"Spear"}},
    };
    static const std::vector<std::string> none;
    for (const auto& rule : rules) {
        if (ContainsAny(itemName, rule.newItem)) return rule.pushedBack;
    }
    return none;
}

PlayerEquipment* EquipmentItem::EquipmentOf(PlayerInventory& inventory) {
    // The cache reads null once its player is gone; a new player is found again.
    if (!equipment) equipment = inventory.GetComponent<PlayerEquipment>();
    return equipment.get();
}

Inventory* EquipmentItem::PlayersInventory() {
    if (!playerInventory && PlayerLook::player)
        playerInventory = PlayerLook::player->GetComponent<Inventory>();
    return playerInventory.get();
}

bool EquipmentItem::CanEquip(const PlayerEquipment& eq, int /*inventoryIndex*/,
                             int equipmentIndex) const {
    if (equipmentIndex < 0 || equipmentIndex >= static_cast<int>(eq.slotInfo.size())) return false;
    const std::string& required = eq.slotInfo[static_cast<size_t>(equipmentIndex)].requiredCategory;
    return !required.empty() && category.starts_with(required);
}

int EquipmentItem::FindEquipableSlotFor(const PlayerEquipment& eq, int inventoryIndex) const {
    for (int i = 0; i < static_cast<int>(eq.slots.size()); ++i) {
        if (CanEquip(eq, inventoryIndex, i)) return i;
    }
    return -1;
}

Usability EquipmentItem::CanUse(PlayerInventory& inventory, int inventoryIndex) {
    PlayerEquipment* eq = EquipmentOf(inventory);
    return eq && FindEquipableSlotFor(*eq, inventoryIndex) != -1 ? Usability::Usable
                                                                 : Usability::Never;
}

Usability EquipmentItem::CanUse(PlayerEquipment& /*equipment*/, int /*equipmentIndex*/,
                                const Vector3& /*lookAt*/) {
    return Usability::Never;
}

void EquipmentItem::Use(PlayerEquipment& /*equipment*/, int /*equipmentIndex*/,
                        const Vector3& /*lookAt*/) {}

void EquipmentItem::Use(PlayerInventory& inventory, int inventoryIndex) {
    assert(inventoryIndex >= 0 && inventoryIndex < static_cast<int>(inventory.slots.size()));
    PlayerEquipment* eq = EquipmentOf(inventory);
    if (!eq) return;
    ItemSlot& bagSlot = inventory.slots[static_cast<size_t>(inventoryIndex)];

    const int target = FindEquipableSlotFor(*eq, inventoryIndex);
    if (target != -1) {
        ItemSlot& worn = eq->slots[static_cast<size_t>(target)];
        // A matching stack is topped up; anything else is exchanged once the held
        // items the new one excludes have gone back into the bag.
        if (!SlotPair::Merge(bagSlot, worn)) {
            if (!PushBackConflicts(*eq, PlayersInventory(), bagSlot.item.name, "Inventory is full"))
                return;
            SlotPair::Swap(bagSlot, worn);
        }
    }
    eq->RefreshAll();
}

bool EquipmentItem::PushBackConflicts(PlayerEquipment& eq, Inventory* bag,
                                      const std::string& newItemName,
                                      const std::string& fullMessage) {
    const auto& words = ConflictingWords(newItemName);
    std::vector<size_t> pushed;
    for (size_t i = 0; i < eq.slots.size(); ++i) {
        if (!eq.slots[i].empty() && ContainsAny(eq.slots[i].item.name, words)) pushed.push_back(i);
    }
    if (pushed.empty()) return true;

    // Every stack must fit before any moves: a half-done push-back would leave slots
    // emptied while the models still show them. Adding is all-or-nothing per stack,
    // so add them all and put the bag back as it was when one does not fit.
    const std::vector<ItemSlot> before = bag ? bag->slots : std::vector<ItemSlot>{};
    bool fits = bag != nullptr;
    for (size_t i : pushed) {
        if (!fits) break;
        const ItemSlot& s = eq.slots[i];
        fits = bag->Add(s.item, s.amount, s.location);
    }
    if (!fits) {
        if (bag) bag->slots = before;
        if (PlayerLook::player)
            chatBox::fm(fullMessage, Color::red, PlayerLook::player->transform());
        return false;
    }
    for (size_t i : pushed)
        eq.slots[i].amount = 0;
    return true;
}
