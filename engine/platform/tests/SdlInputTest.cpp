/*
 * Drives SdlInput with hand-built SDL events and checks what the engine's Input reports
 * afterwards. Events go in through Feed together with the window height, then Frame steps the
 * Runtime, and only after that step do the tests read touches, buttons, axes and scroll. Runtime
 * and Input are reached through static calls and so are shared by the tests, which is why the
 * fixture resets them. Two tests skip the frame step: one reads the result of Feed itself, the
 * other checks the key table.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/SdlInput.h"
#include "engine/render/Screen.h"
#include "engine/scene/Runtime.h"

using namespace engine;
using platform::SdlInput;

namespace {

constexpr int kHeight = 720;

// The y given here is SDL's, counted down from the top of the window; the expectations below use y
// counted up from the bottom.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL marks auto-repeated presses with a non-zero repeat field, so a held key can be imitated
// without a second real press.
SDL_Event Key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// GoogleTest builds a new fixture for each test, so the SdlInput member starts with nothing held,
// while the shared Input has to be reset by hand.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime::Get().Reset();
        Input::Reset();
    }
    void TearDown() override { Input::Reset(); }
    // Drops the result of SdlInput::Feed; a test that needs it calls input.Feed directly.
    void Feed(const SDL_Event& e) { input.Feed(e, kHeight); }
    void Frame() { Runtime::Get().Step(1.0f / 60.0f); }

    SdlInput input;
};

TEST_F(SdlInputTest, LeftDragIsOneFingerInScreenPixelsFromTheBottom) {
    Feed(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 900, 100));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // y is 720 - 100 = 620.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(900, 620));
    // The finger also holds the simulated mouse button, so UI presses see it.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    Feed(Motion(930, 90));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // SDL's y fell from 100 to 90, which is 620 to 630 from the bottom, so the upward drag gives a
    // positive 10.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, 10));

    Feed(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 930, 90));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The Ended touch is reported for one frame and is gone after the next step.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    // Moving without the button only moves the pointer.
    Feed(Motion(10, 20));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 700, 0));
}

// Press and release arrive before the same frame, yet the press must still be seen in that frame
// and the button must be up by the one after.
TEST_F(SdlInputTest, AClickIsATap) {
    Feed(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50));
    Feed(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 50));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0));
    EXPECT_FALSE(input.fingerDown());
}

TEST_F(SdlInputTest, KeysDriveTheDesktopAxesAndButtons) {
    Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
    Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_D));
    Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));

    // A held key's repeats change nothing; its release does.
    Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, true));
    Feed(Key(SDL_KEYUP, SDL_SCANCODE_W));
    Frame();
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0);

    // Leaving the window lets go of everything held.
    Feed(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Frame();
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0);
}

TEST_F(SdlInputTest, WheelScrollsAndOtherButtonsStayMouseButtons) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Feed(wheel);
    Feed(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5));
    Frame();
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 2));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::touchCount(), 0);

    // The same y of 2 with the flipped direction must come out negated.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Feed(wheel);
    Frame();
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, -2));
}

TEST_F(SdlInputTest, WindowEventsTellTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(input.Feed(quit, kHeight), SdlInput::Result::Quit);
    EXPECT_EQ(input.Feed(Window(SDL_WINDOWEVENT_SIZE_CHANGED), kHeight), SdlInput::Result::Resized);
    EXPECT_EQ(input.Feed(Motion(1, 1), kHeight), SdlInput::Result::None);
}

// Needs no fixture because KeyFor is static; the last case shows that a key without a counterpart
// gives None.
TEST(SdlKeys, PhysicalKeysMapToTheEngineKeys) {
    const std::pair<SDL_Scancode, KeyCode> cases[] = {
        {SDL_SCANCODE_A, KeyCode::A},
        {SDL_SCANCODE_Z, KeyCode::Z},
        {SDL_SCANCODE_1, KeyCode::Alpha1},
        {SDL_SCANCODE_0, KeyCode::Alpha0},
        {SDL_SCANCODE_F12, KeyCode::F12},
        {SDL_SCANCODE_KP_9, KeyCode::Keypad9},
        {SDL_SCANCODE_LCTRL, KeyCode::LeftControl},
        {SDL_SCANCODE_UP, KeyCode::UpArrow},
        {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
        {SDL_SCANCODE_APPLICATION, KeyCode::None},
    };
    for (const auto& [code, key] : cases)
        EXPECT_EQ(SdlInput::KeyFor(code), key) << SDL_GetScancodeName(code);
}

}  // namespace
