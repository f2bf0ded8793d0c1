/*
 * Exercises the immediate-mode GUI: buttons, text fields, scroll views and layout, drawn anew in
 * each pass. A test puts its drawing code in the Drawer component, feeds input and runs frames,
 * and then looks at its own variables or at the recorded list of drawn controls. Control results
 * come back from the calls inside that code, so counters and scroll offsets live in the test and
 * are captured by reference.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/LogCapture.h"
#include "engine/ui/GUI.h"
#include "engine/ui/GUILayout.h"
#include "engine/ui/tests/UiFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

/// Runs a test's drawing code in the OnGUI pass.
class Drawer : public Behaviour {
public:
    // Replaced freely between frames. It captures the test's locals by reference, so no frame may
    // run it after those have gone.
    std::function<void()> draw;

protected:
    void OnGUI() override {
        // Empty until a test sets it, and calling an empty std::function would throw.
        if (draw) draw();
    }
};

class GuiTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        drawer = GameObject::Create("Drawer")->AddComponent<Drawer>();
    }
    /// A GUI point (origin top-left) as a screen point (origin bottom-left).
    static Vector2 Screen(Vector2 gui) { return {gui.x, Canvas::ScreenSize().y - gui.y}; }
    // The position is set before the button and both before the frame, so one pass sees the press
    // at the right place. The caller gives GUI coordinates, which Screen() flips.
    static void Press(Vector2 gui) {
        InputFeed::SetMousePosition(Screen(gui));
        InputFeed::PressMouseButton(0);
        Frame();
    }
    static void Release(Vector2 gui) {
        InputFeed::SetMousePosition(Screen(gui));
        InputFeed::ReleaseMouseButton(0);
        Frame();
    }

    Drawer* drawer = nullptr;
};

TEST_F(GuiTest, ButtonFiresOnReleaseInsideWhatWasPressed) {
    const Rect r(100, 50, 80, 30);  // GUI coordinates
    int clicks = 0;
    // Runs in each pass, so a button that returned true for longer than one pass would raise the
    // count above 1.
    drawer->draw = [&] {
        if (GUI::Button(r, "Play")) ++clicks;
    };
    const Vector2 inside(120, 60);
    const Vector2 outside(300, 300);
    struct Case {
        Vector2 press, release;
        int clicks;
    };
    // Only the pair that starts and ends on the button counts. Pressing elsewhere and sliding in
    // must not fire it, nor must pressing it and sliding off.
    const Case cases[] = {{inside, inside, 1}, {inside, outside, 0}, {outside, inside, 0}};
    for (const auto& c : cases) {
        clicks = 0;
        Press(c.press);
        EXPECT_EQ(clicks, 0);
        Release(c.release);
        EXPECT_EQ(clicks, c.clicks);
        Frame();
        EXPECT_EQ(clicks, c.clicks);  // only on the frame of the release
        // The release frees the control even when it happens outside; otherwise the button would
        // hold the pointer for the next case.
        EXPECT_EQ(GUIUtility::hotControl, 0);
    }
    // Held down, the pointer counts as over the GUI.
    Press(inside);
    EXPECT_NE(GUIUtility::hotControl, 0);
    Release(inside);

    // Disabled controls ignore the pointer; a touch works like the mouse.
    drawer->draw = [&] {
        // The counter doubles as the switch: at 0 or 1 the button is enabled, and setting it to
        // 100 disables it without new drawing code.
        GUI::enabled = clicks < 100;
        if (GUI::Button(r, "Play")) ++clicks;
    };
    clicks = 0;
    InputFeed::BeginTouch(0, Screen(inside));
    Frame();
    InputFeed::EndTouch(0);
    Frame();
    EXPECT_EQ(clicks, 1);
    clicks = 100;
    Press(inside);
    Release(inside);
    EXPECT_EQ(clicks, 100);
}

TEST_F(GuiTest, OverlappingButtonsTheFirstDrawnTakesThePress) {
    int first = 0, second = 0;
    drawer->draw = [&] {
        if (GUI::Button({0, 0, 100, 100}, "a")) ++first;
        if (GUI::Button({50, 0, 100, 100}, "b")) ++second;
    };
    // The buttons overlap from x = 50 to 100, so 75 is inside both and only the drawing order
    // decides who takes the press.
    Press({75, 50});
    Release({75, 50});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(GuiTest, DrawnControlsAreRecordedWithStyleAndColour) {
    GUIStyle big;
    big.fontSize = 30;
    big.normal.textColor = Color::red;
    drawer->draw = [&] {
        GUI::Box({0, 0, 320, 490}, "Worlds");
        // Set between the two calls, so it tints the label but not the box already recorded before
        // it.
        GUI::color = Color::yellow;
        GUI::Label({10, 10, 100, 20}, "No saved games", big);
    };
    Frame();
    const auto& drawn = GUI::drawnControls();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, GUIDrawCommand::Kind::Box);
    EXPECT_EQ(drawn[0].text, "Worlds");
    EXPECT_EQ(drawn[0].color, Color::white);
    EXPECT_EQ(drawn[1].text, "No saved games");
    EXPECT_EQ(drawn[1].style.fontSize, 30);
    EXPECT_EQ(drawn[1].style.normal.textColor, Color::red);
    EXPECT_EQ(drawn[1].color, Color::yellow);
    // Colours start each frame afresh.
    drawer->draw = [&] { GUI::Label({0, 0, 10, 10}, "x"); };
    Frame();
    // The pass before ended with yellow still set and this drawing code sets no colour, so white
    // shows that the state was reset.
    EXPECT_EQ(GUI::drawnControls()[0].color, Color::white);
}

TEST_F(GuiTest, TextFieldTakesTypedTextWhileFocused) {
    std::string name = "ab";
    const Rect field(10, 10, 200, 30);
    // The field keeps no text for the caller: the returned string must be stored and passed in
    // again in the next pass, or the typing is lost.
    drawer->draw = [&] { name = GUI::TextField(field, name, 6); };
    TextInput::Type("zz");  // not focused yet: goes nowhere
    Frame();
    EXPECT_EQ(name, "ab");
    Press({20, 20});
    Release({20, 20});
    // Two characters are there already, so four of these six fit: c, d, é and f. The é takes two
    // bytes in UTF-8, so the result is six characters but seven bytes.
    TextInput::Type("cdéfgh");
    Frame();
    EXPECT_EQ(name, "abcdéf");  // six characters at most
    // The two backspaces take f and é, and the line break adds nothing to the text.
    TextInput::Type("\b\b\n");
    Frame();
    EXPECT_EQ(name, "abcd");
    // Pressing elsewhere ends the typing.
    Press({500, 500});
    Release({500, 500});
    TextInput::Type("x");
    Frame();
    EXPECT_EQ(name, "abcd");
}

TEST_F(GuiTest, ScrollViewClampsOffsetsAndClips) {
    Vector2 scroll(0, 99999);
    int hits = 0;
    drawer->draw = [&] {
        scroll = GUI::BeginScrollView({0, 100, 200, 100}, scroll, {0, 0, 200, 300});
        if (GUI::Button({0, 250, 200, 30}, "last")) ++hits;
        GUI::Button({0, 0, 200, 30}, "first");
        GUI::EndScrollView();
    };
    Frame();
    // The content is 300 tall in a 100-pixel view, so the offset can be 200 at most and 99999 is
    // cut down to that.
    EXPECT_EQ(scroll, Vector2(0, 200));
    const auto& drawn = GUI::drawnControls();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[1].rect, Rect(0, 150, 200, 30));  // 100 + 250 - 200
    EXPECT_EQ(drawn[2].rect.y, -100);                 // scrolled out above the view
    EXPECT_EQ(drawn[2].clip, Rect(0, 100, 200, 100));
    // The last button shows at y from 150 to 180, so 160 hits it only if the pointer is moved by
    // the scroll offset as the drawing is.
    Press({10, 160});
    Release({10, 160});
    EXPECT_EQ(hits, 1);

    LogCapture log;
    // Left open on purpose: the pass must report a group that has no matching end.
    drawer->draw = [&] { GUI::BeginGroup({0, 0, 10, 10}); };
    Frame();
    EXPECT_TRUE(log.Contains("not closed"));
}

TEST_F(GuiTest, LayoutStacksControlsAndAScrollListStaysAtItsEnd) {
    std::vector<std::string> worlds = {"A", "B", "C"};
    Vector2 scroll(0, 99999);
    drawer->draw = [&] {
        GUILayout::BeginArea({100, 100, 300, 100});
        scroll = GUILayout::BeginScrollView(scroll);
        for (const auto& w : worlds)
            GUILayout::Button(w, {GUILayout::Height(w == "B" ? 40.0f : 30.0f)});
        GUILayout::EndScrollView();
        GUILayout::EndArea();
    };
    Frame();
    Frame();  // the list knows its height from the frame before
    const auto& drawn = GUI::drawnControls();
    // The first entry comes before the three buttons, which therefore start at index 1.
    ASSERT_EQ(drawn.size(), 4u);
    // 30 + 4 + 40 + 4 + 30 = 108 tall in a 100-pixel view: scrolled by 8.
    EXPECT_EQ(drawn[1].rect, Rect(100, 92, 300, 30));
    // 100 - 8 = 92 for the first button, then 92 + 30 + 4 = 126 for this one and 126 + 40 + 4 =
    // 170 for the last.
    EXPECT_EQ(drawn[2].rect, Rect(100, 126, 300, 40));
    EXPECT_EQ(drawn[3].rect.y, 170);
    EXPECT_EQ(scroll.y, 99999);  // kept, so the list keeps to its end as it grows
}

}  // namespace
