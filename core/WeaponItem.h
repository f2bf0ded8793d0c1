#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/EquipmentItem.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/LayerMask.h"

namespace engine {
class Animator;
class Collider;
struct RaycastHit;
struct VegetationInstance;
}  // namespace engine
class BurrowixMasterRuntime;
class BurrowixNavMeshRuntime;
class Health;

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

/// Strikes what the player looks at: a living creature, else a tree, rock or ore,
/// else, for a digging tool, the terrain. Empty hands are one too.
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
    // The scene's digging entry points, found at the first dig and again once the
    // scene that held them is gone.
    engine::Ref<BurrowixMasterRuntime> burrowixMasterRuntime;
    engine::Ref<BurrowixNavMeshRuntime> burrowixNavMeshRuntime;

    /// Cooldown while the equipment's usageEndTime lies after the engine time, else
    /// Usable.
    Usability CanUse(PlayerEquipment& equipment, int equipmentIndex,
                     const engine::Vector3& lookAt) override;
    using EquipmentItem::CanUse;
    void Use(PlayerEquipment& equipment, int equipmentIndex,
             const engine::Vector3& lookAt) override;
    using EquipmentItem::Use;
    /// The hit sound when a creature is in reach, else the miss sound (not for diggers).
    void OnUsed(PlayerEquipment& equipment, const engine::Vector3& lookAt) override;
    using EquipmentItem::OnUsed;

    /// The strike's cast on the player's ray layers from `collider`'s centre towards
    /// `lookAt`, leaving out `go`: the struck Health, or null.
    Health* SphereCastToLookAt(engine::GameObject* go, const engine::Collider* collider,
                               const engine::Vector3& lookAt, engine::RaycastHit& hit) const;
    /// The same on every layer but 2: the vegetation instance it stops at, if any.
    std::weak_ptr<engine::VegetationInstance> SphereCastToLookAtVegetation(
        engine::GameObject* player, const engine::Collider* collider, const engine::Vector3& lookAt,
        engine::RaycastHit& hit) const;

private:
    bool SphereCast(engine::GameObject* go, const engine::Collider* collider,
                    const engine::Vector3& lookAt, int layerMask, engine::RaycastHit& hit) const;
    void Dig();
};

/// Where projectiles leave a held weapon model.
class WeaponDetails : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> muzzleLocation;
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
    /// Cooldown, else Usable while some required ammunition is worn; else "No Arrows"
    /// and Empty.
    Usability CanUse(PlayerEquipment& equipment, int equipmentIndex,
                     const engine::Vector3& lookAt) override;
    using WeaponItem::CanUse;
    void Use(PlayerEquipment& equipment, int equipmentIndex,
             const engine::Vector3& lookAt) override;
    using WeaponItem::Use;
    /// The shot sound, then the recoil kicks the view.
    void OnUsed(PlayerEquipment& equipment, const engine::Vector3& lookAt) override;
    using WeaponItem::OnUsed;

    /// On the held model (the right hand's first child and below); null without one.
    static WeaponDetails* GetWeaponDetails(const PlayerEquipment& equipment);

protected:
    /// The last worn ammunition kind, or -1 when none is worn.
    int LastWornAmmo(const PlayerEquipment& equipment) const;
    /// The template for ammunition kind `k`; logs "<name>: missing projectile" and
    /// answers null when there is none, so nothing is spent on it.
    engine::GameObject* ProjectileFor(int k) const;
    /// One unit of every worn kind.
    void SpendAmmo(PlayerEquipment& equipment) const;
};

/// A ranged weapon whose draw, aim and release belong to the hand-held bow; in simple
/// shooting mode the weapon looses the arrow itself.
class BowProjectileWeaponItem : public RangedWeaponItem {
public:
    /// The bow user's animator and pull hand, taken at each use.
    engine::Ref<engine::Animator> bowUserAnim;
    engine::Ref<engine::Transform> bowUserPullHand;
    /// The animator layer's last transition, by name.
    std::string transitionInfo;
    int AnimationIndex = 4;
    bool LeftHandedBow = true;
    float zoomtime = 300;
    float returnZoomTime = 30;
    float zoomWaitTime = 2;
    bool slowReturnZoom = false;
    int user = 0;

    void Use(PlayerEquipment& equipment, int equipmentIndex,
             const engine::Vector3& lookAt) override;
    using RangedWeaponItem::Use;
    /// No sound and no recoil: the bow's release is its own.
    void OnUsed(PlayerEquipment& equipment, const engine::Vector3& lookAt) override;
    using RangedWeaponItem::OnUsed;
};
