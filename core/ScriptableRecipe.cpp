/*
 * Tests whether a set of item slots makes up a recipe, and keeps the ingredient list at recipeSize
 * entries. Awake reports surplus ingredients before OnValidate cuts them. The size is shared by
 * all recipes and goes back to 9 through a reset hook.
 */
#include "core/ScriptableRecipe.h"

#include <algorithm>

#include "core/Item.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

using namespace engine;

ROLVEX_REFLECT(ScriptableRecipe, DataAsset, ingredients, result, resultAmount, furnaceOnly,
               probability);

namespace {
bool Valid(const ScriptableItemAndAmount& i) {
    return i.item && i.amount > 0;
}
}  // namespace

bool ScriptableRecipe::CanCraftWith(const std::vector<ItemSlot>& items) const {
    // Without this test a recipe with no valid ingredient would match an empty slot list, as
    // nothing would be left over.
    if (std::none_of(ingredients.begin(), ingredients.end(), Valid)) return false;

    std::vector<ItemSlot> left = items;
    for (const auto& ingredient : ingredients) {
        if (!Valid(ingredient)) continue;
        auto it = std::find_if(left.begin(), left.end(), [&](const ItemSlot& slot) {
            // A valid ingredient needs at least 1, so a slot with amount 0 fails here before its
            // item is looked up.
            return slot.amount >= ingredient.amount && &slot.item.data() == ingredient.item.get();
        });
        if (it == left.end()) return false;
        left.erase(it);
    }
    // Wood 5 and iron 2 satisfy a recipe of wood 3 and iron 2; one more slot would stay unclaimed
    // and fail the match.
    return left.empty();
}

const DefinitionDictionary<ScriptableRecipe>& ScriptableRecipe::dict() {
    return CachedRegistry<ScriptableRecipe>(
        "ScriptableRecipe",
        "If you are using subfolders like 'Warrior/Ring' and 'Archer/Ring', then rename them "
        "to 'Warrior/(Warrior)Ring' and 'Archer/(Archer)Ring' instead.",
        [](const ScriptableRecipe& r) { return !r.furnaceOnly; });
}

void ScriptableRecipe::OnValidate() {
    const auto size = static_cast<size_t>(recipeSize);
    if (ingredients.size() < size) ingredients.resize(size);
    if (ingredients.size() > size)
        ingredients.erase(ingredients.begin() + recipeSize, ingredients.end());
}

void ScriptableRecipe::Awake() {
    const auto size = static_cast<size_t>(recipeSize);
    for (size_t i = size; i < ingredients.size(); ++i) {
        if (Valid(ingredients[i])) {
            Debug::LogWarning("Recipe " + name() + ": ingredient " + std::to_string(i + 1) +
                              " is past the " + std::to_string(recipeSize) +
                              " a recipe holds and is dropped");
        }
    }
    // Has to follow the loop, which reads the entries erased here.
    OnValidate();
}

namespace {
[[maybe_unused]] const bool resetHook =
    engine::Runtime::AddResetHook("ScriptableRecipe", [] { ScriptableRecipe::recipeSize = 9; });
}  // namespace
