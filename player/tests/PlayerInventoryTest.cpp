/*
 * Exercises the bag through a real scene: a player object is built, the runtime is stepped, and
 * slot contents, world drops and the animator's trigger are read back. Some moves are called
 * directly on the bag, while drags and window buttons go through SendMessage, so the receiving
 * handlers are tested too. Most tests are tables whose cases refill the slots, set the player
 * alive or dead, perform one action and compare the result with expected slot texts. Health at
 * zero is what stands for a dead player. The item names refer to data under the test's own
 * resource root, and the expected stack sizes depend on that data.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/Health.h"
#include "core/Hunger.h"
#include "core/Mana.h"
#include "core/PotionItem.h"
#include "core/tests/FloatingTextCapture.h"
#include "core/tests/SlotTexts.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/base/LogCapture.h"
#include "engine/base/Random.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "ui/plInventory.h"
#include "world/ItemDrop.h"

using namespace engine;

// A potion that writes down what it saw when it was used, so the order of the
// "Drink" trigger and the potion's effect can be told.
class ProbePotion : public PotionItem {
public:
    using PotionItem::OnUsed;
    using PotionItem::Use;
    // Static, because the bag reaches the potion through its item data and a test has no instance
    // to ask. The list therefore outlives a single test, and SetUp empties it.
    static inline std::vector<std::string> calls;

    // Reads the trigger before handing over to PotionItem, so the entry shows the state at the
    // moment the use began. The animator is dereferenced without a check, so a test that removes
    // it must use a different potion afterwards.
    void Use(PlayerInventory& inventory, int inventoryIndex) override {
        auto* animator = PlayerLook::player->GetComponent<Animator>();
        calls.push_back(animator->GetBool("Drink") ? "use after Drink" : "use before Drink");
        PotionItem::Use(inventory, inventoryIndex);
    }
    // Records and stops there. Use passes on to the base class, but this override replaces the
    // base hook completely.
    void OnUsed(PlayerInventory& /*inventory*/) override { calls.push_back("onUsed"); }
};
// No test constructs a ProbePotion itself. Using a slot that holds Tonic is what ends up in its
// methods, so the type has to be reachable through item data.
ROLVEX_REFLECT(ProbePotion, PotionItem);

namespace {

// Seconds per step, giving 50 frames to a simulated second.
constexpr float kFrame = 0.02f;

// A living player at the origin with a four-slot bag, an animator that knows
// "Drink", and a main camera behind it looking along +z.
class PlayerInventoryTest : public ::testing::Test {
protected:
    // The order matters at both ends: the resource root is set before anything looks up an item,
    // and the probe's list is emptied after the first frame, so a test starts with no recorded
    // calls.
    void SetUp() override {
        Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/player/tests/BagResources");
        Random::InitState(3);
        texts = std::make_unique<FloatingTextCapture>();

        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 1, -4});
        camera = cam->AddComponent<Camera>();

        // Without this parameter there would be no Drink trigger for the bag to set or for the
        // probe to read. The animator is given the controller's address, which is why the
        // controller is a fixture member and not a local of SetUp.
        controller.AddParameter("Drink", AnimatorControllerParameterType::Trigger);
        controller.AddLayer("Base Layer");
        controller.AddState(0, "Idle", 1.0f, true);

        player = GameObject::Create("Player");
        player->SetTag("Player");
        PlayerLook::player = player;  // the handle is all the bag needs of the look
        player->AddComponent<Player>();
        health = player->AddComponent<Health>();
        player->AddComponent<Mana>();
        player->AddComponent<Hunger>();
        animator = player->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(&controller);
        bag = player->AddComponent<PlayerInventory>();
        // Four default slots, all empty, so the valid indices are 0 to 3. Tests that assign a
        // whole list to slots change the size of the bag with it.
        bag->slots.resize(4);
        Frame();
        ProbePotion::calls.clear();
    }
    static void Frame() { Runtime::Get().Step(kFrame); }

    // An amount of 0 is allowed and gives a slot that counts as empty while still carrying an item
    // name. The refused-use table relies on that.
    static ItemSlot Slot(const std::string& name, int amount, Vector3 location = {}) {
        return ItemSlot(Item(name), location, amount);
    }
    // Sends the two indices as one array, source first. Going by message name covers the handler
    // that chooses between merge, split and swap, which the direct calls in the pair-move test
    // bypass.
    void Drag(int from, int to) {
        player->SendMessage("OnDragAndDrop_InventorySlot_InventorySlot",
                            std::array<int, 2>{from, to});
    }
    // Searches the whole scene, so drops from earlier steps of the same test are counted as well.
    // One test below reads entry 1 as the later of two drops.
    static std::vector<ItemDrop*> Lying() { return FindObjectsOfType<ItemDrop>(); }

    std::unique_ptr<FloatingTextCapture> texts;
    RuntimeAnimatorController controller;
    Camera* camera = nullptr;
    GameObject* player = nullptr;
    Health* health = nullptr;
    Animator* animator = nullptr;
    PlayerInventory* bag = nullptr;
};

// Calls the three moves directly, with no drag logic between. Rows that must be refused expect the
// starting contents, so a half-finished move would show up as well as a wrong one.
TEST_F(PlayerInventoryTest, PairMovesNeedALivingPlayerAndTwoDistinctValidSlots) {
    enum Op { Swap, Split, Merge };
    struct Case {
        Op op;
        int from, to;
        bool dead;
        std::vector<std::string> after;
    };
    // Has to match the slots assigned at the top of the loop, since it is the expected result for
    // refused moves.
    const std::vector<std::string> untouched{"Woodx4", "-", "Woodx2", "Stonex1"};
    // Wood stacks to five here. Merging slot 0 onto slot 2 has 4 + 2 = 6 to place, so the target
    // fills to 5 and 1 stays behind. Splitting 4 leaves 2 and 2. Index 4 is one past the last slot
    // and -1 is one before the first, which tests both ends of the range for either argument.
    const Case cases[] = {
        // what each move does when allowed
        {Swap, 0, 3, false, {"Stonex1", "-", "Woodx2", "Woodx4"}},
        {Split, 0, 1, false, {"Woodx2", "Woodx2", "Woodx2", "Stonex1"}},
        {Merge, 0, 2, false, {"Woodx1", "-", "Woodx5", "Stonex1"}},
        // the gates
        {Swap, 0, 3, true, untouched},
        {Split, 0, 1, true, untouched},
        {Merge, 0, 2, true, untouched},
        {Swap, 2, 2, false, untouched},
        {Split, 0, 0, false, untouched},
        {Merge, 2, 2, false, untouched},
        {Swap, -1, 0, false, untouched},
        {Swap, 0, 4, false, untouched},
        {Split, 0, 4, false, untouched},
        {Split, -1, 1, false, untouched},
        {Merge, 4, 0, false, untouched},
        {Merge, 2, -1, false, untouched},
        // the slots don't qualify: a single item, a filled target, different items
        {Split, 3, 1, false, untouched},
        {Split, 0, 2, false, untouched},
        {Merge, 3, 0, false, untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "op " << c.op << " " << c.from << "->" << c.to << (c.dead ? " dead" : ""));
        // Refilled for each case, because the first three rows really do change the bag.
        bag->slots = {Slot("Wood", 4), ItemSlot(), Slot("Wood", 2), Slot("Stone", 1)};
        // The living cases need the health put back explicitly, or a dead row would spoil the rows
        // after it.
        health->SetCurrent(c.dead ? 0 : health->max());
        switch (c.op) {
            case Swap:
                bag->SwapInventoryInventory(c.from, c.to);
                break;
            case Split:
                bag->InventorySplit(c.from, c.to);
                break;
            case Merge:
                bag->InventoryMerge(c.from, c.to);
                break;
        }
        EXPECT_EQ(SlotTexts(bag->slots), c.after);
    }
}

// Pins down the order of decisions for a drag: equal items merge even when a split was asked for,
// then a requested split is tried, and a swap is what remains. A split that is refused does not
// fall back to a swap.
TEST_F(PlayerInventoryTest, DragMergesEqualStacksElseSplitsWhenAskedElseSwaps) {
    enum Ask { None, Toggle, LeftShift, RightShift };
    struct Case {
        const char* what;
        std::vector<ItemSlot> before;
        Ask ask;
        int from, to;
        std::vector<std::string> after;
        // The merge row keeps the toggle. The other rows that set it lose it, even when nothing
        // moved because the stack was a single item, the target was filled or the target lay
        // outside the bag.
        bool toggleAfter;
    };
    // Splitting moves half, rounded down: 5 becomes 3 kept and 2 moved, and 2 becomes 1 and 1.
    // Merging 3 onto 4 fills the target to 5 and leaves 2. These bags have two slots, so index 7
    // is well outside.
    const Case cases[] = {
        {"equal stacks merge",
         {Slot("Wood", 4), Slot("Wood", 3)},
         None,
         1,
         0,
         {"Woodx5", "Woodx2"},
         false},
        {"a merge leaves the toggle set",
         {Slot("Wood", 4), Slot("Wood", 3)},
         Toggle,
         1,
         0,
         {"Woodx5", "Woodx2"},
         true},
        {"different items swap",
         {Slot("Wood", 4), Slot("Stone", 1)},
         None,
         0,
         1,
         {"Stonex1", "Woodx4"},
         false},
        {"onto an empty slot moves the stack",
         {Slot("Wood", 4), ItemSlot()},
         None,
         0,
         1,
         {"-", "Woodx4"},
         false},
        {"the toggle splits and clears",
         {Slot("Wood", 5), ItemSlot()},
         Toggle,
         0,
         1,
         {"Woodx3", "Woodx2"},
         false},
        {"a refused split still clears the toggle",
         {Slot("Wood", 1), ItemSlot()},
         Toggle,
         0,
         1,
         {"Woodx1", "-"},
         false},
        {"a split onto another item neither splits nor swaps",
         {Slot("Wood", 4), Slot("Stone", 1)},
         Toggle,
         0,
         1,
         {"Woodx4", "Stonex1"},
         false},
        {"left Shift splits",
         {Slot("Wood", 4), ItemSlot()},
         LeftShift,
         0,
         1,
         {"Woodx2", "Woodx2"},
         false},
        {"right Shift splits",
         {Slot("Wood", 2), ItemSlot()},
         RightShift,
         0,
         1,
         {"Woodx1", "Woodx1"},
         false},
        {"onto itself nothing happens",
         {Slot("Wood", 4), ItemSlot()},
         None,
         0,
         0,
         {"Woodx4", "-"},
         false},
        {"a slot outside the bag changes nothing",
         {Slot("Wood", 4), Slot("Wood", 3)},
         Toggle,
         0,
         7,
         {"Woodx4", "Woodx3"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bag->slots = c.before;
        bag->splitIT = c.ask == Toggle;
        if (c.ask == LeftShift) InputFeed::PressKey(KeyCode::LeftShift);
        if (c.ask == RightShift) InputFeed::PressKey(KeyCode::RightShift);
        // The key press is fed before this step so that the drag handler sees the key as held.
        Frame();
        Drag(c.from, c.to);
        EXPECT_EQ(SlotTexts(bag->slots), c.after);
        EXPECT_EQ(bag->splitIT, c.toggleAfter);
        // Releasing and stepping once more keeps a Shift from one row from turning the next row's
        // drag into a split.
        InputFeed::ReleaseAll();
        Frame();
    }
}

// The split keys are player-template data, written by key name.
TEST_F(PlayerInventoryTest, SplitKeysComeFromDataByName) {
    // Setting the field from JSON replaces the list of keys instead of adding to it, as the exact
    // comparison on the next line shows. Reading it back must give the key's name, not its number.
    ASSERT_TRUE(Reflection::SetJson(*bag, "ss", nlohmann::json::array({"LeftAlt"})));
    ASSERT_EQ(bag->ss, std::vector<KeyCode>{KeyCode::LeftAlt});
    EXPECT_EQ(Reflection::GetJson(*bag, "ss"), nlohmann::json::array({"LeftAlt"}));
    bag->slots = {Slot("Wood", 4), ItemSlot(), ItemSlot(), ItemSlot()};
    InputFeed::PressKey(KeyCode::LeftAlt);
    Frame();
    // Proves that the loaded key is really used: with LeftAlt held, 4 Wood divide into 2 and 2. A
    // plain drag onto an empty slot would have moved the whole stack.
    Drag(0, 1);
    EXPECT_EQ(SlotTexts(bag->slots), (std::vector<std::string>{"Woodx2", "Woodx2", "-", "-"}));
}

TEST_F(PlayerInventoryTest, UsingAPotionFiresDrinkBeforeItActs) {
    // Tonic is the probed potion and has a single piece, so its use empties the slot. HealthPotion
    // has two, one for the use with an animator and one for the use without.
    bag->slots = {Slot("Tonic", 1), Slot("HealthPotion", 2), ItemSlot(), ItemSlot()};
    bag->UseItem(0);
    // The hook runs for the used item even though the use emptied its slot.
    EXPECT_EQ(ProbePotion::calls, (std::vector<std::string>{"use after Drink", "onUsed"}));
    EXPECT_EQ(SlotTexts(bag->slots), (std::vector<std::string>{"-", "HealthPotionx2", "-", "-"}));

    // The trigger is still set from the first use. Clearing it means the check after the second
    // use can only pass if that use set it again.
    animator->ResetTrigger("Drink");
    bag->UseItem(1);
    EXPECT_TRUE(animator->GetBool("Drink"));
    EXPECT_EQ(bag->slots[1].amount, 1);

    // Without an animator the potion still works.
    Object::DestroyImmediate(animator);
    bag->UseItem(1);
    EXPECT_TRUE(bag->slots[1].empty());
}

// A refusal must leave no trace at all: the amount is kept, the trigger stays unset and neither
// probe method runs. The probe's list needs no clearing between cases, because a single entry
// already fails the test.
TEST_F(PlayerInventoryTest, RefusedUsesDoNothing) {
    struct Case {
        const char* what;
        ItemSlot slot;
        bool dead;
        int index;
    };
    // The empty-slot row still names Tonic, so the refusal has to come from the amount being 0 and
    // not from a missing item. Index 4 is the first one outside the four slots.
    const Case cases[] = {
        {"an item that is not usable", Slot("Wood", 3), false, 0},
        {"a dead player", Slot("Tonic", 3), true, 0},
        {"an empty slot", Slot("Tonic", 0), false, 0},
        {"a slot outside the bag", Slot("Tonic", 3), false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bag->slots = {c.slot, ItemSlot(), ItemSlot(), ItemSlot()};
        health->SetCurrent(c.dead ? 0 : health->max());
        animator->ResetTrigger("Drink");
        bag->UseItem(c.index);
        EXPECT_EQ(bag->slots[0].amount, c.slot.amount);
        EXPECT_FALSE(animator->GetBool("Drink"));
        EXPECT_TRUE(ProbePotion::calls.empty());
    }
}

TEST_F(PlayerInventoryTest, SortJoinsPartialStacksAtTheFront) {
    // The two stacks total 7, which becomes one full stack of 5 and a remainder of 2, and the gap
    // between them closes.
    bag->slots = {Slot("Wood", 3), ItemSlot(), Slot("Wood", 4), ItemSlot()};
    bag->sortInventory();
    EXPECT_EQ(SlotTexts(bag->slots), (std::vector<std::string>{"Woodx5", "Woodx2", "-", "-"}));
}

TEST_F(PlayerInventoryTest, SortOrdersByKindThenByName) {
    // By name alone, ignoring case, birch would come before Bread. Its place after HealthPotion
    // shows that the kind is compared first. Within the last group birch precedes Wood, although
    // an uppercase W has the smaller character code.
    bag->slots = {Slot("Wood", 1),  Slot("HealthPotion", 1), ItemSlot(),
                  Slot("birch", 1), Slot("Arrows", 10),      Slot("Bread", 2)};
    bag->sortInventory();
    EXPECT_EQ(SlotTexts(bag->slots),
              (std::vector<std::string>{"Arrowsx10", "Breadx2", "HealthPotionx1", "birchx1",
                                        "Woodx1", "-"}));
}

// Ghost has no item data to sort by, so it acts as a fixed point: it stays at index 1 while Arrows
// and Wood are placed around it. The sort reports it with exactly one error.
TEST_F(PlayerInventoryTest, SortLeavesAnUnknownItemInItsSlot) {
    LogCapture log;
    bag->slots = {Slot("Wood", 1), Slot("Ghost", 3), Slot("Arrows", 5), ItemSlot()};
    bag->sortInventory();
    EXPECT_EQ(SlotTexts(bag->slots),
              (std::vector<std::string>{"Arrowsx5", "Ghostx3", "Woodx1", "-"}));
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_TRUE(log.Contains("Ghost"));
}

TEST_F(PlayerInventoryTest, SortThatWouldNotFitLeavesTheBagAsItWas) {
    // An oversized stack from old data needs two slots once it is put back.
    bag->slots = {Slot("Wood", 1, {1, 2, 3}), Slot("HealthPotion", 8, {4, 5, 6})};
    // A full copy is needed because the sort works on the bag's own list. The bag has two slots,
    // while the result would need three: one for Wood and two for the eight potions.
    const std::vector<ItemSlot> before = bag->slots;
    bag->sortInventory();
    // Stops here if the size changed, so the loop below cannot index past the end of the bag.
    ASSERT_EQ(bag->slots.size(), before.size());
    // Compares the fields one by one, because the location must survive a cancelled sort too and
    // the slot texts show just name and amount.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(bag->slots[i].item, before[i].item) << i;
        EXPECT_EQ(bag->slots[i].amount, before[i].amount) << i;
        EXPECT_EQ(bag->slots[i].location, before[i].location) << i;
    }
}

// Needs no scene, since the comparison is a static function on two strings. Case matters only to
// break a tie: apple and Apple are equal without it, and then the lowercase one goes first.
TEST(PlayerInventoryTextOrder, CaseInsensitiveThenLowercaseFirst) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"birch", "Wood", -1},       {"Wood", "birch", 1},
        {"apple", "Apple", -1},      {"Apple", "apple", 1},
        {"Wood", "Wooden", -1},      {"Wood", "Wood", 0},
        {"FoodItem", "AmmoItem", 1}, {"PotionItem", "ScriptableItem", -1},
    };
    for (const auto& c : cases) {
        const int got = PlayerInventory::CompareText(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so the test depends on the sign and not on the size. A
        // result of 7, for example, gives 1 - 0 = 1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
}

// The window is never handed the bag. It has to find it through the player's tag, which SetUp
// assigned. The first message turns the split toggle on and the second turns it off again.
TEST_F(PlayerInventoryTest, WindowButtonsReachTheTaggedPlayersBag) {
    auto* window = GameObject::Create("InventoryWindow");
    window->AddComponent<plInventory>();
    Frame();
    window->SendMessage("setIt");
    EXPECT_TRUE(bag->splitIT);
    window->SendMessage("setIt");
    EXPECT_FALSE(bag->splitIT);

    bag->slots = {Slot("Wood", 3), ItemSlot(), Slot("Wood", 4), ItemSlot()};
    window->SendMessage("sortIt");
    EXPECT_EQ(SlotTexts(bag->slots), (std::vector<std::string>{"Woodx5", "Woodx2", "-", "-"}));
}

// A box in front of the camera for the pointer to hit, the pointer on its centre.
class PointerDropTest : public PlayerInventoryTest {
protected:
    // Projects the box's centre to screen coordinates and puts the pointer there, then steps once
    // so the new collider and pointer position are in effect before the drop. The box is returned
    // so that a caller running several cases can remove it.
    BoxCollider* Target(const Vector3& at) {
        auto* box = GameObject::Create("Ground")->AddComponent<BoxCollider>();
        box->transform()->SetPosition(at);
        const Vector3 s = camera->WorldToScreenPoint(at);
        InputFeed::SetMousePosition({s.x, s.y});
        Frame();
        return box;
    }
};

TEST_F(PointerDropTest, DraggingOutDropsAtTheHitWithinReach) {
    // Turned away from the default direction so that the rotation check at the end can tell the
    // player's rotation from an unrotated drop.
    player->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Target({0, 1, 3});  // the near face, 2.5 m from the player
    bag->slots = {Slot("Wood", 4, {7, 8, 9}), ItemSlot(), ItemSlot(), ItemSlot()};
    player->SendMessage("OnDragAndClear_InventorySlot", 0);

    // Emptying a slot takes the amount to zero but leaves the item's name in place, so emptiness
    // must be judged by empty() and not by the name.
    EXPECT_TRUE(bag->slots[0].empty());
    EXPECT_EQ(bag->slots[0].item.name, "Wood");
    const auto lying = Lying();
    ASSERT_EQ(lying.size(), 1u);
    EXPECT_EQ(lying[0]->item.name, "Wood");
    EXPECT_EQ(lying[0]->amount, 4);
    // The slot's stored location travels with the item. It is separate from the drop's position in
    // the world, which is the point the pointer hit.
    EXPECT_EQ(lying[0]->location, Vector3(7, 8, 9));
    const Vector3 at = lying[0]->transform()->position();
    EXPECT_NEAR(at.x, 0, 1e-3f);
    EXPECT_NEAR(at.y, 1, 1e-3f);
    EXPECT_NEAR(at.z, 2.5f, 1e-3f);
    EXPECT_LT(Quaternion::Angle(lying[0]->transform()->rotation(), player->transform()->rotation()),
              0.1f);
}

// In each case the stack must stay whole and nothing may appear in the world, so an item is
// neither lost nor duplicated by a failed drop.
TEST_F(PointerDropTest, PointerDropsThatCannotBeMadeKeepTheStack) {
    struct Case {
        const char* what;
        const char* item;
        bool target;
        Vector3 at;
        bool dead;
    };
    const Case cases[] = {
        {"the hit is beyond reach", "Wood", true, {0, 1, 6.5f}, false},
        {"the pointer hits nothing", "Wood", false, {}, false},
        {"the item has no drop template", "Stone", true, {0, 1, 3}, false},
        {"the player is dead", "Wood", true, {0, 1, 3}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row without a target leaves the pointer where the previous row put it, and finds
        // nothing there because that row's box has been destroyed.
        BoxCollider* box = c.target ? Target(c.at) : nullptr;
        health->SetCurrent(c.dead ? 0 : health->max());
        bag->slots = {Slot(c.item, 4), ItemSlot(), ItemSlot(), ItemSlot()};
        player->SendMessage("OnDragAndClear_InventorySlot", 0);
        EXPECT_EQ(bag->slots[0].amount, 4);
        EXPECT_TRUE(Lying().empty());
        // A box left standing would be hit by the next case's ray and could decide its outcome.
        if (box) Object::DestroyImmediate(box->gameObject());
    }
}

TEST_F(PlayerInventoryTest, DropsNextToThePlayerOrAPoint) {
    // Placed off the origin, so that a drop landing at the world's centre by default would not
    // pass for one landing at the player.
    player->transform()->SetPosition({2, 0, 1});
    bag->slots = {Slot("Wood", 4), Slot("Stone", 2), ItemSlot(), ItemSlot()};

    // Without a navigation mesh there is no other reachable point than the centre.
    bag->DropItemAndClearSlot2(0);
    EXPECT_TRUE(bag->slots[0].empty());
    auto lying = Lying();
    ASSERT_EQ(lying.size(), 1u);
    EXPECT_EQ(lying[0]->amount, 4);
    EXPECT_EQ(lying[0]->transform()->position(), Vector3(2, 0, 1));

    // Takes the item, amount and location as arguments and no slot index, so it drops something
    // that was not taken from the bag. The return value reports that the drop was made.
    EXPECT_TRUE(bag->DropItem3(Item("Wood"), 1, {}, {5, 0, 5}));
    lying = Lying();
    ASSERT_EQ(lying.size(), 2u);
    EXPECT_EQ(lying[1]->transform()->position(), Vector3(5, 0, 5));

    // No drop template: the stack stays in the bag.
    bag->DropItemAndClearSlot2(1);
    EXPECT_EQ(bag->slots[1].amount, 2);
    EXPECT_EQ(Lying().size(), 2u);
}

// This call empties the slot without creating a drop, unlike DropItemAndClearSlot2 above. The
// stack is simply gone, though the slot still holds the item's name.
TEST_F(PlayerInventoryTest, ClearingASlotLeavesNothingInTheWorld) {
    bag->slots = {Slot("Wood", 4), ItemSlot(), ItemSlot(), ItemSlot()};
    bag->DropItemAndClearSlot3(0);
    EXPECT_TRUE(bag->slots[0].empty());
    EXPECT_EQ(bag->slots[0].item.name, "Wood");
    EXPECT_TRUE(Lying().empty());
}

}  // namespace
