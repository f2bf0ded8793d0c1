// Each piece of global state in the full program comes back to its start-up value
// through the one runtime reset, engine and game alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/data/Preferences.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/GUI.h"
#include "player/PlayerLook.h"
#include "player/PlayerMovement.h"
#include "ui/GameStateManager.h"
#include "ui/UIHud.h"

using namespace engine;

namespace {

// Each case pairs a function that moves some global state away from its start value with a
// predicate that tells whether it is back. The test first records the defaults it has no literal
// for, then runs all the changes, steps the runtime, resets once and only then evaluates the
// predicates. A single reset therefore has to restore all of the state together.
struct Case {
    const char* name;
    std::function<void()> change;
    std::function<bool()> atStart;
};

TEST(ResetTest, EveryStaticIsBackAtItsStartValue) {
    // These four values are read before any change runs, and the lambdas below capture copies of
    // them. The checks therefore compare with what this run really started with, not with literals
    // that would have to follow the engine's defaults.
    const std::string defaultRoot = Resources::root();
    const std::string defaultScenes = SceneManager::scenesFolder();
    const std::string defaultPreferences = Preferences::filePath();
    const int quality = QualitySettings::GetQualityLevel();
    // A change must leave its own predicate false, or the case would pass without a reset. The
    // quality case shows how: it picks level 1 when the recorded level is 0 and level 0 otherwise,
    // so the new level always differs from the recorded one.
    const std::vector<Case> cases = {
        {"Screen", [] { Screen::SetResolution(320, 200, false); },
         [] { return Screen::width() != 320; }},
        {"Input",
         [] {
             InputFeed::PressKey(KeyCode::W);
             Cursor::visible = false;
         },
         [] { return !Input::GetKey(KeyCode::W) && Cursor::visible; }},
        {"Physics",
         [] {
             // Zero gravity fails the check below, which wants a negative y, so only a restored
             // downward pull passes.
             Physics::gravity = {0, 0, 0};
         },
         [] { return Physics::gravity.y < 0; }},
        {"GUI",
         [] {
             GUIUtility::hotControl = 4;
             GUI::enabled = false;
         },
         [] { return GUIUtility::hotControl == 0 && GUI::enabled; }},
        {"NavMesh", [] { NavMesh::pathfindingIterationsPerFrame = 3; },
         [] { return NavMesh::pathfindingIterationsPerFrame == 100; }},
        {"QualitySettings", [quality] { QualitySettings::SetQualityLevel(quality == 0 ? 1 : 0); },
         [quality] { return QualitySettings::GetQualityLevel() == quality; }},
        {"Resources", [] { Resources::SetRoot("/nowhere"); },
         [defaultRoot] { return Resources::root() == defaultRoot; }},
        {"SceneManager", [] { SceneManager::SetScenesFolder("/nowhere"); },
         [defaultScenes] { return SceneManager::scenesFolder() == defaultScenes; }},
        {"Preferences", [] { Preferences::SetFilePath("/nowhere/prefs.json"); },
         [defaultPreferences] { return Preferences::filePath() == defaultPreferences; }},
        {"PlayerLook",
         [] {
             PlayerLook::player = GameObject::Create("hero");
             PlayerLook::casting = true;
         },
         [] { return !PlayerLook::player && !PlayerLook::casting; }},
        {"PlayerMovement", [] { PlayerMovement::pickingUp = true; },
         [] { return !PlayerMovement::pickingUp; }},
        {"UIHud", [] { UIHud::HPPanel = GameObject::Create("panel"); },
         [] { return !UIHud::HPPanel; }},
        {"GameStateManager", [] { GameStateManager::itemsHarvestedS = 12; },
         [] { return GameStateManager::itemsHarvestedS == 0; }},
    };
    // All changes are in place before the reset, so no case is checked against a runtime that was
    // reset for it alone.
    for (const Case& c : cases)
        c.change();
    // Two frames run on the altered state, so the reset is tried on a runtime that has been
    // stepping and not just on freshly assigned values.
    Runtime::Get().StepFrames(2);

    Runtime::Get().Reset();

    // EXPECT_TRUE carries on after a failure, so one run names every piece of state that did not
    // come back.
    for (const Case& c : cases)
        EXPECT_TRUE(c.atStart()) << c.name;
}

}  // namespace
