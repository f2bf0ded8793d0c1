/*
 * Checks crafting from the chance formula up to the drags that fill the ingredient slots. A craft
 * names bag slots, finds a recipe that uses exactly those stacks, makes sure the result fits,
 * rolls for success and spends the ingredients whether the roll wins or not. craftingState carries
 * the outcome: Press() sets InProgress, and Craft() must leave Success, Failed or, for a refusal,
 * None. Most checks compare the whole bag as one text, so a stack that moved or shrank by mistake
 * shows up too.
 */
#include <gtest/gtest.h>

#include <array>

#include "player/PlayerCrafting.h"
#include "player/tests/CraftingFixture.h"
#include "ui/GameStateManager.h"

using namespace engine;

namespace {

class PlayerCraftingTest : public CraftingFixture {
protected:
    void SetUp() override {
        // Player, health, bag, combat and the text capture come from the base fixture, so it has
        // to run before the crafting component is wired to them.
        CraftingFixture::SetUp();
        crafting = player->AddComponent<PlayerCrafting>();
        crafting->health = health;
        crafting->inventory = bag;
        Frame();
    }
    /// As the window's button does it.
    void Press(const std::vector<int32_t>& bagIndices) {
        // Craft() is entered with the state already in progress; a refusal has to reset it, or the
        // button would stay blocked.
        crafting->craftingState = CraftingState::InProgress;
        crafting->Craft(bagIndices);
    }
    // Builds the message name from the two slot kinds, with a as the source index and b as the
    // target, in the order the name has them.
    void Drag(const std::string& from, const std::string& to, int a, int b) {
        player->SendMessage("OnDragAndDrop_" + from + "_" + to, std::array<int, 2>{a, b});
    }
    PlayerCrafting* crafting = nullptr;
};

// By the table the chance starts at 0.2 and gains 0.009 per crafting point, so 10 points give
// 0.29, and 0.003 per dexterity point, so about 167 points add 0.5.
TEST(CraftingRollTest, ChanceFollowsTheTrainedValues) {
    // No fixture runs for this test, so it clears the runtime itself, here and again at the end.
    Runtime::Get().Reset();
    struct Case {
        float crafting, intelligence, focus, strength, dexterity;
        float chance;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0.2f},
        {10, 0, 0, 0, 0, 0.29f},
        {0, 10, 10, 10, 10, 0.35f},
        {-1, 0, 0, 0, 0, 0.21f},  // below zero: 0.21, not 0.2
        {0, 0, 0, 0, 100.0f / 0.3f * 0.5f, 0.7f},
        {100, 100, 100, 100, 100, 2.6f},  // unclamped
    };
    auto* combat = GameObject::Create("Fighter")->AddComponent<Combat>();
    for (const Case& c : cases) {
        combat->baseCrafting1 = c.crafting;
        combat->baseIntelligence1 = c.intelligence;
        combat->baseFocus1 = c.focus;
        combat->baseStength1 = c.strength;
        combat->baseDexterity1 = c.dexterity;
        EXPECT_NEAR(PlayerCrafting::CraftingChance(*combat), c.chance, 1e-5f) << c.crafting;
    }
    // At 0.8 and more every draw wins; at 0.2 about one in five.
    combat->baseCrafting1 = 80.0f / 0.9f;
    int wins = 0;
    for (int i = 0; i < 1000; ++i)
        wins += PlayerCrafting::CraftingRoll(*combat);
    EXPECT_EQ(wins, 1000);
    // Every trained value goes back to zero, which leaves the bare 0.2.
    for (float* v : {&combat->baseCrafting1, &combat->baseIntelligence1, &combat->baseFocus1,
                     &combat->baseStength1, &combat->baseDexterity1})
        *v = 0;
    wins = 0;
    for (int i = 0; i < 1000; ++i)
        wins += PlayerCrafting::CraftingRoll(*combat);
    // At 0.2 about 200 of 1000 draws win, with a spread of about 12.6, so a margin of 50 is
    // roughly four times the spread and a chance failure is rare.
    EXPECT_GT(wins, 150);
    EXPECT_LT(wins, 250);
    Runtime::Get().Reset();
}

TEST_F(PlayerCraftingTest, TheFirstMatchingRecipeIsMadeFromTheFirstStacksInBagOrder) {
    bag->slots[0] = Slot("IronOre", 3);
    bag->slots[2] = Slot("IronOre", 5);
    // The counter is static and may carry crafts from earlier tests, so the check is on its
    // growth.
    const int crafted = GameStateManager::itemsCraftedS;
    // The roll is fixed before the press, because Craft() draws it during the call.
    NextRoll(true);
    Press({2});
    // A_Ingot and B_IngotTwice both match: the first in registry order wins, and the
    // ore comes from the first ore stack, not the chosen one.
    EXPECT_EQ(Bag(), "IronOrex1 IronIngotx1 IronOrex5 - - -");
    EXPECT_EQ(crafting->craftingState, CraftingState::Success);
    EXPECT_EQ(GameStateManager::itemsCraftedS, crafted + 1);
    const auto shown = texts->Take();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text, "crafted");
    EXPECT_EQ(shown[0].color, Color::green);
}

// Two ore are gone although nothing was made, and the training texts follow the failure text in
// this order.
TEST_F(PlayerCraftingTest, AFailedRollSpendsTheIngredientsAndStillTrains) {
    combat->baseLuck1 = 700;  // every training attempt rises
    bag->slots[0] = Slot("IronOre", 2);
    NextRoll(false);
    Press({0});
    EXPECT_EQ(Bag(), "- - - - - -");
    EXPECT_EQ(crafting->craftingState, CraftingState::Failed);
    EXPECT_EQ(
        texts->TakeTexts(),
        (std::vector<std::string>{"failed", "Crafting has increased by 0.01",
                                  "Focus has increased by 0.01", "Loyalty has increased by 0.01"}))
        << "luck is past 100 and rises no more";
    EXPECT_FLOAT_EQ(combat->baseCrafting1, 0.01f);
}

// The stacks named must match a recipe exactly: ore together with wood is refused, although either
// one alone can be crafted from.
TEST_F(PlayerCraftingTest, RefusedCraftsChangeNothingAndFreeTheButton) {
    bag->slots[0] = Slot("IronOre", 5);
    bag->slots[1] = Slot("Wood", 1);
    bag->slots[3] = Slot("Plank", 1);
    struct Case {
        const char* why;
        std::vector<int32_t> indices;
    };
    const Case cases[] = {
        {"nothing chosen", {}},        {"ten entries", {0, 1, 2, 3, 4, 5, 0, 1, 2, 3}},
        {"a stack left over", {0, 1}}, {"an empty slot", {2}},
        {"outside the bag", {6}},      {"negative", {-1}},
        {"one slot twice", {0, 0}},    {"only a furnace recipe", {3}},
    };
    const std::string before = Bag();
    for (const Case& c : cases) {
        Press(c.indices);
        EXPECT_EQ(Bag(), before) << c.why;
        EXPECT_EQ(crafting->craftingState, CraftingState::None) << c.why;
    }
    EXPECT_TRUE(texts->Take().empty());

    health->SetCurrent(0);
    // Valid ingredients this time, so it is death that stops the craft.
    Press({0});
    EXPECT_EQ(Bag(), before) << "dead";
}

TEST_F(PlayerCraftingTest, NoIngredientIsSpentWhenTheWholeResultDoesNotFit) {
    // Thirty planks need two slots of 20; the bag has one free slot for them.
    for (int i = 0; i < 4; ++i)
        bag->slots[static_cast<size_t>(i)] = Slot("IronOre", 1);
    bag->slots[5] = Slot("Wood", 1);
    // No roll is prepared, because the lack of room has to end the craft before one matters.
    Press({5});
    EXPECT_EQ(bag->slots[5].amount, 1);
    EXPECT_EQ(crafting->craftingState, CraftingState::None);
    EXPECT_EQ(texts->TakeTexts(), std::vector<std::string>{"inventory full"});

    // Emptying the first slot gives the second free one: 20 planks go there and the other 10 into
    // slot 4, while the wood in slot 5 is used up.
    bag->slots[0].amount = 0;
    NextRoll(true);
    Press({5});
    EXPECT_EQ(Bag(), "Plankx20 IronOrex1 IronOrex1 IronOrex1 Plankx10 -");
}

TEST_F(PlayerCraftingTest, IngredientSlotDrags) {
    bag->slots[0] = Slot("IronOre", 5);
    bag->slots[1] = Slot("Wood", 1);
    Drag("InventorySlot", "CraftingIngredientSlot", 0, 4);
    Drag("InventorySlot", "CraftingIngredientSlot", 0, 5);  // already in: refused
    // Nine entries, each holding a bag index or -1 for empty; the fifth now points at bag slot 0.
    EXPECT_EQ(crafting->indices, (std::vector<int32_t>{-1, -1, -1, -1, 0, -1, -1, -1, -1}));
    Drag("InventorySlot", "CraftingIngredientSlot", 1, 9);  // no such ingredient slot
    // Moving between ingredient slots carries the bag index along and leaves -1 behind.
    Drag("CraftingIngredientSlot", "CraftingIngredientSlot", 4, 1);
    EXPECT_EQ(crafting->indices[1], 0);
    EXPECT_EQ(crafting->indices[4], -1);

    // Back onto the bag: the named stack swaps with the target slot, and the entry
    // clears, also when the swap is refused.
    Drag("CraftingIngredientSlot", "InventorySlot", 1, 3);
    EXPECT_EQ(Bag(), "- Woodx1 - IronOrex5 - -");
    EXPECT_EQ(crafting->indices[1], -1);
    crafting->indices[2] = 1;
    // Bag slot 1 is dropped onto itself, so nothing can be swapped, yet the entry must not stay.
    Drag("CraftingIngredientSlot", "InventorySlot", 2, 1);
    EXPECT_EQ(crafting->indices[2], -1);

    crafting->indices[0] = 3;
    crafting->craftingState = CraftingState::Success;
    // Clearing an entry also drops the result of the last craft, taking Success back to None.
    player->SendMessage("OnDragAndClear_CraftingIngredientSlot", 0);
    EXPECT_EQ(crafting->indices[0], -1);
    EXPECT_EQ(crafting->craftingState, CraftingState::None);

    // Nothing moves while a craft is in progress.
    crafting->craftingState = CraftingState::InProgress;
    Drag("InventorySlot", "CraftingIngredientSlot", 3, 0);
    // During a craft the clear must not reset the state, or the button would come free too early.
    player->SendMessage("OnDragAndClear_CraftingIngredientSlot", 0);
    EXPECT_EQ(crafting->indices[0], -1);
    EXPECT_EQ(crafting->craftingState, CraftingState::InProgress);
}

}  // namespace
