/*
 * Checks that a window full of widgets survives being copied, and that its fields can be reached
 * by name. One template is built with values unlike the defaults, instantiated under the same
 * canvas, and the copy is compared with what was set. The copy then serves for reading and writing
 * fields as JSON through Reflection.
 */
#include <gtest/gtest.h>

#include "engine/scene/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/tests/UiFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

class UiReflectionTest : public UiFixture {};

TEST_F(UiReflectionTest, CopiedWidgetsKeepTheirStateAndInnerReferences) {
    // A window template: a slider with its fill inside, a name field, a button.
    RectTransform* window = Element("Window", canvasRect(), {100, 50}, {300, 200});
    window->SetAnchorMin({0, 1});
    window->SetAnchorMax({0, 1});
    window->SetPivot({0, 1});
    // Element placed the window relative to the canvas centre; with the anchors moved to the
    // top-left corner the position is given anew, 20 right and 30 down from there.
    window->SetAnchoredPosition({20, -30});
    auto* slider =
        Panel("Volume", window, {0, 50}, {200, 20})->gameObject()->AddComponent<Slider>();
    // The range and rounding are set before the value, since SetValue clamps to the range in force
    // at the time.
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    // The slider refers to an object inside the copied hierarchy, the case in which a copy must
    // point to its own counterpart.
    slider->fillRect = Element("Fill", RT(slider), {}, {0, 0});
    slider->SetValue(7);
    auto* field =
        Panel("Name", window, {0, 0}, {200, 30})->gameObject()->AddComponent<InputField>();
    field->characterLimit = 8;
    field->contentType = InputField::ContentType::Name;
    // Set after the content type and the limit. The lower-case name is deliberate: the copy is
    // expected to hold "Ayla", in the form the Name type gives it.
    field->SetText("ayla");
    auto* text =
        Element("Caption", window, {0, -50}, {200, 30})->gameObject()->AddComponent<Text>();
    text->text = "<b>Hi</b>";
    text->alignment = TextAnchor::MiddleCenter;

    // The new parent is the template's own, and the anchored position below must come out as the
    // same (20, -30) from its corner.
    GameObject* copy = Object::Instantiate(window->gameObject(), canvasRect());
    ASSERT_NE(copy, nullptr);
    auto* crt = dynamic_cast<RectTransform*>(copy->transform());
    ASSERT_NE(crt, nullptr);
    EXPECT_EQ(crt->anchorMin(), Vector2(0, 1));
    EXPECT_EQ(crt->pivot(), Vector2(0, 1));
    EXPECT_EQ(crt->anchoredPosition(), Vector2(20, -30));
    EXPECT_EQ(crt->sizeDelta(), Vector2(300, 200));

    auto* cs = copy->transform()->Find("Volume")->gameObject()->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(cs->value(), 7);
    EXPECT_TRUE(cs->wholeNumbers);
    ASSERT_TRUE(cs->fillRect);
    // A pointer copied as it stands would still lead to the template's fill, whose parent is the
    // template's slider.
    EXPECT_EQ(cs->fillRect->parent(), cs->transform());  // the copy's own fill
    auto* cf = copy->transform()->Find("Name")->gameObject()->GetComponent<InputField>();
    EXPECT_EQ(cf->text(), "Ayla");
    EXPECT_EQ(cf->characterLimit, 8);
    auto* ct = copy->transform()->Find("Caption")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(ct->text, "<b>Hi</b>");
    EXPECT_EQ(ct->alignment, TextAnchor::MiddleCenter);

    // Fields read and write by name, as scene files do.
    std::string error;
    // A two-element array stands for a Vector2. The check after it reads through the ordinary
    // getter, so the write has to reach the live object.
    ASSERT_TRUE(
        Reflection::SetJson(*crt, "anchoredPosition", nlohmann::json::array({5, 6}), &error))
        << error;
    EXPECT_EQ(crt->anchoredPosition(), Vector2(5, 6));
    EXPECT_EQ(Reflection::GetJson(*cs, "value"), 7);
    // Enumerations come out as the name of the value, not as its number.
    EXPECT_EQ(Reflection::GetJson(*cf, "contentType"), "Name");
    // Types are looked up by name alone; nothing else in this test uses these two, so they must be
    // registered without it.
    EXPECT_NE(Reflection::Find("GridLayoutGroup"), nullptr);
    EXPECT_NE(Reflection::Find("Joystick"), nullptr);
}

}  // namespace
