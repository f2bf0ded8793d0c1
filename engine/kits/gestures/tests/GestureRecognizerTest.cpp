/*
 * Checks stroke matching against strokes recorded in a JSON file and small ones written inline,
 * then drives the drawing panel through pointer events and direct stroke calls. The
 * recorded-stroke fixture reloads its data and pattern library before each of its tests. The panel
 * fixture sets the patterns while the object is inactive, activates it, and then collects what
 * onRecognize reports, so a test can read both the results and whether the shared empty one was
 * passed.
 */
#include "engine/kits/gestures/GestureRecognizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/kits/gestures/GestureDrawing.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/PointerEventData.h"

namespace engine {
namespace {

// An entry is an array whose first two elements are x and y. A JSON null iterates as empty and so
// gives an empty stroke.
std::vector<Vector2> Points(const nlohmann::json& list) {
    std::vector<Vector2> out;
    for (const auto& p : list)
        out.push_back({p[0].get<float>(), p[1].get<float>()});
    return out;
}

// Strokes drawn by hand, as a finger gives them: uneven speed and tremor, ovals that
// don't quite close, bowed lines, uneven teeth, at many sizes, places and slants; and
// scribbles that are none of the three. The library is the three shapes drawn clean.
class RecordedStrokes : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(std::string(ROLVEX_SOURCE_DIR) +
                         "/engine/kits/gestures/tests/RecordedStrokes.json");
        // A fatal failure here leaves SetUp before the parse, which would throw on an unreadable
        // stream, and keeps the test body from running.
        ASSERT_TRUE(in) << "the recorded strokes are missing";
        data = nlohmann::json::parse(in);
        for (const auto& p : data["library"])
            ASSERT_TRUE(recognizer.Add({p["id"].get<int>(), p["name"], Points(p["points"])}));
    }
    nlohmann::json data;
    GestureRecognizer recognizer;
};

TEST_F(RecordedStrokes, EachRecordedShapeIsRecognisedAsItself) {
    const auto& recorded = data["recorded"];
    // Fixes the number of recordings, since an empty list would let the loop pass without
    // comparing anything.
    ASSERT_EQ(recorded.size(), 9u);
    for (size_t i = 0; i < recorded.size(); ++i) {
        const std::string shape = recorded[i]["shape"];
        // Names the recording by shape and index in a failure, as several recordings share one
        // shape name.
        SCOPED_TRACE(shape + " #" + std::to_string(i));
        const GestureResult r = recognizer.Recognize(Points(recorded[i]["points"]));
        EXPECT_EQ(r.name, shape);
        EXPECT_GE(r.score, recognizer.minScore);
        EXPECT_LE(r.score, 1);
    }
}

TEST_F(RecordedStrokes, ScribblesMatchNothing) {
    for (const auto& stroke : data["noise"]) {
        const GestureResult r = recognizer.Recognize(Points(stroke["points"]));
        EXPECT_FALSE(r.matched()) << "taken for a " << r.name << " with " << r.score;
    }
}

TEST_F(RecordedStrokes, TheShapeMattersNotItsSizePlaceOrTurn) {
    // Takes the third library entry; the id check below relies on that entry carrying id 2.
    std::vector<Vector2> zigzag = Points(data["library"][2]["points"]);
    for (Vector2& p : zigzag) {
        // Two radians is about 115°, far beyond the ±45° search, so the match depends on Normalize
        // turning the stroke first. The point (10, 0) turns to about (-4.2, 9.1), grows to (-12.5,
        // 27.3) and lands at (487.5, -12.7).
        const float c = std::cos(2.0f), s = std::sin(2.0f);
        p = Vector2(p.x * c - p.y * s, p.x * s + p.y * c) * 3.0f + Vector2(500, -40);
    }
    const GestureResult r = recognizer.Recognize(zigzag);
    EXPECT_EQ(r.id, 2);
    EXPECT_NEAR(r.score, 1, 0.01f);
}

TEST(GestureRecognizerTest, StrokesWithoutAShapeMatchNothingAndNeverFail) {
    GestureRecognizer recognizer;
    // Two equal points give a path of length 0, so the pattern is refused and the count stays 0.
    EXPECT_FALSE(recognizer.Add({7, "dot", {{3, 3}, {3, 3}}}));
    EXPECT_EQ(recognizer.count(), 0);
    EXPECT_FALSE(recognizer.Recognize({{0, 0}, {100, 0}}).matched()) << "an empty library";
    ASSERT_TRUE(recognizer.Add({1, "line", {{0, 0}, {100, 0}}}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // With the line now in the library, a miss comes from the stroke itself: no points, one point,
    // no length, or a coordinate that is not finite.
    const std::vector<std::vector<Vector2>> shapeless = {
        {}, {{5, 5}}, {{5, 5}, {5, 5}, {5, 5}}, {{0, 0}, {nan, 1}}, {{0, 0}, {inf, 0}}};
    for (const auto& stroke : shapeless)
        EXPECT_FALSE(recognizer.Recognize(stroke).matched()) << stroke.size();
    EXPECT_EQ(recognizer.Recognize({{0, 0}, {0.001f, 0}}).id, 1) << "tiny is still a line";
}

// ---- the drawing panel ----

class GestureDrawingTest : public ::testing::Test {
protected:
    // The object stays inactive until the patterns are assigned, so the panel becomes active with
    // them in place.
    void SetUp() override {
        GameObject* go = GameObject::Create("Drawing Panel");
        go->SetActive(false);
        panel = go->AddComponent<GestureDrawing>();
        panel->patterns = {{4, "line", {{0, 0}, {100, 0}}}};
        go->SetActive(true);
        panel->onRecognize.Add([this](const GestureResult& r) {
            reports.push_back(r);
            // Compares addresses, because the copy kept in reports can't show which object was
            // passed.
            sharedEmpty.push_back(&r == &GestureResult::None());
        });
    }
    PointerEventData At(float x, float y, int finger = 0) {
        PointerEventData e;
        e.pointerId = finger;
        e.position = {x, y};
        return e;
    }
    GestureDrawing* panel = nullptr;
    std::vector<GestureResult> reports;
    std::vector<bool> sharedEmpty;
};

TEST_F(GestureDrawingTest, AFingerDrawsALineThatIsMatchedWhenItLifts) {
    auto down = At(100, 100), mid = At(160, 102), up = At(220, 100);
    panel->OnPointerDown(down);
    panel->OnDrag(mid);
    auto other = At(500, 500, 1);
    panel->OnDrag(other);  // a second finger draws nothing
    EXPECT_TRUE(reports.empty());
    panel->OnPointerUp(up);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].id, 4);
    ASSERT_EQ(panel->lines().size(), 1u);
    // Down, drag and lift give one point each; the second finger's point would have made four.
    EXPECT_EQ(panel->lines()[0].size(), 3u);

    panel->ClearLines();
    EXPECT_TRUE(panel->lines().empty());
}

TEST_F(GestureDrawingTest, AScribbleReportsTheEmptyResultAndATapReportsNothing) {
    // The stroke folds back and forth and ends where it began, far from the only pattern, a
    // straight line.
    panel->BeginStroke({0, 0});
    for (const Vector2 p : {Vector2{40, 40}, Vector2{0, 80}, Vector2{40, 120}, Vector2{0, 0}})
        panel->ContinueStroke(p);
    panel->EndStroke();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].matched());
    EXPECT_TRUE(sharedEmpty[0]) << "no match is the kit's one empty result";

    auto tap = At(300, 300);
    panel->OnPointerDown(tap);
    panel->OnPointerUp(tap);
    // Both counts still hold just the scribble's entry, so the tap added neither a report nor a
    // line.
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(panel->lines().size(), 1u) << "the tap left no line";
}

}  // namespace
}  // namespace engine
