#pragma once

#include <vector>

#include "core/ScriptableItem.h"

struct ItemSlot;

/// A crafting recipe: nine ingredient entries and a result.
class ScriptableRecipe : public engine::DataAsset {
public:
    /// Ingredient entries every recipe has.
    static inline int recipeSize = 9;

    /// An entry without item or with an amount of 0 or less is ignored.
    std::vector<ScriptableItemAndAmount> ingredients;
    engine::Ref<ScriptableItem> result;
    int resultAmount = 0;
    /// Furnace recipes stay out of the registry.
    bool furnaceOnly = false;
    /// Chance of success, 0..1.
    float probability = 1.0f;

    /// True when every given slot is claimed by one valid ingredient, each taking the
    /// first slot left that holds its item in at least its amount.
    virtual bool CanCraftWith(const std::vector<ItemSlot>& items) const;

    /// Recipes that are not furnace-only, by name; empty while names repeat.
    static const DefinitionDictionary<ScriptableRecipe>& dict();

    /// The rule applied when a definition is written: exactly recipeSize entries.
    void OnValidate();

protected:
    /// Asset files are validated as they load; dropped ingredients are reported.
    void Awake() override;
};
