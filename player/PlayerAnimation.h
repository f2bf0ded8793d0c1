#pragma once

#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class Animator;
class Camera;
}  // namespace engine
namespace Kinetrax {
class CharacterKinetrax;
}
class Health;
class PlayerAim;
class PlayerEquipment;
class PlayerMountUsage;
class PlayerMovement;
class WeaponItem;

/// Feeds the player's animator every late frame: local velocity, turning, the
/// movement state, riding, grounding, the hands' weapon poses, and the cast pose with
/// its spell particles.
class PlayerAnimation : public engine::Behaviour {
public:
    engine::Ref<Health> health;
    engine::Ref<Kinetrax::CharacterKinetrax> controller;
    engine::Ref<PlayerMovement> movement;
    engine::Ref<PlayerEquipment> equipment;
    engine::Ref<PlayerMountUsage> mountUsage;
    /// Shown while a spell is cast.
    std::vector<engine::Ref<engine::GameObject>> spellParti;
    /// Seconds over which "DirX", "DirY" and "DirZ" follow the velocity.
    float directionDampening = 0.05f;
    /// Seconds over which "Turn" follows the turning.
    float turnDampening = 0.1f;
    /// The main camera when unset at start; its rotation feeds "AimAngle".
    engine::Ref<engine::Camera> cam;
    /// The player's forward of the previous late frame.
    engine::Vector3 lastForward;
    /// This object's own when unset at start.
    engine::Ref<engine::Animator> animator;
    /// Held for scene bindings; not driven here.
    engine::Ref<PlayerAim> aimPivot;

    /// A cast began: the cast pose and the spell particles on.
    void OnSkillCastStarted();
    /// No cast is in progress: the spell particles off.
    void onEndSpell();

protected:
    void Start() override;
    void LateUpdate() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    /// The weapon in an equipment slot, or null.
    const WeaponItem* WeaponIn(int slotIndex) const;
    void SetWeaponPose(const WeaponItem& weapon);

    int idDead_ = 0, idDirX_ = 0, idDirY_ = 0, idDirZ_ = 0, idLastFallY_ = 0, idTurn_ = 0,
        idStunned_ = 0, idClimbing_ = 0, idSwimming_ = 0, idMounted_ = 0, idOnGround_ = 0,
        idJumpLeg_ = 0, idCast_ = 0, idBowUsage_ = 0, idSwordUsage_ = 0, idAxeUsage_ = 0,
        idSpearUsage_ = 0, idUpperBodyBow_ = 0, idUpperBodyHands_ = 0;
};
