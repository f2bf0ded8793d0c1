/*
 * Tests input from the feeding side to the reading side: events go in through InputFeed, Frame
 * steps the Runtime so they are latched, and Input is then queried. The order matters, since keys,
 * touches and pointer changes show only after a step, while axis overrides and virtual axes can be
 * checked without one. The step length is chosen per test where smoothing or tap timing depends on
 * it. LogCapture counts the messages that bad names and inconsistent events should cause.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/LogCapture.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Advances the whole runtime by one frame, so fed input is latched and Behaviour updates run as
// they would in a game.
void Frame(float seconds = kFrame) {
    Runtime::Get().Step(seconds);
}

class InputTest : public ::testing::Test {};

// What game code sees from inside its own Update, frame by frame.
class JumpWatcher : public Behaviour {
public:
    // One entry per Update call, so the index tells which frame saw the value.
    std::vector<bool> downs;

protected:
    void Update() override { downs.push_back(Input::GetButtonDown("Jump")); }
};

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
    InputFeed::PressKey(KeyCode::Space);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "fed input shows from the next frame on";

    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::anyKeyDown());

    InputFeed::PressKey(KeyCode::Space);  // a repeat while held is no new press
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_TRUE(Input::anyKey());
    EXPECT_FALSE(Input::anyKeyDown());

    InputFeed::ReleaseKey(KeyCode::Space);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));

    // With nothing new fed, the up edge has to vanish by itself.
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::anyKey());
}

// By the time of the frame the button is no longer held, so the edges can't be found by comparing
// held states; they come from the separate pressed and released flags.
TEST_F(InputTest, PressAndReleaseBetweenTwoFramesStillShowBothEdges) {
    InputFeed::PressMouseButton(1);
    InputFeed::ReleaseMouseButton(1);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetButtonDown("Fire2"));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButtonUp(1));
}

TEST_F(InputTest, BehavioursSeeTheDownInTheirUpdateOnce) {
    auto* watcher = GameObject::Create("watcher")->AddComponent<JumpWatcher>();
    Frame();
    InputFeed::PressKey(KeyCode::Space);
    Frame();
    Frame();
    InputFeed::ReleaseKey(KeyCode::Space);
    Frame();
    InputFeed::PressKey(KeyCode::Space);
    Frame();
    // The five frames in order: nothing fed yet, pressed, still held, released, pressed again.
    // Only the two presses give true.
    EXPECT_EQ(watcher->downs, (std::vector<bool>{false, true, false, false, true}));
}

TEST_F(InputTest, OpposingKeysCancelInTheRawAxis) {
    struct Case {
        std::vector<KeyCode> keys;
        const char* axis;
        float raw;
    };
    // Two keys for the same direction don't add up: A with LeftArrow gives -1, not -2. Keys from
    // different pairs still cancel, as LeftArrow with D does, and the last case checks that D
    // doesn't leak into "Vertical".
    const std::vector<Case> cases = {
        {{KeyCode::A, KeyCode::D}, "Horizontal", 0.0f},
        {{KeyCode::LeftArrow, KeyCode::D}, "Horizontal", 0.0f},
        {{KeyCode::A, KeyCode::LeftArrow}, "Horizontal", -1.0f},
        {{KeyCode::RightArrow}, "Horizontal", 1.0f},
        {{KeyCode::W, KeyCode::S}, "Vertical", 0.0f},
        {{KeyCode::UpArrow}, "Vertical", 1.0f},
        {{KeyCode::S}, "Vertical", -1.0f},
        {{KeyCode::Q, KeyCode::E}, "Horizontal2", 0.0f},
        {{KeyCode::Q}, "Horizontal2", -1.0f},
        {{KeyCode::D}, "Vertical", 0.0f},
    };
    for (const Case& c : cases) {
        // Without this, keys held by one case would still count in the next.
        Input::Reset();
        for (KeyCode k : c.keys)
            InputFeed::PressKey(k);
        Frame();
        EXPECT_EQ(Input::GetAxisRaw(c.axis), c.raw) << c.axis << " with " << c.keys.size();
    }
}

TEST_F(InputTest, SmoothedAxisEasesInAndSnapsThroughZeroOnReversal) {
    InputFeed::PressKey(KeyCode::D);
    Frame(0.1f);
    // 3 units per second for 0.1 s gives 0.3, while the raw axis is at 1 at once.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    Frame(0.5f);
    // Another 0.5 s would add 1.5 to the 0.3; the value stops at the target, so exact equality
    // holds.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);

    InputFeed::ReleaseKey(KeyCode::D);
    InputFeed::PressKey(KeyCode::A);
    Frame(0.1f);
    // The reversal drops the value from 1 to 0 first and then moves 0.3 towards -1. Without the
    // snap it would read 0.7 here.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f);

    InputFeed::ReleaseKey(KeyCode::A);
    Frame(0.05f);
    // With no key held the axis eases back instead of snapping: -0.3 plus 3 * 0.05 is -0.15.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.15f, 1e-5f);
    Frame(1.0f);
    // One second allows 3 units of travel, so this checks that the value stops at 0 and doesn't
    // overshoot.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, AxisOverrideWinsOverJoystickAndKeysUntilCleared) {
    InputFeed::PressKey(KeyCode::D);
    Frame();
    InputFeed::SetAxis("Horizontal", -0.25f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), -0.25f) << "an override takes effect at once";
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -0.25f);
    // Set while the override is active, so it must stay hidden until ClearAxis below.
    Input::SetVirtualAxis("Horizontal", 0.8f);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -0.25f);

    InputFeed::ClearAxis("Horizontal");
    // Clearing uncovers one layer at a time: first the joystick's 0.8, then the 1 from D, which
    // has been held since the start.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.8f);
    Input::ClearVirtualAxis("Horizontal");
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);

    // Any name may be overridden; the headless script sets look axes this way.
    InputFeed::SetAxis("Mouse X", 2.0f);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 2.0f);
}

TEST_F(InputTest, JoystickAnswersItsAxesAndLetsKeysSpeakAtRest) {
    Input::SetVirtualAxis("Vertical", 0.6f);
    Input::SetVirtualAxis("Horizontal", -0.4f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.6f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -0.4f);

    // W pulls towards 1, so reading 0.6 proves that the stick's value replaces the keys rather
    // than being added to them.
    InputFeed::PressKey(KeyCode::W);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.6f) << "a deflected stick wins over keys";
    Input::SetVirtualAxis("Vertical", 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f) << "a stick at rest does not mute the keys";

    Input::ClearVirtualAxis("Horizontal");
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);

    // A stick of its own axis name reads 0 at rest rather than counting as unknown.
    LogCapture log;
    // "Steer" is not a built-in axis; setting it, even to 0, is what makes the name known.
    Input::SetVirtualAxis("Steer", 0.0f);
    EXPECT_EQ(Input::GetAxis("Steer"), 0.0f);
    EXPECT_EQ(log.ErrorCount(), 0);
}

TEST_F(InputTest, TouchGoesThroughItsPhasesWithDeltas) {
    InputFeed::BeginTouch(7, {100, 100});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 7);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vector2(100, 100));
    EXPECT_EQ(t.deltaPosition, Vector2::zero);
    EXPECT_EQ(t.tapCount, 1);

    InputFeed::MoveTouch(7, {105, 98});
    InputFeed::MoveTouch(7, {110, 95});  // moves between frames add up to one delta
    Frame();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, Vector2(110, 95));
    // Measured from the last frame's position: (110, 95) minus (100, 100). The intermediate (105,
    // 98) is never shown.
    EXPECT_EQ(t.deltaPosition, Vector2(10, -5));

    Frame();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Stationary);
    EXPECT_EQ(t.deltaPosition, Vector2::zero);

    InputFeed::MoveTouch(7, {120, 95});
    InputFeed::EndTouch(7);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    // A move fed together with the end isn't lost; the Ended frame carries its delta, 120 - 110 =
    // 10.
    EXPECT_EQ(t.deltaPosition, Vector2(10, 0));

    Frame();
    // The finger leaves the list one frame after its Ended frame.
    EXPECT_EQ(Input::touchCount(), 0);
}

// Both fingers are already over before the first frame. They must still be listed for two frames,
// Began first and the final phase after it, so that game code never sees an end without a
// beginning.
TEST_F(InputTest, QuickTapAndCancelStillShowEveryPhase) {
    InputFeed::BeginTouch(1, {50, 50});
    InputFeed::EndTouch(1);
    InputFeed::BeginTouch(2, {400, 300});
    InputFeed::CancelTouch(2);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchesDriveThePrimaryMouseButtonAndPointer) {
    InputFeed::SetMousePosition({10, 10});
    InputFeed::BeginTouch(0, {300, 200});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The finger wins over the mouse position fed just before.
    EXPECT_EQ(Input::mousePosition(), Vector3(300, 200, 0));
    InputFeed::EndTouch(0);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    Frame();
    EXPECT_EQ(Input::mousePosition(), Vector3(300, 200, 0)) << "the pointer stays where lifted";

    // Reset turns the simulation back on, so it has to be switched off after this call, not
    // before.
    Input::Reset();
    InputFeed::SetSimulateMouseWithTouches(false);
    InputFeed::BeginTouch(0, {300, 200});
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTest, QuickTapsInOnePlaceCountUp) {
    // Reads the count in the Began frame, then steps once for Ended and once more so the finger is
    // gone before the next tap. Consecutive taps therefore begin 0.15 s apart.
    const auto tap = [](Vector2 at) {
        InputFeed::BeginTouch(0, at);
        Frame(0.05f);
        const int count = Input::GetTouch(0).tapCount;
        InputFeed::EndTouch(0);
        Frame(0.05f);
        Frame(0.05f);
        return count;
    };
    EXPECT_EQ(tap({200, 200}), 1);
    // About 5 pixels from the first tap, so it continues the count; the next one is 395 pixels
    // away and starts over.
    EXPECT_EQ(tap({205, 198}), 2);
    EXPECT_EQ(tap({600, 200}), 1) << "far away";
    Frame(1.0f);
    // Same spot as the tap before, so only the one-second pause can reset the count.
    EXPECT_EQ(tap({600, 200}), 1) << "too late";
}

TEST_F(InputTest, InconsistentTouchEventsAreReportedAndIgnored) {
    LogCapture log;
    InputFeed::MoveTouch(3, {1, 1});
    InputFeed::EndTouch(3);
    InputFeed::BeginTouch(4, {10, 10});
    InputFeed::BeginTouch(4, {20, 20});
    // One warning each for moving finger 3, ending finger 3 and beginning finger 4 twice.
    EXPECT_EQ(log.WarningCount(), 3);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // The rejected second begin must not move the finger that is already down.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 10));
}

TEST_F(InputTest, MouseMotionAndScrollLastOneFrame) {
    InputFeed::SetMousePosition({100, 100});  // placing the pointer is no motion
    Frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 100, 0));

    InputFeed::SetMousePosition({120, 90});
    InputFeed::AddMouseMotion({0, -10});
    InputFeed::ScrollMouse({0, 1});
    InputFeed::ScrollMouse({0, 2});
    Frame();
    // 20 pixels at a tenth per pixel.
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 2.0f, 1e-5f);
    // Both sources add up: -10 from the pointer's move and -10 from the extra motion make -20
    // pixels, read as -2.
    EXPECT_NEAR(Input::GetAxisRaw("Mouse Y"), -2.0f, 1e-5f);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
    // The two scrolls sum to 3 notches, at a tenth each.
    EXPECT_NEAR(Input::GetAxisRaw("Mouse ScrollWheel"), 0.3f, 1e-5f);

    Frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2::zero);
}

TEST_F(InputTest, UnknownNamesAreReportedOnceAndReadAsNothing) {
    LogCapture log;
    EXPECT_EQ(Input::GetAxis("Horizontol"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontol"), 0.0f);
    EXPECT_FALSE(Input::GetButtonDown("Jmup"));
    // Three reads but two errors: the axis name is reported once for GetAxis and GetAxisRaw
    // together, and the button name adds the second.
    EXPECT_EQ(log.ErrorCount(), 2);
    EXPECT_TRUE(log.Contains("Horizontol"));
}

TEST_F(InputTest, ReleaseAllLiftsKeysAndFingers) {
    InputFeed::PressKey(KeyCode::LeftShift);
    InputFeed::PressMouseButton(0);
    InputFeed::BeginTouch(0, {1, 1});
    Frame();
    InputFeed::ReleaseAll();
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
    // Button 0 is held both by the mouse and by the simulated touch, so this up edge shows that
    // ReleaseAll let go of both.
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, KeyNamesRoundTrip) {
    // Starts at None, which must parse to a real value too, and stops before Count, whose name
    // would fall back to "None" and not round-trip.
    for (int i = 0; i < static_cast<int>(KeyCode::Count); ++i) {
        const auto key = static_cast<KeyCode>(i);
        EXPECT_EQ(ParseKeyCode(KeyCodeName(key)), key);
    }
    EXPECT_EQ(KeyCodeName(KeyCode::LeftControl), "LeftControl");
    EXPECT_EQ(ParseKeyCode("Alpha7"), KeyCode::Alpha7);
    EXPECT_FALSE(ParseKeyCode("leftshift").has_value());
    EXPECT_FALSE(ParseKeyCode("").has_value());
}

TEST_F(InputTest, ResetForgetsCursorAndDeviceState) {
    // Each value set here differs from the one expected after Reset, so no check can pass merely
    // because nothing was changed.
    Cursor::lockState = CursorLockMode::Locked;
    Cursor::visible = false;
    InputFeed::SetMousePresent(false);
    InputFeed::SetTouchSupported(true);
    InputFeed::SetAxis("Vertical", 1);
    Input::Reset();
    EXPECT_EQ(Cursor::lockState, CursorLockMode::None);
    EXPECT_TRUE(Cursor::visible);
    EXPECT_TRUE(Input::mousePresent());
    EXPECT_FALSE(Input::touchSupported());
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
}

}  // namespace
