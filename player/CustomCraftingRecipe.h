#pragma once

#include <string>
#include <vector>

#include "core/ScriptableRecipe.h"

struct ItemSlot;

/// A furnace recipe. Its own ingredient list, amount and chance hide the inherited
/// ones, which the general crafting code keeps reading; the inherited `result` is the
/// product. A fuel recipe (`isFuel`) names the fuel as its first ingredient, its
/// by-product as `result` and the burning time of one unit as `bakingTime`.
class CustomCraftingRecipe : public ScriptableRecipe {
public:
    /// Units made per bake when all ingredients are baked at once.
    int resultAmount = 1;
    /// Ingredient entries every furnace recipe has.
    static inline int recipeSize = 6;
    /// An entry counts when its item is set and its amount is above 0.
    std::vector<ScriptableItemAndAmount> ingredients;
    /// Chance, 0..1, that a bake of all ingredients yields its product.
    float probability = 1.0f;
    bool isFuel = false;
    /// Compared with a furnace's recipe or fuel category.
    std::string haveCategory;
    /// Seconds of one bake, or of one fuel unit's burning.
    float bakingTime = 5;

    bool IngredientsNotEmpty() const;
    /// Index of the first slot of `items` holding the ingredient's item in at least its
    /// amount, or -1.
    static int FindMatchingStack(const std::vector<ItemSlot>& items,
                                 const ScriptableItemAndAmount& ingredient);
    /// All ingredients at once: every filled slot is claimed by one counting
    /// ingredient (greedy in ingredient order), and every ingredient by one slot. A
    /// name of its own: the crafting window keeps matching a furnace recipe that is
    /// also a general one by the inherited `CanCraftWith` and ingredient list.
    virtual bool CanCraftWithAll(const std::vector<ItemSlot>& items) const;
    using ScriptableRecipe::CanCraftWith;
    /// One ingredient: the recipe counts only its first entry, and the slot holds it.
    bool CanCraftWith(const ItemSlot& ingredientSlot) const;
    bool CanCraftWithFuel(const ItemSlot& ingredientSlot) const;

    /// Every furnace recipe of the resource folder by name, furnace-only ones too;
    /// empty (and built again next time) while names repeat.
    static const DefinitionDictionary<CustomCraftingRecipe>& dictCraftingRecipes();

    using RecipeList = std::vector<engine::Ref<ScriptableRecipe>>;
    /// The first recipe in registry order under `category` ("" for any) that matches
    /// and that the two lists allow; null when none does.
    static CustomCraftingRecipe* Find(const std::vector<ItemSlot>& items,
                                      const std::string& category,
                                      const RecipeList& acceptedRecipes,
                                      const RecipeList& refuseRecipes);
    static CustomCraftingRecipe* Find(const ItemSlot& ingredientSlot, const std::string& category,
                                      const RecipeList& acceptedRecipes,
                                      const RecipeList& refuseRecipes);
    static CustomCraftingRecipe* FindFuel(const ItemSlot& ingredientSlot,
                                          const std::string& category);
    /// True for an empty list or one holding a recipe of that name.
    static bool CheckIfRecipeAccepted(const RecipeList& recipes, const std::string& recipeName);
    /// False for an empty list; else whether it holds a recipe of that name.
    static bool CheckIfRecipeRefuse(const RecipeList& recipes, const std::string& recipeName);

    /// The rule applied when a definition is written: exactly recipeSize entries,
    /// amounts within 1..maxStack, and a result amount of at least 1.
    void OnValidate();

protected:
    void Awake() override;
};
