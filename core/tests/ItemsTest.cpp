/*
 * Checks item stacks, the bag and equipment built from them, and the registries that find
 * definitions by name. The stack tests write slots straight into a container, run one operation
 * and compare the amounts, which shows both the result and whether a refused call left things
 * alone. The registry tests read definitions through the dictionaries, or build a dictionary by
 * hand from assets they own. An item holds a name and finds its definition by it, so the resource
 * root has to point at the test folder before a definition is needed.
 */
#include <gtest/gtest.h>

#include "core/Equipment.h"
#include "core/EquipmentItem.h"
#include "core/Inventory.h"
#include "core/ScriptableRecipe.h"
#include "engine/base/LogCapture.h"
#include "engine/data/Resources.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

// Definitions come from a small resource folder of the tests' own, so content
// changes can't move these numbers.
class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before anything else, because the lookups by name in the tests resolve against the
        // definitions below this root.
        Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/core/tests/Resources");
        inv = GameObject::Create("bag")->AddComponent<Inventory>();
    }

    // Leaves the location at its default, so a test that cares about places must set one itself.
    static ItemSlot Slot(const char* name, int amount) { return ItemSlot(Item(name), {}, amount); }
    // Amounts in slot order, with an empty slot showing as 0. A snapshot compares what moved
    // without comparing items or locations.
    std::vector<int> Amounts() const {
        std::vector<int> a;
        for (const auto& s : inv->slots)
            a.push_back(s.amount);
        return a;
    }

    Inventory* inv = nullptr;
    const Item apple{"Apple"};
};

TEST_F(ItemsTest, AddTopsUpEveryStackBeforeFillingEmptySlots) {
    // A stack holds at most 5 apples. Of the 4 added, 2 fill the first stack, 1 fills the last,
    // and only the remaining 1 goes into the empty slot between them, although that slot comes
    // before the last stack.
    inv->slots = {Slot("Apple", 3), ItemSlot(), Slot("Apple", 4)};
    ASSERT_TRUE(inv->CanAdd(apple, 4));
    ASSERT_TRUE(inv->Add(apple, 4, Vector3(1, 2, 3)));
    EXPECT_EQ(Amounts(), (std::vector<int>{5, 1, 5}));
    EXPECT_EQ(inv->slots[1].item, apple);
    EXPECT_EQ(inv->slots[1].location, Vector3(1, 2, 3));
    EXPECT_EQ(inv->slots[0].location, Vector3());  // stacks keep their own place
}

TEST_F(ItemsTest, AddAndCanAddRefuseWithoutChange) {
    struct Case {
        std::vector<ItemSlot> slots;
        int amount;
        bool expected;
    };
    // With 5 to a stack, two empty slots take 10 and refuse 11. The oversized stack of 8 must
    // count as having no room rather than 5 - 8 = -3, or the empty slot's 5 would shrink to 2 and
    // the last case would be refused.
    const Case cases[] = {
        {{Slot("Wood", 1), Slot("Stone", 1)}, 1, false},  // full of other items
        {{}, 0, false},                                   // no slots at all
        {{}, -3, false},
        {{Slot("Apple", 4)}, 1, true},
        {{Slot("Apple", 4)}, 2, false},
        {{ItemSlot(), ItemSlot()}, 10, true},
        {{ItemSlot(), ItemSlot()}, 11, false},
        {{Slot("Apple", 8), ItemSlot()}, 5, true},  // an oversized stack takes nothing
    };
    for (const auto& c : cases) {
        inv->slots = c.slots;
        // Taken before both calls, so in the refused cases a change made by either CanAdd or Add
        // shows up.
        const auto before = Amounts();
        EXPECT_EQ(inv->CanAdd(apple, c.amount), c.expected) << c.amount;
        EXPECT_EQ(inv->Add(apple, c.amount), c.expected) << c.amount;
        if (!c.expected) {
            EXPECT_EQ(Amounts(), before);
        }
    }
}

TEST_F(ItemsTest, RemoveIsAllOrNothing) {
    inv->slots = {Slot("Apple", 3), Slot("Wood", 2), Slot("Apple", 4)};
    EXPECT_FALSE(inv->Remove(apple, 10));
    EXPECT_EQ(Amounts(), (std::vector<int>{3, 2, 4}));  // nothing lost
    // The 5 are taken in slot order across stacks: 3 from the first and 2 of the 4 in the last,
    // passing over the wood.
    EXPECT_TRUE(inv->Remove(apple, 5));
    EXPECT_EQ(Amounts(), (std::vector<int>{0, 2, 2}));
    EXPECT_EQ(inv->slots[0].item, apple);  // emptied slots keep their name
    // The lookup skips the emptied slot 0 even though it still carries the name, and finds the
    // stack that has apples left.
    EXPECT_EQ(inv->GetItemIndexByName("Apple"), 2);
    // Removing zero succeeds for an item the bag holds and fails for one it doesn't, so the result
    // also tells whether the item is there.
    EXPECT_TRUE(inv->Remove(apple, 0));
    EXPECT_FALSE(inv->Remove(Item("Stone"), 0));
}

TEST_F(ItemsTest, CountsAndLookups) {
    inv->slots = {ItemSlot(), ItemSlot(), ItemSlot(),       Slot("Apple", 2),
                  ItemSlot(), ItemSlot(), Slot("Apple", 5), Slot("Apple", 0)};
    // This reads the first matching stack only, while Count adds up 2 + 5 + 0 over all slots.
    EXPECT_EQ(inv->GetSlotAmount("Apple"), 2);
    EXPECT_EQ(inv->Count(apple), 7);
    EXPECT_EQ(inv->GetItemIndexByName("Apple"), 3);
    // An absent item gives -1, which keeps it apart from a slot whose amount is 0.
    EXPECT_EQ(inv->GetSlotAmount("Wood"), -1);
    // The five blank slots and the apple slot with amount 0 are all free: the amount decides, not
    // the name.
    EXPECT_EQ(inv->SlotsFree(), 6);
    EXPECT_EQ(inv->SlotsOccupied(), 2);
}

TEST_F(ItemsTest, SlotAmountsStayWithinTheirBounds) {
    ItemSlot s = Slot("Apple", 4);
    // Both calls return how much was really moved, not what was asked for: 4 + 3 stops at 5, so 1
    // was added.
    EXPECT_EQ(s.IncreaseAmount(3), 1);
    EXPECT_EQ(s.amount, 5);
    // A negative increase is ignored instead of acting as a removal. The later decrease by 9
    // returns 5, which shows the stack was still full.
    EXPECT_EQ(s.IncreaseAmount(-2), 0);
    ItemSlot oversized = Slot("Apple", 8);  // older data may hold more than maxStack
    EXPECT_EQ(oversized.IncreaseAmount(1), 0);
    EXPECT_EQ(oversized.amount, 8);
    EXPECT_EQ(s.DecreaseAmount(9), 5);
    EXPECT_EQ(s.amount, 0);
}

// The bag and the equipment both move stacks with these; their own gates (health,
// indices) are tested with them.
TEST_F(ItemsTest, SlotPairMoves) {
    enum class Move { Split, Merge };
    struct Case {
        Move move;
        ItemSlot from, to;
        bool qualifies;
        int fromAfter, toAfter;
    };
    // A split moves half rounded down, so 7 becomes 4 and 3, and it needs at least 2 to start
    // with. A merge moves the smaller of the source amount and the room left: 4 onto 2 has room
    // for 3. The result says whether the pair qualifies, not whether anything moved, as the merge
    // onto a full stack shows.
    const Case cases[] = {
        {Move::Split, Slot("Apple", 7), ItemSlot(), true, 4, 3},
        {Move::Split, Slot("Apple", 2), ItemSlot(), true, 1, 1},
        {Move::Split, Slot("Apple", 1), ItemSlot(), false, 1, 0},
        {Move::Split, Slot("Apple", 4), Slot("Wood", 1), false, 4, 1},    // target not empty
        {Move::Split, Slot("Apple", 4), Slot("Wood", -1), false, 4, -1},  // only exactly 0
        {Move::Merge, Slot("Apple", 4), Slot("Apple", 2), true, 1, 5},    // up to maxStack
        {Move::Merge, Slot("Apple", 2), Slot("Apple", 2), true, 0, 4},
        {Move::Merge, Slot("Apple", 3), Slot("Apple", 5), true, 3, 5},  // full: moves nothing
        {Move::Merge, Slot("Apple", 3), Slot("Wood", 2), false, 3, 2},
        {Move::Merge, Slot("Apple", 3), Slot("Apple", 0), false, 3, 0},
    };
    for (const auto& c : cases) {
        // Works on copies, so the messages below can still print the starting amounts.
        ItemSlot from = c.from, to = c.to;
        from.location = Vector3(1, 0, 0);
        const bool done =
            c.move == Move::Split ? SlotPair::Split(from, to) : SlotPair::Merge(from, to);
        EXPECT_EQ(done, c.qualifies) << c.from.amount << " onto " << c.to.amount;
        EXPECT_EQ(from.amount, c.fromAfter) << c.from.amount << " onto " << c.to.amount;
        EXPECT_EQ(to.amount, c.toAfter) << c.from.amount << " onto " << c.to.amount;
        if (c.move == Move::Split && done) {
            EXPECT_EQ(to.item, from.item);
            EXPECT_EQ(to.location, from.location);
        }
    }

    // A swap exchanges whole slots, location included, and has no condition on amounts: the empty
    // wood slot trades places like any other.
    ItemSlot a(Item("Apple"), Vector3(1, 2, 3), 2), b(Item("Wood"), Vector3(4, 5, 6), 0);
    SlotPair::Swap(a, b);
    EXPECT_EQ(a.item.name, "Wood");
    EXPECT_EQ(a.location, Vector3(4, 5, 6));
    EXPECT_EQ(a.amount, 0);
    EXPECT_EQ(b.item.name, "Apple");
    EXPECT_EQ(b.location, Vector3(1, 2, 3));
    EXPECT_EQ(b.amount, 2);
}

TEST_F(ItemsTest, ToolTips) {
    ItemSlot s(apple, Vector3(1.25f, -2, 30.04f), 3);
    // Coordinates show one decimal. 1.25 is exact in binary, so it is a true tie and goes to the
    // even digit, 1.2.
    EXPECT_EQ(s.ToolTip(), "Apple: buy 6, sell 4, sellable Yes (3 at (1.2, -2.0, 30.0))");
    // An empty slot answers before its definition is looked up; otherwise this unregistered name
    // would throw as it does for the bare item below.
    EXPECT_EQ(ItemSlot(Item("NotRegistered"), {}, 0).ToolTip(), "");
    EXPECT_EQ(Item("Sword").ToolTip(), "Sword [WeaponSword] +5 dmg, +0 def, 0s");
    EXPECT_THROW(Item("NotRegistered").ToolTip(), KeyNotFoundError);
    try {
        Item("Ghost").data();
    } catch (const KeyNotFoundError& e) {
        EXPECT_STREQ(e.what(),
                     "There is no ScriptableItem with name=Ghost. Make sure that all "
                     "ScriptableItems are in the Resources folder so they are loaded properly.");
    }
}

TEST_F(ItemsTest, RecipeMatching) {
    ScriptableRecipe* plank = ScriptableRecipe::dict().TryGet("Plank");
    ASSERT_NE(plank, nullptr);
    EXPECT_FALSE(plank->furnaceOnly);  // the furnace recipe of the same name stays out
    EXPECT_EQ(ScriptableRecipe::dict().Count(), 1u);

    auto wood = Resources::Load<ScriptableItem>("Items/Wood");
    ScriptableRecipe twoWood;
    // Two entries for the same item, each with its own amount. This recipe is never validated, so
    // it keeps exactly two entries.
    twoWood.ingredients = {{wood, 1}, {wood, 3}};
    ScriptableRecipe empty;
    // Called by hand because this recipe isn't loaded as an asset. Validation pads the ingredient
    // list to 9 entries, and a recipe with only blank entries must still match nothing.
    empty.OnValidate();
    EXPECT_EQ(empty.ingredients.size(), 9u);

    struct Case {
        const ScriptableRecipe* recipe;
        std::vector<ItemSlot> slots;
        bool expected;
    };
    // Leftover stacks spoil a match, as the added stone shows. Matching doesn't search for the
    // best pairing either: amounts 1 and 3 fit the recipe's order, but the same stacks reversed
    // are refused.
    const Case cases[] = {
        {plank, {Slot("Wood", 5)}, true},
        {plank, {Slot("Wood", 5), Slot("Stone", 1)}, false},
        {plank, {Slot("Wood", 1)}, false},
        {&twoWood, {Slot("Wood", 1), Slot("Wood", 3)}, true},
        {&twoWood, {Slot("Wood", 3), Slot("Wood", 1)}, false},
        {&empty, {}, false},
        {&empty, {Slot("Wood", 1)}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].recipe->CanCraftWith(cases[i].slots), cases[i].expected) << "case " << i;
    }
}

TEST_F(ItemsTest, DuplicateNamesLeaveTheRegistryUnbuilt) {
    LogCapture log;
    // This list owns the definitions, while the one below passes plain pointers to the builder, so
    // it has to outlive the dictionary.
    std::vector<std::unique_ptr<ScriptableItem>> owned;
    std::vector<ScriptableItem*> assets;
    for (const char* name : {"Ring", "Amulet", "Ring"}) {
        owned.push_back(DataAsset::CreateInstance<ScriptableItem>());
        owned.back()->SetName(name);
        assets.push_back(owned.back().get());
    }
    DefinitionDictionary<ScriptableItem> dict;
    // One repeated name rejects the whole set: even the unique Amulet stays out, and a single
    // error is logged.
    EXPECT_FALSE(BuildRegistry(assets, "ScriptableItem", "hint.", dict));
    EXPECT_TRUE(dict.empty());
    ASSERT_EQ(log.ErrorCount(), 1);
    EXPECT_EQ(log.entries()[0].message,
              "Resources folder contains multiple ScriptableItems with the name Ring. hint.");
}

TEST_F(ItemsTest, RegistryFollowsSortedFolderOrder) {
    std::vector<std::string> names;
    for (const auto& [name, item] : ScriptableItem::dict())
        names.push_back(name);
    // The list is complete, so adding a definition to the test folder means adding its name here
    // in sorted place.
    EXPECT_EQ(names, (std::vector<std::string>{"Apple", "Helmet", "Overpriced", "Stone", "Sword",
                                               "Wood"}));
}

TEST_F(ItemsTest, AssetsAreValidatedAsTheyLoad) {
    EXPECT_EQ(Item("Overpriced").sellPrice(), 5);
    ScriptableRecipe* plank = ScriptableRecipe::dict().TryGet("Plank");
    ASSERT_NE(plank, nullptr);
    // No test code validated this recipe, so the 9 entries come from loading.
    EXPECT_EQ(plank->ingredients.size(), 9u);
}

TEST_F(ItemsTest, EquipmentSumsTheBonusesOfWornItems) {
    auto* eq = GameObject::Create("worn")->AddComponent<Equipment>();
    // The second helmet has amount 0 and must not count, or the defence would come out doubled.
    eq->slots = {Slot("Sword", 1), Slot("Helmet", 1), Slot("Helmet", 0)};
    EXPECT_EQ(eq->GetDamageBonus(), 5);
    EXPECT_EQ(eq->GetDefenseBonus(), 3);
    EXPECT_EQ(eq->GetHealthBonus(100), 10);
    EXPECT_EQ(eq->GetManaBonus(100), 2);
    EXPECT_EQ(eq->GetDexterityBonus(10), 1);
    EXPECT_EQ(eq->GetHealthRecoveryBonus(), 0);
    EXPECT_EQ(eq->GetItemIndexByName("Helmet"), 1);
    eq->slots.push_back(Slot("Apple", 1));  // food in the hand adds nothing
    EXPECT_EQ(eq->GetDamageBonus(), 5);
}

}  // namespace
