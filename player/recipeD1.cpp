/*
 * Runs the anvil's crafting window and the read-only recipe book, which share the recipe query and
 * the row filling. The window's Update decides whether it stays open, keeps the list of craftable
 * recipes in step with the bag and writes it into the rows. A craft passes from CraftItem through
 * Countdown to Finish, which checks the bag again before it spends anything. UIHud::timer is the
 * shared countdown and also the lock that keeps a second craft from starting.
 */
#include "player/recipeD1.h"

#include <algorithm>
#include <set>

#include "core/Combat.h"
#include "core/Health.h"
#include "core/Inventory.h"
#include "core/chatBox.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "player/PlayerCrafting.h"
#include "player/PlayerLook.h"
#include "ui/UIHud.h"
#include "ui/UIShowToolTip.h"
#include "ui/UISkillSlot.h"
#include "ui/UIUtils.h"

using namespace engine;

ROLVEX_REFLECT(recipeD1, Behaviour, slotPrefab, content, inventory, combat, plH, AvailableToCraft);
ROLVEX_REFLECT(recipeD, Behaviour, slotPrefab, content, itemList);

namespace {

// Gives the name of the object's own class, from the type registry or else from the C++ type.
// Kinds are compared by this exact name, so a class derived from a listed one does not match
// unless it is listed too.
std::string ClassName(const ScriptableItem& data) {
    if (const TypeInfo* type = Reflection::TypeOf(data)) return type->name();
    return reflection_detail::ShortTypeName(typeid(data));
}

// Used twice: these kinds take 7 seconds to craft and fill the book's equipment tab.
const std::set<std::string> kEquipment = {"MeleeWeaponItem", "EquipmentItem", "RangedWeaponItem",
                                          "AmmoItem", "WeaponItem"};

// An ingredient line with amount 0 is treated as blank: it is neither required, shown nor removed.
bool Counts(const ScriptableItemAndAmount& ingredient) {
    return ingredient.amount != 0;
}

Transform* PlayerTransform() {
    return PlayerLook::player ? PlayerLook::player->transform() : nullptr;
}

}  // namespace

float recipeD1::CraftDuration(const ScriptableItem& item) {
    const std::string kind = ClassName(item);
    if (kind == "BuildingItem") return 5;
    return kEquipment.count(kind) ? 7.0f : 3.0f;
}

bool recipeD1::Available(const ScriptableRecipe& r, const Inventory& bag) {
    for (const ScriptableItemAndAmount& ingredient : r.ingredients) {
        // Blank lines are skipped before the null check, so an empty line does not block a recipe,
        // while a line with an amount but no item does.
        if (!Counts(ingredient)) continue;
        // One stack must hold it all: the first stack of the item, not the total.
        if (!ingredient.item || bag.GetSlotAmount(ingredient.item->name()) < ingredient.amount)
            return false;
    }
    return true;
}

std::vector<Ref<ScriptableRecipe>> recipeD1::RecipesWithPicture() {
    std::vector<Ref<ScriptableRecipe>> out;
    for (const auto& [name, r] : ScriptableRecipe::dict()) {
        // Callers dereference the result without checking it, so this filter is what makes that
        // possible.
        if (r && r->result && r->result->image) out.push_back(r);
    }
    return out;
}

// The recipe must have a result, while each part of the row is optional. Two Wood for a Potion
// reads "* Potion *", then "2x  Wood " on the next line.
void recipeD1::FillRow(UISkillSlot& row, const ScriptableRecipe& r, const std::string& where) {
    const ScriptableItem& result = *r.result;
    if (row.image) row.image->sprite = result.image;
    if (auto* title = row.GetComponent<UIQuestSlot>(); title && title->skillName)
        title->skillName->text = result.name();
    std::string description = "* " + result.name() + " *";
    for (const ScriptableItemAndAmount& ingredient : r.ingredients) {
        if (!Counts(ingredient)) continue;
        description += "\n" + std::to_string(ingredient.amount) + "x  " +
                       (ingredient.item ? ingredient.item->name() : std::string()) + " ";
    }
    if (row.descriptionText) row.descriptionText->text = description;
    if (row.tooltip) {
        row.tooltip->SetEnabled(true);
        row.tooltip->text = ItemSlot(Item(result), Vector3::zero, 1).ToolTip();
        row.tooltip->where = where;
    }
}

void recipeD1::Start() {
    recipe = this;
}

void recipeD1::Update() {
    if (UIHud::timer < 0) UIHud::timer = 0;
    GameObject* player = PlayerLook::player.get();
    if (player && !inventory) inventory = player->GetComponent<Inventory>();
    if (player && !plH) plH = player->GetComponent<Health>();

    // Switching the window off does not leave Update: the rest of this frame still runs, and
    // OnDisable deals with a countdown in progress.
    if (!plH || plH->current() <= 0) gameObject()->SetActive(false);
    // Exactly 3 m keeps the window open, and losing the player closes it. Clearing the anvil also
    // lets the check below treat every way of closing alike.
    if (currentAnvil &&
        (!player || Vector3::Distance(currentAnvil->transform()->position(),
                                      player->transform()->position()) > anvilReach)) {
        currentAnvil = nullptr;
        gameObject()->SetActive(false);
    }
    if (!currentAnvil) gameObject()->SetActive(false);
    if (!inventory) return;

    for (const Ref<ScriptableRecipe>& r : RecipesWithPicture()) {
        const auto listed = std::find(AvailableToCraft.begin(), AvailableToCraft.end(), r);
        const bool available = Available(*r, *inventory);
        // Newcomers go to the end and the others keep their places, so rows do not jump around. A
        // recipe that drops out and returns is listed last.
        if (available && listed == AvailableToCraft.end()) AvailableToCraft.push_back(r);
        if (!available && listed != AvailableToCraft.end()) AvailableToCraft.erase(listed);
    }
    // A recipe that left the registry (assets reloaded) leaves the list too.
    std::erase_if(AvailableToCraft, [](const Ref<ScriptableRecipe>& r) { return !r; });

    if (!content) return;
    UIUtils::BalancePrefabs(slotPrefab ? slotPrefab->gameObject() : nullptr,
                            static_cast<int>(AvailableToCraft.size()), content.get());
    // Both bounds are needed, since the loop indexes the rows and the list with the same number.
    for (int i = 0; i < content->childCount() && i < static_cast<int>(AvailableToCraft.size());
         ++i) {
        auto* row = content->GetChild(i)->GetComponent<UISkillSlot>();
        ScriptableRecipe* r = AvailableToCraft[static_cast<size_t>(i)].get();
        if (!row) continue;
        FillRow(*row, *r, "crafting");
        // The row is given the three arguments CraftItem takes, and the window to call it on.
        row->craftItem = r->result;
        row->craftItemAmount = r->resultAmount;
        row->recipeDisplay = this;
        row->scriptableRe = r;
    }
}

// Does nothing while the timer is above 0. Only room for the result is checked here; the
// ingredients are checked in Finish.
void recipeD1::CraftItem(ScriptableItem* item, int itemAmount, ScriptableRecipe* recIn) {
    if (UIHud::timer > 0 || !item || !recIn) return;
    if (!inventory && PlayerLook::player) inventory = PlayerLook::player->GetComponent<Inventory>();
    if (!inventory) return;
    if (!inventory->CanAdd(Item(*item), itemAmount)) {
        chatBox::fm("Inventory full", Color::red, PlayerTransform());
        return;
    }
    // The timer must be set before the coroutine starts, because Countdown only counts it down and
    // a second call is refused by its value.
    UIHud::timer = UIHud::Maxtimer = CraftDuration(*item);
    StartCoroutine(Countdown(item, itemAmount, recIn));
}

// Takes Refs because the item and recipe must be held across the waits; Finish gives up if either
// is null by then. A duration of 3 waits three times, with the timer going 2, 1, 0.
Coroutine recipeD1::Countdown(Ref<ScriptableItem> item, int itemAmount,
                              Ref<ScriptableRecipe> recIn) {
    counting_ = true;
    do {
        co_await WaitForSeconds(1);
        UIHud::timer -= 1;
    } while (UIHud::timer > 0);
    // Cleared before Finish, so that closing the window afterwards does not touch a timer this
    // craft no longer owns.
    counting_ = false;
    Finish(item.get(), itemAmount, recIn.get());
}

void recipeD1::Finish(ScriptableItem* item, int itemAmount, ScriptableRecipe* recIn) {
    if (!item || !recIn || !inventory) return;
    Transform* over = PlayerTransform();
    // The bag may have changed during the countdown: the ingredients must still be
    // there and the result must still fit before anything is spent.
    for (const ScriptableItemAndAmount& ingredient : recIn->ingredients) {
        if (Counts(ingredient) &&
            (!ingredient.item || inventory->Count(Item(*ingredient.item)) < ingredient.amount)) {
            chatBox::fm("missing ingredients", Color::red, over);
            return;
        }
    }
    const Item result(*item);
    // Room is judged with the ingredients still in the bag, so a slot they would free does not
    // count.
    if (!inventory->CanAdd(result, itemAmount)) {
        chatBox::fm("Inventory full", Color::red, over);
        return;
    }
    for (const ScriptableItemAndAmount& ingredient : recIn->ingredients) {
        // The item can be dereferenced because the first loop has returned on any counted line
        // without one.
        if (Counts(ingredient)) inventory->Remove(Item(*ingredient.item), ingredient.amount);
    }
    if (!combat && PlayerLook::player) combat = PlayerLook::player->GetComponent<Combat>();
    // The ingredients are already gone at this point, so a failed roll loses them.
    PlayerCrafting::FinishCraft(PlayerLook::player.get(), *inventory, combat.get(), result,
                                itemAmount);
}

void recipeD1::OnDisable() {
    // The countdown belongs to the window and ends with it; with the ingredients
    // still in the bag nothing is lost, and the shared timer is freed for the next.
    if (counting_) {
        // The flag guards the shared timer: it is zeroed only when this window's own countdown was
        // running.
        counting_ = false;
        UIHud::timer = 0;
    }
}

void recipeD1::closeCrafting() {
    // Only the anvil is cleared; the next Update finds none and switches the window off, which
    // also runs OnDisable.
    currentAnvil = nullptr;
}

void recipeD1::DeclareMessages(MessageTable& t) const {
    t.On("closeCrafting", &recipeD1::closeCrafting);
}

void recipeD::Start() {
    itemList = recipeD1::RecipesWithPicture();
    Refresh();
}

// Filters by the exact class name of each recipe's result. FoodItem and PotionItem belong to both
// "misc" and "consumable". The list is rebuilt from the registry each time, so switching tabs
// never narrows an earlier filter.
void recipeD::switchTab(const std::string& tab) {
    static const std::set<std::string> kMisc = {"IngotItem", "ScriptableItem", "FoodItem",
                                                "OreItem",   "PowderItem",     "PotionItem",
                                                "GemItem"};
    static const std::set<std::string> kConsumable = {"FoodItem", "PotionItem"};
    const auto belongs = [&](const std::string& kind) {
        if (tab == "all") return true;
        if (tab == "equipment") return kEquipment.count(kind) > 0;
        if (tab == "structures") return kind == "BuildingItem";
        if (tab == "misc") return kMisc.count(kind) > 0;
        if (tab == "consumable") return kConsumable.count(kind) > 0;
        return false;
    };
    itemList.clear();
    for (const Ref<ScriptableRecipe>& r : recipeD1::RecipesWithPicture()) {
        if (belongs(ClassName(*r->result))) itemList.push_back(r);
    }
    Refresh();
}

// Rows are reused between tabs: the row count is matched to the list first, then each row is
// written over with its recipe.
void recipeD::Refresh() {
    if (!content) return;
    UIUtils::BalancePrefabs(slotPrefab ? slotPrefab->gameObject() : nullptr,
                            static_cast<int>(itemList.size()), content.get());
    for (int i = 0; i < content->childCount() && i < static_cast<int>(itemList.size()); ++i) {
        if (auto* row = content->GetChild(i)->GetComponent<UISkillSlot>())
            recipeD1::FillRow(*row, *itemList[static_cast<size_t>(i)], "recipe");
    }
}

void recipeD::DeclareMessages(MessageTable& t) const {
    t.On("switchTab", &recipeD::switchTab);
}

namespace {
// The constant exists only so that its initialiser registers the hook at program start. The hook
// clears the two static references, which would otherwise outlast the objects of a finished run.
[[maybe_unused]] const bool resetHook = engine::Runtime::AddResetHook("recipeD1", [] {
    recipeD1::recipe = nullptr;
    recipeD1::currentAnvil = nullptr;
});
}  // namespace
