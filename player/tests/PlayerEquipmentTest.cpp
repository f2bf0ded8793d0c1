/*
 * Checks the player's equipment: what may be worn where, how stacks move between bag and slots,
 * when an attack is allowed, and what a use or a change of items does to animation, sound,
 * textures, crosshair and dropped objects. Drags arrive as messages that carry two indices. An
 * attack goes from the hud or AttackButton() through the state, pointer and cooldown rules to the
 * use, which spends endurance and sets usageEndTime. The tests read that field to see whether a
 * use happened and set it to 0 before the next try. The last test repeats the main steps on the
 * real player template.
 */
#include "player/PlayerEquipment.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Endurance.h"
#include "core/Health.h"
#include "core/Hunger.h"
#include "core/Inventory.h"
#include "core/WeaponItem.h"
#include "core/tests/FloatingTextCapture.h"
#include "core/tests/SlotTexts.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/LogCapture.h"
#include "engine/base/Time.h"
#include "engine/data/DataAsset.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/math/FloatText.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "player/PlayerMountUsage.h"
#include "player/PlayerMovement.h"
#include "ui/UIHud.h"
#include "world/ItemDrop.h"
#include "world/resourceDrop.h"

using namespace engine;

namespace {

// Length of one step in seconds; the waits below are counted in it, so 40 frames make 0.8 s.
constexpr float kFrame = 0.02f;
// These are positions in slotInfo, which has 11 entries; a change in the order of the slots has to
// be made here too.
constexpr int kLeftHand = 0;
constexpr int kHead = 1;
constexpr int kAmmo = 3;
constexpr int kRightHand = 4;
constexpr int kLegs = 5;
constexpr int kBelt = 8;
constexpr int kCapes = 9;

const char* const kTriggers[] = {"UPPERBODY_USED", "UPPERBODY_USED2", "UPPERBODY_USED3"};

// A hand item that is out of ammunition.
class DryWeapon : public MeleeWeaponItem {
public:
    // Refuses every use in this form as Empty, whatever the cooldown. The using line keeps the
    // other CanUse overloads callable, because an override hides the inherited overloads of the
    // same name.
    Usability CanUse(PlayerEquipment&, int, const Vector3&) override { return Usability::Empty; }
    using MeleeWeaponItem::CanUse;
};

// A player at the origin with a four-slot bag, the 11-slot equipment with bare hands,
// an animator that knows the use triggers, and the heads-up display. The main camera
// comes after the player so the look leaves it where the test puts it.
class PlayerEquipmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Item definitions are loaded from this folder, so the root is set before the hands' item
        // is looked up.
        Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/player/tests/EquipResources");
        // The capture starts before any object exists, so no text shown during the setup escapes
        // it.
        texts = std::make_unique<FloatingTextCapture>();

        hudObject = GameObject::Create("HUD");
        hudObject->SetTag("HUD");
        hud = hudObject->AddComponent<UIHud>();

        controller = std::make_unique<RuntimeAnimatorController>();
        for (const char* t : kTriggers)
            controller->AddParameter(t, AnimatorControllerParameterType::Trigger);
        controller->AddState(controller->AddLayer("Base"), "Idle", 1);

        player = GameObject::Create("Player");
        player->SetTag("Player");
        look = player->AddComponent<PlayerLook>();
        player->AddComponent<Player>();
        bag = player->AddComponent<PlayerInventory>();
        bag->slots.resize(4);
        health = player->AddComponent<Health>();
        endurance = player->AddComponent<Endurance>();
        // Nothing plays by itself on start, so the audio log counts just what a test causes.
        player->AddComponent<AudioSource>()->playOnAwake = false;
        animator = player->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller.get());
        mountUsage = player->AddComponent<PlayerMountUsage>();
        movement = player->AddComponent<PlayerMovement>();
        movement->SetEnabled(false);  // the state is set by hand
        eq = player->AddComponent<PlayerEquipment>();
        // One slot per slotInfo entry, which makes 11 the first index out of range.
        eq->slots.resize(eq->slotInfo.size());
        eq->hands = &Def<MeleeWeaponItem>("Hands");

        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 8, -8});
        // The camera sits above and behind the origin and looks down at it, so points on the
        // ground around the player can be aimed at.
        cam->transform()->LookAt(Vector3::zero);
        camera = cam->AddComponent<Camera>();
        Frame();
        // Throws away texts from the first frame, so a test sees its own.
        texts->Take();
    }

    static void Frame() { Runtime::Get().Step(kFrame); }
    static ItemSlot Slot(const std::string& name, int amount) {
        return ItemSlot(Item(name), {}, amount);
    }
    template <class T = UsableItem>
    static T& Def(const std::string& name) {
        // Returns the registry's own item, not a copy, so flags, textures and models set through
        // it are what the equipment sees when it uses the item.
        auto* d = dynamic_cast<T*>(&ScriptableItem::Get(name));
        EXPECT_NE(d, nullptr) << name;
        return *d;
    }
    std::vector<std::string> Bag() const { return SlotTexts(bag->slots); }
    // "index:Name×amount" of the filled equipment slots.
    std::vector<std::string> Worn() const {
        // Empty slots are left out and the index is written in front, so an item in the wrong slot
        // differs as clearly as a missing one.
        std::vector<std::string> out;
        for (size_t i = 0; i < eq->slots.size(); ++i) {
            const ItemSlot& s = eq->slots[i];
            if (!s.empty())
                out.push_back(std::to_string(i) + ":" + s.item.name + "x" +
                              std::to_string(s.amount));
        }
        return out;
    }
    // The pair follows the message name: for a drag from the bag, from is the bag index and to the
    // equipment slot, and the other way round for the opposite message.
    void Drag(const char* message, int from, int to) {
        player->SendMessage(message, std::array<int, 2>{from, to});
    }
    // A frame in which the primary button went down.
    static void PressPrimary() {
        // Everything is released for one frame first, so the press counts as new even when the
        // button was still held. The button stays down afterwards.
        InputFeed::ReleaseAll();
        Frame();
        InputFeed::PressMouseButton(0);
        Frame();
    }
    // Reads and resets the triggers together, so each call reports what fired since the last one.
    // The order is that of kTriggers, not the order of firing.
    std::vector<std::string> FiredTriggers() {
        std::vector<std::string> out;
        for (const char* t : kTriggers) {
            if (animator->GetBool(t)) out.push_back(t);
            animator->ResetTrigger(t);
        }
        return out;
    }
    // Whether an item was used: the hand's cooldown started.
    bool Used() const { return eq->usageEndTime > 0; }

    std::unique_ptr<FloatingTextCapture> texts;
    std::unique_ptr<RuntimeAnimatorController> controller;
    GameObject* hudObject = nullptr;
    UIHud* hud = nullptr;
    GameObject* player = nullptr;
    PlayerLook* look = nullptr;
    PlayerInventory* bag = nullptr;
    Health* health = nullptr;
    Endurance* endurance = nullptr;
    Animator* animator = nullptr;
    PlayerMountUsage* mountUsage = nullptr;
    PlayerMovement* movement = nullptr;
    PlayerEquipment* eq = nullptr;
    Camera* camera = nullptr;
};

// A drag swaps the two places when it is allowed, and changes nothing when the player is dead, an
// index is out of range or the item does not fit the slot. An empty bag slot is a valid partner:
// the swap then takes the item off.
TEST_F(PlayerEquipmentTest, DragsIntoTheEquipmentAreGated) {
    struct Case {
        const char* what;
        int from;
        int to;
        bool alive;
        std::vector<std::string> bag;
        std::vector<std::string> worn;
    };
    const std::vector<std::string> untouchedBag{"IronSwordx1", "Breadx2", "-", "-"};
    const std::vector<std::string> untouchedWorn{"4:IronAxex1"};
    const Case cases[] = {
        {"equip: the held axe takes the sword's bag slot",
         0,
         kRightHand,
         true,
         {"IronAxex1", "Breadx2", "-", "-"},
         {"4:IronSwordx1"}},
        {"dead", 0, kRightHand, false, untouchedBag, untouchedWorn},
        {"bag index below", -1, kRightHand, true, untouchedBag, untouchedWorn},
        {"bag index past", 4, kRightHand, true, untouchedBag, untouchedWorn},
        {"slot index below", 0, -1, true, untouchedBag, untouchedWorn},
        {"slot index past", 0, 11, true, untouchedBag, untouchedWorn},
        {"the sword does not fit the legs", 0, kLegs, true, untouchedBag, untouchedWorn},
        {"food is not equipment", 1, kRightHand, true, untouchedBag, untouchedWorn},
        {"unequip into an empty bag slot",
         2,
         kRightHand,
         true,
         {"IronSwordx1", "Breadx2", "IronAxex1", "-"},
         {}},
    };
    for (const Case& c : cases) {
        // Bag and equipment are refilled for every row, since an allowed swap moves items.
        bag->slots = {Slot("IronSword", 1), Slot("Bread", 2), ItemSlot(), ItemSlot()};
        eq->slots.assign(eq->slotInfo.size(), ItemSlot());
        eq->slots[kRightHand] = Slot("IronAxe", 1);
        // Written straight to the field, so the row's state is set without going through a change
        // of health.
        health->_current = c.alive ? 100 : 0;
        Drag("OnDragAndDrop_InventorySlot_EquipmentSlot", c.from, c.to);
        EXPECT_EQ(Bag(), c.bag) << c.what;
        EXPECT_EQ(Worn(), c.worn) << c.what;
    }
    // The other direction swaps the same way, bag index second.
    health->_current = 100;
    bag->slots = {Slot("IronSword", 1), ItemSlot(), ItemSlot(), ItemSlot()};
    eq->slots[kRightHand] = Slot("IronAxe", 1);
    // Here the equipment slot comes first. The sword and the axe trade places just as in the first
    // row.
    Drag("OnDragAndDrop_EquipmentSlot_InventorySlot", kRightHand, 0);
    EXPECT_EQ(Bag(), (std::vector<std::string>{"IronAxex1", "-", "-", "-"}));
    EXPECT_EQ(Worn(), (std::vector<std::string>{"4:IronSwordx1"}));
}

// Equipping some weapons first sends items that clash with them back to the bag. If not all of
// them fit, none moves, the new weapon stays in the bag and the player gets one red text.
TEST_F(PlayerEquipmentTest, WeaponClassesMakeRoomInTheHandsAllOrNothing) {
    struct Case {
        const char* what;
        std::vector<ItemSlot> worn;
        std::vector<ItemSlot> bag;
        std::vector<std::string> wornAfter;
        std::vector<std::string> bagAfter;
        bool full;
    };
    // Builds a full set of 11 slots from the few that are filled, so a row lists just what matters
    // to it.
    auto at = [](std::vector<std::pair<int, ItemSlot>> filled) {
        std::vector<ItemSlot> slots(11);
        for (auto& [i, s] : filled)
            slots[static_cast<size_t>(i)] = s;
        return slots;
    };
    const Case cases[] = {
        {"an axe sends the bow back",
         at({{kLeftHand, Slot("HuntingBow", 1)}}),
         {Slot("IronAxe", 1), ItemSlot(), ItemSlot(), ItemSlot()},
         {"4:IronAxex1"},
         {"-", "HuntingBowx1", "-", "-"},
         false},
        {"a spear sends shields, torches and Bows back, not a crossbow",
         at({{kLeftHand, Slot("WoodenShield", 1)},
             {kHead, Slot("HuntingBow", 1)},
             {2, Slot("Crossbow", 1)},
             {kBelt, Slot("Torch", 1)}}),
         {Slot("IronSpear", 1), ItemSlot(), ItemSlot(), ItemSlot()},
         {"2:Crossbowx1", "4:IronSpearx1"},
         {"-", "WoodenShieldx1", "HuntingBowx1", "Torchx1"},
         false},
        {"a full bag keeps the bow in hand",
         at({{kLeftHand, Slot("HuntingBow", 1)}}),
         {Slot("IronAxe", 1), Slot("Wood", 10), Slot("Wood", 10), Slot("Wood", 10)},
         {"0:HuntingBowx1"},
         {"IronAxex1", "Woodx10", "Woodx10", "Woodx10"},
         true},
        {"room for the shield but not the torch moves neither",
         at({{kLeftHand, Slot("WoodenShield", 1)}, {kBelt, Slot("Torch", 1)}}),
         {Slot("IronSpear", 1), ItemSlot(), Slot("Wood", 10), Slot("Wood", 10)},
         {"0:WoodenShieldx1", "8:Torchx1"},
         {"IronSpearx1", "-", "Woodx10", "Woodx10"},
         true},
    };
    for (const Case& c : cases) {
        eq->slots = c.worn;
        bag->slots = c.bag;
        // In every row the new weapon waits in bag slot 0 and is dragged to the right hand.
        Drag("OnDragAndDrop_InventorySlot_EquipmentSlot", 0, kRightHand);
        EXPECT_EQ(Worn(), c.wornAfter) << c.what;
        EXPECT_EQ(Bag(), c.bagAfter) << c.what;
        const auto shown = texts->Take();
        if (c.full) {
            // Exactly one text, even when two items had to be sent back.
            ASSERT_EQ(shown.size(), 1u) << c.what;
            EXPECT_EQ(shown[0].text, "Inventory is full.");
            EXPECT_EQ(shown[0].color, Color::red);
        } else {
            EXPECT_TRUE(shown.empty()) << c.what;
        }
    }
}

// 30 and 40 arrows make 70, the stack limit is 50, and the 20 left over stay at the source. The
// target is what fills up, so the direction of the drag decides which side ends with 50.
TEST_F(PlayerEquipmentTest, EqualStacksMergeUpToTheirLimitEitherWay) {
    eq->slots[kAmmo] = Slot("Arrows", 30);
    bag->slots[1] = Slot("Arrows", 40);
    Drag("OnDragAndDrop_InventorySlot_EquipmentSlot", 1, kAmmo);
    EXPECT_EQ(Worn(), (std::vector<std::string>{"3:Arrowsx50"}));
    EXPECT_EQ(Bag(), (std::vector<std::string>{"-", "Arrowsx20", "-", "-"}));

    eq->slots[kAmmo] = Slot("Arrows", 30);
    bag->slots[1] = Slot("Arrows", 40);
    Drag("OnDragAndDrop_EquipmentSlot_InventorySlot", kAmmo, 1);
    EXPECT_EQ(Bag(), (std::vector<std::string>{"-", "Arrowsx50", "-", "-"}));
    EXPECT_EQ(Worn(), (std::vector<std::string>{"3:Arrowsx20"}));
}

// Taking an item off works at zero health, unlike a drag. With no free bag slot the item stays
// worn and a red text is shown.
TEST_F(PlayerEquipmentTest, UnequipNeedsRoomButNotLife) {
    health->_current = 0;
    // The location differs from the default, so the check below can tell that the whole slot moved
    // and not just name and amount.
    eq->slots[kRightHand] = ItemSlot(Item("IronSword"), {1, 2, 3}, 1);
    eq->unequipFromSkillBar(kRightHand);
    EXPECT_EQ(Worn(), std::vector<std::string>{});
    EXPECT_EQ(Bag(), (std::vector<std::string>{"IronSwordx1", "-", "-", "-"}));
    EXPECT_EQ(bag->slots[0].location, Vector3(1, 2, 3));
    EXPECT_TRUE(texts->Take().empty());

    // Four slots of another item leave no free slot and nothing to merge with.
    bag->slots = {Slot("Wood", 10), Slot("Wood", 10), Slot("Wood", 10), Slot("Wood", 10)};
    eq->slots[kRightHand] = Slot("IronSword", 1);
    eq->unequipFromSkillBar(kRightHand);
    EXPECT_EQ(Worn(), (std::vector<std::string>{"4:IronSwordx1"}));
    const auto shown = texts->Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Inventory full");
    EXPECT_EQ(shown[0].color, Color::red);
}

// With an empty right hand the hands item is used, with its 0.5 s cooldown; with a sword held the
// cooldown is the sword's 0.8 s. Either way the right hand slot decides, not the left.
TEST_F(PlayerEquipmentTest, AttackUsesTheRightHandOrTheBareHands) {
    endurance->_current = 10;
    PressPrimary();
    eq->AttackButton();
    // The sum is made in float and then widened, as the stored value is; adding in double could
    // differ in the last digits and fail the exact comparison.
    EXPECT_DOUBLE_EQ(eq->usageEndTime, static_cast<double>(Time::time + 0.5f));  // the hands'
    // One strike costs 2 endurance.
    EXPECT_EQ(endurance->current(), 8);
    EXPECT_EQ(FiredTriggers(), (std::vector<std::string>{"UPPERBODY_USED"}));
    EXPECT_EQ(eq->uiH.get(), hud);

    // Clears the cooldown of the first strike; without this the sword would be refused.
    eq->usageEndTime = 0;
    eq->slots[kRightHand] = Slot("IronSword", 1);
    eq->AttackButton();
    EXPECT_DOUBLE_EQ(eq->usageEndTime, static_cast<double>(Time::time + 0.8f));

    // Without a "RightHand" entry nothing is used.
    eq->usageEndTime = 0;
    // The right hand is found by its category name and not by its index, so renaming the entry
    // leaves the attack without a hand.
    eq->slotInfo[kRightHand].requiredCategory = "OffHand";
    eq->AttackButton();
    EXPECT_FALSE(Used());
}

// The strike is not held back until the rider is down: one press both sets the dismount request
// and uses the hands.
TEST_F(PlayerEquipmentTest, AttackFromTheSaddleAsksToDismountAndStillStrikes) {
    movement->state = MoveState::MOUNTED;
    PressPrimary();
    eq->AttackButton();
    EXPECT_TRUE(mountUsage->dismount);
    EXPECT_TRUE(Used());
}

TEST_F(PlayerEquipmentTest, AttackIsRefusedWhileThePlayerCannotAct) {
    GameObject* pivot = GameObject::Create("FreeLook");
    // The pivot hangs under the player; in the last row the camera is moved below it, which is
    // what counts as looking around freely.
    pivot->transform()->SetParent(player->transform(), false);
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"stunned", [&] { movement->state = MoveState::STUNNED; }},
        {"dodging", [&] { hud->dodging = true; }},
        {"dead", [&] { health->_current = 0; }},
        {"casting", [] { PlayerMovement::castPro = true; }},
        {"picking up", [] { PlayerMovement::pickingUp = true; }},
        {"free looking",
         [&] {
             look->camera = camera;
             look->freeLookParent = pivot->transform();
             camera->transform()->SetParent(pivot->transform());
         }},
    };
    // One press serves all rows. No frame is stepped in the loop, so the press is still new at
    // every attack.
    PressPrimary();
    for (const Case& c : cases) {
        c.make();
        eq->AttackButton();
        EXPECT_FALSE(Used()) << c.what;
        // Every blocking condition is undone after each row, whichever one was set, so each is
        // tested alone.
        movement->state = MoveState::IDLE;
        hud->dodging = false;
        health->_current = 100;
        PlayerMovement::castPro = PlayerMovement::pickingUp = false;
        camera->transform()->SetParent(nullptr);
    }
    // The same press now works, which shows that the refusals came from the conditions and not
    // from a stale press.
    eq->AttackButton();
    EXPECT_TRUE(Used());
}

// The right hand uses its item on a new primary press, or while the item allows being held down.
// Slot 0 goes by the release of the secondary button instead, unless the item is in simple
// shooting mode, where the primary press fires it.
TEST_F(PlayerEquipmentTest, PointerButtonAndSlotRules) {
    enum Press { None, PrimaryDown, SecondaryUp };
    struct Case {
        Press press;
        bool keepUsing;
        bool simpleShoot;
        int slot;
        bool used;
    };
    const Case cases[] = {
        {None, false, false, kRightHand, false},
        {None, true, false, kRightHand, true},  // held down
        {PrimaryDown, false, false, kRightHand, true},
        {PrimaryDown, false, false, 0, false},  // slot 0 fires only in simple shooting
        {PrimaryDown, false, true, 0, true},
        {SecondaryUp, false, false, kRightHand, false},
        {SecondaryUp, false, false, 0, true},
        {SecondaryUp, false, true, 0, false},
    };
    auto& sword = Def<MeleeWeaponItem>("IronSword");
    // The same sword lies in both slots, so the rows differ by slot, flags and buttons but not by
    // item.
    eq->slots[0] = eq->slots[kRightHand] = Slot("IronSword", 1);
    for (const Case& c : cases) {
        InputFeed::ReleaseAll();
        Frame();
        if (c.press == PrimaryDown) InputFeed::PressMouseButton(0);
        // A release can be seen only after a press, so the secondary button is held for one frame
        // before it is let go.
        if (c.press == SecondaryUp) {
            InputFeed::PressMouseButton(1);
            Frame();
            InputFeed::ReleaseMouseButton(1);
        }
        // Makes the press or release part of the current frame, in which TryUseItem() is then
        // called.
        Frame();
        // Both flags are written in every row, because the sword's definition is shared and keeps
        // the values of the row before.
        sword.keepUsingWhileButtonDown = c.keepUsing;
        sword.simpleShootMode = c.simpleShoot;
        eq->usageEndTime = 0;
        eq->TryUseItem(&sword, c.slot);
        EXPECT_EQ(Used(), c.used) << c.press << " keep=" << c.keepUsing
                                  << " simple=" << c.simpleShoot << " slot=" << c.slot;
    }
}

TEST_F(PlayerEquipmentTest, CooldownDoesNothingAndEmptyClicksOnlyOnAPress) {
    eq->slots[kRightHand] = Slot("IronSword", 1);
    PressPrimary();
    // Five seconds ahead, so the attack falls well inside the cooldown.
    eq->usageEndTime = Time::time + 5;
    endurance->_current = 10;
    {
        LogCapture log;
        eq->AttackButton();
        EXPECT_EQ(log.WarningCount(), 0);  // refused before the use, so nothing to report
    }
    // A refused attack must not cost endurance or fire a trigger.
    EXPECT_EQ(endurance->current(), 10);
    EXPECT_TRUE(FiredTriggers().empty());

    eq->usageEndTime = 0;
    std::unique_ptr<DryWeapon> dry = DataAsset::CreateInstance<DryWeapon>();
    AudioClip click("Click", 0.1f);
    dry->emptySound = &click;
    // Lets the second call, with the button merely held, pass the pointer rule; the click must
    // still stay away because there is no new press.
    dry->keepUsingWhileButtonDown = true;
    eq->TryUseItem(dry.get(), kRightHand);
    EXPECT_EQ(AudioLog::Count("Click"), 1);
    Frame();  // still held: no new press
    eq->TryUseItem(dry.get(), kRightHand);
    EXPECT_EQ(AudioLog::Count("Click"), 1);
    // An empty weapon starts no cooldown, so the player can try again at once.
    EXPECT_FALSE(Used());
}

// The hud asks for more than 2 endurance, not just the 2 that a strike costs: 3 goes down to 1,
// while 2 is refused and stays at 2.
TEST_F(PlayerEquipmentTest, TheHudAttacksAboveTwoEndurance) {
    eq->slots[kRightHand] = Slot("IronSword", 1);
    PressPrimary();
    endurance->_current = 3;
    // The hud is reached by message, the way its button does it.
    hudObject->SendMessage("Attacker");
    EXPECT_EQ(endurance->current(), 1);
    EXPECT_DOUBLE_EQ(eq->usageEndTime, static_cast<double>(Time::time + 0.8f));

    eq->usageEndTime = 0;
    endurance->_current = 2;
    hudObject->SendMessage("Attacker");
    EXPECT_FALSE(Used());
    EXPECT_EQ(endurance->current(), 2);
}

// UseItem() is called directly, past the checks of the attack button, so a running cooldown is
// found late and reported as a warning.
TEST_F(PlayerEquipmentTest, ALateRefusalIsLogged) {
    eq->slots[kRightHand] = Slot("IronSword", 1);
    Frame();
    eq->usageEndTime = Time::time + 1;
    LogCapture log;
    eq->UseItem(kRightHand, Vector3::zero);
    ASSERT_EQ(log.WarningCount(), 1);
    // No frame is stepped after the call, so the time in the message is still the current one.
    EXPECT_EQ(log.entries().back().message,
              "UseItem rejected for: Player item=IronSword@" + FloatToText(Time::time));

    // Out of range or dead: nothing, not even the warning.
    eq->UseItem(11, Vector3::zero);
    eq->UseItem(-1, Vector3::zero);
    health->_current = 0;
    eq->UseItem(kRightHand, Vector3::zero);
    // Still the one warning from the first call.
    EXPECT_EQ(log.WarningCount(), 1);
}

TEST_F(PlayerEquipmentTest, TriggersAndSwingSoundsAfterAUse) {
    AudioClip swing("Swing", 0.2f);
    eq->audClips = {&swing};
    std::vector<int> rolls;
    // Hands out the prepared rolls one by one, so a row must hold as many as the use draws.
    eq->percentRoll = [&] {
        const int r = rolls.front();
        rolls.erase(rolls.begin());
        return r;
    };

    // A bow: its own release animation, no roll and no swing.
    eq->OnUsedItem(Def("HuntingBow"), Vector3::zero);
    EXPECT_EQ(FiredTriggers(), (std::vector<std::string>{"UPPERBODY_USED"}));
    EXPECT_EQ(AudioLog::Count("Swing"), 0);

    // A sound roll above 45 plays the swing: 46 does and 45 does not. The swing roll picks the
    // animation: above 75 the first trigger, 46 to 75 the second, 45 and below the third. With
    // {45, 76} the sword stays silent and fires UPPERBODY_USED; the axe draws no swing roll and
    // fires the first trigger.
    struct Case {
        const char* item;
        int soundRoll;
        int swingRoll;  // -1: not drawn
        const char* trigger;
        int swings;
    };
    const Case cases[] = {
        {"IronSword", 46, 99, "UPPERBODY_USED", 1}, {"IronSword", 45, 76, "UPPERBODY_USED", 0},
        {"IronSword", 0, 75, "UPPERBODY_USED2", 0}, {"IronSword", 99, 46, "UPPERBODY_USED2", 1},
        {"IronSword", 0, 45, "UPPERBODY_USED3", 0}, {"IronSword", 0, 0, "UPPERBODY_USED3", 0},
        {"IronAxe", 99, -1, "UPPERBODY_USED", 1},
    };
    for (const Case& c : cases) {
        AudioLog::Clear();
        // The sound roll comes first, because that is the order in which the rolls are drawn.
        rolls = {c.soundRoll};
        if (c.swingRoll >= 0) rolls.push_back(c.swingRoll);
        eq->OnUsedItem(Def(c.item), Vector3::zero);
        EXPECT_EQ(FiredTriggers(), (std::vector<std::string>{c.trigger}))
            << c.item << " " << c.swingRoll;
        EXPECT_EQ(AudioLog::Count("Swing"), c.swings) << c.item << " " << c.soundRoll;
        // Nothing may be left over, which shows that the use drew exactly as many rolls as
        // expected.
        EXPECT_TRUE(rolls.empty()) << c.item;
    }

    // With several clips each one gets its turn.
    AudioClip swing2("Swing2", 0.2f);
    eq->audClips = {&swing, &swing2};
    // 99 is above the sound limit, so each of the 40 uses plays one of the clips; with an even
    // choice, missing one of the two is practically impossible.
    eq->percentRoll = [] { return 99; };
    AudioLog::Clear();
    for (int i = 0; i < 40; ++i)
        eq->OnUsedItem(Def("IronAxe"), Vector3::zero);
    EXPECT_GT(AudioLog::Count("Swing"), 0);
    EXPECT_GT(AudioLog::Count("Swing2"), 0);
}

TEST_F(PlayerEquipmentTest, EmptySlotsPutTheBodyTexturesBack) {
    // The pictures are told apart by address, so one pixel each is enough.
    Texture2D pantsBase(1, 1), empty(1, 1), leather(1, 1), capeTexture(1, 1);
    Material pants, chest, cape;
    // An empty leg slot puts pantsBaseTexture on its material, while the chest falls back to
    // emptyTexture.
    pants.SetName("BasePants");
    chest.SetName("BaseChest");
    eq->pantsBaseTexture = &pantsBase;
    eq->emptyTexture = &empty;
    eq->capeMaterial = &cape;
    eq->slotInfo[kLegs].materialRef = &pants;
    eq->slotInfo[2].materialRef = &chest;
    GameObject* capeObject = GameObject::Create("Cape");
    // For the cape the slot's location is an object that is switched on and off as a whole,
    // besides its material getting the texture.
    eq->slotInfo[kCapes].location = capeObject->transform();
    Def<EquipmentItem>("LeatherPants").itemTexture = &leather;
    Def<EquipmentItem>("RedCape").itemTexture = &capeTexture;

    // Nothing is worn yet, so the refresh alone must set the empty look.
    eq->RefreshAll();
    EXPECT_EQ(pants.mainTexture(), &pantsBase);
    EXPECT_EQ(chest.mainTexture(), &empty);
    EXPECT_FALSE(capeObject->activeSelf());

    bag->slots = {Slot("LeatherPants", 1), Slot("RedCape", 1), ItemSlot(), ItemSlot()};
    Drag("OnDragAndDrop_InventorySlot_EquipmentSlot", 0, kLegs);
    Drag("OnDragAndDrop_InventorySlot_EquipmentSlot", 1, kCapes);
    EXPECT_EQ(pants.mainTexture(), &leather);
    EXPECT_TRUE(capeObject->activeSelf());
    EXPECT_EQ(cape.mainTexture(), &capeTexture);

    // Taking the items off must refresh the slots by itself; RefreshAll() is not called again.
    eq->unequipFromSkillBar(kLegs);
    eq->unequipFromSkillBar(kCapes);
    EXPECT_EQ(pants.mainTexture(), &pantsBase);
    EXPECT_FALSE(capeObject->activeSelf());
}

TEST_F(PlayerEquipmentTest, ABowInTheLeftHandShowsTheCrosshair) {
    // The crosshair is found through the component on the main camera's object, so it is attached
    // there and not to the player.
    auto* holder = camera->gameObject()->AddComponent<resourceDrop>();
    GameObject* crossHair = GameObject::Create("CrossHair");
    holder->crossHair = crossHair;
    bag->slots[0] = Slot("HuntingBow", 1);
    Drag("OnDragAndDrop_InventorySlot_EquipmentSlot", 0, kLeftHand);
    EXPECT_TRUE(crossHair->activeSelf());
    // Besides showing the crosshair, the bow moves the standing view half a unit to the side;
    // taking it off has to undo both.
    EXPECT_EQ(look->thirdPersonOffsetStanding, Vector2(0.5f, 0));

    eq->unequipFromSkillBar(kLeftHand);
    EXPECT_FALSE(crossHair->activeSelf());
    EXPECT_EQ(look->thirdPersonOffsetStanding, Vector2(0, 0));
}

TEST_F(PlayerEquipmentTest, ShownModelsShareTheBodysAnimationAndThePreviewFollows) {
    GameObject* previewObject = GameObject::Create("AvatarCam");
    auto* preview = previewObject->AddComponent<Camera>();
    eq->avatarCam = preview;
    GameObject* hand = GameObject::Create("Hand");
    // Whatever is worn in this slot gets its model as a child of the hand object.
    eq->slotInfo[kRightHand].location = hand->transform();
    GameObject* model = GameObject::Create("SwordModel");
    model->AddComponent<Animator>();
    Def<EquipmentItem>("IronSword").modelPrefab = model;
    bag->slots[0] = Slot("IronSword", 1);
    Drag("OnDragAndDrop_InventorySlot_EquipmentSlot", 0, kRightHand);
    // Exactly one child, so equipping does not stack models on top of each other.
    ASSERT_EQ(hand->transform()->childCount(), 1);
    GameObject* shown = hand->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(shown->name(), "SwordModel");
    // An animated model plays the body's controller.
    EXPECT_EQ(shown->GetComponent<Animator>()->runtimeAnimatorController().get(), controller.get());
    const int before = preview->renderCount();
    Runtime::Get().StepFrames(4, kFrame);
    // The preview camera renders with a delay: not within 4 frames, which is 0.08 s, but by the
    // sixth, at 0.12 s.
    EXPECT_EQ(preview->renderCount(), before);
    Runtime::Get().StepFrames(2, kFrame);
    EXPECT_GT(preview->renderCount(), before);
}

// Pointer drops aim the pointer at points of a floor around the player.
class EquipmentDropTest : public PlayerEquipmentTest {
protected:
    // Adds the ground for the pointer to hit, with its top at y = 0. The extra frame runs once the
    // floor exists.
    void SetUp() override {
        PlayerEquipmentTest::SetUp();
        GameObject* floor = GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
        Frame();
    }
    // Turns a world point into the pointer position that lies over it, then steps a frame so that
    // the new position counts.
    void PointAt(const Vector3& world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        InputFeed::SetMousePosition({s.x, s.y});
        Frame();
    }
    static std::vector<ItemDrop*> Lying() { return FindObjectsOfType<ItemDrop>(); }
};

// A drop is raised 0.5 above the point hit, and the reach of 6 is measured to the raised point:
// aiming at z = 5.9 gives the root of 34.81 + 0.25, about 5.92, and 5.99 gives about 6.01. A
// refused drop leaves the item worn.
TEST_F(EquipmentDropTest, DraggingOutDropsAtThePointerWithinReach) {
    struct Case {
        const char* what;
        const char* item;
        Vector3 aim;
        bool dropped;
    };
    const Case cases[] = {
        {"within reach", "IronSword", {0, 0, 3}, true},
        {"just within once raised", "IronSword", {0, 0, 5.9f}, true},        // 5.92 away
        {"6 units or more once raised", "IronSword", {0, 0, 5.99f}, false},  // 6.01 away
        {"the sky", "IronSword", {0, 30, 60}, false},
        {"no drop template", "IronAxe", {0, 0, 3}, false},
    };
    for (const Case& c : cases) {
        // The location is unlike any default, so the check below shows that it went along to the
        // dropped object.
        eq->slots[kRightHand] = ItemSlot(Item(c.item), {7, 8, 9}, 1);
        PointAt(c.aim);
        player->SendMessage("OnDragAndClear_EquipmentSlot", kRightHand);
        const auto lying = Lying();
        EXPECT_EQ(eq->slots[kRightHand].empty(), c.dropped) << c.what;
        ASSERT_EQ(lying.size(), c.dropped ? 1u : 0u) << c.what;
        if (c.dropped) {
            EXPECT_EQ(lying[0]->item.name, c.item);
            EXPECT_EQ(lying[0]->location, Vector3(7, 8, 9));
            EXPECT_NEAR(lying[0]->transform()->position().y, 0.5f, 1e-4f);
            // Removed at once and not at the end of the frame, so the next row counts from zero.
            Object::DestroyImmediate(lying[0]->gameObject());
        }
    }
}

// The axe has no drop template, so it cannot lie on the ground: DropItem2() keeps it worn and
// DropItemfromstorage() returns false. The sword has one and leaves the slot.
TEST_F(EquipmentDropTest, DropsNextToThePlayerKeepAStackThatCannotLie) {
    eq->slots[kRightHand] = Slot("IronAxe", 1);
    eq->DropItem2(Item("IronAxe"), 1, {}, kRightHand);
    EXPECT_EQ(Worn(), (std::vector<std::string>{"4:IronAxex1"}));
    EXPECT_FALSE(eq->DropItemfromstorage(Item("IronAxe"), 1, {}, 0));

    eq->slots[kRightHand] = Slot("IronSword", 1);
    eq->DropItem2(Item("IronSword"), 1, {}, kRightHand);
    EXPECT_TRUE(Worn().empty());
    EXPECT_TRUE(eq->DropItemfromstorage(Item("IronSword"), 2, {}, 0));
    // One object per call, so the stack of 2 from storage lies there as a single drop.
    EXPECT_EQ(Lying().size(), 2u);
    EXPECT_TRUE(Worn().empty());
}

// The whole road on one player object: a sword is dragged into the right hand, then the
// hud's attack button with a press of the primary button swings it.
TEST_F(PlayerEquipmentTest, EquipThenAttackThroughTheHud) {
    bag->slots = {Slot("Bread", 3), Slot("IronSword", 1), ItemSlot(), ItemSlot()};
    Drag("OnDragAndDrop_InventorySlot_EquipmentSlot", 0, kRightHand);  // food stays in the bag
    Drag("OnDragAndDrop_InventorySlot_EquipmentSlot", 1, kRightHand);
    ASSERT_EQ(Worn(), (std::vector<std::string>{"4:IronSwordx1"}));
    // The attack will use this very item, so the drag has reached the choice of weapon and not
    // just the slot list.
    ASSERT_EQ(eq->GetCurrentUsableItemOrHands(), &Def("IronSword"));

    endurance->_current = 6;
    PressPrimary();
    hudObject->SendMessage("Attacker");
    EXPECT_EQ(endurance->current(), 4);
    EXPECT_EQ(FiredTriggers().size(), 1u);
    // Asked directly, the sword reports why it would refuse: its cooldown is still running.
    EXPECT_EQ(Def<MeleeWeaponItem>("IronSword").CanUse(*eq, kRightHand, Vector3::zero),
              Usability::Cooldown);

    // Pressing again within the sword's 0.8 s does nothing; after it, it swings again.
    PressPrimary();
    hudObject->SendMessage("Attacker");
    EXPECT_EQ(endurance->current(), 4);
    // 40 frames of 0.02 s cover the 0.8 s, and the two frames in PressPrimary() take the time past
    // it.
    Runtime::Get().StepFrames(40, kFrame);
    // Set again so that the result does not depend on any change of endurance during the wait.
    endurance->_current = 4;
    PressPrimary();
    hudObject->SendMessage("Attacker");
    EXPECT_EQ(endurance->current(), 2);
}

// Drags only equip equipment items, but a loaded character may hold food: the attack
// eats it from the hand, and the worn bonuses ignore it.
TEST_F(PlayerEquipmentTest, FoodHeldInTheHandIsEatenByTheAttack) {
    auto* hunger = player->AddComponent<Hunger>();
    hunger->_current = 10;
    // Placed straight into the slot, because a drag would refuse food.
    eq->slots[kRightHand] = Slot("Bread", 2);
    eq->slots[kHead] = Slot("IronSword", 1);  // any worn item with a bonus
    endurance->_current = 6;
    PressPrimary();
    hudObject->SendMessage("Attacker");
    EXPECT_EQ(eq->slots[kRightHand].amount, 1);
    // One bread adds 40 to the 10 there were, and one of the two is used up.
    EXPECT_EQ(hunger->current(), 50);
    EXPECT_EQ(endurance->current(), 4);
    // The bread adds nothing, so the total is the sword's bonus alone, although the sword sits in
    // the head slot.
    EXPECT_EQ(eq->GetDamageBonus(), Def<EquipmentItem>("IronSword").damageBonus);
}

}  // namespace

// Runs without the fixture on the real content: the template has to load without errors or
// warnings, and its bag, slots, hands and hud must already work together.
TEST(PlayerTemplateEquipmentTest, TheContentPlayerCarriesItsBagEquipmentAndHands) {
    Runtime::Get().Reset();
    Input::Reset();
    // The resource root is shared by all tests, so it is remembered here and put back at the end.
    const std::string root = Resources::root();
    Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/content/Resources");
    // Starts before the template is loaded, so that problems during loading count as well.
    LogCapture log;
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    GameObject* hud = GameObject::Create("HUD");
    hud->SetTag("HUD");
    hud->AddComponent<UIHud>();
    Ref<GameObject> original = Resources::Load<GameObject>("Templates/Player");
    ASSERT_TRUE(original);
    GameObject* player =
        Object::Instantiate(original.get(), Vector3(0, 1.09f, 0), Quaternion::identity);
    Runtime::Get().StepFrames(3, kFrame);
    EXPECT_EQ(log.ErrorCount(), 0);
    EXPECT_EQ(log.WarningCount(), 0);

    auto* bag = player->GetComponent<PlayerInventory>();
    auto* eq = player->GetComponent<PlayerEquipment>();
    ASSERT_TRUE(bag && eq);
    // The template's bag must already have its full number of slots, since nothing here resizes
    // it.
    EXPECT_EQ(static_cast<int>(bag->slots.size()), bag->size);
    EXPECT_EQ(eq->slots.size(), 11u);
    EXPECT_EQ(eq->slotInfo.size(), 11u);
    ASSERT_TRUE(eq->hands);
    EXPECT_EQ(eq->hands->name(), "Hands");
    EXPECT_TRUE(eq->pL);
    for (Transform* hand : {eq->leftHandLocation(), eq->rightHandLocation()}) {
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(hand->parent(), player->transform());
    }
    // No cape is worn at the start, so its object must be hidden without any change of equipment.
    EXPECT_FALSE(eq->slotInfo[kCapes].location->gameObject()->activeSelf());

    // A helmet dragged onto the head, then the bare hands through the hud's button.
    bag->slots[0] = ItemSlot(Item("LeatherHelmet"), {}, 1);
    player->SendMessage("OnDragAndDrop_InventorySlot_EquipmentSlot", std::array<int, 2>{0, kHead});
    EXPECT_EQ(eq->slots[kHead].item.name, "LeatherHelmet");
    EXPECT_TRUE(bag->slots[0].empty());
    auto* endurance = player->GetComponent<Endurance>();
    // Enough for the hud's rule of more than 2; the strike then takes 2 of the 5.
    endurance->_current = 5;
    InputFeed::PressMouseButton(0);
    Runtime::Get().Step(kFrame);
    hud->SendMessage("Attacker");
    EXPECT_EQ(endurance->current(), 3);
    // The cooldown is read from the item, so the test holds whatever value the content gives the
    // hands.
    EXPECT_DOUBLE_EQ(eq->usageEndTime, static_cast<double>(Time::time + eq->hands->cooldown));

    // Lets go of the button still held down, so that it does not reach the next test.
    Input::Reset();
    Resources::SetRoot(root);
    Runtime::Get().Reset();
}
