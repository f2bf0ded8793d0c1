/*
 * Checks the parts that turn the player's state into something seen, heard or used: animator
 * parameters, view pitch, heartbeat volume and the double tap on an object in view. The animation
 * tests set movement, equipment and health by hand, step a frame and read the animator back, with
 * the movement component switched off so that it cannot overwrite the state. The interaction tests
 * do the same with the look component and feed mouse buttons instead. Results that a component
 * works out per frame need a Frame() between the change and the check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/Health.h"
#include "core/tests/FrameStepping.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/Resources.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/Interactable.h"
#include "player/PlayerAim.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerHeartbeat.h"
#include "player/PlayerInteraction.h"
#include "player/PlayerLook.h"
#include "player/PlayerMountUsage.h"
#include "player/PlayerMovement.h"

using namespace engine;

namespace {

using stepping::Frame;
using stepping::Seconds;

// The test controller is built from these names, and the checks read the same strings, so a
// renamed parameter has to change here as well.
const char* const kBools[] = {
    "DEAD",     "STUNNED",    "CLIMBING", "SWIMMING",   "MOUNTED",       "OnGround",       "Cast",
    "BowUsage", "SwordUsage", "AxeUsage", "SpearUsage", "UPPERBODY_BOW", "UPPERBODY_HANDS"};
const char* const kFloats[] = {"DirX", "DirY", "DirZ", "LastFallY", "Turn", "JumpLeg", "AimAngle"};

// The player's animator with every parameter it is fed, its equipment with both
// hands, and a movement whose state the test sets.
class PlayerAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The item names the tests put in the hands are looked up under this folder, so the root
        // is set before anything else.
        Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/player/tests/PoseResources");
        controller = std::make_unique<RuntimeAnimatorController>();
        for (const char* b : kBools)
            controller->AddParameter(b, AnimatorControllerParameterType::Bool);
        for (const char* f : kFloats)
            controller->AddParameter(f, AnimatorControllerParameterType::Float);
        controller->AddState(controller->AddLayer("Base"), "Idle", 1);

        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();

        player = GameObject::Create("Player");
        player->SetTag("Player");
        PlayerLook::player = player;
        health = player->AddComponent<Health>();
        animator = player->AddComponent<Animator>();
        // The fixture's unique_ptr owns the controller; the animator is given its plain address.
        animator->SetRuntimeAnimatorController(controller.get());
        player->AddComponent<PlayerMountUsage>();
        movement = player->AddComponent<PlayerMovement>();
        movement->SetEnabled(false);  // the state is set by hand
        equipment = player->AddComponent<PlayerEquipment>();
        // One slot for each slotInfo entry, so Hold() can write to the index it finds without
        // growing the list.
        equipment->slots.resize(equipment->slotInfo.size());
        anim = player->AddComponent<PlayerAnimation>();
        anim->health = health;
        anim->movement = movement;
        anim->equipment = equipment;
        anim->mountUsage = player->GetComponent<PlayerMountUsage>();
        Frame();
    }

    // Puts one item in the slot whose type matches the hand. An empty name gives an amount of 0,
    // which is how a bare hand is set up.
    void Hold(const char* hand, const std::string& item) {
        const int index = equipment->GetEquipmentTypeIndex(hand);
        ASSERT_GE(index, 0) << hand;
        equipment->slots[static_cast<size_t>(index)] =
            ItemSlot(Item(item), {}, item.empty() ? 0 : 1);
    }

    std::unique_ptr<RuntimeAnimatorController> controller;
    GameObject* player = nullptr;
    Health* health = nullptr;
    Animator* animator = nullptr;
    PlayerMovement* movement = nullptr;
    PlayerEquipment* equipment = nullptr;
    PlayerAnimation* anim = nullptr;
};

// A sword on the right beats an axe on the left. The left axe poses when the right hand is empty
// or holds bread, but not while swimming, and climbing shows neither weapon. UPPERBODY_HANDS
// follows the right hand being empty: with "" and "Axe" it is true, with "Bread" and "Axe" false.
TEST_F(PlayerAnimationTest, TheRightHandsWeaponPosesAndALeftOneOnlyOnLand) {
    const struct {
        const char* right;
        const char* left;
        MoveState state;
        bool sword, axe, handsFree;
    } cases[] = {
        {"Sword", "Axe", MoveState::IDLE, true, false, false},
        {"", "Axe", MoveState::IDLE, false, true, true},
        {"", "Axe", MoveState::SWIMMING, false, false, true},
        {"Bread", "Axe", MoveState::WALKING, false, true, false},
        {"Club", "", MoveState::IDLE, false, false, false},
        {"Sword", "Axe", MoveState::CLIMBING, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.right) + "/" + c.left);
        // Both hands are set in every row, since the slots keep their items from one row to the
        // next.
        Hold("RightHand", c.right);
        Hold("LeftHand", c.left);
        movement->state = c.state;
        Frame();
        EXPECT_EQ(animator->GetBool("SwordUsage"), c.sword);
        EXPECT_EQ(animator->GetBool("AxeUsage"), c.axe);
        EXPECT_EQ(animator->GetBool("UPPERBODY_HANDS"), c.handsFree);
        EXPECT_EQ(animator->GetBool("SWIMMING"), c.state == MoveState::SWIMMING);
        EXPECT_EQ(animator->GetBool("CLIMBING"), c.state == MoveState::CLIMBING);
    }
}

TEST_F(PlayerAnimationTest, StandingStillOnALadderHoldsTheClimbAndDeathAndFlightShow) {
    movement->state = MoveState::CLIMBING;
    Frame();
    // Speed 0 freezes the climb where it is; the next state must bring it back to 1, or every
    // later animation would stand still.
    EXPECT_EQ(animator->speed, 0) << "no controller velocity: standing on the ladder";
    movement->state = MoveState::AIRBORNE;
    Frame();
    EXPECT_EQ(animator->speed, 1);
    EXPECT_FALSE(animator->GetBool("OnGround"));
    movement->state = MoveState::IDLE;
    health->SetCurrent(0);
    Frame();
    // Death does not lift the player off the ground: both flags are true together.
    EXPECT_TRUE(animator->GetBool("OnGround"));
    EXPECT_TRUE(animator->GetBool("DEAD"));

    // Turning 90 degrees to the left shows as a negative turn.
    player->transform()->SetRotation(Quaternion::Euler(0, -90, 0));
    Frame();
    EXPECT_LT(animator->GetFloat("Turn"), 0);
}

// Starting and ending a cast act at once: no frame is stepped between the calls and the checks.
TEST_F(PlayerAnimationTest, CastingShowsTheSpellParticlesUntilTheSpellEnds) {
    GameObject* sparks = GameObject::Create("Sparks");
    sparks->SetActive(false);
    anim->spellParti = {sparks};
    anim->OnSkillCastStarted();
    EXPECT_TRUE(animator->GetBool("Cast"));
    EXPECT_TRUE(sparks->activeSelf());
    anim->onEndSpell();
    EXPECT_FALSE(sparks->activeSelf());
}

// Angles above 180 are read as 360 less, so 350 becomes -10 and 270 becomes -90, while 180 itself
// stays positive.
TEST(PlayerAimTest, PitchReadsWithinAHalfTurnEitherWay) {
    const struct {
        float euler, angle;
    } cases[] = {{10, 10}, {350, -10}, {180, 180}, {0, 0}, {90, 90}, {270, -90}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(PlayerAim::CheckAngle(c.euler), c.angle) << c.euler;
}

// The volume is the missing share of health: 25 of 100 gives 1 - 0.25 = 0.75, full health is
// silent and 0 is full volume.
TEST(PlayerHeartbeatTest, LouderAsHealthFalls) {
    GameObject* go = GameObject::Create("Player");
    auto* health = go->AddComponent<Health>();
    // A base of 100 lets the health values in the table be read as percentages.
    health->baseHealth = {100, 0};
    auto* beat = go->AddComponent<PlayerHeartbeat>();
    beat->health = health;
    beat->audioSource = go->AddComponent<AudioSource>();
    const struct {
        int health;
        float volume;
    } cases[] = {{100, 0}, {25, 0.75f}, {0, 1}};
    for (const auto& c : cases) {
        health->SetCurrent(c.health);
        Frame();
        EXPECT_FLOAT_EQ(beat->audioSource->volume(), c.volume) << c.health;
    }
}

// A lever that counts how often it was used, and by whom.
class Lever : public Behaviour, public Interactable {
public:
    int uses = 0;
    GameObject* user = nullptr;
    bool IsInteractable() const override { return true; }
    std::string GetInteractionText() const override { return "Pull"; }
    // Keeps the last user beside the count, so a test can tell that the player itself was passed
    // on and not some other object.
    void OnInteract(GameObject* player) override {
        ++uses;
        user = player;
    }
};

// The player looking straight ahead (+z) at a lever 2 m away.
class PlayerInteractionTest : public ::testing::Test {
protected:
    // Head and lever are both at a height of 1.6, so a level ray straight ahead meets the lever.
    // With the look switched off, nothing turns the head away from +z.
    void SetUp() override {
        player = GameObject::Create("Player");
        player->SetTag("Player");
        PlayerLook::player = player;
        health = player->AddComponent<Health>();
        look = player->AddComponent<PlayerLook>();
        look->SetEnabled(false);  // the test aims the head by hand
        GameObject* head = GameObject::Create("Head");
        head->transform()->SetParent(player->transform(), false);
        head->transform()->SetLocalPosition({0, 1.6f, 0});
        look->firstPersonParent = head->transform();
        interaction = player->AddComponent<PlayerInteraction>();
        interaction->health = health;
        interaction->look = look;

        GameObject* go = GameObject::Create("Lever");
        go->transform()->SetPosition({0, 1.6f, 2});
        go->AddComponent<BoxCollider>();
        lever = go->AddComponent<Lever>();
        Frame();
    }

    // The button is held for one frame and released after it, so the release is noticed in the
    // next frame that is stepped. That is why the tests step once more after the second tap.
    static void Tap() {
        InputFeed::PressMouseButton(0);
        Frame();
        InputFeed::ReleaseMouseButton(0);
    }

    GameObject* player = nullptr;
    Health* health = nullptr;
    PlayerLook* look = nullptr;
    PlayerInteraction* interaction = nullptr;
    Lever* lever = nullptr;
};

// Taps 0.3 s apart use the lever and taps 0.6 s apart do not, so the limit for a double tap lies
// between the two.
TEST_F(PlayerInteractionTest, TwoQuickTapsOnWhatIsInViewUseIt) {
    ASSERT_EQ(interaction->RaycastFindInteractable(Vector3::forward), lever);
    EXPECT_FALSE(interaction->RaycastFindInteractable(Vector3::back));
    // The lever's centre is 2 units away, so a range of 1 falls short and 3 reaches it.
    interaction->range = 1;
    EXPECT_FALSE(interaction->RaycastFindInteractable(Vector3::forward)) << "out of reach";
    interaction->range = 3;

    Tap();
    Seconds(0.3f);
    Tap();
    Frame();
    EXPECT_EQ(lever->uses, 1);
    EXPECT_EQ(lever->user, player);

    // Too slow a second tap does nothing.
    Seconds(1.2f);
    Tap();
    Seconds(0.6f);
    Tap();
    Frame();
    EXPECT_EQ(lever->uses, 1);

    // The dead use nothing.
    Seconds(1.2f);
    health->SetCurrent(0);
    Tap();
    // A gap of 0.2 s would count as a double tap for a living player, so the refusal comes from
    // the health alone.
    Seconds(0.2f);
    Tap();
    Frame();
    EXPECT_EQ(lever->uses, 1);
}

}  // namespace
