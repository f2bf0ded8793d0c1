/*
 * Runs a furnace over one storage whose slots are split into index ranges for ingredients, fuel
 * and results. Each Update first finishes a bake that is due, then sees to the fuel, then looks
 * for something new to bake. The steps share a few fields: actualIngredientSlot is non-negative
 * while a bake is pending, actualFuelSlot is non-negative while fuel burns, and lastFuel holds a
 * by-product still to be put out. Start enters the storage in SaveGame::furnaces under a key built
 * from the position. A second behaviour lists such storages by object name.
 */
#include "player/ImprovedCustomCrafting.h"

#include <algorithm>
#include <map>
#include <random>

#include "core/ScriptableItem.h"
#include "core/Utils.h"
#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/math/FloatText.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "persistence/SaveGame.h"
#include "player/CustomCraftingRecipe.h"
#include "player/CustomCraftingStorage.h"
#include "player/PlayerLook.h"
#include "ui/UIStorage.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(ImprovedCustomCrafting, Behaviour, customCraftingStorage, onlyUseOneIngredientRecipe,
               ingredientSizeSlot, fuelSizeSlot, resultSizeSlot, recipeFuelCategory,
               recipeIngredientCategory, defaultIngredientTimerCheck, defaultFuelTimerCheck,
               itemDataAcceptedFuel, itemDataRefuseFuel, itemDataAcceptedIngredient,
               itemDataRefuseIngredient, acceptedRecipes, refuseRecipes, clickdelay);
ROLVEX_REFLECT(SceneImprovedCustomCrafting, Behaviour, improvedCustomCrafting);

namespace {

constexpr float kOpenReach = 3;

// Unset entries in the list are skipped and match nothing.
bool Named(const std::vector<Ref<ScriptableItem>>& items, const std::string& name) {
    return std::any_of(items.begin(), items.end(),
                       [&](const Ref<ScriptableItem>& i) { return i && i->name() == name; });
}

// An empty list accepts everything, while an empty refuse list refuses nothing. The cycle asks
// both questions, so an item on both lists is refused.
bool AcceptedBy(const std::vector<Ref<ScriptableItem>>& items, const std::string& name) {
    return items.empty() || Named(items, name);
}

bool RefusedBy(const std::vector<Ref<ScriptableItem>>& items, const std::string& name) {
    return !items.empty() && Named(items, name);
}

// Entries without an item or with an amount of zero or less ask for nothing, so a negative amount
// cannot lower another entry's need.
bool Counts(const ScriptableItemAndAmount& i) {
    return i.item && i.amount > 0;
}

/// Calls `f(slot)` for the container indices of the range that exist, in order; stops
/// early when `f` answers true.
template <class Slots, class F>
void ForRange(Slots& slots, ImprovedCustomCrafting::Range range, F f) {
    // Both ends are inclusive and cut to the slots that exist: {2, 9} over 6 slots visits 2 to 5,
    // and {4, 2} visits none.
    const int first = std::max(range[0], 0);
    const int last = std::min(range[1], static_cast<int>(slots.size()) - 1);
    for (int i = first; i <= last; ++i) {
        if (f(slots[static_cast<size_t>(i)], i)) return;
    }
}

}  // namespace

// ---- switching ----

bool ImprovedCustomCrafting::SetOnOff(bool state) {
    // Switching off abandons the bake and drops the waiting by-product. Ingredients are taken only
    // when a bake finishes, so none are lost, but the lit fuel unit is already spent.
    // checkFuelTime stays as it is, so Update rests until that unit would have burnt out.
    isOn = state;
    if (!state) {
        lastFuel = ItemSlot{};
        actualFuelSlot = -1;
        actualIngredientSlot = -1;
        actualRecipe = nullptr;
    }
    return state;
}

void ImprovedCustomCrafting::SwitchingEffects() {
    // Flips the flag alone; unlike SetOnOff, it leaves the fuel and the pending bake as they are.
    isOn = !isOn;
}

bool ImprovedCustomCrafting::IsBaking() const {
    return bakeTimeEnd > static_cast<double>(Time::time);
}

// ---- range operations ----

bool ImprovedCustomCrafting::CanAdd(const Item& item, int amount, Range onlySlot) const {
    if (!customCraftingStorage) return false;
    if (amount <= 0) return true;
    const int maxStack = item.maxStack();
    // Subtracts the room in each slot until nothing is left to place. For 30 units with a stack
    // limit of 20, an empty slot leaves 10 and a matching stack of 15 leaves 5, so one more slot
    // with room for 5 is needed.
    bool fits = false;
    ForRange(customCraftingStorage->slots, onlySlot, [&](const ItemSlot& slot, int) {
        if (slot.empty()) {
            amount -= maxStack;
        } else if (slot.item == item) {
            // A stack above its limit counts as no room; without the floor at zero it would raise
            // the amount still to place.
            amount -= std::max(0, maxStack - slot.amount);
        }
        fits = amount <= 0;
        return fits;
    });
    return fits;
}

bool ImprovedCustomCrafting::Add(const Item& item, int amount, Range onlySlot) {
    // Checking the whole amount first keeps a product that does not fit from being added in part.
    if (!CanAdd(item, amount, onlySlot)) return false;
    auto& slots = customCraftingStorage->slots;
    // Matching stacks are topped up before the second pass opens empty slots, which keeps slots
    // free for other items.
    ForRange(slots, onlySlot, [&](ItemSlot& slot, int) {
        if (!slot.empty() && slot.item == item) amount -= slot.IncreaseAmount(amount);
        return amount <= 0;
    });
    const int maxStack = item.maxStack();
    ForRange(slots, onlySlot, [&](ItemSlot& slot, int) {
        // ForRange calls the function before looking at its answer, so without the amount test the
        // first empty slot would be overwritten even when nothing is left to add.
        if (amount > 0 && slot.empty()) {
            const int n = std::min(amount, maxStack);
            slot = ItemSlot(item, Vector3::zero, n);
            amount -= n;
        }
        return amount <= 0;
    });
    if (amount <= 0) return true;
    Debug::Log("inventory add failed: " + item.name + " " + std::to_string(amount));
    return false;
}

bool ImprovedCustomCrafting::Remove(const Item& item, int amount, Range onlySlot) {
    if (!customCraftingStorage) return false;
    auto& slots = customCraftingStorage->slots;
    // The stock is counted over the whole range first, so a shortage returns false with every slot
    // untouched.
    int held = 0;
    ForRange(slots, onlySlot, [&](const ItemSlot& slot, int) {
        if (!slot.empty() && slot.item == item) held += slot.amount;
        return false;
    });
    if (held < amount) return false;
    ForRange(slots, onlySlot, [&](ItemSlot& slot, int) {
        if (!slot.empty() && slot.item == item) amount -= slot.DecreaseAmount(amount);
        return amount <= 0;
    });
    return true;
}

int ImprovedCustomCrafting::FindEmptyOrNotMaxedStack(const ScriptableItem& scriptableItem) const {
    if (!customCraftingStorage) return -1;
    const auto& slots = customCraftingStorage->slots;
    // Looks through the result range for a stack of this item with room and falls back on the
    // first empty slot. If slot 5 is empty, 6 is full and 7 is partly filled with the item, the
    // answer is 7. It is -1 when neither kind exists.
    int stack = -1;
    int empty = -1;
    ForRange(slots, resultSizeSlot, [&](const ItemSlot& slot, int i) {
        if (slot.empty()) {
            if (empty < 0) empty = i;
        } else if (slot.item.name == scriptableItem.name() &&
                   slot.amount < scriptableItem.maxStack) {
            stack = i;
        }
        return stack >= 0;
    });
    return stack >= 0 ? stack : empty;
}

void ImprovedCustomCrafting::IncreaseAmountOfThisSlotByOneOrAddItemIfEmpty(
    int newSlot, const ScriptableItem& scriptableItem) {
    // The item already in the slot is not compared with scriptableItem, so the index should come
    // from FindEmptyOrNotMaxedStack for the same item.
    if (!customCraftingStorage || newSlot < 0 ||
        static_cast<size_t>(newSlot) >= customCraftingStorage->slots.size()) {
        return;
    }
    ItemSlot& slot = customCraftingStorage->slots[static_cast<size_t>(newSlot)];
    if (slot.empty()) {
        slot = ItemSlot(Item(scriptableItem), Vector3::zero, 1);
    } else {
        // Adds one up to the limit but never shrinks a stack that is already above it: with a
        // limit of 20, 19 becomes 20, 20 stays 20 and 25 stays 25.
        slot.amount = std::min(slot.amount + 1, std::max(slot.amount, scriptableItem.maxStack));
    }
}

// ---- accepted and refused items ----

bool ImprovedCustomCrafting::CheckIfFuelAccepted(const std::string& itemName) const {
    return AcceptedBy(itemDataAcceptedFuel, itemName);
}

bool ImprovedCustomCrafting::CheckIfFuelRefuse(const std::string& itemName) const {
    return RefusedBy(itemDataRefuseFuel, itemName);
}

bool ImprovedCustomCrafting::CheckIfIngredientAccepted(const std::string& itemName) const {
    return AcceptedBy(itemDataAcceptedIngredient, itemName);
}

bool ImprovedCustomCrafting::CheckIfIngredientRefuse(const std::string& itemName) const {
    return RefusedBy(itemDataRefuseIngredient, itemName);
}

// ---- the key and the registry ----

std::string ImprovedCustomCrafting::PositionKey() const {
    const Vector3 p = transform()->position();
    return FloatToText(p.x) + FloatToText(p.y) + FloatToText(p.z);
}

size_t ImprovedCustomCrafting::SlotCount() const {
    // The ranges hold inclusive indices, hence the one added below: upper ends of 1, 3 and 7 need
    // 8 slots even if the storage asks for 6. The floor at zero keeps a negative count from
    // turning into a huge unsigned one.
    const int highest = std::max({ingredientSizeSlot[1], fuelSizeSlot[1], resultSizeSlot[1]});
    const int size = customCraftingStorage ? customCraftingStorage->size : 0;
    return static_cast<size_t>(std::max({highest + 1, size, 0}));
}

bool ImprovedCustomCrafting::IsRegistered() const {
    // The key alone is not enough, since another furnace may hold it; the entry must point to this
    // very storage.
    auto it = SaveGame::furnaces.find(guid);
    return customCraftingStorage && it != SaveGame::furnaces.end() &&
           it->second.get() == customCraftingStorage.get();
}

bool ImprovedCustomCrafting::Register(bool warnWhenTaken) {
    // Returns true when the storage holds the key afterwards, whether newly entered or already
    // there, and false when another living storage has it.
    if (!customCraftingStorage) return false;
    guid = PositionKey();
    // Sized once, to every index the ranges reach; registering again adds nothing.
    customCraftingStorage->EnsureSlots(SlotCount());
    auto it = SaveGame::furnaces.find(guid);
    // A key whose furnace is gone is free again.
    if (it != SaveGame::furnaces.end() && it->second) {
        if (it->second.get() == customCraftingStorage.get()) return true;
        if (warnWhenTaken) {
            Debug::LogWarning("A Storage with name " + guid +
                              " already exists. Use a different name for each Storage, "
                              "otherwise it won't be saved to the Database.");
        }
        return false;
    }
    SaveGame::furnaces[guid] = customCraftingStorage;
    return true;
}

void ImprovedCustomCrafting::Start() {
    Register(true);
}

void ImprovedCustomCrafting::OnDestroy() {
    // Only our own entry: another furnace may hold the key.
    if (IsRegistered()) SaveGame::furnaces.erase(guid);
}

// ---- opening ----

void ImprovedCustomCrafting::OnMouseEnter() {
    isOver = true;
}

void ImprovedCustomCrafting::OnMouseExit() {
    isOver = false;
}

void ImprovedCustomCrafting::OnMouseUp() {
    if (!Utils::OpensByDoubleTap(
            isOver, [this] { return DoubleClick(); }, transform(), kOpenReach)) {
        return;
    }
    // Tries again on opening, because the key may have become free since Start. A key that is
    // still taken gives no second warning here, and the window opens all the same.
    Register(false);
    UIStorage* window = UIStorage::uii.get();
    if (!window || !customCraftingStorage) return;
    window->storage1 = customCraftingStorage;
    window->storageLoc1 = transform()->position();
}

bool ImprovedCustomCrafting::DoubleClick() {
    return Utils::DoubleTap(clicked, clicktime, clickdelay, true);
}

// ---- the cycle ----

void ImprovedCustomCrafting::Update() {
    if (!customCraftingStorage) return;
    const double now = Time::time;
    // Comes before the fuel check because CheckFuel drops the pending bake when no fuel is left; a
    // bake due in the same frame as the last unit burns out still yields its product.
    if (actualIngredientSlot >= 0 && bakeTimeEnd < now) FinishBake(now);
    if (checkFuelTime < now) {
        // CheckFuel runs only once the current unit's time is over. False means nothing was lit,
        // so there is no point in looking for ingredients.
        if (!CheckFuel(now)) return;
    } else if (actualFuelSlot == -1) {
        return;  // nothing bakes without burning fuel
    }
    if (checkIngredientTime < now) CheckIngredients(now);
}

void ImprovedCustomCrafting::FinishBake(double /*now*/) {
    // Zero makes the ingredient check due at once, so the next bake can begin in this same frame
    // if fuel is burning.
    checkIngredientTime = 0;
    CustomCraftingRecipe* recipe = actualRecipe.get();
    auto& slots = customCraftingStorage->slots;
    if (recipe && onlyUseOneIngredientRecipe) {
        const auto s = static_cast<size_t>(actualIngredientSlot);
        const ScriptableItem* first =
            recipe->ingredients.empty() ? nullptr : recipe->ingredients.front().item.get();
        // The slot may have been emptied or refilled during the bake, so its content is compared
        // with the recipe again before a unit is taken.
        if (s < slots.size() && !slots[s].empty() && first && slots[s].item.name == first->name() &&
            recipe->result) {
            const int r = FindEmptyOrNotMaxedStack(*recipe->result);
            // No room for the product: the unit stays in its slot.
            if (r >= 0) {
                slots[s].DecreaseAmount(1);
                IncreaseAmountOfThisSlotByOneOrAddItemIfEmpty(r, *recipe->result);
            }
        }
    } else if (recipe && recipe->result) {
        const Item product(*recipe->result);
        const int maxStack = recipe->result->maxStack;
        // The amount is held between 1 and one full stack: with a limit of 20, a resultAmount of
        // 50 gives 20 and 0 gives 1.
        const int n = maxStack == 1 ? 1 : std::max(1, std::min(maxStack, recipe->resultAmount));
        // Everything is checked before anything changes: the whole product must fit
        // and every ingredient must be there in full (one item may be listed twice).
        std::map<std::string, int> needed;
        for (const auto& entry : recipe->ingredients) {
            // Amounts are summed by name, so an item listed once with 2 and once with 3 needs 5 in
            // total. Checked separately, both entries could be met by the same 3 units.
            if (Counts(entry)) needed[entry.item->name()] += entry.amount;
        }
        // Room is judged while the ingredients are still in their slots, so space they would free
        // does not count.
        bool complete = CanAdd(product, n, resultSizeSlot);
        for (const auto& [ingredient, amount] : needed) {
            const std::string& name = ingredient;
            int held = 0;
            ForRange(slots, ingredientSizeSlot, [&](const ItemSlot& slot, int) {
                if (!slot.empty() && slot.item.name == name) held += slot.amount;
                return false;
            });
            complete = complete && held >= amount;
        }
        if (complete) {
            for (const auto& [name, amount] : needed)
                Remove(Item(name), amount, ingredientSizeSlot);
            std::mt19937 generator{std::random_device{}()};
            const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(generator);
            // The draw lies from 0 up to but not including 1, so a probability of 1 always
            // succeeds and 0 never does. The ingredients are gone by now, so a failed draw costs
            // them.
            if (draw < recipe->probability) Add(product, n, resultSizeSlot);
        }
    }
    // Cleared on every outcome, also when nothing was made; the next ingredient check then chooses
    // afresh from what the slots hold.
    actualIngredientSlot = -1;
    actualRecipe = nullptr;
}

bool ImprovedCustomCrafting::CheckFuel(double now) {
    auto& slots = customCraftingStorage->slots;
    bool waiting = false;
    // lastFuel is what the previous unit leaves behind. It goes into the result range only now,
    // after that unit has burnt out.
    if (!lastFuel.empty()) {
        if (ScriptableItem* byProduct = ScriptableItem::dict().TryGet(lastFuel.item.name)) {
            const int r = FindEmptyOrNotMaxedStack(*byProduct);
            if (r >= 0) {
                IncreaseAmountOfThisSlotByOneOrAddItemIfEmpty(r, *byProduct);
                lastFuel = ItemSlot{};
            } else {
                // No room for the by-product: it waits, and no new unit is lit before
                // it is out, so none is lost.
                waiting = true;
            }
        } else {
            // A name missing from the item dictionary can never be placed, so it is dropped; kept,
            // it would block lighting for good.
            lastFuel = ItemSlot{};
        }
    }
    actualFuelSlot = -1;
    CustomCraftingRecipe* fuel = nullptr;
    if (!waiting) {
        ForRange(slots, fuelSizeSlot, [&](const ItemSlot& slot, int i) {
            if (slot.amount == 0) return false;
            CustomCraftingRecipe* found = CustomCraftingRecipe::FindFuel(slot, recipeFuelCategory);
            // The first slot in the range that passes every test is burnt, so the slot order
            // decides which fuel goes first.
            if (!found || !found->isFuel || !CheckIfFuelAccepted(slot.item.name) ||
                CheckIfFuelRefuse(slot.item.name)) {
                return false;
            }
            fuel = found;
            actualFuelSlot = i;
            return true;
        });
    }
    // Reached with no usable fuel or with a by-product still waiting. The pending bake is given up
    // with its ingredients untouched, and the next try comes after defaultFuelTimerCheck seconds.
    if (!fuel) {
        checkFuelTime = now + defaultFuelTimerCheck;
        actualRecipe = nullptr;
        actualIngredientSlot = -1;
        isOn = false;
        return false;
    }
    // The unit is taken when it is lit, so removing the rest of the stack afterwards does not put
    // the fire out.
    slots[static_cast<size_t>(actualFuelSlot)].DecreaseAmount(1);
    lastFuel = fuel->result ? ItemSlot(Item(*fuel->result), Vector3::zero, 1) : ItemSlot{};
    isOn = true;
    const float burntAt = static_cast<float>(now) + fuel->bakingTime;
    // The extra 0.1 seconds lets a bake of equal length end first: with both lasting 10 seconds
    // from time 100, the bake is due after 110 and the fuel check after 110.1.
    checkFuelTime = static_cast<double>(burntAt) + 0.1;
    return true;
}

void ImprovedCustomCrafting::CheckIngredients(double now) {
    // While a bake is pending, only the time of the next check is moved on. Choosing a recipe
    // takes nothing from the slots; FinishBake does that.
    if (actualIngredientSlot < 0) {
        auto& slots = customCraftingStorage->slots;
        CustomCraftingRecipe* recipe = nullptr;
        const auto usable = [&](const ItemSlot& slot) {
            return !slot.empty() && CheckIfIngredientAccepted(slot.item.name) &&
                   !CheckIfIngredientRefuse(slot.item.name);
        };
        if (onlyUseOneIngredientRecipe) {
            ForRange(slots, ingredientSizeSlot, [&](const ItemSlot& slot, int i) {
                if (slot.amount == 0) return false;
                CustomCraftingRecipe* found = CustomCraftingRecipe::Find(
                    slot, recipeIngredientCategory, acceptedRecipes, refuseRecipes);
                // Fuel recipes are passed over, so something that only burns is not baked as an
                // ingredient.
                if (!found || found->isFuel || !usable(slot)) return false;
                recipe = found;
                actualIngredientSlot = i;
                return true;
            });
        } else {
            std::vector<ItemSlot> collected;
            ForRange(slots, ingredientSizeSlot, [&](const ItemSlot& slot, int) {
                const bool seen =
                    std::any_of(collected.begin(), collected.end(),
                                [&](const ItemSlot& c) { return c.item.name == slot.item.name; });
                // Only the first stack of each item is collected, as the search needs one entry
                // per name. Amounts spread over several stacks are added up later, in FinishBake.
                if (usable(slot) && !seen) collected.push_back(slot);
                return false;
            });
            CustomCraftingRecipe* found = CustomCraftingRecipe::Find(
                collected, recipeIngredientCategory, acceptedRecipes, refuseRecipes);
            if (found && found->result) {
                recipe = found;
                // Here 1 only marks a bake as pending and is no slot index; FinishBake reads it as
                // an index only in single-ingredient mode.
                actualIngredientSlot = 1;
            }
        }
        if (!recipe) {
            // Nothing matched, so the search rests for the set interval instead of running every
            // frame.
            checkIngredientTime = now + defaultIngredientTimerCheck;
            return;
        }
        actualRecipe = recipe;
        bakeTimeStart = now;
        bakeTimeEnd = static_cast<float>(now) + recipe->bakingTime;
    }
    checkIngredientTime = now + defaultIngredientTimerCheck;
}

// ---- the scene's list ----

std::map<std::string, Ref<CustomCraftingStorage>>&
SceneImprovedCustomCrafting::sceneImprovedCustomCraftingStorages() {
    // One map shared by all instances, built on first use, so it exists whichever object asks
    // first.
    static std::map<std::string, Ref<CustomCraftingStorage>> storages;
    return storages;
}

void SceneImprovedCustomCrafting::DeclareMessages(MessageTable& t) const {
    t.On("SaveSceneImprovedCustomCraftingStorages",
         &SceneImprovedCustomCrafting::SaveSceneImprovedCustomCraftingStorages);
}

void SceneImprovedCustomCrafting::Start() {
    auto& storages = sceneImprovedCustomCraftingStorages();
    const std::string& name = gameObject()->name();
    // The first object to start with a name keeps it; a later one with the same name is warned
    // about and does not replace the entry.
    if (storages.count(name)) {
        Debug::LogWarning("A Scene Improved Custom Crafting with name " + name +
                          " already exists. Use a different name for each Scene Improved Custom "
                          "Crafting, otherwise it won't be saved to the Database.");
    } else if (improvedCustomCrafting) {
        storages[name] = improvedCustomCrafting->customCraftingStorage;
    }
    if (!savingStarted) {
        Debug::Log("Start scene improved custom crafting saving");
        savingStarted = true;
    }
}

void SceneImprovedCustomCrafting::SaveSceneImprovedCustomCraftingStorages() {
    const auto& storages = sceneImprovedCustomCraftingStorages();
    if (!storages.empty())
        Debug::Log("Saved " + std::to_string(storages.size()) +
                   " scene improved custom crafting storage(s)");
}
