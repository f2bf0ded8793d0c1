/*
 * Carries out what a weapon does when used: a check whether it may act, the action itself, then
 * sound and recoil. A melee blow sweeps a sphere from the player twice, once for creatures and
 * once for vegetation, and hands the chosen target to Combat; a digging tool that finds none
 * changes the terrain instead. A ranged weapon picks its projectile from the ammunition worn,
 * spends that ammunition and then launches the copy. The bow leaves the shot to the hand-held bow
 * or, in simple mode, creates the arrow here. Equipment slots are the shared state, so checks that
 * can fail come before the spending.
 */
#include "core/WeaponItem.h"

#include "core/Combat.h"
#include "core/Extensions.h"
#include "core/Health.h"
#include "core/Projectile.h"
#include "core/Utils.h"
#include "core/chatBox.h"
#include "digging/BurrowixMasterRuntime.h"
#include "digging/BurrowixNavMeshRuntime.h"
#include "digging/BurrowixPhysics.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Debug.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/kits/bow/BowUser.h"
#include "engine/kits/bow/HandHeldBow.h"
#include "engine/kits/vegetation/VegetationSystem.h"
#include "engine/math/FloatText.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerLook.h"

using namespace engine;

ROLVEX_REFLECT(WeaponItem, EquipmentItem, attackRange, damage, upperBodyAnimationParameter);
ROLVEX_REFLECT(MeleeWeaponItem, WeaponItem, sphereCastRadius, stuns, sickens, confuses, bleeds,
               burns, changesTerrain, statusChance, timeToWait, wepType, layers,
               changeTerrainEffect);
ROLVEX_REFLECT(WeaponDetails, Behaviour, muzzleLocation);
ROLVEX_REFLECT(RangedWeaponItem, WeaponItem, requiredAmmo, zoom, user, recoilHorizontal,
               recoilVertical, projectile);
// This class declares its own `user`, which hides the field of that name in RangedWeaponItem; code
// holding a RangedWeaponItem reference reads the other one.
ROLVEX_REFLECT(BowProjectileWeaponItem, RangedWeaponItem, AnimationIndex, LeftHandedBow, zoomtime,
               returnZoomTime, zoomWaitTime, slowReturnZoom, user);

namespace {

// The vegetation cast sees every layer but "Ignore Raycast".
constexpr int kAllButIgnoreRaycast = ~(1 << 2);
// The digging ray runs this far from the camera.
constexpr float kDigReach = 10;
constexpr float kDigSize = 2;
constexpr float kDigOpacity = 0.5f;
constexpr int kDigTexture = 1;
constexpr float kDigStalagmiteHeight = 8;

// Clip and audio source are both optional; without either the action is silent.
void PlayOnce(const PlayerEquipment& equipment, AudioClip* clip) {
    if (clip && equipment.audioSource) equipment.audioSource->PlayOneShot(clip);
}

// The simple bow's own arrow.
constexpr int kSimpleArrowDamage = 10;
constexpr float kSimpleArrowSpeed = 20;
constexpr float kSimpleArrowLife = 90;

}  // namespace

// Works on the text returned by the base class, so each level of weapon fills in its own
// placeholders after those of its parent.
std::string WeaponItem::ToolTip() const {
    std::string tip = EquipmentItem::ToolTip();
    ReplaceAll(tip, "{ATTACKRANGE}", FloatToText(attackRange));
    ReplaceAll(tip, "{DAMAGE}", std::to_string(damage));
    return tip;
}

// ---- melee ------------------------------------------------------------------------

Usability MeleeWeaponItem::CanUse(PlayerEquipment& equipment, int /*equipmentIndex*/,
                                  const Vector3& /*lookAt*/) {
    // The comparison is strict: at the very moment the cooldown ends the weapon is usable again.
    return equipment.usageEndTime > Time::time ? Usability::Cooldown : Usability::Usable;
}

bool MeleeWeaponItem::SphereCast(GameObject* go, const Collider* collider, const Vector3& lookAt,
                                 int layerMask, RaycastHit& hit) const {
    const Vector3 centre = collider ? collider->bounds().center : go->transform()->position();
    const float r = sphereCastRadius;
    // The sphere starts one radius behind the centre, and the sweep is one radius longer to make
    // up for it. With a radius of 0.5 and a range of 20 it travels 20.5, so looking straight ahead
    // its centre ends 20 in front of the player.
    const Vector3 origin = centre - go->transform()->forward() * r;
    const Vector3 direction = (lookAt - centre).normalized();
    return RolvexUtils::Utils::SphereCastWithout(origin, r, direction, hit, r + attackRange, go,
                                                 layerMask);
}

Health* MeleeWeaponItem::SphereCastToLookAt(GameObject* go, const Collider* collider,
                                            const Vector3& lookAt, RaycastHit& hit) const {
    // The cast reports a single hit, so an obstacle without Health in front of a creature gives
    // null. Health is looked up on the struck transform itself.
    if (!SphereCast(go, collider, lookAt, PlayerLook::pMask, hit)) return nullptr;
    Transform* struck = hit.transform();
    return struck ? struck->GetComponent<Health>() : nullptr;
}

std::weak_ptr<VegetationInstance> MeleeWeaponItem::SphereCastToLookAtVegetation(
    GameObject* player, const Collider* collider, const Vector3& lookAt, RaycastHit& hit) const {
    if (!SphereCast(player, collider, lookAt, kAllButIgnoreRaycast, hit)) return {};
    Transform* struck = hit.transform();
    auto* info = struck ? struck->GetComponent<VegetationInstanceInfo>() : nullptr;
    // An empty pointer stands both for a miss and for a hit on something that is no vegetation
    // instance.
    return info ? info->instance : std::weak_ptr<VegetationInstance>();
}

void MeleeWeaponItem::Use(PlayerEquipment& equipment, int /*equipmentIndex*/,
                          const Vector3& lookAt) {
    GameObject* player = equipment.gameObject();
    auto* combat = player->GetComponent<Combat>();

    RaycastHit hit;
    // The two casts may start from different centres: this one uses the first capsule found on the
    // player or below, the other the collider on the player object itself.
    Health* health =
        SphereCastToLookAt(player, player->GetComponentInChildren<CapsuleCollider>(), lookAt, hit);
    RaycastHit vegetationHit;
    const std::weak_ptr<VegetationInstance> vegetation = SphereCastToLookAtVegetation(
        player, player->GetComponent<Collider>(), lookAt, vegetationHit);
    // Locking keeps the instance alive until the blow has been dealt.
    const std::shared_ptr<VegetationInstance> instance = vegetation.lock();

    // A creature with health left comes first. One at 0 is passed over, so the blow can still go
    // to vegetation or into the ground. An instance without a runtime object of its own is
    // represented by the object the cast struck, which must exist because the instance was read
    // from it.
    GameObject* target = nullptr;
    if (health && health->current() > 0)
        target = health->gameObject();
    else if (instance)
        target = instance->runtimeObject ? instance->runtimeObject.get()
                                         : vegetationHit.transform()->gameObject();
    if (!target) {
        if (changesTerrain) Dig();
        return;
    }
    // Only a blow needs Combat; digging has already returned above and works without it.
    if (!combat) return;
    // The weapon adds to the wielder's own damage: 5 from Combat and 10 here make 15.
    combat->DealDamageAt(target, combat->damage() + damage, hit.point, hit.normal,
                         hit.collider.get(), stuns, sickens, confuses, bleeds, burns, statusChance,
                         timeToWait, wepType, vegetation);
}

void MeleeWeaponItem::Dig() {
    if (!burrowixMasterRuntime) burrowixMasterRuntime = FindObjectOfType<BurrowixMasterRuntime>();
    if (!burrowixNavMeshRuntime)
        burrowixNavMeshRuntime = FindObjectOfType<BurrowixNavMeshRuntime>();
    // A scene without digging systems has nothing to dig: the blow just misses.
    if (!burrowixMasterRuntime || !burrowixNavMeshRuntime) return;
    // Digging follows the camera's view and not `lookAt`, so it needs a main camera.
    const Camera* camera = Camera::main();
    if (!camera) return;
    RaycastHit hit;
    if (!BurrowixPhysics::Raycast(camera->transform()->position(), camera->transform()->forward(),
                                  hit, kDigReach, layers))
        return;
    if (changeTerrainEffect)
        Object::Instantiate(changeTerrainEffect.get(), hit.point, Quaternion::identity);
    // The terrain is changed before the navigation mesh update is requested, because the update
    // has to work from the new shape.
    burrowixMasterRuntime->Modify(hit.point, Burrowix::BrushType::Sphere, Burrowix::ActionType::Dig,
                                  kDigTexture, kDigOpacity, kDigSize, true, true,
                                  kDigStalagmiteHeight, false, false);
    burrowixNavMeshRuntime->UpdateNavMeshAsync();
}

void MeleeWeaponItem::OnUsed(PlayerEquipment& equipment, const Vector3& lookAt) {
    GameObject* player = equipment.gameObject();
    RaycastHit hit;
    // The cast is made afresh, since Use keeps no result. Use tests for health above 0, while here
    // finding a Health is enough.
    if (SphereCastToLookAt(player, player->GetComponentInChildren<CapsuleCollider>(), lookAt, hit))
        PlayOnce(equipment, successfulUseSound.get());
    else if (!changesTerrain)
        PlayOnce(equipment, failedUseSound.get());
}

// ---- ranged -----------------------------------------------------------------------

std::string RangedWeaponItem::ToolTip() const {
    std::string tip = WeaponItem::ToolTip();
    // Only the first ammunition kind is named. With an empty list or a null first entry the
    // placeholder is replaced by nothing.
    ReplaceAll(tip, "{REQUIREDAMMO}",
               !requiredAmmo.empty() && requiredAmmo.front() ? requiredAmmo.front()->name()
                                                             : std::string());
    return tip;
}

Usability RangedWeaponItem::CanUse(PlayerEquipment& equipment, int /*equipmentIndex*/,
                                   const Vector3& /*lookAt*/) {
    if (equipment.usageEndTime > Time::time) return Usability::Cooldown;
    // Counts the kinds that are not worn; null entries count as missing. With two of three
    // missing, 2 < 3 and the weapon can fire. An empty list gives 0 < 0, which is false, so a
    // weapon that lists no ammunition reports Empty.
    size_t missing = 0;
    for (const Ref<AmmoItem>& ammo : requiredAmmo) {
        if (!ammo || equipment.GetItemIndexByName(ammo->name()) == -1) ++missing;
    }
    if (missing < requiredAmmo.size()) return Usability::Usable;
    // Each call that finds no ammunition shows the message, so asking is not free of side effects.
    if (PlayerLook::player) chatBox::fm("No Arrows", Color::red, PlayerLook::player->transform());
    return Usability::Empty;
}

int RangedWeaponItem::LastWornAmmo(const PlayerEquipment& equipment) const {
    int k = -1;
    // The loop does not stop at the first match, so later entries take precedence: with kinds 0
    // and 2 worn the answer is 2. The index also selects the entry in `projectile`.
    for (size_t i = 0; i < requiredAmmo.size(); ++i) {
        if (requiredAmmo[i] && equipment.GetItemIndexByName(requiredAmmo[i]->name()) != -1)
            k = static_cast<int>(i);
    }
    return k;
}

GameObject* RangedWeaponItem::ProjectileFor(int k) const {
    // With no ammunition worn, -1 is raised to 0 and the first template is used. An index past the
    // end of a shorter `projectile` list gives null, not a read out of bounds.
    const size_t index = static_cast<size_t>(std::max(k, 0));
    GameObject* shot = index < projectile.size() ? projectile[index].get() : nullptr;
    if (!shot) Debug::LogWarning(name() + ": missing projectile");
    return shot;
}

// Every worn kind loses one unit per shot, although the shot itself uses only the template of the
// last one.
void RangedWeaponItem::SpendAmmo(PlayerEquipment& equipment) const {
    for (const Ref<AmmoItem>& ammo : requiredAmmo) {
        if (!ammo) continue;
        const int slot = equipment.GetItemIndexByName(ammo->name());
        if (slot != -1) equipment.slots[static_cast<size_t>(slot)].DecreaseAmount(1);
    }
}

WeaponDetails* RangedWeaponItem::GetWeaponDetails(const PlayerEquipment& equipment) {
    Transform* hand = equipment.rightHandLocation();
    // The child count is checked first because GetChild(0) needs a child to return.
    if (!hand || hand->childCount() == 0) return nullptr;
    return hand->GetChild(0)->GetComponentInChildren<WeaponDetails>();
}

void RangedWeaponItem::Use(PlayerEquipment& equipment, int /*equipmentIndex*/,
                           const Vector3& lookAt) {
    // The template is checked before anything is spent, so a broken weapon wastes no
    // arrows.
    GameObject* shot = ProjectileFor(LastWornAmmo(equipment));
    if (!shot) return;
    SpendAmmo(equipment);

    GameObject* player = equipment.gameObject();
    Transform* hand = equipment.rightHandLocation();
    // The starting point is the muzzle if the held model has one, else the right hand, else the
    // player's position. Only the muzzle changes the rotation; otherwise it is the player's.
    Vector3 from = hand ? hand->position() : player->transform()->position();
    Quaternion rotation = player->transform()->rotation();
    if (WeaponDetails* details = GetWeaponDetails(equipment); details && details->muzzleLocation) {
        from = details->muzzleLocation->position();
        rotation = details->muzzleLocation->rotation();
    }
    GameObject* copy = Object::Instantiate(shot, from, rotation);
    if (auto* p = copy->GetComponent<Projectile>()) {
        p->caster = player;
        p->damage = damage;
        // Aimed from the actual starting point, so the shot heads for `lookAt` even when the
        // muzzle is off to one side. The vector is not normalised: its length is the distance to
        // the target.
        p->direction = lookAt - from;
    }
}

void RangedWeaponItem::OnUsed(PlayerEquipment& equipment, const Vector3& /*lookAt*/) {
    PlayOnce(equipment, successfulUseSound.get());
    // Sideways recoil is spread evenly about zero: a value of 4 turns the player between -2 and 2
    // degrees. The pitch goes one way only and is applied to the camera, leaving the body upright.
    const float yaw = Random::Range(-recoilHorizontal / 2, recoilHorizontal / 2);
    const float pitch = Random::Range(0.0f, recoilVertical);
    equipment.transform()->Rotate(Vector3::up, yaw);
    if (Camera* camera = Camera::main()) camera->transform()->Rotate(Vector3::right, -pitch);
}

// ---- the bow ----------------------------------------------------------------------

void BowProjectileWeaponItem::Use(PlayerEquipment& equipment, int /*equipmentIndex*/,
                                  const Vector3& /*lookAt*/) {
    GameObject* player = equipment.gameObject();
    // Without a BowUser the references from an earlier use stay in place.
    if (auto* bowUser = player->GetComponent<BowUser>()) {
        bowUserAnim = bowUser->animator;
        bowUserPullHand = bowUser->pullHand;
    }
    // The kind is read before any spending: once the last arrow of a kind is gone, the same
    // question could give a different index.
    const int k = LastWornAmmo(equipment);
    if (!simpleShootMode) {
        // The bow is looked for before the arrows are spent, so a missing one costs nothing. On
        // this path no projectile is created here.
        auto* bow = player->GetComponentInChildren<HandHeldBow>();
        if (!bow) {
            Debug::LogWarning(name() + ": no bow in hand to shoot with");
            return;
        }
        SpendAmmo(equipment);
        bow->Shoot(bowUserAnim.get(), bowUserPullHand.get());
        return;
    }
    // Simple shooting looses the arrow with the spend: the release trigger and the
    // arrow leave together.
    GameObject* shot = ProjectileFor(k);
    if (!shot) return;
    SpendAmmo(equipment);
    // The animator is optional; without one the arrow still flies.
    if (bowUserAnim) bowUserAnim->SetTrigger("SIMPLE_FIRE");
    Transform* hand = equipment.leftHandLocation();
    const Vector3 from = hand ? hand->position() : player->transform()->position();
    auto* look = player->GetComponent<PlayerLook>();
    // The direction comes from the player's look component, or from the player's forward axis if
    // there is none. The `lookAt` argument is not used.
    const Vector3 direction =
        look ? look->lookDirectionRaycasted() : player->transform()->forward();
    GameObject* arrow = Object::Instantiate(shot, from, Quaternion::LookRotation(direction));
    arrow->SetName("flightarrowprojectile");
    if (auto* p = arrow->GetComponent<Projectile>()) {
        p->caster = player;
        p->direction = direction;
        // Simple arrows take the fixed values above, so the weapon's own `damage` has no effect in
        // this mode.
        p->damage = kSimpleArrowDamage;
        p->speed = kSimpleArrowSpeed;
        p->destroyAfter = kSimpleArrowLife;
    }
}

// The empty body has to stay: without this override RangedWeaponItem::OnUsed would run and add its
// recoil to the bow's shot.
void BowProjectileWeaponItem::OnUsed(PlayerEquipment& /*equipment*/, const Vector3& /*lookAt*/) {}
