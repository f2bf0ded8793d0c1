#pragma once

#include <string>
#include <vector>

#include "core/DamageSkill.h"

class PlayerInventory;

/// Launches a projectile from the caster's effect mount, or hands a location spell to
/// the camera's tap-to-target road. The projectile deals the caster's magic damage.
class ProjectileSkill : public DamageSkill {
public:
    /// Template carrying the Projectile.
    engine::Ref<engine::GameObject> projectile;
    /// Wait for a tap on the target instead of firing.
    bool selectLocation = false;
    /// Item names; one unit of each is used per cast.
    std::vector<std::string> reagents;
    /// For location spells: the tap marks a rune, or opens a gate.
    bool markLocation = false;
    bool OpenGate = false;
    /// The local player's bag, found on first use.
    engine::Ref<PlayerInventory> playerInventory;

    /// Refused (false, and said so) while the caster is stunned, without a template,
    /// or with reagents missing.
    bool Apply(Skills* caster, int skillLevel, const engine::Vector3& lookAt) override;
    bool checkReagents();
};
