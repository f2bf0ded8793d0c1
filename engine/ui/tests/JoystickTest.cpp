/*
 * Drives an on-screen stick with touches and checks its deflection, the input axes it feeds and
 * where its handle and base end up. The fixture nests a handle in a base in a larger touch area,
 * with the Joystick on the area. Each touch change needs a frame before the stick reacts, while
 * hiding the stick clears its axes at once.
 */
#include <gtest/gtest.h>

#include "engine/ui/Joystick.h"
#include "engine/ui/tests/UiFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

class JoystickTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // A touch area in the lower left with the stick's base and handle in it.
        Image* area = Panel("JoystickArea", canvasRect(), {-400, -150}, {300, 300});
        Image* base = Panel("Background", area->transform(), {}, {120, 120});
        handle = Element("Handle", base->transform(), {}, {40, 40});
        stick = area->gameObject()->AddComponent<Joystick>();
        stick->background = RT(base);
        stick->handle = handle;
        // Finger travel in pixels for full deflection: 30 pixels give 30 / 60 = 0.5.
        stick->handleRange = 60;
        // Remembered before any touch, as the floating type moves the base afterwards.
        centre = Centre(base);
    }
    Joystick* stick = nullptr;
    RectTransform* handle = nullptr;
    Vector2 centre;
};

TEST_F(JoystickTest, DeflectionIsClampedFedToTheAxesAndClearedOnRelease) {
    InputFeed::BeginTouch(1, centre + Vector2(30, 0));
    Frame();
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4f);
    EXPECT_EQ(handle->anchoredPosition(), Vector2(30, 0));

    // Far past the range: on the unit circle, in the finger's direction.
    InputFeed::MoveTouch(1, centre + Vector2(300, 400));
    Frame();
    // The offset (300, 400) is 500 long, far beyond 60, so it shrinks to length 1 as (0.6, 0.8).
    // Clamping each axis by itself would give (1, 1) and lose the direction.
    EXPECT_NEAR(stick->Direction().magnitude(), 1, 1e-4f);
    EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-4f);
    EXPECT_NEAR(Input::GetAxisRaw("Vertical"), 0.8f, 1e-4f);

    // A second finger elsewhere doesn't take the stick over.
    InputFeed::BeginTouch(2, centre + Vector2(-20, -20));
    Frame();
    EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-4f);
    InputFeed::EndTouch(2);
    Frame();
    // Lifting the second finger must not let go of the stick, which still belongs to finger 1.
    EXPECT_TRUE(stick->isHeld());

    InputFeed::EndTouch(1);
    Frame();
    EXPECT_FALSE(stick->isHeld());
    // Direction, axes and handle must all return to zero, or the game would go on moving with no
    // finger down.
    EXPECT_EQ(stick->Direction(), Vector2::zero);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0);
    EXPECT_EQ(handle->anchoredPosition(), Vector2::zero);
}

TEST_F(JoystickTest, DeadZoneAxisOptionsAndHidingMidDrag) {
    stick->deadZone = 0.2f;
    stick->axisOptions = Joystick::AxisOptions::Horizontal;
    InputFeed::BeginTouch(0, centre + Vector2(6, 40));
    Frame();
    // Only x counts here: 6 / 60 = 0.1 is below 0.2. The 40 pixels upwards would be well outside
    // the dead zone if the vertical axis were not switched off.
    EXPECT_EQ(stick->Direction(), Vector2::zero);  // 6 px is inside the dead zone
    InputFeed::MoveTouch(0, centre + Vector2(-45, 40));
    Frame();
    // -45 / 60 = -0.75: beyond the dead zone the value is used as it is, not rescaled from the
    // zone's edge.
    EXPECT_NEAR(stick->Horizontal(), -0.75f, 1e-4f);
    EXPECT_EQ(stick->Vertical(), 0);

    // Hidden while held (a menu opens): the axes must not stay pushed.
    stick->gameObject()->SetActive(false);
    // No frame runs after hiding, so the axis has to be cleared as part of it.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0);
}

TEST_F(JoystickTest, FloatingBaseJumpsToThePressAndGoesHome) {
    stick->joystickType = Joystick::JoystickType::Floating;
    const Vector2 home = RT(stick->background.get())->anchoredPosition();
    const Vector2 press = centre + Vector2(70, 50);
    InputFeed::BeginTouch(0, press);
    Frame();
    EXPECT_NEAR(Vector2::Distance(Centre(stick->background.get()), press), 0, 1e-3f);
    // The base is now centred under the finger, so the press itself gives no deflection; only the
    // movement after it does.
    EXPECT_EQ(stick->Direction(), Vector2::zero);
    InputFeed::MoveTouch(0, press + Vector2(0, 30));
    Frame();
    EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-4f);
    InputFeed::EndTouch(0);
    Frame();
    EXPECT_EQ(RT(stick->background.get())->anchoredPosition(), home);
}

}  // namespace
