/*
 * Drives buttons, toggles, sliders, dropdowns, scroll views, images and texts, both through their
 * methods and through a simulated pointer. Make puts each pointer-driven widget on an image, which
 * is what the pointer hits. Listeners append to a local list, so the tests can check not just the
 * final value but how often and in what order changes were announced. Several tests carry state
 * from one step to the next, so their steps can't be reordered freely.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/tests/UiFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

class WidgetTest : public UiFixture {
protected:
    // Without a parent the widget goes directly on the canvas. W must be a component that can
    // share an object with an Image.
    template <class W>
    W* Make(const std::string& n, Vector2 pos, Vector2 size, Transform* parent = nullptr) {
        Image* img = Panel(n, parent ? parent : canvasRect(), pos, size);
        return img->gameObject()->AddComponent<W>();
    }
};

TEST_F(WidgetTest, ButtonListenersAndInteractable) {
    auto* b = Make<Button>("b", {}, {100, 40});
    std::vector<int> order;
    b->onClick.AddListener([&] { order.push_back(1); });
    // AddListener returns an id, the handle for removing just this listener later.
    const int second = b->onClick.AddListener([&] { order.push_back(2); });
    Click(Centre(b));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    b->onClick.RemoveListener(second);
    b->onClick.Invoke();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));

    b->onClick.RemoveAllListeners();
    // With no listeners left the press still has to work, and the list stays at three entries.
    b->Press();
    EXPECT_EQ(order.size(), 3u);

    // A press on a button that lost interactability mid-click does nothing.
    b->onClick.AddListener([&] { order.push_back(3); });
    InputFeed::SetMousePosition(Centre(b));
    InputFeed::PressMouseButton(0);
    Frame();
    // Changed between the frames of the press and the release, so the click begins on an active
    // button and ends on an inactive one.
    b->interactable = false;
    InputFeed::ReleaseMouseButton(0);
    Frame();
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(WidgetTest, ToggleFlipsAndGroupKeepsOneOn) {
    auto* group = canvasObject->AddComponent<ToggleGroup>();
    auto* a = Make<Toggle>("a", {-100, 0}, {40, 40});
    auto* b = Make<Toggle>("b", {100, 0}, {40, 40});
    std::vector<std::string> log;
    a->onValueChanged.AddListener(
        [&](bool on) { log.push_back(std::string("a") + (on ? "1" : "0")); });
    b->onValueChanged.AddListener(
        [&](bool on) { log.push_back(std::string("b") + (on ? "1" : "0")); });
    a->SetGroup(group);
    // Toggles start switched on. Turning this one off quietly before it joins means the group
    // never holds two that are on, and the log stays empty until the first click.
    b->SetIsOnWithoutNotify(false);
    b->SetGroup(group);
    EXPECT_TRUE(a->isOn());
    EXPECT_FALSE(b->isOn());

    Click(Centre(b));
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn());
    // The one that loses its place reports first, so a listener to "b1" already finds the other
    // toggle off.
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "b1"}));

    // The last one on can't be switched off...
    Click(Centre(b));
    EXPECT_TRUE(b->isOn());
    // ...unless the group allows it.
    group->allowSwitchOff = true;
    Click(Centre(b));
    EXPECT_FALSE(b->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());

    // Without a group a toggle just flips.
    auto* c = Make<Toggle>("c", {0, 200}, {40, 40});
    Click(Centre(c));
    // It started on, so a single click leaves it off.
    EXPECT_FALSE(c->isOn());
}

TEST_F(WidgetTest, SliderClampsRoundsAndNotifiesOnChangeOnly) {
    auto* s = Make<Slider>("s", {}, {200, 20});
    s->minValue = 0;
    s->maxValue = 10;
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    struct Case {
        bool whole;
        float in;
        float out;
    };
    // With whole numbers, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Values
    // outside 0 to 10 stop at the nearer end, and NaN, which no ordinary comparison would catch,
    // becomes 0.
    const Case cases[] = {{false, 3.25f, 3.25f},    {false, -5, 0},  {false, 99, 10},
                          {true, 2.5f, 2},          {true, 3.5f, 4}, {true, 7.4f, 7},
                          {false, std::nanf(""), 0}};
    for (const auto& c : cases) {
        s->wholeNumbers = c.whole;
        s->SetValue(c.in);
        EXPECT_FLOAT_EQ(s->value(), c.out) << c.in;
    }
    const size_t before = seen.size();
    // Setting the value it already has is not a change, so nothing is announced.
    s->SetValue(s->value());
    EXPECT_EQ(seen.size(), before);
    s->SetValueWithoutNotify(5);
    EXPECT_EQ(seen.size(), before);
    // 5 in a range of 0 to 10 is halfway.
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.5f);

    // Pressing along it sets the value from the pointer, from the first pixel.
    s->wholeNumbers = false;
    const auto corners = RT(s)->GetWorldCorners();
    // 50 px from the left edge of a 200 px slider is a quarter of the way, 2.5 out of 10. Another
    // 100 px makes 150 / 200, or 7.5. The y is midway between the bottom-left and top-left
    // corners.
    const Vector2 quarter(corners[0].x + 50, (corners[0].y + corners[1].y) / 2);
    InputFeed::SetMousePosition(quarter);
    InputFeed::PressMouseButton(0);
    Frame();
    EXPECT_NEAR(s->value(), 2.5f, 1e-3f);
    InputFeed::SetMousePosition(quarter + Vector2(100, 0));
    Frame();
    EXPECT_NEAR(s->value(), 7.5f, 1e-3f);
    InputFeed::ReleaseMouseButton(0);
    Frame();

    // A fill rectangle shows the value through its anchors.
    RectTransform* fill = Element("fill", RT(s), {}, {0, 0});
    s->fillRect = fill;
    s->SetValue(2);
    // 2 out of 10 puts the right anchor at 0.2 of the parent's width, so the fill follows the
    // slider's size by itself.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.2f);
}

TEST_F(WidgetTest, DropdownOptionsCaptionAndPickingFromTheList) {
    auto* d = Make<Dropdown>("Classes", {0, 200}, {160, 30});
    auto* caption = Element("Label", RT(d), {}, {160, 30})->gameObject()->AddComponent<Text>();
    // Assigned before any options exist, so adding them has a caption to fill in.
    d->captionText = caption;
    std::vector<int> picked;
    d->onValueChanged.AddListener([&](int v) { picked.push_back(v); });

    d->AddOptions(std::vector<std::string>{"Warrior", "Mage", "Rogue"});
    EXPECT_EQ(caption->text, "Warrior");
    // Past the end: the index stops at the last of the three options, 2.
    d->SetValue(7);
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(caption->text, "Rogue");
    d->ClearOptions();
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(caption->text, "");
    d->SetValue(1);  // nothing to choose from
    EXPECT_EQ(d->value(), 0);
    // Only the move to index 2 was announced. Filling the list, clearing it and setting a value on
    // an empty one all stay silent, even though clearing took the value back to 0.
    EXPECT_EQ(picked, (std::vector<int>{2}));

    d->AddOptions(std::vector<std::string>{"Warrior", "Mage"});
    Click(Centre(d));
    ASSERT_TRUE(d->IsExpanded());
    // The list exists as a child of the dropdown once it is opened, and each item's name is made
    // of its index and its label, so this lookup has to follow the click.
    GameObject* item = GameObject::Find("Canvas/Classes/Dropdown List/Item 1: Mage");
    ASSERT_NE(item, nullptr);
    Click(Centre(item->transform()));
    EXPECT_EQ(d->value(), 1);
    EXPECT_EQ(caption->text, "Mage");
    EXPECT_FALSE(d->IsExpanded());

    // Clicking beside an open list closes it without a choice.
    Click(Centre(d));
    ASSERT_TRUE(d->IsExpanded());
    // Close to the screen's bottom-left corner, well away from the dropdown 200 units above the
    // centre.
    Click({5, 5});
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(d->value(), 1);
}

TEST_F(WidgetTest, ScrollRectNormalisedPositionAndDragging) {
    auto* view = Make<ScrollRect>("view", {}, {200, 100});
    RectTransform* content = Element("content", RT(view), {}, {200, 500});
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    // The anchors now span the view's width, so the 200 given to Element would be added to it; a
    // delta of 0 makes the content exactly as wide as the view.
    content->SetSizeDelta({0, 500});
    content->SetAnchoredPosition({0, 0});
    view->content = content;
    view->horizontal = false;
    view->movementType = ScrollRect::MovementType::Clamped;
    std::vector<Vector2> changes;
    view->onValueChanged.AddListener([&](Vector2 v) { changes.push_back(v); });

    // Content of 500 in a view of 100 leaves 400 to scroll. Hung by its top edge, the content has
    // y = 0 at the top and y = 400 at the bottom, while the normalised position runs the other
    // way, from 1 to 0.
    EXPECT_NEAR(view->verticalNormalizedPosition(), 1, 1e-4f);  // at the top
    view->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-3f);
    EXPECT_NEAR(view->verticalNormalizedPosition(), 0, 1e-4f);
    view->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->anchoredPosition().y, 200, 1e-3f);
    EXPECT_FALSE(changes.empty());

    // Dragging up by 150 moves the content up by 150, but never past its end.
    const Vector2 c = Centre(view);
    // Starts from the 200 set above, so it ends at 200 + 150 = 350.
    Drag(c, c + Vector2(0, 150));
    EXPECT_NEAR(content->anchoredPosition().y, 350, 1e-3f);
    // 350 + 300 would be 650; clamped movement stops at 400.
    Drag(c, c + Vector2(0, 300));
    EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-3f);
    // The wheel scrolls too.
    view->scrollSensitivity = 10;
    InputFeed::SetMousePosition(c);
    // Three notches at a sensitivity of 10 make 30 units, and a positive wheel goes towards the
    // top: 400 - 30 = 370.
    InputFeed::ScrollMouse({0, 3});
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 370, 1e-3f);

    // Content that shrinks below the view goes back to its top.
    content->SetSizeDelta({0, 50});
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
}

TEST_F(WidgetTest, ImageFillAmountIsClamped) {
    Image* img = Panel("bar", canvasRect(), {}, {100, 10});
    img->type = Image::Type::Filled;
    // Below 0, above 1 and NaN all have to end inside 0 to 1, with NaN counting as empty.
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {-1, 0}, {3, 1}, {std::nanf(""), 0}};
    for (auto [in, out] : cases) {
        img->SetFillAmount(in);
        EXPECT_FLOAT_EQ(img->fillAmount(), out) << in;
    }
}

TEST_F(WidgetTest, TextStripsRichTagsAndMeasures) {
    auto* t = Element("t", canvasRect(), {}, {100, 100})->gameObject()->AddComponent<Text>();
    t->fontSize = 10;
    t->text = "<b>Lv.3</b> <color=#ff0000>(45.50%)</color>";
    EXPECT_EQ(t->shownText(), "Lv.3 (45.50%)");
    // The tags take no room: 13 visible characters, each half the font size of 10 wide, make 65.
    EXPECT_FLOAT_EQ(t->preferredWidth(), 13 * 5.0f);
    t->text = "a<x>b";  // not a known tag: shown as typed
    EXPECT_EQ(t->shownText(), "a<x>b");
    t->text = std::string(30, 'x') + "\nline";  // 20 characters fit per line
    // At 5 units a character, 100 units hold 20. The 30 x's wrap onto two lines and the line break
    // starts a third.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 3 * t->lineHeight());
}

}  // namespace
