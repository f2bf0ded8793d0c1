/*
 * Turns one unit of an item into changes of its user's health, mana and hunger. Both Use overloads
 * find the slot in their container and hand it, with the container's object, to Consume, which
 * applies the effects, plays the sound and takes one unit off. ToolTip fills the amounts into the
 * text from the base class.
 */
#include "core/PotionItem.h"

#include <cassert>

#include "core/Extensions.h"
#include "core/Health.h"
#include "core/Hunger.h"
#include "core/Mana.h"
#include "core/chatBox.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerInventory.h"

using namespace engine;

ROLVEX_REFLECT(PotionItem, UsableItem, usageHealth, usageMana, usageHunger);
ROLVEX_REFLECT(FoodItem, PotionItem);

std::string PotionItem::ToolTip() const {
    std::string tip = UsableItem::ToolTip();
    ReplaceAll(tip, "{USAGEHEALTH}", std::to_string(usageHealth));
    ReplaceAll(tip, "{USAGEMANA}", std::to_string(usageMana));
    ReplaceAll(tip, "{USAGEHUNGER}", std::to_string(usageHunger));
    return tip;
}

void PotionItem::ApplyEffects(GameObject& player) const {
    Transform* above = player.transform();
    // Only gains are announced: 25 shows "+25 hp", while -10 shows nothing here but is still
    // applied below.
    if (usageHealth > 0)
        chatBox::fm("+" + std::to_string(usageHealth) + " hp", Color::green, above);
    if (usageMana > 0) chatBox::fm("+" + std::to_string(usageMana) + " mp", Color::blue, above);
    if (usageHunger > 0)
        chatBox::fm("+" + std::to_string(usageHunger) + " calories", Color(0.5f, 0.5f, 0.5f),
                    above);

    const std::pair<Energy*, int> changes[] = {{player.GetComponent<Health>(), usageHealth},
                                               {player.GetComponent<Mana>(), usageMana},
                                               {player.GetComponent<Hunger>(), usageHunger}};
    for (const auto& [energy, amount] : changes) {
        // An object lacking one of the three components gives a null entry and skips that change;
        // the others still apply.
        if (energy) energy->SetCurrent(energy->current() + amount);
    }
}

void PotionItem::Consume(GameObject& owner, ItemSlot& slot) const {
    ApplyEffects(owner);
    // The sound is optional: without a clip, or without an AudioSource on the owner, the item
    // still works and is spent.
    if (successfulUseSound) {
        if (auto* source = owner.GetComponent<AudioSource>())
            source->PlayOneShot(successfulUseSound.get());
    }
    slot.DecreaseAmount(1);
}

Usability PotionItem::CanUse(PlayerInventory& /*inventory*/, int /*inventoryIndex*/) {
    return Usability::Usable;
}

Usability PotionItem::CanUse(PlayerEquipment& /*equipment*/, int /*equipmentIndex*/,
                             const Vector3& /*lookAt*/) {
    return Usability::Usable;
}

void PotionItem::Use(PlayerInventory& inventory, int inventoryIndex) {
    // The caller must pass the index of an existing slot; the assert is gone in builds with
    // NDEBUG.
    assert(inventoryIndex >= 0 && inventoryIndex < static_cast<int>(inventory.slots.size()));
    Consume(*inventory.gameObject(), inventory.slots[static_cast<size_t>(inventoryIndex)]);
}

void PotionItem::Use(PlayerEquipment& equipment, int equipmentIndex, const Vector3& /*lookAt*/) {
    assert(equipmentIndex >= 0 && equipmentIndex < static_cast<int>(equipment.slots.size()));
    Consume(*equipment.gameObject(), equipment.slots[static_cast<size_t>(equipmentIndex)]);
}
