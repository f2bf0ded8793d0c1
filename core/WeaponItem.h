#pragma once

#include <string>
#include <vector>

#include "core/EquipmentItem.h"
#include "engine/scene/LayerMask.h"

/// Equipment that acts from the hand.
class WeaponItem : public EquipmentItem {
public:
    /// Metres.
    float attackRange = 20;
    int damage = 10;
    /// Animator bool set while the weapon is held.
    std::string upperBodyAnimationParameter;

    std::string ToolTip() const override;
};

/// Strikes what the player looks at; empty hands are one too.
class MeleeWeaponItem : public WeaponItem {
public:
    float sphereCastRadius = 0.5f;
    bool stuns = false;
    bool sickens = false;
    bool confuses = false;
    bool bleeds = false;
    bool burns = false;
    /// The weapon digs when it strikes nothing.
    bool changesTerrain = false;
    /// Percent chance of the status roll.
    float statusChance = 0;
    /// Wind-up in seconds before the blow lands.
    float timeToWait = 0;
    /// Harvesting compares it with "Axe" and "PickAxe".
    std::string wepType;
    /// What the digging ray can hit.
    engine::LayerMask layers;
    engine::Ref<engine::GameObject> changeTerrainEffect;

    /// Cooldown while the equipment's usageEndTime lies after the engine time, else
    /// Usable.
    Usability CanUse(PlayerEquipment& equipment, int equipmentIndex,
                     const engine::Vector3& lookAt) override;
    using EquipmentItem::CanUse;
};

/// Fires one unit of each worn ammunition kind as a projectile.
class RangedWeaponItem : public WeaponItem {
public:
    std::vector<engine::Ref<AmmoItem>> requiredAmmo;
    /// How much the field of view narrows while aiming.
    float zoom = 20;
    int user = 0;
    /// Degrees.
    float recoilHorizontal = 0;
    float recoilVertical = 0;
    /// One projectile template per entry of requiredAmmo, same order.
    std::vector<engine::Ref<engine::GameObject>> projectile;

    std::string ToolTip() const override;
};
