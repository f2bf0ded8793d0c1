/*
 * Plays small JSON scripts through a runner and checks what came of them: refusals with their
 * text, input that game code reads, calls on the UI driver, failure counts and log lines. The
 * fixture's Frame runs BeforeFrame and then the runtime by a fixed 1/60 s, so timings can be
 * counted in whole frames. Step indexes in the expected messages count from 0. The frame loops
 * have a limit, so a script that hangs fails its checks instead of blocking the run.
 */
#include "engine/scripting/ScriptRunner.h"

#include <gtest/gtest.h>

#include "engine/base/LogCapture.h"
#include "engine/data/Application.h"
#include "engine/data/tests/TempFolder.h"
#include "engine/input/Input.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Notes the calls in order and refuses just the path "Missing", so a test can check both what was
// asked and how a refusal is reported.
class RecordingUi : public UiDriver {
public:
    bool Press(const std::string& path, std::string& error) override {
        calls.push_back("press " + path);
        if (path == "Missing") error = "no element 'Missing'";
        return path != "Missing";
    }
    bool Type(const std::string& path, const std::string& text, std::string&) override {
        calls.push_back("type " + path + "=" + text);
        return true;
    }
    std::vector<std::string> calls;
};

/// A component whose fields scripts read through reflection.
class Counter : public Behaviour {
public:
    int count = 0;
    float speed = 0;
    std::string label;
    void Bump() { ++count; }

protected:
    // "send" reaches Bump by this name; a name not declared here goes unanswered.
    void DeclareMessages(MessageTable& t) const override { t.On("Bump", &Counter::Bump); }
};
// Lists the fields a script may name: two numbers and a text. There is no "x" among them, which
// the refusal test relies on.
ROLVEX_REFLECT(Counter, Behaviour, count, speed, label);

class ScriptRunnerTest : public ::testing::Test {
protected:
    // The driver slot outlives a runner, so a driver left in it would reach the next test and
    // break the one that starts without a driver.
    void TearDown() override { ScriptRunner::SetUiDriver(nullptr); }
    // One frame as the headless runner plays it.
    void Frame(ScriptRunner& r) {
        // BeforeFrame goes first, so that input fed by a step is seen in the same frame.
        r.BeforeFrame(kDt);
        Runtime::Get().Step(kDt);
    }
    static constexpr float kDt = 1.0f / 60;
};

// Each case in the table must fail to load with an error that holds the given fragment, which pins
// the reason and not just the refusal.
TEST_F(ScriptRunnerTest, BadScriptsAreRefusedNamingTheStep) {
    struct Case {
        const char* script;
        const char* mentions;
    };
    const Case cases[] = {
        {R"({"do": "wait"})", "list"},
        {R"([{"do": "wait", "seconds": 1}, {"do": "fly"}])", "step 1"},
        {R"([{"do": "key", "key": "Spacebar"}])", "Spacebar"},
        {R"([{"do": "key", "key": "A", "action": "hold"}])", "action"},
        {R"([{"do": "wait", "frames": 1.5}])", "frames"},
        {R"([{"do": "button", "button": 9}])", "button"},
        {R"([{"do": "tap", "position": [1]}])", "position"},
        {R"([{"do": "press"}])", "path"},
        {R"([7])", "step 0"},
        {R"([{"do": "expect", "object": "P", "position": [1, 2]}])", "position"},
        {R"([{"do": "expect", "object": "P", "position": [1, 2, 3], "within": -1}])", "within"},
        // Names that would make a step do nothing are refused, not played.
        {R"([{"do": "axis", "name": "Horizonal", "value": 1}])", "unknown axis 'Horizonal'"},
        {R"([{"do": "button", "button": "Jump"}])", "mouse button number"},
        {R"([{"do": "expect", "object": "P", "postion": [1, 2, 3]}])", "\"postion\""},
        {R"([{"do": "expect", "object": "P", "within": 1}])", "\"within\""},
        {R"([{"do": "wait", "frames": 1e300}])", "frames"},
        // Numbers past what a float holds.
        {R"([{"do": "axis", "name": "Horizontal", "value": 1e300}])", "value"},
        {R"([{"do": "tap", "position": [-1e39, 0]}])", "position"},
        {R"([{"do": "expect", "object": "P", "position": [0, 1e300, 0]}])", "position"},
        {R"([{"do": "expect", "object": "P", "absent": true, "position": [0, 0, 0]}])", "absent"},
        {R"([{"do": "expect", "object": "P", "absent": 1}])", "absent"},
        {R"([{"do": "expect", "object": "P", "component": "Nope", "field": "x", "equals": 1}])",
         "unknown component type 'Nope'"},
        {R"([{"do": "expect", "object": "P", "component": "Counter", "field": "x", "equals": 1}])",
         "Counter has no field 'x'"},
        {R"([{"do": "expect", "object": "P", "component": "Counter", "field": "count"}])",
         "atLeast"},
        {R"([{"do": "expect", "object": "P", "component": "Counter", "field": "label",
              "atLeast": 1}])",
         "not a number"},
        {R"([{"do": "expect", "object": "P", "component": "Counter", "field": "count",
              "atMost": "3"}])",
         "atMost"},
    };
    for (const Case& c : cases) {
        ScriptRunner r;
        std::string error;
        EXPECT_FALSE(r.Load(json::parse(c.script), error)) << c.script;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.script << " -> " << error;
        // Holds for the second case too, whose step 0 reads well before step 1 is refused.
        EXPECT_EQ(r.stepCount(), 0u);
    }
    TempFolder folder;
    // The JSON is cut off, so parsing fails and LoadFile has to put the file name into the error.
    folder.Write("s.json", "[{\"do\": ");
    ScriptRunner r;
    std::string error;
    EXPECT_FALSE(r.LoadFile(folder.At("s.json"), error));
    EXPECT_NE(error.find("s.json"), std::string::npos);
    EXPECT_FALSE(r.LoadFile(folder.At("none.json"), error));
    // These 5000 nested lists are balanced JSON; what refuses them is the nesting limit of 256.
    folder.Write("deep.json", std::string(5000, '[') + std::string(5000, ']'));
    EXPECT_FALSE(r.LoadFile(folder.At("deep.json"), error));
    EXPECT_NE(error.find("deep.json: lists and objects nested deeper than 256"), std::string::npos)
        << error;
}

// Counting frames from 0, the first wait covers frames 0 and 1. In frame 2 the tap, the axis and
// the start of the next wait all happen in one pass.
TEST_F(ScriptRunnerTest, StepsWaitThenFeedInputThatGameCodeSees) {
    ScriptRunner r;
    std::string error;
    ASSERT_TRUE(r.Load(json::parse(R"([
        {"do": "wait", "frames": 2},
        {"do": "key", "key": "Space", "action": "tap"},
        {"do": "axis", "name": "Horizontal", "value": 0.5},
        {"do": "wait", "seconds": 0.5},
        {"do": "axis", "name": "Horizontal", "clear": true},
        {"do": "log", "text": "done"}
    ])"),
                       error))
        << error;
    std::vector<int> jumpDown, jumpHeld;
    std::vector<float> axis;
    LogCapture log;
    // The script needs 33 frames: 2 of waiting, 30 with the axis held and one that clears it. The
    // limit of 40 leaves some room.
    for (int f = 0; f < 40 && !r.finished(); ++f) {
        Frame(r);
        jumpDown.push_back(Input::GetKeyDown(KeyCode::Space));
        jumpHeld.push_back(Input::GetKey(KeyCode::Space));
        axis.push_back(Input::GetAxisRaw("Horizontal"));
    }
    // The checks below read up to index 3; the assertion stops the test before a shorter list is
    // indexed.
    ASSERT_GE(jumpDown.size(), 4u);
    EXPECT_EQ(jumpDown[0] + jumpDown[1], 0);
    EXPECT_EQ(jumpDown[2], 1);  // pressed before the third frame
    EXPECT_EQ(jumpHeld[3], 0);  // released before the fourth
    EXPECT_EQ(std::count(jumpDown.begin(), jumpDown.end(), 1), 1);
    // Held for half a second of frames: 30 frames at 60 per second.
    EXPECT_EQ(std::count(axis.begin(), axis.end(), 0.5f), 30);
    EXPECT_EQ(axis.back(), 0.0f);
    EXPECT_TRUE(log.Contains("done"));
    EXPECT_EQ(r.failures(), 0);
}

// One script is played twice, first without a driver and then with one, so the failures that go
// away are due to the driver and to "Later" being created.
TEST_F(ScriptRunnerTest, UiStepsGoThroughTheDriverAndFailWithoutOne) {
    const json script = json::parse(R"([
        {"do": "press", "path": "Canvas/StartMenu/NewGame"},
        {"do": "type", "path": "Canvas/Create/Name", "text": "Hero_1"},
        {"do": "press", "path": "Missing"},
        {"do": "expect", "object": "Nobody"},
        {"do": "waitFor", "object": "Later", "timeout": 0.1}
    ])");
    {
        ScriptRunner r;
        std::string error;
        ASSERT_TRUE(r.Load(script, error));
        LogCapture log;
        for (int f = 0; f < 20 && !r.finished(); ++f)
            Frame(r);
        EXPECT_TRUE(r.finished());
        // Both presses and the type lack a driver, "Nobody" isn't there, and "Later" runs out its
        // 0.1 s after about six frames: 5 failures.
        EXPECT_EQ(r.failures(), 5);
        EXPECT_TRUE(log.Contains("not available yet"));
    }
    auto ui = std::make_shared<RecordingUi>();
    ScriptRunner::SetUiDriver(ui);
    ScriptRunner r;
    std::string error;
    ASSERT_TRUE(r.Load(script, error));
    LogCapture log;
    int frames = 0;
    for (; frames < 20 && !r.finished(); ++frames) {
        // Three frames have passed, about 0.05 s, so the object comes within the 0.1 s limit and
        // the waitFor succeeds.
        if (frames == 3) GameObject::Create("Later");
        Frame(r);
    }
    EXPECT_EQ(ui->calls,
              (std::vector<std::string>{"press Canvas/StartMenu/NewGame",
                                        "type Canvas/Create/Name=Hero_1", "press Missing"}));
    EXPECT_EQ(r.failures(), 2);  // the missing element and the expectation
    EXPECT_TRUE(log.Contains("no element 'Missing'"));
    EXPECT_TRUE(log.Contains("step 3"));
}

TEST_F(ScriptRunnerTest, ExpectCanCheckWhereAnObjectIs) {
    // With the object at z 10, the first step is 0.4 off with 0.5 allowed and holds; the second is
    // 1 off with no "within" given and fails; the third fails for want of an object.
    GameObject::Create("Runner")->transform()->SetPosition({0, 1, 10});
    ScriptRunner r;
    std::string error;
    ASSERT_TRUE(r.Load(json::parse(R"([
        {"do": "expect", "object": "Runner", "position": [0, 1, 10.4], "within": 0.5},
        {"do": "expect", "object": "Runner", "position": [0, 1, 11]},
        {"do": "expect", "object": "Nobody", "position": [0, 0, 0]}
    ])"),
                       error));
    LogCapture log;
    for (int f = 0; f < 5 && !r.finished(); ++f)
        Frame(r);
    EXPECT_EQ(r.failures(), 2);
    EXPECT_TRUE(log.Contains("step 1"));
    EXPECT_TRUE(log.Contains("it is at (0, 1, 10)"));
}

TEST_F(ScriptRunnerTest, ExpectChecksThatObjectsAreGoneAndReadsFieldsThroughReflection) {
    auto* counter = GameObject::Create("Hero")->AddComponent<Counter>();
    counter->count = 3;
    counter->speed = 1.5f;
    counter->label = "ready";
    // Exists without a Counter, so that a missing component and a missing object can be told apart
    // in the messages.
    GameObject::Create("Plain");
    ScriptRunner r;
    std::string error;
    // Steps 0 to 4 hold and the other six fail. "atLeast" 3 with "atMost" 3 passes on a count of
    // 3, so both bounds are inclusive.
    ASSERT_TRUE(r.Load(json::parse(R"([
        {"do": "expect", "object": "Wolf", "absent": true},
        {"do": "expect", "object": "Hero", "component": "Counter", "field": "count", "equals": 3},
        {"do": "expect", "object": "Hero", "component": "Counter", "field": "count",
         "atLeast": 3, "atMost": 3},
        {"do": "expect", "object": "Hero", "component": "Counter", "field": "speed", "equals": 1.5},
        {"do": "expect", "object": "Hero", "component": "Counter", "field": "label",
         "equals": "ready"},
        {"do": "expect", "object": "Hero", "absent": true},
        {"do": "expect", "object": "Hero", "component": "Counter", "field": "count", "atLeast": 4},
        {"do": "expect", "object": "Hero", "component": "Counter", "field": "count", "atMost": 2},
        {"do": "expect", "object": "Hero", "component": "Counter", "field": "label", "equals": "x"},
        {"do": "expect", "object": "Plain", "component": "Counter", "field": "count", "equals": 0},
        {"do": "expect", "object": "Nobody", "component": "Counter", "field": "count", "equals": 0}
    ])"),
                       error))
        << error;
    LogCapture log;
    // One frame is enough, as expect steps take no time and the eleven run in a single pass.
    Frame(r);
    EXPECT_TRUE(r.finished());
    EXPECT_EQ(r.failures(), 6);  // steps 5 to 10
    EXPECT_TRUE(log.Contains("Script step 5: expected 'Hero' to be gone"));
    EXPECT_TRUE(log.Contains("Counter.count to be at least 4, it is 3"));
    EXPECT_TRUE(log.Contains("Counter.count to be at most 2, it is 3"));
    EXPECT_TRUE(log.Contains("Counter.label to be \"x\", it is \"ready\""));
    EXPECT_TRUE(log.Contains("expected 'Plain' to have a Counter"));
    EXPECT_TRUE(log.Contains("expected 'Nobody' to exist"));
    EXPECT_FALSE(log.Contains("Script step 4"));
}

TEST_F(ScriptRunnerTest, SendCallsAMethodByNameOnAnObject) {
    auto* counter = GameObject::Create("Hero")->AddComponent<Counter>();
    ScriptRunner r;
    std::string error;
    ASSERT_TRUE(r.Load(json::parse(R"([
        {"do": "send", "object": "Hero", "message": "Bump"},
        {"do": "send", "object": "Hero", "message": "Unanswered"},
        {"do": "send", "object": "Nobody", "message": "Bump"}
    ])"),
                       error))
        << error;
    LogCapture log;
    Frame(r);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(r.failures(), 1);  // a message nobody answers is no error
    EXPECT_TRUE(log.Contains("send: there is no object 'Nobody'"));
}

TEST_F(ScriptRunnerTest, QuitEndsTheRunAndTheScript) {
    ScriptRunner r;
    std::string error;
    ASSERT_TRUE(r.Load(json::parse(R"([{"do": "wait", "frames": 1}, {"do": "quit"},
                                       {"do": "log", "text": "after the end"}])"),
                       error));
    LogCapture log;
    // The first frame only starts the wait, so the script is still at step 0.
    Frame(r);
    EXPECT_FALSE(Application::isQuitting());
    EXPECT_EQ(r.currentStep(), "step 0 (wait)");
    // In the second frame the wait ends and quit runs in the same pass.
    Frame(r);
    EXPECT_TRUE(Application::isQuitting());
    EXPECT_TRUE(r.finished());
    EXPECT_EQ(r.currentStep(), "");
    // One more frame, to show that the log step stays skipped after the end.
    Frame(r);
    EXPECT_FALSE(log.Contains("after the end"));
}

}  // namespace
}  // namespace engine
