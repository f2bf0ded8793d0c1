/*
 * Gives usable items a cooldown shared by category. CanUse and Use find the player behind a bag or
 * the equipment and then read or start that player's cooldown, so the item asset keeps no state
 * per user. The base class handles nothing but the cooldown; kinds override the virtual methods to
 * add an effect.
 */
#include "core/UsableItem.h"

#include <algorithm>
#include <cctype>

#include "core/Extensions.h"
#include "engine/audio/AudioClip.h"
#include "engine/math/FloatText.h"
#include "engine/scene/Reflect.h"
#include "player/Player.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerInventory.h"

using namespace engine;

ROLVEX_REFLECT(UsableItem, ScriptableItem, keepUsingWhileButtonDown, successfulUseSound,
               failedUseSound, emptySound, simpleShootMode, shoulderLookAtWhileHolding, cooldown,
               _cooldownCategory);

std::string UsableItem::cooldownCategory() const {
    // An empty string counts as blank too, since all_of is true for an empty range. The unsigned
    // char parameter matters: isspace is undefined for negative char values.
    const bool blank = std::all_of(_cooldownCategory.begin(), _cooldownCategory.end(),
                                   [](unsigned char c) { return std::isspace(c) != 0; });
    // The category is returned untrimmed, so " Potion" and "Potion" are different cooldowns.
    return blank ? name() : _cooldownCategory;
}

std::string UsableItem::ToolTip() const {
    std::string tip = ScriptableItem::ToolTip();
    ReplaceAll(tip, "{COOLDOWN}", engine::FloatToText(cooldown));
    return tip;
}

// May return null; CooldownAnswer and StartCooldown both accept that.
Player* UsableItem::UserOf(PlayerInventory& inventory) {
    return inventory.pL ? inventory.pL.get() : inventory.GetComponent<Player>();
}

Player* UsableItem::UserOf(PlayerEquipment& equipment) {
    return equipment.pL ? equipment.pL.get() : equipment.GetComponent<Player>();
}

// A container without a player component has nobody whose cooldown could run.
Usability UsableItem::CooldownAnswer(Player* user) const {
    return user && user->GetItemCooldown(cooldownCategory()) > 0 ? Usability::Cooldown
                                                                 : Usability::Usable;
}

void UsableItem::StartCooldown(Player* user) const {
    // Uses the same key as CooldownAnswer, or the cooldown would never be found. The length is
    // this item's own, even if others in the category have a different one.
    if (user) user->SetItemCooldown(cooldownCategory(), cooldown);
}

// Answers only Usable or Cooldown and doesn't look at the slot; Empty and Never are left to
// overrides.
Usability UsableItem::CanUse(PlayerInventory& inventory, int /*inventoryIndex*/) {
    return CooldownAnswer(UserOf(inventory));
}

Usability UsableItem::CanUse(PlayerEquipment& equipment, int /*equipmentIndex*/,
                             const Vector3& /*lookAt*/) {
    return CooldownAnswer(UserOf(equipment));
}

// Neither repeats the CanUse test nor takes anything from the bag. An override that skips this
// call starts no cooldown.
void UsableItem::Use(PlayerInventory& inventory, int /*inventoryIndex*/) {
    StartCooldown(UserOf(inventory));
}

void UsableItem::Use(PlayerEquipment& equipment, int /*equipmentIndex*/,
                     const Vector3& /*lookAt*/) {
    StartCooldown(UserOf(equipment));
}

void UsableItem::OnUsed(PlayerInventory& /*inventory*/) {}

void UsableItem::OnUsed(PlayerEquipment& /*equipment*/, const Vector3& /*lookAt*/) {}
