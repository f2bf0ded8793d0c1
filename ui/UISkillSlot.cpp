/*
 * Registers the two row components and their fields with the engine's reflection; the rows have no
 * behaviour of their own here.
 */
#include "ui/UISkillSlot.h"

#include "core/ScriptableRecipe.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "player/recipeD1.h"
#include "ui/UIShowToolTip.h"

using namespace engine;

ROLVEX_REFLECT(UISkillSlot, Behaviour, image, descriptionText, tooltip, craftItem, craftItemAmount,
               recipeDisplay, scriptableRe);
ROLVEX_REFLECT(UIQuestSlot, Behaviour, skillName);
