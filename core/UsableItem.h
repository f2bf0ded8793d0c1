#pragma once

#include <string>

#include "core/ScriptableItem.h"
#include "engine/math/Vector3.h"

namespace engine {
class AudioClip;
}
class PlayerInventory;
class PlayerEquipment;
class Player;

/// Answer of a can-use test.
enum class Usability : uint8_t { Usable = 0, Cooldown = 1, Empty = 2, Never = 3 };

/// An item that does something when the player uses it.
class UsableItem : public ScriptableItem {
public:
    bool keepUsingWhileButtonDown = false;
    engine::Ref<engine::AudioClip> successfulUseSound;
    engine::Ref<engine::AudioClip> failedUseSound;
    engine::Ref<engine::AudioClip> emptySound;
    bool simpleShootMode = false;
    bool shoulderLookAtWhileHolding = false;
    /// Seconds.
    float cooldown = 0;
    std::string _cooldownCategory;

    /// Items of one category share one cooldown; an empty or blank category means
    /// the asset's own name.
    std::string cooldownCategory() const;

    std::string ToolTip() const override;

    // The bag road (a bag slot tapped) and the hand road (the attack button with the
    // item held): CanUse, then Use, then OnUsed.
    /// Cooldown while the user's cooldown of cooldownCategory runs, else Usable.
    virtual Usability CanUse(PlayerInventory& inventory, int inventoryIndex);
    virtual Usability CanUse(PlayerEquipment& equipment, int equipmentIndex,
                             const engine::Vector3& lookAt);
    /// Starts the category's cooldown.
    virtual void Use(PlayerInventory& inventory, int inventoryIndex);
    virtual void Use(PlayerEquipment& equipment, int equipmentIndex, const engine::Vector3& lookAt);
    virtual void OnUsed(PlayerInventory& inventory);
    virtual void OnUsed(PlayerEquipment& equipment, const engine::Vector3& lookAt);

protected:
    /// The user's player component: the container's link, else the one on its object;
    /// null when the container has none.
    static Player* UserOf(PlayerInventory& inventory);
    static Player* UserOf(PlayerEquipment& equipment);

private:
    Usability CooldownAnswer(Player* user) const;
    void StartCooldown(Player* user) const;
};
