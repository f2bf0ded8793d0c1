#pragma once

#include <string>
#include <vector>

#include "core/ScriptableRecipe.h"
#include "engine/scene/Behaviour.h"

class Combat;
class Health;
class Inventory;
class UISkillSlot;

/// The anvil crafting window: offers, frame by frame, the recipes whose ingredients
/// the bag holds, and crafts one at a time on a countdown of 3, 5 or 7 seconds. It
/// closes when the player dies or walks more than 3 m from the anvil.
class recipeD1 : public engine::Behaviour {
public:
    /// The window, set when it starts.
    static inline engine::Ref<recipeD1> recipe;
    /// The anvil whose window is open, or none.
    static inline engine::Ref<engine::GameObject> currentAnvil;
    /// Metres from the anvil at which the window closes.
    static constexpr float anvilReach = 3;

    engine::Ref<UISkillSlot> slotPrefab;
    engine::Ref<engine::Transform> content;
    /// The player's; found on the first frame (combat at the first roll).
    engine::Ref<Inventory> inventory;
    engine::Ref<Combat> combat;
    engine::Ref<Health> plH;
    /// Recipes on offer, in the order they became available.
    std::vector<engine::Ref<ScriptableRecipe>> AvailableToCraft;

    /// Starts a craft of `itemAmount` of `item` by `recIn` unless one counts down:
    /// refused with "Inventory full" when the result does not fit. The ingredients
    /// are taken when the countdown ends, so a craft the window's closing cuts short
    /// costs nothing.
    void CraftItem(ScriptableItem* item, int itemAmount, ScriptableRecipe* recIn);
    void closeCrafting();

    /// The countdown in seconds for a result of that definition kind.
    static float CraftDuration(const ScriptableItem& item);
    /// The bag holds every ingredient in one stack each (the first stack of the item).
    static bool Available(const ScriptableRecipe& recipe, const Inventory& bag);
    /// Fills a row of the anvil or the book from a recipe; `where` is the tooltip's kind.
    static void FillRow(UISkillSlot& row, const ScriptableRecipe& recipe, const std::string& where);
    /// The recipes of the registry whose result has a picture, in registry order.
    static std::vector<engine::Ref<ScriptableRecipe>> RecipesWithPicture();

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    engine::Coroutine Countdown(engine::Ref<ScriptableItem> item, int itemAmount,
                                engine::Ref<ScriptableRecipe> recIn);
    void Finish(ScriptableItem* item, int itemAmount, ScriptableRecipe* recIn);
    bool counting_ = false;
};

/// The recipe book: every recipe with a picture, filtered by tabs, for reading.
class recipeD : public engine::Behaviour {
public:
    engine::Ref<UISkillSlot> slotPrefab;
    engine::Ref<engine::Transform> content;
    std::vector<engine::Ref<ScriptableRecipe>> itemList;

    /// "all", "equipment", "structures", "misc" or "consumable"; any other empties
    /// the book.
    void switchTab(const std::string& tab);

protected:
    void Start() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    void Refresh();
};
