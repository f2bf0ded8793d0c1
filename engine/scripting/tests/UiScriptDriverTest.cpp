/*
 * Plays scripted input against a small UI and checks what the widgets did with it. The fixture
 * builds a start menu in code, with its buttons wired to Menu and its name panel switched off, and
 * Run steps a JSON script frame by frame and returns the number of failed steps. One test replaces
 * that menu with a scene read from JSON, and the last one queues a drag on a driver directly and
 * pumps the frames itself. Expectations on the widgets come after the frames, since input takes
 * effect as frames run.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/LogCapture.h"
#include "engine/scene/ObjectFile.h"
#include "engine/scene/Reflection.h"
#include "engine/scripting/ScriptRunner.h"
#include "engine/scripting/UiScriptDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystemHandlers.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/tests/UiFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

/// The start menu's logic: Play shows the name panel, Create names the hero.
class Menu : public Behaviour {
public:
    Ref<Text> status;
    Ref<GameObject> namePanel;
    Ref<InputField> nameInput;

    void Play() {
        status->text = "Choose a name";
        // The panel starts inactive, and a path through an inactive object is not found, so a
        // script's steps on Name and Create depend on this call having run.
        namePanel->SetActive(true);
    }
    void Create() { status->text = "Welcome, " + nameInput->text(); }
};

/// Answers a call wired to a button in the scene file.
class StatusLabel : public Behaviour {
public:
    void Started() { GetComponent<Text>()->text = "Started"; }

protected:
    // Ties the text "Started" to the method. The scene file's onClick entry gives the same text as
    // its "method", so the two must stay equal.
    void DeclareMessages(MessageTable& t) const override { t.On("Started", &StatusLabel::Started); }
};
// The scene JSON names this class as a component type, which needs the registration; Menu and Slot
// are added from code.
ROLVEX_REFLECT(StatusLabel, Behaviour);

// Can stand at either end of a drag. The source logs the end and the target logs the drop, so the
// two logs together show which object got which event.
class Slot : public Behaviour,
             public IBeginDragHandler,
             public IDragHandler,
             public IEndDragHandler,
             public IDropHandler {
public:
    std::string log;
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData&) override {}
    void OnEndDrag(PointerEventData&) override { log += "end;"; }
    // pointerDrag is the object being dragged, so the entry names the source and not the slot that
    // received it.
    void OnDrop(PointerEventData& e) override { log += "drop from " + e.pointerDrag->name() + ";"; }
};

class ScriptDriverTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        UiScriptDriver::Install();
        // Nothing may take the pointer at the menu's own centre: the failure test presses
        // Canvas/Menu and expects that step to fail.
        RectTransform* menuRect = Element("Menu", canvasRect(), {}, {600, 400});
        menu = menuRect->gameObject()->AddComponent<Menu>();
        menu->status =
            Element("Status", menuRect, {0, 150}, {300, 30})->gameObject()->AddComponent<Text>();
        menu->status->text = "Idle";
        auto* play =
            Panel("Play", menuRect, {0, 50}, {160, 40})->gameObject()->AddComponent<Button>();
        play->onClick.AddListener(menu, &Menu::Play);

        RectTransform* panel = Element("NamePanel", menuRect, {0, -100}, {300, 150});
        menu->namePanel = panel->gameObject();
        menu->nameInput =
            Panel("Name", panel, {0, 30}, {200, 30})->gameObject()->AddComponent<InputField>();
        auto* create =
            Panel("Create", panel, {0, -30}, {100, 30})->gameObject()->AddComponent<Button>();
        create->onClick.AddListener(menu, &Menu::Create);
        // Switched off once its children are built and wired. Until Play is pressed, a step on
        // Create or Name fails.
        panel->gameObject()->SetActive(false);
    }
    /// Runs the script to its end, a frame at a time, as the headless runner does.
    int Run(const char* json) {
        ScriptRunner runner;
        std::string error;
        EXPECT_TRUE(runner.Load(nlohmann::json::parse(json), error)) << error;
        // The limit of 600 frames, ten seconds at 60 per second, ends the loop for a script that
        // gets stuck; the check below then reports it.
        for (int i = 0; i < 600 && !runner.finished(); ++i) {
            runner.BeforeFrame(1.0f / 60);
            Frame();
        }
        EXPECT_TRUE(runner.finished());
        return runner.failures();
    }

    Menu* menu = nullptr;
};

TEST_F(ScriptDriverTest, AScriptPressesButtonsByPathAndTypesIntoTheField) {
    ASSERT_NE(ScriptRunner::uiDriver(), nullptr);  // the fixture installed it
    // The order matters: Play activates the panel that holds Name and Create, and Create reads the
    // text typed before it.
    const int failures = Run(R"([
        {"do": "press", "path": "Canvas/Menu/Play"},
        {"do": "type", "path": "Canvas/Menu/NamePanel/Name", "text": "Ayla"},
        {"do": "press", "path": "Canvas/Menu/NamePanel/Create"},
        {"do": "wait", "frames": 2}
    ])");
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(menu->nameInput->text(), "Ayla");
    EXPECT_EQ(menu->status->text, "Welcome, Ayla");
    // Pressing Create after typing has to take the focus away from the field.
    EXPECT_FALSE(menu->nameInput->isFocused());
}

TEST_F(ScriptDriverTest, AScriptPressesAButtonWiredInASceneFile) {
    // The objects built by SetUp give way to the JSON scene, which brings its own EventSystem and
    // canvas, so menu is not used from here on.
    Runtime::Get().Reset();
    const auto scene = nlohmann::json::parse(R"([
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "Hud", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
         "children": [
            {"id": 2, "name": "Status", "components": [
                {"type": "RectTransform", "fields": {"anchoredPosition": [0, 100],
                                                     "sizeDelta": [300, 30]}},
                {"type": "Text", "fields": {"text": "Idle", "raycastTarget": false}},
                {"type": "StatusLabel"}]},
            {"name": "Start", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                                                     "pivot": [0, 0], "sizeDelta": [160, 40],
                                                     "anchoredPosition": [20, 20]}},
                {"type": "Image"},
                {"type": "Button", "fields": {"onClick": [
                    {"target": {"id": 2}, "component": "StatusLabel", "method": "Started"}]}}]}
         ]}
    ])");
    LogCapture log;
    // Two root objects, EventSystem and Hud; Status and Start are children of Hud and are not
    // counted.
    ASSERT_EQ(ObjectFile::ReadLive(scene, nullptr, "test scene").size(), 2u);
    EXPECT_EQ(log.ErrorCount(), 0);
    GameObject* start = GameObject::Find("Hud/Start");
    ASSERT_NE(start, nullptr);
    // With anchors and pivot at the lower left corner, the centre is the position plus half the
    // size: 20 + 160 / 2 = 100 and 20 + 40 / 2 = 40.
    EXPECT_EQ(Centre(start->transform()), Vector2(100, 40));  // the file's placement

    EXPECT_EQ(Run(R"([{"do": "press", "path": "Hud/Start"}, {"do": "wait", "frames": 1}])"), 0);
    EXPECT_EQ(GameObject::Find("Hud/Status")->GetComponent<Text>()->text, "Started");
}

TEST_F(ScriptDriverTest, StepsThatCannotReachTheirElementFailWithTheReason) {
    LogCapture log;
    // Each step fails for a different reason, and a failed step does not stop the ones after it,
    // so all four are counted.
    const int failures = Run(R"([
        {"do": "press", "path": "Canvas/Menu/NamePanel/Create"},
        {"do": "press", "path": "Canvas/Menu"},
        {"do": "type", "text": "nobody listens"},
        {"do": "type", "path": "Canvas/Menu/Play", "text": "x"}
    ])");
    EXPECT_EQ(failures, 4);
    EXPECT_TRUE(log.Contains("no active object at path 'Canvas/Menu/NamePanel/Create'"));
    EXPECT_TRUE(log.Contains("nothing at the centre of 'Canvas/Menu' takes the pointer"));
    EXPECT_TRUE(log.Contains("no input field has the focus"));
    EXPECT_TRUE(log.Contains("'Canvas/Menu/Play' has no input field"));
    EXPECT_EQ(menu->status->text, "Idle");
}

TEST_F(ScriptDriverTest, DragsOneElementOntoAnotherThroughTheInputFeed) {
    Slot* a = Panel("A", canvasRect(), {-200, -300}, {60, 60})->gameObject()->AddComponent<Slot>();
    Slot* b = Panel("B", canvasRect(), {200, -300}, {60, 60})->gameObject()->AddComponent<Slot>();
    UiScriptDriver driver;
    std::string error;
    ASSERT_TRUE(driver.DragPathToPath("Canvas/A", "Canvas/B", 4, error)) << error;
    // The refused drag must not disturb the one already queued; the logs below hold a single drop
    // and a single end.
    EXPECT_FALSE(driver.DragPathToPath("Canvas/A", "Canvas/Nowhere", 4, error));
    EXPECT_NE(error.find("Canvas/Nowhere"), std::string::npos);
    // Ten frames have to be enough to use up the queued drag, which the pending count confirms
    // before the logs are read.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(UiScriptDriver::pendingSteps(), 0);
    EXPECT_EQ(b->log, "drop from A;");
    EXPECT_EQ(a->log, "end;");
}

}  // namespace
