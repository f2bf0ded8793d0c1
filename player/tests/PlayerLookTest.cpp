#include "player/PlayerLook.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Combat.h"
#include "core/Health.h"
#include "core/Projectile.h"
#include "core/tests/FloatingTextCapture.h"
#include "engine/base/Time.h"
#include "engine/data/Preferences.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "player/IKHandling.h"
#include "player/PlayerMovement.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;

class PlayerLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::DeleteAll();

        GameObject* camObject = GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camera = camObject->AddComponent<Camera>();
    }
    void TearDown() override { Preferences::DeleteAll(); }

    PlayerLook* Player() {
        GameObject* go = GameObject::Create("Player");
        go->SetTag("Player");
        go->SetActive(false);
        go->transform()->SetPosition({0, 1, 0});
        GameObject* head = GameObject::Create("Head");
        head->transform()->SetParent(go->transform(), false);
        head->transform()->SetLocalPosition({0, 0.6f, 0});
        GameObject* pivot = GameObject::Create("FreeLook");
        pivot->transform()->SetParent(go->transform(), false);
        pivot->transform()->SetLocalPosition({0, 0.6f, 0});
        health = go->AddComponent<Health>();
        go->AddComponent<Combat>();
        ik = go->AddComponent<IKHandling>();
        movement = go->AddComponent<PlayerMovement>();
        look = go->AddComponent<PlayerLook>();
        look->firstPersonParent = head->transform();
        look->freeLookParent = pivot->transform();
        go->SetActive(true);
        Frames(1);
        return look;
    }

    /// One finger dragged by `delta` pixels from `from`, a frame per phase.
    static void DragFinger(Vector2 from, Vector2 delta) {
        InputFeed::BeginTouch(1, from);
        Frames(1);
        InputFeed::MoveTouch(1, from + delta);
        Frames(1);
        InputFeed::EndTouch(1);
        Frames(1);
    }

    static void Frames(int n) { Runtime::Get().StepFrames(n, kDt); }
    float Yaw() const { return look->transform()->eulerAngles().y; }

    Camera* camera = nullptr;
    Health* health = nullptr;
    IKHandling* ik = nullptr;
    PlayerMovement* movement = nullptr;
    PlayerLook* look = nullptr;
};

TEST_F(PlayerLookTest, PlayerHandleFollowsTheObject) {
    EXPECT_FALSE(PlayerLook::player);
    Player();
    EXPECT_EQ(PlayerLook::player.get(), look->gameObject());
    EXPECT_EQ(look->camera.get(), camera);
    EXPECT_EQ(camera->transform()->parent(), look->transform());
    EXPECT_NEAR((camera->transform()->position() - look->headPosition()).magnitude(), 0, 1e-4f);
    Object::DestroyImmediate(look->gameObject());
    EXPECT_FALSE(PlayerLook::player);
}

TEST_F(PlayerLookTest, RightSideDragsTurnTheView) {
    Player();
    // 100 px × 10 × 0.5 × 0.002 = 1 degree; the left part of the screen is the joystick's.
    DragFinger({100, 300}, {100, 0});
    EXPECT_FLOAT_EQ(look->xExtra, 0);
    DragFinger({800, 300}, {100, 0});
    EXPECT_FLOAT_EQ(look->xExtra, 1);
    EXPECT_NEAR(Yaw(), 1, 1e-3f);
    // Upward drags pitch the camera; drags clamp it to -40..80.
    DragFinger({800, 300}, {0, 100000});
    EXPECT_FLOAT_EQ(look->yExtra, -40);
    DragFinger({800, 300}, {0, -100000});
    EXPECT_FLOAT_EQ(look->yExtra, 80);
    EXPECT_NEAR(camera->transform()->localEulerAngles().x, 80, 1e-2f);
    // While a slot is dragged the look keeps still.
    look->dragging = true;
    DragFinger({800, 300}, {300, 0});
    EXPECT_FLOAT_EQ(look->xExtra, 1);
}

// The split lies at width / 2.5; a finger belongs to the side it went down on.
struct FingerPathCase {
    const char* name;
    float fromX;
    float toX;
    /// Degrees of yaw the whole path gives (100 px turn 1 degree).
    float turned;
};

TEST_F(PlayerLookTest, AFingerTurnsTheViewByWhereItWentDown) {
    Player();
    const float split = static_cast<float>(Screen::width()) / 2.5f;
    const FingerPathCase cases[] = {
        {"joystick finger slides across the split", split - 100, split + 400, 0},
        {"joystick finger stays left", split - 300, split - 100, 0},
        {"look finger crosses to the left", split + 100, split - 300, -4},
        {"look finger stays right", split + 100, split + 300, 2},
    };
    for (const FingerPathCase& c : cases) {
        look->xExtra = 0;
        // Ten moves of a tenth of the way each, a frame apiece.
        InputFeed::BeginTouch(1, {c.fromX, 300});
        Frames(1);
        for (int step = 1; step <= 10; ++step) {
            InputFeed::MoveTouch(1, {c.fromX + (c.toX - c.fromX) * step / 10.0f, 300});
            Frames(1);
        }
        InputFeed::EndTouch(1);
        Frames(1);
        EXPECT_NEAR(look->xExtra, c.turned, 1e-4f) << c.name;
    }
}

TEST_F(PlayerLookTest, TheJoystickFingerDoesNotTurnTheViewBesideALookFinger) {
    Player();
    const float split = static_cast<float>(Screen::width()) / 2.5f;
    InputFeed::BeginTouch(1, {split - 200, 200});  // the joystick
    Frames(1);
    InputFeed::BeginTouch(2, {split + 300, 300});
    Frames(1);
    for (int step = 1; step <= 5; ++step) {
        // The joystick finger wanders right across the split while the look finger
        // moves 20 px a frame.
        InputFeed::MoveTouch(1, {split - 200 + 100.0f * step, 200});
        InputFeed::MoveTouch(2, {split + 300 + 20.0f * step, 300});
        Frames(1);
    }
    // The look finger lifts; a new finger takes its id on the joystick side.
    InputFeed::EndTouch(2);
    Frames(1);
    InputFeed::BeginTouch(2, {split - 100, 300});
    Frames(1);
    InputFeed::MoveTouch(2, {split + 400, 300});
    InputFeed::MoveTouch(1, {split + 500, 200});
    Frames(1);

    // Only the look finger's 100 px: 100 × 10 × 0.5 × 0.002 = 1 degree.
    EXPECT_NEAR(look->xExtra, 1, 1e-4f);
}

TEST_F(PlayerLookTest, SensitivityFromTheStoreAndTheSliderAtOnce) {
    Preferences::SetFloat("CamSens", 1);
    Player();
    DragFinger({800, 300}, {100, 0});
    EXPECT_FLOAT_EQ(look->xExtra, 2);
    // The slider writes both sensitivities and the store; no restart needed.
    look->XSensitivity = look->YSensitivity = 0.25f;
    Preferences::SetFloat("CamSens", 0.25f);
    DragFinger({800, 300}, {100, 0});
    EXPECT_FLOAT_EQ(look->xExtra, 2.5f);
}

TEST_F(PlayerLookTest, FreeLookKeyOnlyInThirdPerson) {
    Player();
    InputFeed::PressKey(KeyCode::LeftAlt);
    DragFinger({800, 300}, {100, 0});
    EXPECT_FALSE(look->IsFreeLooking());
    EXPECT_TRUE(ik->lookAtBodyWeightActive);
    look->distance = 3;
    DragFinger({800, 300}, {100, 0});
    EXPECT_TRUE(look->IsFreeLooking());
    EXPECT_FALSE(ik->lookAtBodyWeightActive);
    // The body stays where it was; only the pivot turns.
    EXPECT_NEAR(Yaw(), 1, 1e-3f);
    InputFeed::ReleaseKey(KeyCode::LeftAlt);
    DragFinger({800, 300}, {100, 0});
    EXPECT_FALSE(look->IsFreeLooking());
    EXPECT_NEAR(Yaw(), 3, 1e-3f);
}

TEST_F(PlayerLookTest, ThirdPersonCameraIsPulledInByAWall) {
    Player();
    look->distance = 5;
    Frames(1);
    const Vector3 origin =
        look->transform()->TransformPoint(look->originalCameraPosition + Vector3(0, 1, 0));
    EXPECT_NEAR((camera->transform()->position() - (origin + Vector3(0, 0, -5))).magnitude(), 0,
                1e-3f);
    // A wall 2 m behind the orbit origin.
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 2, -2.5f});
    wall->AddComponent<BoxCollider>()->SetSize({10, 10, 1});
    Frames(1);
    EXPECT_NEAR(camera->transform()->position().z, -2 + 0.1f, 1e-3f);
}

TEST_F(PlayerLookTest, ScrollZoomsExceptWhileRunning) {
    Player();
    InputFeed::SetMousePresent(true);
    look->distance = 3;
    InputFeed::ScrollMouse({0, -1});
    Frames(1);
    EXPECT_NEAR(look->distance, 3 + 0.5f * 0.012f, 1e-5f);
    movement->state = MoveState::RUNNING;
    InputFeed::ScrollMouse({0, -1});
    Frames(1);
    EXPECT_NEAR(look->distance, 3 + 0.5f * 0.012f, 1e-5f);
}

class TapCastTest : public PlayerLookTest {
protected:
    void SetUp() override {
        PlayerLookTest::SetUp();
        texts = std::make_unique<FloatingTextCapture>();
        Player();
        spell = GameObject::Create("Flame");
        spell->SetTag("Spell");
        spell->transform()->SetPosition({0, -1000, 0});
        spell->AddComponent<Projectile>();
        PlayerLook::particle = spell;
        PlayerLook::casting = true;
        PlayerLook::spellTime = static_cast<int>(Time::time) + 3;
        // Look straight down at the ground.
        camera->transform()->SetLocalRotation(Quaternion::Euler(90, 0, 0));
    }
    void Ground(float depth) {
        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->SetPosition({0, look->headPosition().y - depth - 0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({50, 1, 50});
    }
    void Tap() {
        InputFeed::SetMousePosition({640, 360});
        InputFeed::PressMouseButton(0);
        Frames(1);
        InputFeed::ReleaseMouseButton(0);
        Frames(1);
    }
    GameObject* spell = nullptr;
    std::unique_ptr<FloatingTextCapture> texts;
};

TEST_F(TapCastTest, ATapWithinReachPlacesTheSpell) {
    Ground(39.9f - 0.3f);  // the ray starts on the near plane
    Tap();
    EXPECT_FALSE(PlayerLook::casting);
    auto placed = GameObject::FindGameObjectsWithTag("Spell");
    ASSERT_EQ(placed.size(), 2u);
    auto* effect = (placed[0] == spell ? placed[1] : placed[0])->GetComponent<Projectile>();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->caster.get(), look->gameObject());
    EXPECT_TRUE(effect->doesntMove);
}

TEST_F(TapCastTest, TooFarKeepsTheSpellUntilItFizzles) {
    Ground(40.5f);
    Tap();
    EXPECT_TRUE(PlayerLook::casting);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Spell").size(), 1u);
    EXPECT_EQ(texts->TakeTexts(), std::vector<std::string>{"Too far"});
    Runtime::Get().StepFrames(200, kDt);
    EXPECT_FALSE(PlayerLook::casting);
    // The fizzle still trains, which may float its own news after it.
    const std::vector<std::string> shown = texts->TakeTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "Spell fizzled");
}

TEST_F(PlayerLookTest, DialogueCameraEndsBeyondEightMetresOnTheGround) {
    Player();
    GameObject* spot = GameObject::Create("Spot");
    look->target2 = spot->transform();
    // High above but close on the ground: the close-up goes on.
    spot->transform()->SetPosition({3, 20, 3});
    camera->transform()->SetParent(nullptr);
    Frames(1);
    EXPECT_TRUE(look->target2);
    spot->transform()->SetPosition({8.5f, 1, 0});
    Frames(1);
    EXPECT_FALSE(look->target2);
    EXPECT_EQ(camera->transform()->parent(), look->transform());
}

TEST_F(PlayerLookTest, DialogueCameraFliesToItsSpotFacingTheSpeaker) {
    Player();
    GameObject* spot = GameObject::Create("Spot");
    spot->transform()->SetPosition({2, 2.5f, 3});
    GameObject* speaker = GameObject::Create("Speaker");
    speaker->transform()->SetPosition({-1, 1.5f, 6});
    camera->transform()->SetParent(nullptr);  // the dialogue takes the camera off the player
    Transform* cam = camera->transform();
    const Vector3 start = cam->position();
    look->target2 = spot->transform();
    look->target3 = speaker->transform();
    Frames(1);
    // 5 m/s straight towards the spot.
    EXPECT_NEAR(Vector3::Distance(cam->position(), start), 5 * kDt, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(cam->position() - start, spot->transform()->position() - start), 0,
                0.01f);
    Frames(60);
    EXPECT_NEAR(Vector3::Distance(cam->position(), spot->transform()->position()), 0, 1e-4f);
    const Vector3 towardsSpeaker =
        (speaker->transform()->position() - spot->transform()->position()).normalized();
    EXPECT_NEAR(Vector3::Angle(cam->forward(), towardsSpeaker), 0, 0.01f);
    // A drag meanwhile leaves the view alone.
    DragFinger({800, 300}, {100, 0});
    EXPECT_FLOAT_EQ(look->xExtra, 0);
    // With the player dead the camera stays where it is.
    spot->transform()->SetPosition({2, 2.5f, -3});
    health->SetCurrent(0);
    Frames(10);
    EXPECT_NEAR(Vector3::Distance(cam->position(), Vector3(2, 2.5f, 3)), 0, 1e-4f);
    EXPECT_TRUE(look->target2);
}

TEST_F(PlayerLookTest, PinchZoomsByTheChangeInFingerSpread) {
    Player();
    InputFeed::SetMousePresent(false);
    InputFeed::SetTouchSupported(true);
    look->distance = 3;
    auto Fingers = [](float left, float right) {
        InputFeed::MoveTouch(1, {left, 300});
        InputFeed::MoveTouch(2, {right, 300});
        Frames(1);
    };
    InputFeed::BeginTouch(1, {700, 300});
    InputFeed::BeginTouch(2, {900, 300});
    Frames(1);
    EXPECT_FLOAT_EQ(look->distance, 3);
    struct Step {
        float left, right;
        float distance;
    };
    // 100 px more spread comes in by 100 × 0.5 × 0.012 = 0.6 m; less spread goes out.
    const Step steps[] = {
        {650, 950, 2.4f},  // spread
        {650, 950, 2.4f},  // held still
        {700, 900, 3.0f},  // pinched
        {0, 1600, 0.0f},   // as close as the limit allows: first person
        {800, 800, 7.0f},  // as far as it allows
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.right - step.left);
        Fingers(step.left, step.right);
        EXPECT_NEAR(look->distance, step.distance, 1e-4f);
    }
    // A single finger is a drag, never a pinch.
    InputFeed::EndTouch(2);
    Frames(1);
    InputFeed::MoveTouch(1, {1000, 300});
    Frames(1);
    EXPECT_NEAR(look->distance, 7, 1e-4f);
}

TEST_F(PlayerLookTest, LookPositionWithNothingInViewIsFarAhead) {
    Player();
    const Vector3 from = camera->transform()->position();
    EXPECT_NEAR((look->lookPositionRaycasted() - from).magnitude(), 999, 1e-2f);
}

}  // namespace
