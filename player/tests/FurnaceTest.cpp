/*
 * Tests the furnace from its recipes up to its window. Recipes are matched against stacks of
 * slots; a furnace, whose container is one slot list split into ranges for ingredients, fuel and
 * results, lights fuel, bakes and puts out results as game time passes; a double tap opens it in
 * the window, which the widgets and drags then work on. Tests that need contents from the start
 * set the ranges, preload the slots and only then step frames, since the first step already checks
 * the fuel. Contents are compared as text, such as IronOrex4, with - for an empty slot.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "core/Health.h"
#include "engine/base/LogCapture.h"
#include "engine/base/Time.h"
#include "engine/data/DataAsset.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "persistence/SaveGame.h"
#include "player/AddItemToInventory.h"
#include "player/CustomCraftingRecipe.h"
#include "player/CustomCraftingStorage.h"
#include "player/CustomCraftingUsage.h"
#include "player/ImprovedCustomCrafting.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "player/PlayerStorageUsage.h"
#include "player/Storage.h"
#include "player/tests/ContainerFixture.h"
#include "ui/UICustomCraftingImproved.h"
#include "ui/UIDragAndDropable.h"
#include "ui/UIShowToolTip.h"
#include "ui/UIStorage.h"
#include "ui/UIStorageSlot.h"

using namespace engine;

namespace {

// The container fixture's player with the furnace drags and the chest usage, and
// furnaces made on demand from the furnace test resources.
class FurnaceTest : public ContainerFixture {
protected:
    FurnaceTest() : ContainerFixture("player/tests/FurnaceResources") {}
    void AddUsages() override {
        usage = player->AddComponent<CustomCraftingUsage>();
        chests = player->AddComponent<PlayerStorageUsage>();
        chests->health = health;
        chests->inventory = bag;
    }
    /// Steps until the game time reaches `t`.
    static void Until(float t) {
        // Stops on the first frame at or past t, so it can run up to one frame over; checks should
        // keep clear of an event by more than that.
        while (Time::time < t)
            Frame();
    }

    ImprovedCustomCrafting* MakeFurnace(const Vector3& at, bool single = false) {
        GameObject* go = GameObject::Create("Furnace");
        go->transform()->SetPosition(at);
        auto* container = go->AddComponent<CustomCraftingStorage>();
        auto* furnace = go->AddComponent<ImprovedCustomCrafting>();
        furnace->customCraftingStorage = container;
        furnace->onlyUseOneIngredientRecipe = single;
        return furnace;
    }
    static std::vector<ItemSlot>& SlotsOf(ImprovedCustomCrafting* f) {
        return f->customCraftingStorage->slots;
    }
    /// The furnace's slots before its start, so its first fuel check sees them.
    static std::vector<ItemSlot>& Preload(ImprovedCustomCrafting* f) {
        // Sizes the list from the ranges, so a test with ranges of its own sets them before this
        // call. Calling it again keeps what the slots hold, which the loop over the cycle cases
        // relies on.
        f->customCraftingStorage->EnsureSlots(f->SlotCount());
        return SlotsOf(f);
    }
    CustomCraftingUsage* usage = nullptr;
    PlayerStorageUsage* chests = nullptr;
};

// ---- recipes ----

std::unique_ptr<CustomCraftingRecipe> Recipe(std::vector<ScriptableItemAndAmount> ingredients,
                                             bool fuel = false) {
    auto r = DataAsset::CreateInstance<CustomCraftingRecipe>();
    r->ingredients = std::move(ingredients);
    r->isFuel = fuel;
    r->OnValidate();
    return r;
}

TEST_F(FurnaceTest, RecipesMatchAllIngredientsOneIngredientOrAFuel) {
    const auto ore = Resources::Load<ScriptableItem>("Items/IronOre");
    const auto coal = Resources::Load<ScriptableItem>("Items/Coal");
    ASSERT_TRUE(ore && coal);
    const auto alloy = Recipe({{ore, 2}, {coal, 1}});
    EXPECT_EQ(alloy->ingredients.size(), 6u) << "furnace recipes hold six entries";
    struct Case {
        const char* why;
        std::vector<ItemSlot> stacks;
        bool matches;
    };
    // Each ingredient needs one stack that covers it by itself: 3 ore cover the 2 asked for, but
    // two stacks of 1 do not. Surplus inside a used stack is fine, while a whole stack that no
    // ingredient uses spoils the match.
    const Case cases[] = {
        {"exact stacks", {Slot("IronOre", 3), Slot("Coal", 1)}, true},
        {"empty slots are ignored", {Slot("IronOre", 3), Slot("Sand", 0), Slot("Coal", 1)}, true},
        {"a stack left over", {Slot("IronOre", 3), Slot("Coal", 1), Slot("Sand", 1)}, false},
        {"no single stack of 2 ore",
         {Slot("IronOre", 1), Slot("IronOre", 1), Slot("Coal", 1)},
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(alloy->CanCraftWithAll(c.stacks), c.matches) << c.why;
    // With no ingredient there is nothing to fail on, so an empty recipe would fit an empty
    // furnace if this were not ruled out.
    EXPECT_FALSE(Recipe({})->CanCraftWithAll({})) << "no counting entry never matches";
    EXPECT_FALSE(alloy->CanCraftWith(std::vector<ItemSlot>{Slot("IronOre", 3), Slot("Coal", 1)}))
        << "the general match reads the inherited, empty, ingredient list";

    // Asks for 5 ore on purpose: the single-slot match looks at the item and at whether the slot
    // is empty, so 1 ore passes and 0 fails.
    const auto smelt = Recipe({{ore, 5}});
    EXPECT_TRUE(smelt->CanCraftWith(Slot("IronOre", 1))) << "the amount is not compared";
    EXPECT_FALSE(smelt->CanCraftWith(Slot("IronOre", 0)));
    EXPECT_FALSE(alloy->CanCraftWith(Slot("IronOre", 5))) << "a second entry counts";
    EXPECT_FALSE(smelt->CanCraftWithFuel(Slot("IronOre", 1)));
    EXPECT_TRUE(Recipe({{coal, 1}}, true)->CanCraftWithFuel(Slot("Coal", 1)));

    using R = CustomCraftingRecipe;
    // An empty list sets no limit: as an accept list it lets Ingot through, and as a refuse list
    // it does not stop it. Once filled, the accept list passes only what it names, so Blades fails
    // against a list of Ingot.
    EXPECT_TRUE(R::CheckIfRecipeAccepted({}, "Ingot"));
    EXPECT_FALSE(R::CheckIfRecipeRefuse({}, "Ingot"));
    const auto ingot = Resources::Load<ScriptableRecipe>("Recipes/Ingot");
    EXPECT_TRUE(R::CheckIfRecipeRefuse({ingot}, "Ingot"));
    EXPECT_FALSE(R::CheckIfRecipeAccepted({ingot}, "Blades"));

    // Finders: the registry holds furnace-only recipes; a category skips the others.
    EXPECT_EQ(R::dictCraftingRecipes().Count(), 4u);
    EXPECT_EQ(ScriptableRecipe::dict().Count(), 0u);
    const std::vector<ItemSlot> twoOre{Slot("IronOre", 2)};
    // The last three arguments are a category, the recipes accepted and the recipes refused, an
    // empty one meaning no limit. The assert comes before the name is read, as a miss returns
    // null. Refusing Ingot leaves nothing else that fits 2 ore.
    ASSERT_NE(R::Find(twoOre, "", {}, {}), nullptr);
    EXPECT_EQ(R::Find(twoOre, "", {}, {})->name(), "Ingot");
    EXPECT_EQ(R::Find(twoOre, "Forge", {}, {}), nullptr);
    EXPECT_EQ(R::Find(twoOre, "", {}, {ingot}), nullptr);
    ASSERT_NE(R::FindFuel(Slot("Coal", 1), ""), nullptr);
    EXPECT_EQ(R::FindFuel(Slot("Coal", 1), "")->name(), "CoalFuel");
}

// ---- the furnace ----

TEST_F(FurnaceTest, AFurnaceRegistersOnceWithSlotsForEveryRange) {
    ImprovedCustomCrafting* furnace = MakeFurnace({12.5f, 3, -40.25f});
    Frame();
    // The guid is the three coordinates written one after another without a separator: 12.5, 3 and
    // -40.25 give 12.53-40.25. The position thus decides which entry a furnace gets.
    EXPECT_EQ(furnace->guid, "12.53-40.25");
    EXPECT_EQ(SlotsOf(furnace).size(), 12u);
    EXPECT_TRUE(furnace->IsRegistered());

    LogCapture log;
    // Same place, same guid. The twin must be turned down with the first one's entry left as it
    // is, and its end must not erase an entry it does not own; the last check shows that the
    // owner's end does.
    ImprovedCustomCrafting* twin = MakeFurnace({12.5f, 3, -40.25f});
    Frame();
    EXPECT_TRUE(log.Contains("A Storage with name 12.53-40.25 already exists."));
    EXPECT_FALSE(twin->IsRegistered());
    EXPECT_EQ(SlotsOf(twin).size(), 12u) << "the twin still runs over every range";
    Object::DestroyImmediate(twin->gameObject());
    EXPECT_TRUE(furnace->IsRegistered()) << "destroying the twin keeps the entry";

    // Opening again sizes nothing anew.
    OpenByTaps(furnace, 0.3f);
    EXPECT_EQ(SlotsOf(furnace).size(), 12u);
    Object::DestroyImmediate(furnace->gameObject());
    EXPECT_EQ(SaveGame::furnaces.count("12.53-40.25"), 0u);
}

TEST_F(FurnaceTest, ADoubleTapWithinThreeUnitsOpensTheFurnace) {
    struct Case {
        const char* why;
        Vector3 at;
        float gap;
        bool opens;
    };
    const Case cases[] = {
        {"near, 0.3 s apart", {2, 0, 0}, 0.3f, true},
        {"0.6 s apart", {2, 0, 0}, 0.6f, false},
        {"three units away", {3, 0, 0}, 0.3f, false},
    };
    for (const Case& c : cases) {
        window->closeFurnace();
        ImprovedCustomCrafting* furnace = MakeFurnace(c.at);
        Frame();
        OpenByTaps(furnace, c.gap);
        EXPECT_EQ(window->storage1.get() == furnace->customCraftingStorage.get(), c.opens) << c.why;
        Object::DestroyImmediate(furnace->gameObject());
    }
}

// The furnace's three phases over time: a fuel unit is lit and burns for its
// baking time (+0.1 s to the next check), bakes start while it burns and end after
// the recipe's baking time, the by-product comes out when the unit has burnt, and
// with no fuel left the furnace goes idle and looks again every 5 s.
TEST_F(FurnaceTest, TheCycleBurnsFuelAndBakesInTime) {
    struct Case {
        const char* why;
        bool single;
        std::vector<std::pair<int, ItemSlot>> put;
        float at;
        bool on;
        std::string ingredients;  // slots 0..1
        std::string fuel;         // slots 6..7
        std::string results;      // slots 8..9
    };
    // Coal burns 10 s and a bake of 2 ore takes 4 s, its ore leaving the slot only when it ends: 4
    // ore at 3.9 s, 2 at 4.1 s. With one unit per bake, bakes end at 4, 8, 12 and 16 s; one coal
    // is out at 10.1 s, so the third is lost and 2 ore stay, while a second coal lit then carries
    // on past 16 s. The log is lit at 10.1 s too and ends at 13.2 s, leaving no by-product.
    const Case cases[] = {
        {"all at once: coal lit, first bake running",
         false,
         {{0, Slot("IronOre", 4)}, {6, Slot("Coal", 1)}},
         3.9f,
         true,
         "IronOrex4 -",
         "- -",
         "- -"},
        {"first bake done after 4 s, the next starts at once",
         false,
         {{0, Slot("IronOre", 4)}, {6, Slot("Coal", 1)}},
         4.1f,
         true,
         "IronOrex2 -",
         "- -",
         "IronIngotx1 -"},
        {"second bake done at 8 s",
         false,
         {{0, Slot("IronOre", 4)}, {6, Slot("Coal", 1)}},
         8.1f,
         true,
         "- -",
         "- -",
         "IronIngotx2 -"},
        {"the coal has burnt at 10.1 s: its ash comes out, nothing else burns",
         false,
         {{0, Slot("IronOre", 4)}, {6, Slot("Coal", 1)}},
         10.2f,
         false,
         "- -",
         "- -",
         "IronIngotx2 Ashx1"},
        {"one unit per bake, one slot at a time",
         true,
         {{0, Slot("IronOre", 4)}, {6, Slot("Coal", 1)}},
         8.1f,
         true,
         "IronOrex2 -",
         "- -",
         "IronIngotx2 -"},
        {"out of fuel mid-bake: the ingredients stay",
         true,
         {{0, Slot("IronOre", 4)}, {6, Slot("Coal", 1)}},
         12.1f,
         false,
         "IronOrex2 -",
         "- -",
         "IronIngotx2 Ashx1"},
        {"four bakes while two units burn",
         true,
         {{0, Slot("IronOre", 4)}, {6, Slot("Coal", 2)}},
         16.1f,
         true,
         "- -",
         "- -",
         "IronIngotx4 Ashx1"},
        {"coal in slot 6 burns before the log in 7",
         false,
         {{6, Slot("Coal", 1)}, {7, Slot("Log", 1)}},
         1,
         true,
         "- -",
         "- Logx1",
         "- -"},
        {"the log burns 3 s once the coal is gone",
         false,
         {{6, Slot("Coal", 1)}, {7, Slot("Log", 1)}},
         13.3f,
         false,
         "- -",
         "- -",
         "Ashx1 -"},
        {"no fuel: nothing bakes",
         false,
         {{0, Slot("IronOre", 4)}},
         9,
         false,
         "IronOrex4 -",
         "- -",
         "- -"},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();  // the whole process: the resources folder too
        Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/player/tests/FurnaceResources");
        // The furnaces all stand at one place and so share a guid; an entry left from the case
        // before would make the next one a twin that is not registered.
        SaveGame::furnaces.clear();
        ImprovedCustomCrafting* furnace = MakeFurnace({1, 0, 0}, c.single);
        // Filled before the first frame, because the first fuel check would otherwise find slot 6
        // empty and look again only 5 s later, shifting all the times.
        for (const auto& [i, slot] : c.put)
            Preload(furnace)[static_cast<size_t>(i)] = slot;
        const float start = Time::time;
        Until(start + c.at);
        const auto& s = SlotsOf(furnace);
        EXPECT_EQ(furnace->isOn, c.on) << c.why;
        EXPECT_EQ(Text(s[0]) + " " + Text(s[1]), c.ingredients) << c.why;
        EXPECT_EQ(Text(s[6]) + " " + Text(s[7]), c.fuel) << c.why;
        EXPECT_EQ(Text(s[8]) + " " + Text(s[9]), c.results) << c.why;
    }
}

TEST_F(FurnaceTest, FuelChecksComeAfterTheBurningTimeThenEveryFiveSeconds) {
    ImprovedCustomCrafting* furnace = MakeFurnace({1, 0, 0});
    Preload(furnace)[6] = Slot("Coal", 1);
    Frame();
    const double lit = Time::time;
    EXPECT_NEAR(furnace->checkFuelTime, lit + 10.1, 1e-4);
    // The extra 0.01 s makes up for the rounding of the cast to float, which could stop the loop a
    // frame short of the check. With no coal left, this check turns the furnace off and sets the 5
    // s wait.
    Until(static_cast<float>(furnace->checkFuelTime) + 0.01f);
    EXPECT_FALSE(furnace->isOn);
    EXPECT_NEAR(furnace->checkFuelTime - Time::time, 5, 1e-4);
}

TEST_F(FurnaceTest, ABakeChangesNothingUnlessAllOfItFits) {
    // A result of maxStack 1 comes one per bake, whatever the recipe's amount.
    ImprovedCustomCrafting* furnace = MakeFurnace({1, 0, 0});
    auto& s = Preload(furnace);
    s[0] = Slot("Sand", 1);
    s[6] = Slot("Coal", 1);
    Seconds(2.2f);
    EXPECT_EQ(Text(s[0]) + " " + Text(s[8]) + " " + Text(s[9]), "- Bladex1 -");

    // Room for 1 ingot of the 2 made: nothing is taken and nothing is made.
    Runtime::Get().Reset();
    Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/player/tests/FurnaceResources");
    SaveGame::furnaces.clear();
    furnace = MakeFurnace({1, 0, 0});
    furnace->resultSizeSlot = {8, 8};
    auto& t = Preload(furnace);
    const auto ingot = Resources::Load<CustomCraftingRecipe>("Recipes/Ingot");
    ASSERT_TRUE(ingot);
    // Changed on the loaded recipe itself, which the furnace uses too, and put back to 1 once the
    // time has run. Ingots stack to 20: 19 and 2 more would be 21, and the range has no second
    // slot, so the bake due at 4 s must leave both slots alone.
    ingot->resultAmount = 2;
    t[0] = Slot("IronOre", 2);
    t[6] = Slot("Coal", 1);
    t[8] = Slot("IronIngot", 19);
    Seconds(4.2f);
    ingot->resultAmount = 1;
    EXPECT_EQ(Text(t[0]) + " " + Text(t[8]), "IronOrex2 IronIngotx19");
}

TEST_F(FurnaceTest, AByProductWithoutRoomWaitsAndNoFuelIsLitMeanwhile) {
    ImprovedCustomCrafting* furnace = MakeFurnace({1, 0, 0});
    furnace->resultSizeSlot = {8, 9};
    auto& s = Preload(furnace);
    s[6] = Slot("Coal", 2);
    s[8] = Slot("Sand", 10);
    s[9] = Slot("Sand", 10);
    Seconds(10.3f);
    EXPECT_FALSE(furnace->isOn);
    EXPECT_EQ(Text(furnace->lastFuel), "Ashx1") << "the ash waits";
    EXPECT_EQ(Text(s[6]), "Coalx1") << "no unit lit while it waits";
    // An amount of 0 makes slot 9 empty. The last check was at about 10.1 s and the next comes 5 s
    // later; 10.3 and 5.1 s together reach past it. That one check puts the ash out and lights the
    // second coal.
    s[9].amount = 0;
    Seconds(5.1f);
    EXPECT_EQ(Text(s[9]), "Ashx1");
    EXPECT_TRUE(furnace->isOn);
    EXPECT_EQ(Text(s[6]), "-");
}

TEST_F(FurnaceTest, RangeOperationsStayInsideTheirRange) {
    ImprovedCustomCrafting* furnace = MakeFurnace({1, 0, 0});
    Frame();
    auto& s = SlotsOf(furnace);
    const ImprovedCustomCrafting::Range results{8, 9};
    s[9] = Slot("IronIngot", 15);
    // Ingots stack to 20, so slot 9 has room for 5 and the empty slot 8 for 20: 25 fit and 26 do
    // not. Adding 10 tops up the stack in 9 first and puts the other 5 into 8, although 8 comes
    // earlier.
    EXPECT_TRUE(furnace->CanAdd(Item("IronIngot"), 25, results));
    EXPECT_FALSE(furnace->CanAdd(Item("IronIngot"), 26, results));
    EXPECT_TRUE(furnace->Add(Item("IronIngot"), 10, results));
    EXPECT_EQ(Text(s[8]) + " " + Text(s[9]) + " " + Text(s[10]), "IronIngotx5 IronIngotx20 -");
    // All or nothing: the range holds 25, so asking for 26 takes none. Removing 6 goes in slot
    // order, 5 from slot 8 and 1 from slot 9.
    EXPECT_FALSE(furnace->Remove(Item("IronIngot"), 26, results));
    EXPECT_EQ(Text(s[8]), "IronIngotx5") << "a short range keeps what it has";
    EXPECT_TRUE(furnace->Remove(Item("IronIngot"), 6, results));
    EXPECT_EQ(Text(s[8]) + " " + Text(s[9]), "- IronIngotx19");
    const auto ingot = Resources::Load<ScriptableItem>("Items/IronIngot");
    EXPECT_EQ(furnace->FindEmptyOrNotMaxedStack(*ingot), 9) << "a stack before an empty slot";
    // Ranges past the slot list are skipped, not read.
    EXPECT_FALSE(furnace->CanAdd(Item("IronIngot"), 1, {40, 50}));
}

// ---- the window and the drags ----

struct Widgets {
    std::vector<Ref<UIStorageSlot>> all;
};

// The object is named after the index in the container and not after its place in the window's own
// list, so the only fuel widget is called 2. The amount sits on an object of its own, which lets
// it be hidden without the slot.
UIStorageSlot* MakeWidget(int index) {
    GameObject* go = GameObject::Create(std::to_string(index));
    go->SetTag("FurnaceSlot");
    auto* w = go->AddComponent<UIStorageSlot>();
    w->tooltip = go->AddComponent<UIShowToolTip>();
    w->dragAndDropable = go->AddComponent<UIDragAndDropable>();
    w->image = go->AddComponent<Image>();
    w->amountOverlay = GameObject::Create("Amount");
    w->amountText = w->amountOverlay->AddComponent<engine::Text>();
    return w;
}

TEST_F(FurnaceTest, TheWindowShowsTheOpenFurnaceEveryFrame) {
    ImprovedCustomCrafting* furnace = MakeFurnace({1, 0, 0});
    // Ranges of its own: the tooltips must name the container's indices.
    furnace->ingredientSizeSlot = {0, 1};
    furnace->fuelSizeSlot = {2, 2};
    furnace->resultSizeSlot = {3, 4};
    auto& s = Preload(furnace);
    s[0] = Slot("IronOre", 4);
    s[2] = Slot("Log", 2);  // one unit burns at once
    auto* ui = GameObject::Create("Furnace Window")->AddComponent<UICustomCraftingImproved>();
    ui->panel = GameObject::Create("Furnace Panel");
    ui->workingObject = GameObject::Create("Working");
    ui->progressSlider = GameObject::Create("Progress")->AddComponent<Slider>();
    for (int i = 0; i < 2; ++i)
        ui->ingredients.push_back(MakeWidget(i));
    ui->fuels.push_back(MakeWidget(2));
    for (int i = 3; i < 5; ++i)
        ui->results.push_back(MakeWidget(i));
    Frame();
    EXPECT_FALSE(ui->panel->activeSelf()) << "no furnace open";

    OpenByTaps(furnace, 0.1f);
    Frame();
    EXPECT_TRUE(ui->panel->activeSelf());
    EXPECT_TRUE(ui->workingObject->activeSelf());
    const UIStorageSlot& ore = *ui->ingredients[0];
    EXPECT_TRUE(ore.tooltip->enabled());
    EXPECT_EQ(ore.tooltip->where, "furnace");
    EXPECT_EQ(ore.tooltip->slotID, 0);
    EXPECT_EQ(ui->fuels[0]->tooltip->slotID, 2) << "the fuel slot's own index";
    EXPECT_TRUE(ore.dragAndDropable->dragable);
    EXPECT_EQ(ore.image->color, Color::white);
    EXPECT_TRUE(ore.amountOverlay->activeSelf());
    EXPECT_EQ(ore.amountText->text, "4");
    EXPECT_FALSE(ui->fuels[0]->amountOverlay->activeSelf()) << "a single unit shows no amount";
    const UIStorageSlot& empty = *ui->results[0];
    EXPECT_FALSE(empty.tooltip->enabled());
    EXPECT_FALSE(empty.dragAndDropable->dragable);
    EXPECT_EQ(empty.image->color, Color::clear);

    // Halfway through the 4 s bake, the slider shows one half.
    furnace->bakeTimeStart = Time::time;
    furnace->bakeTimeEnd = Time::time + 4.0;
    Until(static_cast<float>(furnace->bakeTimeStart) + 2);
    Frame();
    EXPECT_NEAR(ui->progressSlider->value(), 0.5f, 0.02f);
    ui->ingredients[0]->tooltip->visible = true;
    Frame();
    EXPECT_EQ(ui->ingredients[0]->tooltip->text, "IronOre x4");

    // From 5 to the furnace at 1 is 4 units, past the limit of 3. Two frames let the window drop
    // the furnace in one and the panel follow in the next.
    player->transform()->SetPosition({5, 0, 0});
    Frame();
    Frame();
    EXPECT_FALSE(ui->panel->activeSelf()) << "walked away: the window closes";
}

TEST_F(FurnaceTest, FurnaceDragsMoveSplitAndMergeOnlyInTheOpenFurnace) {
    ImprovedCustomCrafting* furnace = MakeFurnace({1, 0, 0});
    Frame();
    OpenByTaps(furnace, 0.1f);
    ASSERT_TRUE(window->storage1);
    auto& s = SlotsOf(furnace);
    s[0] = Slot("IronOre", 7);
    s[2] = Slot("Sand", 1);
    s[3] = Slot("Coal", 2);
    bag->slots[0] = Slot("IronOre", 30);
    bag->slots[1] = Slot("Coal", 3);

    InputFeed::PressKey(KeyCode::LeftShift);
    Frame();
    // Of 7 units half, rounded down, moves: 3 go and 4 stay. By the same rule a single unit has
    // nothing to move.
    Drag("FurnaceSlot", "FurnaceSlot", 0, 1);
    EXPECT_EQ(Text(s[0]) + " " + Text(s[1]), "IronOrex4 IronOrex3") << "shift splits";
    Drag("FurnaceSlot", "FurnaceSlot", 2, 4);
    EXPECT_EQ(Text(s[2]) + " " + Text(s[4]), "Sandx1 -") << "a single unit is not split";
    Drag("FurnaceSlot", "FurnaceSlot", 1, 0);
    EXPECT_EQ(Text(s[0]) + " " + Text(s[1]), "IronOrex7 -") << "the same item merges";
    Drag("FurnaceSlot", "FurnaceSlot", 2, 3);
    EXPECT_EQ(Text(s[2]) + " " + Text(s[3]), "Sandx1 Coalx2") << "another item: nothing";
    InputFeed::ReleaseKey(KeyCode::LeftShift);
    Frame();
    Drag("FurnaceSlot", "FurnaceSlot", 2, 3);
    EXPECT_EQ(Text(s[2]) + " " + Text(s[3]), "Coalx2 Sandx1") << "without shift: a swap";

    s[0].amount = 45;
    // Ore stacks to 50, so the 45 take 5 of the 30 and 25 stay in the bag. The next drag brings
    // another item onto the full stack, which swaps the two.
    Drag("InventorySlot", "FurnaceSlot", 0, 0);
    EXPECT_EQ(Text(bag->slots[0]) + " " + Text(s[0]), "IronOrex25 IronOrex50");
    Drag("InventorySlot", "FurnaceSlot", 1, 0);
    EXPECT_EQ(Text(bag->slots[1]) + " " + Text(s[0]), "IronOrex50 Coalx3") << "any item, any slot";
    Drag("FurnaceSlot", "InventorySlot", 0, 3);
    EXPECT_EQ(Text(bag->slots[3]) + " " + Text(s[0]), "Coalx3 -");

    // A chest's drags never reach the furnace, even with both windows open.
    GameObject* chestObject = GameObject::Create("Chest");
    chestObject->transform()->SetPosition({0, 0, 1});
    auto* chest = chestObject->AddComponent<Storage>();
    chest->size = 4;
    Frame();
    // Opened by hand and not by taps, with the furnace still held in storage1. Each drag must be
    // answered for the container its slot tag names: sand moves in the chest, coal in the furnace.
    window->storage = chest;
    window->storageLoc = chestObject->transform()->position();
    window->open = true;
    chest->slots[0] = Slot("Sand", 2);
    Drag("StorageSlot", "StorageSlot", 0, 1);
    Drag("FurnaceSlot", "FurnaceSlot", 2, 4);
    EXPECT_EQ(Text(chest->slots[0]) + " " + Text(chest->slots[1]), "- Sandx2");
    EXPECT_EQ(Text(s[2]) + " " + Text(s[4]), "- Coalx2");

    // Dead, or too far from the furnace: nothing moves.
    health->SetCurrent(0);
    // Sent straight to the command, without a drag, to show that the refusal does not depend on
    // the window's input. Health is restored before the player moves 11 units off, so only one
    // reason can refuse each call.
    usage->CmdSwapStorageStorage(furnace->gameObject(), 4, 5);
    EXPECT_EQ(Text(s[4]), "Coalx2");
    health->SetCurrent(health->max());
    player->transform()->SetPosition({12, 0, 0});
    usage->CmdSwapStorageStorage(furnace->gameObject(), 4, 5);
    EXPECT_EQ(Text(s[4]), "Coalx2");
    Frame();
    EXPECT_FALSE(window->storage1) << "beyond 3 units the furnace closes";
}

TEST_F(FurnaceTest, AChestIsFilledOnceAndNeverPastItsSlots) {
    GameObject* go = GameObject::Create("Loot Chest");
    go->transform()->SetPosition({5, 0, 5});
    // The filler starts first: it waits for the chest's slots.
    auto* filler = go->AddComponent<AddItemToInventory>();
    auto* chest = go->AddComponent<Storage>();
    chest->size = 2;
    filler->inventoryToAddItem = chest;
    // Three items for two slots: coal and log fill them with 10 each, and the sand must be dropped
    // without the list growing.
    filler->itemData = {Resources::Load<ScriptableItem>("Items/Coal"),
                        Resources::Load<ScriptableItem>("Items/Log"),
                        Resources::Load<ScriptableItem>("Items/Sand")};
    // Two frames, because in the first the filler may run before the chest has any slots.
    Frame();
    Frame();
    ASSERT_EQ(chest->slots.size(), 2u);
    EXPECT_EQ(Text(chest->slots[0]) + " " + Text(chest->slots[1]), "Coalx10 Logx10");
    EXPECT_TRUE(filler->generated);
    chest->slots[0].amount = 1;
    Frame();
    EXPECT_EQ(Text(chest->slots[0]), "Coalx1") << "filled once only";
}

}  // namespace
