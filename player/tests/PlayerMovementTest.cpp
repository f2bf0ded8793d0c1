/*
 * Drives the player's movement state machine by stepping the runtime at a fixed rate and reading
 * back state, speed, position and health. A test normally lays its ground or water first, then
 * creates the player, feeds virtual axes, keys or HUD flags, and runs frames. The player is built
 * by a helper and not by SetUp, because it starts falling as soon as frames run and its
 * surroundings must already be there. Swimming tests extend the same fixture with a pool. The last
 * test uses no fixture and checks the player template from the game's content instead.
 */
#include "player/PlayerMovement.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/Breath.h"
#include "core/Combat.h"
#include "core/Health.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/LogCapture.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "player/CharacterKinetrax.h"
#include "player/PlayerLook.h"
#include "player/PlayerMountUsage.h"
#include "ui/UIHud.h"
#include "world/Monster.h"

using namespace engine;
using Kinetrax::CharacterKinetrax;

namespace {

// Seconds per step, or 50 steps to a second. The expected values written with kDt are changes over
// one step.
constexpr float kDt = 0.02f;

// Holds raw pointers to the objects it creates. They are valid until the runtime is reset, after
// which SetUp and Player must run again to fill them before they are used.
class PlayerMovementTest : public ::testing::Test {
protected:
    // Also called directly by tests that rebuild the world for each case, so it must work on an
    // empty runtime at any time. The enemy panel starts hidden, which lets a test see it being
    // shown.
    void SetUp() override {
        Random::InitState(7);

        GameObject* hudObject = GameObject::Create("HUD");
        hudObject->SetTag("HUD");
        panel = GameObject::Create("HPPanel");
        panel->SetActive(false);
        info = GameObject::Create("HPPanelInfo");
        hud = hudObject->AddComponent<UIHud>();
        hud->HPPanel1 = panel;
        hud->HPPanelInfo1 = info;
        panelText = GameObject::Create("HPPanelText")->AddComponent<Text>();
        hud->HPPanelText1 = panelText;
        panelSlider = GameObject::Create("HPSlider")->AddComponent<Slider>();
        hud->slider = panelSlider;
    }

    // The tag doubles as the object's name, and without one the object is an untagged Box. A
    // trigger box reports contact but does not block, which is what ladders and water need.
    static GameObject* Box(const Vector3& center, const Vector3& size, const char* tag = nullptr,
                           bool trigger = false) {
        GameObject* go = GameObject::Create(tag ? tag : "Box");
        if (tag) go->SetTag(tag);
        go->transform()->SetPosition(center);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return go;
    }
    // Takes the height of the surface, not of the centre. The slab is 1 thick, so a top of -6 puts
    // the centre at -6.5.
    static GameObject* Floor(float top = 0) { return Box({0, top - 0.5f, 0}, {200, 1, 200}); }

    /// The player standing with its feet at `feet`, started and settled.
    PlayerMovement* Player(const Vector3& feet = {0, 0, 0}) {
        // The ground must exist before this is called, since the frames run at the end would
        // otherwise let the player drop.
        GameObject* go = GameObject::Create("Player");
        go->SetTag("Player");
        // The content template is checked for this same layer in the last test, so the two have to
        // agree.
        go->SetLayer(8);
        // Kept inactive until all components are attached, so that they come to life together and
        // not one at a time on a half-built object.
        go->SetActive(false);
        // The object's origin sits 1.09 above its feet, so positions read through Pos() are that
        // much higher than the ground stood on.
        go->transform()->SetPosition(feet + Vector3(0, 1.09f, 0));
        go->AddComponent<CapsuleCollider>();
        go->AddComponent<Rigidbody>();
        controller = go->AddComponent<CharacterKinetrax>();
        health = go->AddComponent<Health>();
        breath = go->AddComponent<Breath>();
        // Links the two so that running out of breath costs health. The shallow-pool test depends
        // on this.
        breath->underflowInto = health;
        combat = go->AddComponent<Combat>();
        go->AddComponent<AudioSource>();
        mountUsage = go->AddComponent<PlayerMountUsage>();
        movement = go->AddComponent<PlayerMovement>();
        go->SetActive(true);
        // Five steps are 0.1 s. For a player created in the air they are already part of the fall.
        Frames(5);
        return movement;
    }

    static void Frames(int n) { Runtime::Get().StepFrames(n, kDt); }
    // Rounds to the nearest whole step. Cutting off instead could lose a step when a quotient such
    // as 0.6 / 0.02 comes out slightly below 30.
    static void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kDt))); }
    Vector3 Pos() const { return movement->transform()->position(); }

    GameObject* panel = nullptr;
    GameObject* info = nullptr;
    Text* panelText = nullptr;
    Slider* panelSlider = nullptr;
    UIHud* hud = nullptr;
    CharacterKinetrax* controller = nullptr;
    Health* health = nullptr;
    Breath* breath = nullptr;
    Combat* combat = nullptr;
    PlayerMountUsage* mountUsage = nullptr;
    PlayerMovement* movement = nullptr;
};

// Speed is the deflection times 6, capped at 6: 0.5 gives 3, a third gives 2, and 1.5 gives the
// same 6 as 1. The state follows from the speed, with 3 already running and 2 still walking.
TEST_F(PlayerMovementTest, JoystickDeflectionSetsSpeedAndState) {
    struct Case {
        float deflection;
        float speed;
        MoveState state;
    };
    const Case cases[] = {{0.5f, 3, MoveState::RUNNING},
                          {1, 6, MoveState::RUNNING},
                          {1.5f, 6, MoveState::RUNNING},
                          {1.0f / 3.0f, 2, MoveState::WALKING}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deflection);
        // A fresh world for each case, so that no speed or position carries over. The reset
        // invalidates the fixture's pointers, hence the repeated setup.
        Runtime::Get().Reset();
        SetUp();
        Floor();
        Player();
        const Vector3 start = Pos();
        Input::SetVirtualAxis("Vertical", c.deflection);
        // Long enough for the fastest case, which needs 6 / 15 = 0.4 s to reach full speed. The
        // distance covered in the following second can then be compared directly with the speed.
        Seconds(1);
        EXPECT_EQ(movement->state, c.state);
        EXPECT_FLOAT_EQ(movement->runSpeed, c.speed);
        EXPECT_FLOAT_EQ(movement->horizontalSpeed, c.speed);
        // Forward along +z once the ramp (speed / 15 s) is done.
        const Vector3 before = Pos();
        Seconds(1);
        EXPECT_NEAR((Pos() - before).z, c.speed, 0.1f);
        EXPECT_NEAR(Pos().x - start.x, 0, 1e-3f);
        Input::ClearVirtualAxis("Vertical");
        // Letting go slows the player down gradually, so the stop is checked after a second and
        // not on the next frame.
        Seconds(1);
        EXPECT_EQ(movement->state, MoveState::IDLE);
        EXPECT_FLOAT_EQ(movement->horizontalSpeed, 0);
    }
}

TEST_F(PlayerMovementTest, AutoRunRunsUntilTheJoystickIsTouched) {
    Floor();
    Player();
    // No axis is set at this point, so the running comes from the HUD flag alone. It uses the full
    // speed of 6.
    hud->autoRun = true;
    Seconds(1);
    EXPECT_EQ(movement->state, MoveState::RUNNING);
    EXPECT_FLOAT_EQ(movement->runSpeed, 6);
    // A light sideways touch is enough to cancel it, within a single frame.
    Input::SetVirtualAxis("Horizontal", 0.2f);
    Frames(1);
    EXPECT_FALSE(hud->autoRun);
}

TEST_F(PlayerMovementTest, PickUpAndCastFreezeTheJoystick) {
    Floor();
    Player();
    Input::SetVirtualAxis("Vertical", 1);
    Seconds(1);
    ASSERT_FLOAT_EQ(movement->horizontalSpeed, 6);
    // Starts a lock during which the joystick is ignored. The axis stays at 1 throughout the test,
    // so any slowing down is due to the lock.
    movement->pickUpEnd1();
    Frames(1);
    // Decelerating at 20 per second from 6.
    EXPECT_NEAR(movement->horizontalSpeed, 6 - 20 * kDt, 1e-4f);
    // From 5.6 at 0.4 per step the player needs 14 steps to stop, and this runs 25.
    Seconds(0.5f);
    EXPECT_EQ(movement->state, MoveState::IDLE);
    // Brings the time since the lock began to 0.02 + 0.5 + 0.6 = 1.12 s, just past its end. The
    // held axis then moves the player again without a new input.
    Seconds(0.6f);  // the lock is over after one second
    EXPECT_FALSE(PlayerMovement::pickingUp);
    EXPECT_NE(movement->state, MoveState::IDLE);

    // Casting blocks both sources of movement, the held joystick and auto-run.
    PlayerMovement::castPro = true;
    hud->autoRun = true;
    Seconds(1);
    EXPECT_EQ(movement->state, MoveState::IDLE);
    // The flag is static and would stay set for the tests that run after this one.
    PlayerMovement::castPro = false;
}

TEST_F(PlayerMovementTest, JumpOnlyFromTheGroundAndAlwaysClearsTheRequest) {
    Floor();
    Player();
    auto clip = std::make_unique<AudioClip>("Jump", 0.3f);
    // The component receives a plain pointer, so the test keeps ownership of the clip through the
    // unique_ptr.
    movement->jumpSound = clip.get();
    const float ground = Pos().y;
    hud->jump = true;
    Frames(1);
    EXPECT_FALSE(hud->jump);
    EXPECT_EQ(movement->state, MoveState::AIRBORNE);
    // The jump started from standing still, so there is no sprint to remember for the time in the
    // air.
    EXPECT_FALSE(movement->sprintingBeforeAirborne);
    EXPECT_EQ(AudioLog::Count("Jump"), 1);
    Frames(5);
    EXPECT_GT(Pos().y, ground + 0.3f);
    // Time enough to come down again, as the idle state and the original height confirm.
    Seconds(1.5f);
    EXPECT_EQ(movement->state, MoveState::IDLE);
    EXPECT_NEAR(Pos().y, ground, 0.01f);
    // The air doesn't look at the button: a press there waits for the landing.
    hud->jump = true;
    Frames(1);
    ASSERT_EQ(movement->state, MoveState::AIRBORNE);
    // Set while airborne, so it must still be set five frames later. It is used up on landing,
    // when the player takes off once more.
    hud->jump = true;
    Frames(5);
    EXPECT_TRUE(hud->jump);
    Seconds(1.5f);
    EXPECT_FALSE(hud->jump);
    // Two jumps were asked for on the ground and one in the air. The last was made on landing, so
    // the total is three.
    EXPECT_EQ(AudioLog::Count("Jump"), 3);
}

// The player slides down the ramp for up to 100 frames and is asked to jump whenever it is
// grounded, sliding and idle. The request must be cleared without upward speed being given.
TEST_F(PlayerMovementTest, NoJumpWhileSlidingDownASteepSlope) {
    // A 60° ramp rising towards -x: steeper than the 45° limit, so the controller slides.
    GameObject* ramp = Box({0, 0, 0}, {10, 1, 10});
    ramp->transform()->SetRotation(Quaternion::Euler(0, 0, -60));
    Floor(-6);
    Player({-1, 3, 0});
    int refused = 0;
    for (int i = 0; i < 100; ++i) {
        // These values are read before the step, because they describe the situation in which the
        // request will be judged.
        const bool sliding = controller->slidingState() == Kinetrax::SlidingState::SLIDING;
        const bool grounded = controller->isGrounded();
        const MoveState before = movement->state;
        if (sliding && grounded && before == MoveState::IDLE) {
            hud->jump = true;
            Frames(1);
            EXPECT_FALSE(hud->jump);
            EXPECT_LT(movement->moveDir.y, movement->jumpSpeed);
            ++refused;
        } else {
            Frames(1);
        }
    }
    // Without this the test would pass even if the player never slid and the checks inside the
    // loop never ran.
    EXPECT_GT(refused, 0);
}

// Damage starts at a landing speed of exactly 13 and is twice the speed, with halves rounded to
// the even number: 13.75 gives 27.5 and so 28. The speed is set by hand and the method called
// directly, which allows exact values that a real fall would not hit.
TEST_F(PlayerMovementTest, FallDamageFromTheLandingSpeed) {
    Floor();
    Player();
    struct Case {
        float speed;
        int damage;
    };
    // 13.25 × 2 = 26.5 goes to the even 26.
    const Case cases[] = {{12.99f, 0}, {13, 26}, {13.25f, 26}, {13.75f, 28}, {20, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // Restored for each case so that the loss can be read as 100 minus what is left.
        health->SetCurrent(100);
        movement->lastFall = Vector3(0, -c.speed, 0);
        movement->ApplyFallDamage();
        EXPECT_EQ(100 - health->current(), c.damage);
    }
}

// Covers the whole path that the previous test skips: falling, recording the speed, landing and
// losing health. A 2 m fall reaches roughly 9 m/s and costs nothing, while 10 m reaches roughly 20
// m/s and does.
TEST_F(PlayerMovementTest, LandingFromAHeightHurtsByTheRecordedSpeed) {
    struct Case {
        float height;
        bool hurts;
    };
    // With twice the gravity, 13 m/s is reached after about 4.3 m of fall.
    const Case cases[] = {{2, false}, {10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Runtime::Get().Reset();
        SetUp();
        Floor();
        Player({0, c.height, 0});
        Seconds(3);
        EXPECT_EQ(movement->state, MoveState::IDLE);
        const float speed = std::fabs(movement->lastFall.y);
        // Computed from the recorded speed, since the exact landing speed depends on where the
        // steps fall. With the default rounding mode nearbyint takes halves to the even number,
        // matching the table in the previous test.
        const int expected = speed >= 13 ? static_cast<int>(std::nearbyint(speed * 2)) : 0;
        EXPECT_EQ(health->max() - health->current(), expected);
        EXPECT_EQ(expected > 0, c.hurts);
    }
}

// Follows a climb from first contact to the top. Touching the trigger is enough to start it; the
// joystick then moves the player upwards, and leaving the top ends the climb with the player
// upright.
TEST_F(PlayerMovementTest, LadderTriggerClimbsAndTheTopLetsGo) {
    Floor();
    // A ladder 4 m tall, 1.5 m ahead; its forward is the player's way up.
    GameObject* ladder = Box({0, 2, 1.5f}, {1, 4, 1}, "Ladder", true);
    // The ladder faces +x while the player arrives along +z, so the player has to be turned for
    // the forward vectors to agree. The box is as deep as it is wide, so its outline stays the
    // same.
    ladder->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    Player();
    // The fixture's player has no PlayerLook. It is added here by hand with its pivot and assigned
    // to the movement, so that the switch to free look during the climb can be seen.
    GameObject* pivot = GameObject::Create("FreeLook");
    pivot->transform()->SetParent(movement->transform(), false);
    auto* look = movement->gameObject()->AddComponent<PlayerLook>();
    look->freeLookParent = pivot->transform();
    movement->look = look;
    Frames(1);
    ASSERT_FALSE(look->IsFreeLooking());
    Input::SetVirtualAxis("Vertical", 1);
    // The frame limit turns a ladder that is never reached into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 100 && movement->state != MoveState::CLIMBING; ++i)
        Frames(1);
    ASSERT_EQ(movement->state, MoveState::CLIMBING);
    EXPECT_EQ(movement->ladderCollider.get(), ladder->GetComponent<BoxCollider>());
    EXPECT_TRUE(look->IsFreeLooking());
    EXPECT_NEAR(Vector3::Angle(movement->transform()->forward(), ladder->transform()->forward()), 0,
                0.1f);
    const float startY = Pos().y;
    Seconds(0.5f);
    EXPECT_NEAR(Pos().y - startY, 1.5f, 0.05f);  // climbSpeed 3
    for (int i = 0; i < 300 && movement->state == MoveState::CLIMBING; ++i)
        Frames(1);
    EXPECT_NE(movement->state, MoveState::CLIMBING);
    EXPECT_FALSE(movement->ladderCollider);
    EXPECT_GT(Pos().y, 4.0f);
    const Vector3 euler = movement->transform()->eulerAngles();
    // Adding 360 before taking the remainder makes an angle reported as 360 count as 0.
    EXPECT_NEAR(std::fmod(euler.x + 360, 360), 0, 1e-3f);
    EXPECT_NEAR(std::fmod(euler.z + 360, 360), 0, 1e-3f);
}

TEST_F(PlayerMovementTest, LadderIgnoredWhileMounted) {
    Floor();
    Box({0, 2, 1.5f}, {1, 4, 1}, "Ladder", true);
    Player();
    GameObject* horse = GameObject::Create("Horse");
    // The mount is given health because one without any left does not count as a mount.
    horse->AddComponent<Health>();
    mountUsage->mount = horse;
    Frames(1);
    ASSERT_EQ(movement->state, MoveState::MOUNTED);
    Input::SetVirtualAxis("Vertical", 1);
    Seconds(1);
    EXPECT_NE(movement->state, MoveState::CLIMBING);
    EXPECT_FALSE(movement->ladderCollider);
    // The joystick is still held forward here, yet the frame that notices the missing mount goes
    // to IDLE first.
    mountUsage->mount = nullptr;
    Frames(1);
    EXPECT_EQ(movement->state, MoveState::IDLE);
}

TEST_F(PlayerMovementTest, MountedRidesJumpsLandsAndDropsTheTarget) {
    Floor();
    Player();
    GameObject* horse = GameObject::Create("Horse");
    auto* horseHealth = horse->AddComponent<Health>();
    GameObject* wolf = GameObject::Create("Wolf");
    wolf->transform()->SetPosition({3, 0, 3});
    movement->target = wolf->transform();
    movement->targetH = wolf->AddComponent<Health>();
    // The target survives a frame on foot, so its loss after mounting is caused by the mount and
    // not by distance or health.
    Frames(1);
    ASSERT_TRUE(movement->target);
    mountUsage->mount = horse;
    Frames(2);
    EXPECT_EQ(movement->state, MoveState::MOUNTED);
    EXPECT_FALSE(movement->target);  // no target while riding
    // The joystick's x turns the rider instead of strafing.
    Input::SetVirtualAxis("Horizontal", 1);
    Seconds(0.5f);
    // Half a second turns the rider by 50 degrees, a rate of 100 degrees per second.
    EXPECT_NEAR(movement->transform()->eulerAngles().y, 50, 1.0f);
    Input::ClearVirtualAxis("Horizontal");
    hud->jump = true;
    Frames(1);
    EXPECT_EQ(movement->state, MoveState::MOUNTED_AIRBORNE);
    Seconds(1.5f);
    EXPECT_EQ(movement->state, MoveState::MOUNTED);
    // A mount whose health is gone is no mount.
    horseHealth->SetCurrent(0);
    Frames(1);
    EXPECT_EQ(movement->state, MoveState::IDLE);
}

// Adds a pool with a walkable shore. Call Pool before SwimIn, because SwimIn creates the player
// and walks it from the land into the water.
class SwimmingTest : public PlayerMovementTest {
protected:
    /// Water from x = 3 on, its top at y = 0 and its bed `depth` below. Dry land
    /// before it, and from the land's edge a 20° beach down to 2 m, so a swimmer can
    /// wade out again.
    void Pool(float depth = 20) {
        // The land spans x from -17 to 3 with its surface at 0, so the player starts on dry ground
        // at the origin.
        Box({-7, -0.5f, 0}, {20, 1, 40});
        // Tilted by 20 degrees, the slab's upper face meets the land's edge at about x = 3 and y =
        // 0, and ends near x = 8.6, about 2 m down. Changing the position, length or angle alone
        // would leave a step or a gap at the edge.
        GameObject* beach = Box({5.65f, -1.5f, 0}, {6, 1, 40});
        beach->transform()->SetRotation(Quaternion::Euler(0, 0, -20));
        bedTop = -depth;
        Box({13, -depth - 0.5f, 0}, {20, 1, 40});
        water = Box({13, -depth / 2, 0}, {20, depth, 40}, "Water", true);
    }
    /// Walks right (+x) into the water and swims until SWIMMING.
    void SwimIn() {
        Player();
        // A yaw of 90 degrees turns forward from +z to +x, towards the water. The axis remains
        // held after this helper returns, and a test that wants the swimmer to rest has to clear
        // it.
        movement->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
        Input::SetVirtualAxis("Vertical", 1);
        for (int i = 0; i < 300 && movement->state != MoveState::SWIMMING; ++i)
            Frames(1);
        ASSERT_EQ(movement->state, MoveState::SWIMMING);
        // Where the beach falls below the standing depth, not somewhere further on.
        ASSERT_LT(Pos().x, 8);
    }
    GameObject* water = nullptr;
    float bedTop = 0;
};

TEST_F(SwimmingTest, EnteringDeepWaterSwimsWithAShortCapsule) {
    Pool();
    SwimIn();
    EXPECT_EQ(movement->waterCollider.get(), water->GetComponent<BoxCollider>());
    // A quarter of the standing height, as far as the radius allows.
    EXPECT_FLOAT_EQ(controller->height,
                    controller->ValidateHeight(controller->defaultHeight() * 0.25f));
    // Out onto the land again: back to standing height.
    movement->transform()->SetRotation(Quaternion::Euler(0, -90, 0));
    // The axis held since SwimIn now carries the swimmer back up the beach. Ten seconds are
    // allowed for it.
    for (int i = 0; i < 500 && movement->state == MoveState::SWIMMING; ++i)
        Frames(1);
    EXPECT_NE(movement->state, MoveState::SWIMMING);
    EXPECT_FLOAT_EQ(controller->height, controller->defaultHeight());
}

TEST_F(SwimmingTest, HeldOnTheBedOfAShallowPoolItStaysUnderWater) {
    Pool(5);
    SwimIn();
    // Moves on over the flat bed, since the beach would otherwise stop the dive on a slope.
    Seconds(1.5f);  // out past the beach
    Input::ClearVirtualAxis("Vertical");
    // Little enough to run out during the test: it must have dropped after 1.5 s and be gone after
    // 3.5 s, when health begins to suffer.
    breath->SetCurrent(15);
    const int fullHealth = health->current();
    InputFeed::PressKey(KeyCode::LeftControl);
    Seconds(1.5f);
    EXPECT_LT(breath->current(), 15);
    Seconds(2);
    EXPECT_EQ(breath->current(), 0);
    EXPECT_LT(health->current(), fullHealth);
    // On the bed: still in the water and swimming, resting on it rather than sinking.
    EXPECT_TRUE(controller->isGrounded());
    EXPECT_EQ(movement->state, MoveState::SWIMMING);
    EXPECT_TRUE(movement->waterCollider);
    // The lowest point of the body, compared with itself a second later to show that the swimmer
    // has come to rest.
    const float resting = controller->bounds().min().y;
    EXPECT_GE(resting, bedTop);
    Seconds(1);
    EXPECT_NEAR(controller->bounds().min().y, resting, 1e-4f);
    // Put somewhere else in the same water, it stays in it.
    movement->transform()->SetPosition({15, -2, 5});
    Frames(1);
    EXPECT_EQ(movement->waterCollider.get(), water->GetComponent<BoxCollider>());
    EXPECT_EQ(movement->state, MoveState::SWIMMING);
    InputFeed::ReleaseKey(KeyCode::LeftControl);
}

TEST_F(SwimmingTest, NearTheTopTheSwimmerIsPushedDownUnlessJumpIsHeld) {
    Pool();
    SwimIn();
    Seconds(1);
    Input::ClearVirtualAxis("Vertical");
    Seconds(1);
    // The origin 0.1 below the top: higher than the 0.25 + swimSurfaceOffset it floats at.
    InputFeed::PressKey(KeyCode::Space);
    // Lifted above its floating depth with Space already held, so the downward push would act on
    // the next step if the key did not prevent it.
    movement->transform()->SetPosition({Pos().x, -0.1f, Pos().z});
    Seconds(0.5f);
    EXPECT_EQ(movement->moveDir.y, 0);
    EXPECT_NEAR(Pos().y, -0.1f, 1e-4f);
    InputFeed::ReleaseKey(KeyCode::Space);
    Frames(2);
    EXPECT_FLOAT_EQ(movement->moveDir.y, -2);
    // Sinking from 0.1 to 0.5 below the top takes about 0.2 s. One step covers 2 × 0.02 = 0.04 m,
    // so the swimmer halts between 0.50 and 0.54, which the tolerance around 0.52 allows for.
    Seconds(0.5f);
    // Down at 2 m/s to 0.5 below the top (to within one step), then held there.
    EXPECT_EQ(movement->moveDir.y, 0);
    EXPECT_NEAR(Pos().y, -0.52f, 0.021f);
    EXPECT_EQ(movement->state, MoveState::SWIMMING);
}

// A rider keeps the standing height in water, unlike a swimmer on foot. SwimIn cannot be used
// here, because it waits for the unmounted swimming state.
TEST_F(SwimmingTest, ARiderSwimsAtFullHeightAndKeepsSwimmingWhenDismounted) {
    Pool();
    Player();
    movement->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* horse = GameObject::Create("Horse");
    horse->AddComponent<Health>();
    mountUsage->mount = horse;
    Input::SetVirtualAxis("Vertical", 1);
    for (int i = 0; i < 300 && movement->state != MoveState::MOUNTED_SWIMMING; ++i)
        Frames(1);
    ASSERT_EQ(movement->state, MoveState::MOUNTED_SWIMMING);
    EXPECT_FLOAT_EQ(controller->height, controller->defaultHeight());
    // Gives the new state a frame of its own, after which the speed must already be at its full
    // value without a ramp.
    Frames(1);
    ASSERT_EQ(movement->state, MoveState::MOUNTED_SWIMMING);
    EXPECT_NEAR(movement->moveDir.x, movement->swimSpeed, 1e-4f);  // full swim speed at once
    mountUsage->mount = nullptr;
    // The dismount leads straight to SWIMMING, whereas on land the same change leads to IDLE.
    Frames(1);
    EXPECT_EQ(movement->state, MoveState::SWIMMING);
}

// The short swimming capsule must not outlast the swimming state, even when a stun ends it while
// the player is still in the water.
TEST_F(SwimmingTest, AStunInTheWaterRestoresTheStandingHeight) {
    Pool();
    SwimIn();
    combat->stunned = true;
    Frames(1);
    EXPECT_EQ(movement->state, MoveState::STUNNED);
    EXPECT_FLOAT_EQ(controller->height, controller->defaultHeight());
    combat->stunned = false;
    // Two frames, because leaving a stun leads to IDLE first, as the test on dry land shows.
    Frames(2);
    EXPECT_EQ(movement->state, MoveState::SWIMMING);
}

TEST_F(PlayerMovementTest, FootstepsNeverRepeatAndShortListsAreSafe) {
    Floor();
    Player();
    ASSERT_TRUE(controller->isGrounded());
    movement->PlayFootStepAudio();  // no clips: nothing, and no crash
    EXPECT_TRUE(AudioLog::entries().empty());

    std::vector<std::unique_ptr<AudioClip>> clips;
    for (const char* name : {"A", "B", "C"})
        clips.push_back(std::make_unique<AudioClip>(name, 0.2f));
    // With a single clip a repeat cannot be avoided, so the rule gives way and the clip plays both
    // times.
    movement->footstepSounds = {clips[0].get()};
    movement->PlayFootStepAudio();
    movement->PlayFootStepAudio();
    EXPECT_EQ(AudioLog::Count("A"), 2);

    // Cleared so that the neighbours compared below all come from the list of three.
    AudioLog::Clear();
    movement->footstepSounds = {clips[0].get(), clips[1].get(), clips[2].get()};
    // Thirty plays make the check meaningful: a free choice among three clips would avoid a repeat
    // 29 times running only about once in 128,000 tries.
    for (int i = 0; i < 30; ++i)
        movement->PlayFootStepAudio();
    const auto& played = AudioLog::entries();
    ASSERT_EQ(played.size(), 30u);
    for (size_t i = 1; i < played.size(); ++i)
        EXPECT_NE(played[i].clip, played[i - 1].clip);
}

TEST_F(PlayerMovementTest, TargetTrackingShowsAndHidesTheEnemyPanel) {
    Floor();
    Player();
    // Set by hand because this fixture's player has no PlayerLook.
    PlayerLook::player = movement->gameObject();  // how creatures find the player
    // The panel text joins both names, the Monster's nameOf first and the Health's nameOfMob after
    // it, followed by the current and maximum health.
    auto Creature = [](const char* kind, const char* name, const Vector3& at) {
        GameObject* go = GameObject::Create(kind);
        go->transform()->SetPosition(at);
        go->AddComponent<Health>()->nameOfMob = kind;
        go->AddComponent<Monster>()->nameOf = name;
        return go;
    };
    GameObject* wolf = Creature("Wolf", "Bakor : ", {10, 0, 10});
    auto* wolfHealth = wolf->GetComponent<Health>();
    // Another creature close by that is not the target keeps off the panel.
    Creature("Bear", "Ruxo : ", {5, 0, 5});
    Frames(1);
    EXPECT_EQ(panelText->text, "");
    // The target's transform and health are set as a pair, and both are expected to be cleared
    // together. The follow flag is what makes the player turn towards it.
    movement->target = wolf->transform();
    movement->targetH = wolfHealth;
    movement->targetFollow = true;
    Frames(1);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(panelText->text, "Bakor : Wolf  100 / 100");
    EXPECT_FLOAT_EQ(panelSlider->value(), 1);
    // Every frame, as its health changes.
    wolfHealth->SetCurrent(40);
    Frames(1);
    EXPECT_EQ(panelText->text, "Bakor : Wolf  40 / 100");
    EXPECT_FLOAT_EQ(panelSlider->value(), 0.4f);
    // Turned to face it, upright.
    const Vector3 f = movement->transform()->forward();
    // The wolf stands as far along x as along z, so facing it means 45 degrees and equal
    // components of √0.5.
    EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(f.z, std::sqrt(0.5f), 1e-3f);

    struct Case {
        const char* why;
        Vector3 at;
        int health;
    };
    // 31.6 m is just inside (squared 998.6); 31.7 m is out.
    const Case cases[] = {{"far", {31.7f, 0, 0}, 50}, {"dead", {3, 0, 0}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Placed at the player's own height, so that the distance is purely horizontal and the
        // limit can be tested closely.
        wolf->transform()->SetPosition(c.at + Vector3(0, Pos().y, 0));
        wolfHealth->SetCurrent(c.health);
        movement->target = wolf->transform();
        movement->targetH = wolfHealth;
        // Switched on again so that hiding it can be seen in both cases.
        info->SetActive(true);
        Frames(1);
        EXPECT_FALSE(movement->target);
        EXPECT_FALSE(movement->targetH);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_FALSE(info->activeSelf());
        // The follow flag falls a frame later than the target, so it is checked after one more
        // step.
        Frames(1);
        EXPECT_FALSE(movement->targetFollow);
    }
    wolf->transform()->SetPosition({31.6f, Pos().y, 0});
    wolfHealth->SetCurrent(50);
    movement->target = wolf->transform();
    movement->targetH = wolfHealth;
    Frames(1);
    EXPECT_TRUE(movement->target);
    EXPECT_TRUE(panel->activeSelf());
    // A destroyed target is no target.
    Object::DestroyImmediate(wolf);
    Frames(1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(movement->targetH);
}

// A state that the update has no branch for is logged by name and left as it is, so the player is
// not silently returned to IDLE.
TEST_F(PlayerMovementTest, UnhandledStateIsReportedAndKept) {
    Floor();
    Player();
    LogCapture log;
    movement->state = MoveState::DEAD;
    Frames(1);
    EXPECT_TRUE(log.Contains("Unhandled Movement State: DEAD"));
    EXPECT_EQ(movement->state, MoveState::DEAD);
}

TEST_F(PlayerMovementTest, StunStopsAndReleases) {
    Floor();
    Player();
    Input::SetVirtualAxis("Vertical", 1);
    Seconds(0.5f);
    combat->stunned = true;
    Frames(1);
    EXPECT_EQ(movement->state, MoveState::STUNNED);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(movement->horizontalSpeed, 0);
    // The joystick is still held, but the first frame after the stun gives IDLE and not a moving
    // state.
    combat->stunned = false;
    Frames(1);
    EXPECT_EQ(movement->state, MoveState::IDLE);
}

// Checks the template that the game itself loads: it must load and run without logging errors, its
// components must refer to one another, and it must stand on the floor. There is no fixture, so
// the test resets the runtime at both ends.
TEST(PlayerTemplateTest, TheContentPlayerIsWiredAndStands) {
    Runtime::Get().Reset();
    // The resource root is shared by all tests, so it is remembered here and put back at the end.
    const std::string root = Resources::root();
    Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/content/Resources");
    // Created before loading, so that errors from reading the template count as well as those from
    // the frames that follow.
    LogCapture log;
    Ref<GameObject> original = Resources::Load<GameObject>("Templates/Player");
    ASSERT_TRUE(original);
    GameObject* floor = GameObject::Create("Floor");
    // The slab is 1 thick, which puts its surface at 0. The start height of 1.09 then places the
    // feet on it, as in the fixture.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    GameObject* player =
        Object::Instantiate(original.get(), Vector3(0, 1.09f, 0), Quaternion::identity);
    Runtime::Get().StepFrames(10, kDt);
    EXPECT_EQ(log.ErrorCount(), 0);
    EXPECT_TRUE(player->CompareTag("Player"));
    EXPECT_EQ(player->layer(), 8);
    auto* movement = player->GetComponent<PlayerMovement>();
    auto* look = player->GetComponent<PlayerLook>();
    ASSERT_TRUE(movement && look);
    EXPECT_EQ(movement->controller.get(), player->GetComponent<CharacterKinetrax>());
    EXPECT_EQ(movement->look.get(), look);
    EXPECT_TRUE(movement->breath && movement->health && movement->combat);
    ASSERT_TRUE(look->freeLookParent);
    // The pivot has to be the child of this copy. A reference still pointing into the loaded
    // original would have a different parent.
    EXPECT_EQ(look->freeLookParent->parent(), player->transform());
    EXPECT_EQ(PlayerLook::player.get(), player);
    EXPECT_TRUE(movement->groundd());
    Resources::SetRoot(root);
    Runtime::Get().Reset();
}

}  // namespace
