/*
 * Matches the contents of furnace slots against the registered furnace recipes. The Find overloads
 * and FindFuel pass a test to FirstPassing, which walks the registry and returns the first recipe
 * of the right category that passes. One overload matches all ingredients at once, the other a
 * single slot, and FindFuel looks for fuel. Nothing here consumes items or keeps state between
 * searches apart from the cached registry. Awake normalizes a recipe's entries through OnValidate,
 * so the tests can expect blank entries among the filled ones.
 */
#include "player/CustomCraftingRecipe.h"

#include <algorithm>

#include "core/Item.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(CustomCraftingRecipe, ScriptableRecipe, resultAmount, ingredients, probability,
               isFuel, haveCategory, bakingTime);

namespace {

// Recipes are padded to a fixed number of entries, so blank ones are normal and must not be
// demanded from the slots.
bool Counts(const ScriptableItemAndAmount& i) {
    return i.item && i.amount > 0;
}

bool Holds(const ItemSlot& slot, const ScriptableItem* item) {
    // Items are compared by name and the slot's amount is not looked at, so callers check the
    // amount themselves. An unset item matches nothing.
    return item && slot.item.name == item->name();
}

bool Listed(const CustomCraftingRecipe::RecipeList& recipes, const std::string& name) {
    // Compares names rather than pointers, and passes over unset entries in the list.
    return std::any_of(recipes.begin(), recipes.end(),
                       [&](const Ref<ScriptableRecipe>& r) { return r && r->name() == name; });
}

// Shared search behind the Find functions. The category is checked before `match`, which keeps the
// costlier slot comparison to recipes that could be returned. The pointer returned belongs to the
// registry.
template <class Match>
CustomCraftingRecipe* FirstPassing(const std::string& category, Match match) {
    for (const auto& [name, recipe] : CustomCraftingRecipe::dictCraftingRecipes()) {
        if (!recipe) continue;
        if (!category.empty() && recipe->haveCategory != category) continue;
        if (match(*recipe)) return recipe.get();
    }
    return nullptr;
}

}  // namespace

bool CustomCraftingRecipe::IngredientsNotEmpty() const {
    return std::any_of(ingredients.begin(), ingredients.end(), Counts);
}

int CustomCraftingRecipe::FindMatchingStack(const std::vector<ItemSlot>& items,
                                            const ScriptableItemAndAmount& ingredient) {
    for (size_t i = 0; i < items.size(); ++i) {
        // One stack has to cover the whole amount: two stacks of 3 do not satisfy an ingredient of
        // 5.
        if (items[i].amount >= ingredient.amount && Holds(items[i], ingredient.item.get()))
            return static_cast<int>(i);
    }
    return -1;
}

bool CustomCraftingRecipe::CanCraftWithAll(const std::vector<ItemSlot>& items) const {
    std::vector<ItemSlot> left;
    // Works on a copy because claimed slots are erased below. Empty slots are dropped first, so
    // that whatever remains at the end is a filled slot no ingredient asked for.
    std::copy_if(items.begin(), items.end(), std::back_inserter(left),
                 [](const ItemSlot& s) { return s.amount >= 1; });
    // Without this check a recipe with only blank entries would match an empty furnace, since
    // nothing would be left over.
    if (!IngredientsNotEmpty()) return false;
    for (const auto& ingredient : ingredients) {
        if (!Counts(ingredient)) continue;
        const int i = FindMatchingStack(left, ingredient);
        if (i < 0) return false;
        // Erasing the claimed slot keeps a second ingredient of the same item from using it too.
        // For 5 wood and 1 ore, slots with 8 wood and 1 ore end up empty and match; one more
        // filled slot would remain and fail the recipe.
        left.erase(left.begin() + i);
    }
    return left.empty();
}

bool CustomCraftingRecipe::CanCraftWith(const ItemSlot& ingredientSlot) const {
    for (size_t i = 1; i < ingredients.size(); ++i) {
        // A later entry rules the recipe out by its amount alone, even when its item is unset.
        if (ingredients[i].amount > 0) return false;
    }
    if (ingredientSlot.amount <= 0 || ingredients.empty()) return false;
    // The first entry's own amount is not compared, so a single unit in the slot is enough to
    // match.
    return Holds(ingredientSlot, ingredients.front().item.get());
}

// Unlike CanCraftWith, this ignores the entries after the first.
bool CustomCraftingRecipe::CanCraftWithFuel(const ItemSlot& ingredientSlot) const {
    return isFuel && ingredientSlot.amount > 0 && !ingredients.empty() &&
           Holds(ingredientSlot, ingredients.front().item.get());
}

const DefinitionDictionary<CustomCraftingRecipe>& CustomCraftingRecipe::dictCraftingRecipes() {
    // The filter accepts every recipe, so the registry holds furnace-only ones as well.
    return CachedRegistry<CustomCraftingRecipe>(
        "CustomCraftingRecipe",
        "If you are using subfolders like 'Warrior/Ring' and 'Archer/Ring', then rename them "
        "to 'Warrior/(Warrior)Ring' and 'Archer/(Archer)Ring' instead.",
        [](const CustomCraftingRecipe&) { return true; });
}

CustomCraftingRecipe* CustomCraftingRecipe::Find(const std::vector<ItemSlot>& items,
                                                 const std::string& category,
                                                 const RecipeList& acceptedRecipes,
                                                 const RecipeList& refuseRecipes) {
    return FirstPassing(category, [&](const CustomCraftingRecipe& r) {
        // The slots are tested first and the lists after. A recipe named in both lists is refused.
        return r.CanCraftWithAll(items) && CheckIfRecipeAccepted(acceptedRecipes, r.name()) &&
               !CheckIfRecipeRefuse(refuseRecipes, r.name());
    });
}

CustomCraftingRecipe* CustomCraftingRecipe::Find(const ItemSlot& ingredientSlot,
                                                 const std::string& category,
                                                 const RecipeList& acceptedRecipes,
                                                 const RecipeList& refuseRecipes) {
    return FirstPassing(category, [&](const CustomCraftingRecipe& r) {
        return r.CanCraftWith(ingredientSlot) && CheckIfRecipeAccepted(acceptedRecipes, r.name()) &&
               !CheckIfRecipeRefuse(refuseRecipes, r.name());
    });
}

CustomCraftingRecipe* CustomCraftingRecipe::FindFuel(const ItemSlot& ingredientSlot,
                                                     const std::string& category) {
    return FirstPassing(category, [&](const CustomCraftingRecipe& r) {
        return r.CanCraftWithFuel(ingredientSlot);
    });
}

bool CustomCraftingRecipe::CheckIfRecipeAccepted(const RecipeList& recipes,
                                                 const std::string& recipeName) {
    // An empty list means no restriction here, whereas an empty refusal list blocks nothing;
    // either way, leaving a list empty allows every recipe.
    return recipes.empty() || Listed(recipes, recipeName);
}

bool CustomCraftingRecipe::CheckIfRecipeRefuse(const RecipeList& recipes,
                                               const std::string& recipeName) {
    return !recipes.empty() && Listed(recipes, recipeName);
}

void CustomCraftingRecipe::OnValidate() {
    // Entries beyond recipeSize are cut off and missing ones are added as defaults.
    ingredients.resize(static_cast<size_t>(recipeSize));
    for (auto& entry : ingredients) {
        // With a maxStack of 20, an amount of 0 becomes 1 and 50 becomes 20. The inner max keeps
        // the upper bound at 1 or more, because std::clamp is undefined when the bounds cross.
        // Entries without an item keep their amount.
        if (entry.item)
            entry.amount = std::clamp(entry.amount, 1, std::max(1, entry.item->maxStack));
    }
    if (result && resultAmount <= 0) resultAmount = 1;
}

void CustomCraftingRecipe::Awake() {
    ScriptableRecipe::Awake();
    OnValidate();
}
