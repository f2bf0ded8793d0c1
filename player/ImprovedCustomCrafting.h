#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/Item.h"
#include "engine/scene/Behaviour.h"

class CustomCraftingRecipe;
class CustomCraftingStorage;
class ScriptableItem;
class ScriptableRecipe;

/// A furnace: while a fuel unit burns it bakes the first recipe its ingredient slots
/// satisfy and puts the product into its result slots. Its container is known to the
/// save by the furnace's position; a double tap within 3 units opens its window.
class ImprovedCustomCrafting : public engine::Behaviour {
public:
    using Range = std::array<int, 2>;

    engine::Ref<CustomCraftingStorage> customCraftingStorage;
    /// Bake one unit of one slot per product instead of all ingredients at once.
    bool onlyUseOneIngredientRecipe = false;
    /// First and last container index of each range, both included.
    Range ingredientSizeSlot{0, 5};
    Range fuelSizeSlot{6, 7};
    Range resultSizeSlot{8, 11};
    /// "" accepts every category.
    std::string recipeFuelCategory;
    std::string recipeIngredientCategory;
    /// Seconds between ingredient checks, and between fuel checks while none burns.
    double defaultIngredientTimerCheck = 5;
    double defaultFuelTimerCheck = 5;
    /// Empty accepted lists accept all; refused lists are compared by asset name.
    std::vector<engine::Ref<ScriptableItem>> itemDataAcceptedFuel;
    std::vector<engine::Ref<ScriptableItem>> itemDataRefuseFuel;
    std::vector<engine::Ref<ScriptableItem>> itemDataAcceptedIngredient;
    std::vector<engine::Ref<ScriptableItem>> itemDataRefuseIngredient;
    std::vector<engine::Ref<ScriptableRecipe>> acceptedRecipes;
    std::vector<engine::Ref<ScriptableRecipe>> refuseRecipes;

    /// A fuel unit burns.
    bool isOn = false;
    /// The furnace's key in the save.
    std::string guid;
    /// The fuel slot whose unit burns, or -1.
    int actualFuelSlot = -1;
    /// One unit of the burning fuel's by-product, put out when the unit has burnt.
    ItemSlot lastFuel;
    /// -1 when nothing bakes; the slot baked in single-ingredient mode, else 1.
    int actualIngredientSlot = -1;
    engine::Ref<CustomCraftingRecipe> actualRecipe;
    /// Game seconds.
    double checkFuelTime = 0;
    double checkIngredientTime = 0;
    double bakeTimeStart = 0;
    double bakeTimeEnd = 0;
    bool isOver = false;
    float clicked = 0;
    float clicktime = 0;
    float clickdelay = 0.5f;

    /// Switches the furnace; off also forgets the burning fuel and the bake.
    bool SetOnOff(bool state);
    void SwitchingEffects();
    bool IsBaking() const;

    /// The inventory's add and remove, on the container indices of `onlySlot` only.
    bool CanAdd(const Item& item, int amount, Range onlySlot) const;
    bool Add(const Item& item, int amount, Range onlySlot);
    /// All or nothing: a range holding too little keeps what it has.
    bool Remove(const Item& item, int amount, Range onlySlot);
    /// In the result range: the first stack of the item below its maxStack, else the
    /// first empty slot, else -1.
    int FindEmptyOrNotMaxedStack(const ScriptableItem& scriptableItem) const;
    void IncreaseAmountOfThisSlotByOneOrAddItemIfEmpty(int newSlot,
                                                       const ScriptableItem& scriptableItem);

    bool CheckIfFuelAccepted(const std::string& itemName) const;
    bool CheckIfFuelRefuse(const std::string& itemName) const;
    bool CheckIfIngredientAccepted(const std::string& itemName) const;
    bool CheckIfIngredientRefuse(const std::string& itemName) const;

    bool DoubleClick();
    /// The x, y and z of the position in the general float form, joined.
    std::string PositionKey() const;
    /// Slots the container holds once sized: enough for the highest range (and at
    /// least `size`).
    size_t SlotCount() const;
    /// The container is the one registered under `guid`.
    bool IsRegistered() const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnMouseUp() override;

private:
    /// Enters the container under the current key; false (warned when asked) when
    /// another container holds it.
    bool Register(bool warnWhenTaken);
    void FinishBake(double now);
    /// False when the cycle ends for this frame.
    bool CheckFuel(double now);
    void CheckIngredients(double now);
};

/// Keeps a furnace of the scene in a second list, by the scene object's name.
class SceneImprovedCustomCrafting : public engine::Behaviour {
public:
    engine::Ref<ImprovedCustomCrafting> improvedCustomCrafting;

    static std::map<std::string, engine::Ref<CustomCraftingStorage>>&
    sceneImprovedCustomCraftingStorages();
    static inline bool savingStarted = false;

    /// Logs how many the list holds.
    void SaveSceneImprovedCustomCraftingStorages();

protected:
    void Start() override;
    void DeclareMessages(engine::MessageTable& t) const override;
};
