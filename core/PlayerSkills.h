#pragma once

#include <cstdint>
#include <string>

#include "core/Skills.h"

class Level;
class PlayerLook;

/// The player's skills: skill experience to spend on learning and upgrades, and the
/// look ray as the point where spells act.
class PlayerSkills : public Skills {
public:
    engine::Ref<Level> level;
    engine::Ref<PlayerLook> look;
    /// Points to spend on upgrades; one per level gained.
    int64_t skillExperience = 0;

    bool HasLearned(const std::string& skillName) const;
    bool HasLearnedWithLevel(const std::string& skillName, int skillLevel) const;
    /// Below its maximum level, the player's level and skill experience suffice and
    /// the predecessor is learned far enough. Learning is upgrading from 0 to 1.
    bool CanUpgrade(const Skill& skill) const;
    /// While alive and CanUpgrade: pays the skill experience and raises the level.
    void Upgrade(int skillIndex);
    /// Wired to the experience's level-up: "Level Up" and one point of skill experience.
    void OnLevelUp();
    /// Where the player's view ray hits; the object's position without a look.
    engine::Vector3 GetLookAt() override;

protected:
    void DeclareMessages(engine::MessageTable& t) const override;
};

/// Skill experience a creature is worth.
class SkillExperienceReward : public engine::Behaviour {
public:
    int64_t amount = 0;
};
