#pragma once

#include <string>

#include "core/LevelBased.h"
#include "core/Registry.h"
#include "engine/data/DataAsset.h"
#include "engine/math/Vector3.h"

namespace engine {
class Sprite;
class AudioClip;
}  // namespace engine

class Skills;

/// A skill definition; the kinds add their behaviour.
class ScriptableSkill : public engine::DataAsset {
public:
    std::string toolTip;
    engine::Ref<engine::Sprite> image;
    bool learnDefault = false;
    bool showCastBar = false;
    engine::Ref<ScriptableSkill> predecessor;
    int predecessorLevel = 1;
    bool requiresWeapon = false;
    LevelBasedInt requiredLevel;
    LevelBasedLong requiredSkillExperience;
    int maxLevel = 1;
    LevelBasedInt manaCosts;
    /// Seconds.
    LevelBasedFloat castTime;
    /// Seconds.
    LevelBasedFloat cooldown;
    /// Metres.
    LevelBasedFloat castRange;
    engine::Ref<engine::AudioClip> castSound;

    /// The caster lives and has more mana than the cost at `skillLevel` (equal is not
    /// enough).
    virtual bool CanCast(Skills* caster, int skillLevel);
    /// The cast sound once, then the caster animator's "Caster" trigger.
    virtual void OnCastStarted(Skills* caster);
    virtual void OnCastFinished(Skills* caster);
    /// Acts at the end of a cast. False when the skill refused to act (missing
    /// reagents, a stunned caster, no template): the caster then pays nothing.
    virtual bool Apply(Skills* caster, int skillLevel, const engine::Vector3& lookAt) = 0;
    virtual std::string ToolTip(int level, bool showRequirements = false) const;

    /// Every skill asset by name; empty while names repeat.
    static const DefinitionDictionary<ScriptableSkill>& dict();
    /// Looks up a definition; raises KeyNotFoundError with the standard hint.
    static ScriptableSkill& Get(const std::string& name);
};
