#pragma once

#include "core/ScriptableSkill.h"

/// A skill that hurts; its own damage only shows in the tooltip.
class DamageSkill : public ScriptableSkill {
public:
    LevelBasedInt damage{1, 0};

    std::string ToolTip(int level, bool showRequirements = false) const override;
};
