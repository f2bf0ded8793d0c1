/*
 * Checks the way from a drawn symbol to a cast skill. The drawing kit reports a result to the
 * handler, which takes its id as the index of the skill to cast, shows a floating text if that
 * cannot be done, and either way closes the panel and clears the lines. A panel that gets no
 * report closes by itself after five seconds. Tests either draw real strokes or hand a result
 * straight to OnRecognize.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Health.h"
#include "core/Level.h"
#include "core/Mana.h"
#include "core/PlayerSkills.h"
#include "core/ScriptableSkill.h"
#include "core/tests/FloatingTextCapture.h"
#include "core/tests/FrameStepping.h"
#include "core/tests/TestSkills.h"
#include "engine/base/Time.h"
#include "engine/data/Resources.h"
#include "engine/kits/gestures/GestureDrawing.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/ExampleGestureHandler.h"
#include "player/PlayerLook.h"

using namespace engine;

namespace {

using stepping::Frame;
using stepping::Seconds;

// A player with three skills, and the drawing panel shown with its handler on a child
// that also carries the drawing kit, whose one pattern (a line) has id 2.
class GestureCastingTest : public ::testing::Test {
protected:
    void SetUp() override {
        originalRoot = Resources::root();
        Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/core/tests/SkillResources");
        texts = std::make_unique<FloatingTextCapture>();
        GameObject* go = GameObject::Create("Player");
        PlayerLook::player = go;
        auto* health = go->AddComponent<Health>();
        auto* mana = go->AddComponent<Mana>();
        auto* level = go->AddComponent<Level>();
        level->max = 10;
        skills = AddTestSkills(go, health, mana, level);

        panel = GameObject::Create("Gesture Panel");
        // Hidden while its children are built, so the first showing comes at the end of the setup,
        // after the player has had a frame; the five seconds count from there.
        panel->SetActive(false);
        GameObject* surface = GameObject::Create("Drawing");
        surface->transform()->SetParent(panel->transform(), false);
        drawing = surface->AddComponent<GestureDrawing>();
        drawing->patterns = {{2, "line", {{0, 0}, {100, 0}}}};
        handler = surface->AddComponent<ExampleGestureHandler>();
        Frame();
        mana->_current = 100;
        panel->SetActive(true);
        Frame();
        texts->Take();
    }
    void TearDown() override { Resources::SetRoot(originalRoot); }

    // Twice the pattern's length, moved and bent by 4 units in the middle, so the match has to
    // allow for size, place and small slips.
    void DrawLine() {
        drawing->BeginStroke({100, 100});
        drawing->ContinueStroke({200, 104});
        drawing->ContinueStroke({300, 100});
        drawing->EndStroke();
    }
    bool closedAndCleared() const { return !panel->activeSelf() && drawing->lines().empty(); }

    std::string originalRoot;
    std::unique_ptr<FloatingTextCapture> texts;
    PlayerSkills* skills = nullptr;
    GameObject* panel = nullptr;
    GestureDrawing* drawing = nullptr;
    ExampleGestureHandler* handler = nullptr;
};

TEST_F(GestureCastingTest, APanelLeftUntouchedClosesAfterFiveSecondsWithItsLinesCleared) {
    drawing->BeginStroke({10, 10});
    drawing->ContinueStroke({12, 14});
    // The stroke is left unfinished, so no result is reported: 4.9 s is just short of the close
    // and 5.1 s past it.
    Seconds(4.9f);
    EXPECT_TRUE(panel->activeSelf());
    Seconds(0.2f);
    EXPECT_TRUE(closedAndCleared());
    EXPECT_EQ(handler->us.get(), panel);
}

TEST_F(GestureCastingTest, ADrawnSymbolCastsItsSkillWhenReadyAndClosesThePanel) {
    DrawLine();
    EXPECT_EQ(skills->current, 2);
    EXPECT_TRUE(closedAndCleared());
    EXPECT_TRUE(texts->Take().empty());
}

TEST_F(GestureCastingTest, ASkillCoolingDownIsNotCastButThePanelCloses) {
    skills->skills[2].cooldownEnd = Time::time + 10;
    handler->OnRecognize({2, "line", 0.9f});
    EXPECT_EQ(skills->current, -1);
    EXPECT_TRUE(closedAndCleared());
    const auto shown = texts->Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, skills->skills[2].name + " not ready");
}

TEST_F(GestureCastingTest, NoMatchOrAPatternNamingNoSkillIsAnUnknownSymbol) {
    // With three skills only 0 to 2 are valid ids: 5 lies past the end and -3 before the start,
    // and their high scores do not help. Each report closes the panel, so every round shows it
    // again.
    for (const GestureResult& result : {GestureResult::None(), GestureResult{5, "star", 0.95f},
                                        GestureResult{-3, "spiral", 0.9f}}) {
        SCOPED_TRACE(result.id);
        panel->SetActive(true);
        handler->OnRecognize(result);
        EXPECT_EQ(skills->current, -1);
        EXPECT_TRUE(closedAndCleared());
        const auto shown = texts->Take();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "unknown symbol");
        EXPECT_EQ(shown[0].color, Color::red);
    }
}

TEST_F(GestureCastingTest, AReportCancelsTheAutomaticCloseForGood) {
    Seconds(1);
    handler->OnRecognize(GestureResult::None());
    panel->SetActive(true);
    // The panel is now 7 s from its first showing and 6 s from its second, so neither the old
    // countdown nor a new one has closed it.
    Seconds(6);
    EXPECT_TRUE(panel->activeSelf()) << "the close is armed only at the first showing";
}

}  // namespace
