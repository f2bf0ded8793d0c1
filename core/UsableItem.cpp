#include "core/UsableItem.h"

#include <algorithm>
#include <cctype>

#include "core/Extensions.h"
#include "engine/audio/AudioClip.h"
#include "engine/math/FloatText.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(UsableItem, ScriptableItem, keepUsingWhileButtonDown, successfulUseSound,
               failedUseSound, emptySound, simpleShootMode, shoulderLookAtWhileHolding, cooldown,
               _cooldownCategory);

std::string UsableItem::cooldownCategory() const {
    const bool blank = std::all_of(_cooldownCategory.begin(), _cooldownCategory.end(),
                                   [](unsigned char c) { return std::isspace(c) != 0; });
    return blank ? name() : _cooldownCategory;
}

std::string UsableItem::ToolTip() const {
    std::string tip = ScriptableItem::ToolTip();
    ReplaceAll(tip, "{COOLDOWN}", engine::FloatToText(cooldown));
    return tip;
}
