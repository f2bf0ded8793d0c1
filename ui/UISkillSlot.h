#pragma once

#include "engine/scene/Behaviour.h"

class ScriptableItem;
class ScriptableRecipe;
class UIShowToolTip;
class recipeD1;
namespace engine {
class Image;
class Text;
}  // namespace engine

/// A row of the skills window, also the row of the anvil and the recipe book: a
/// picture, a description, a tooltip, and for anvil rows what "Craft" makes.
class UISkillSlot : public engine::Behaviour {
public:
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<UIShowToolTip> tooltip;
    engine::Ref<ScriptableItem> craftItem;
    int craftItemAmount = 0;
    engine::Ref<recipeD1> recipeDisplay;
    engine::Ref<ScriptableRecipe> scriptableRe;
};

/// A row's title.
class UIQuestSlot : public engine::Behaviour {
public:
    engine::Ref<engine::Text> skillName;
};
