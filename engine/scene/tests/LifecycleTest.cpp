/*
 * Checks which hooks the runtime calls on behaviours, in what order and on which frame. Recorder
 * appends its label and the hook's name to the shared calls list; the tests set up objects,
 * usually clear the list, step the runtime and compare what was added. Some hooks run at once
 * inside AddComponent, SetActive or SetEnabled, while Start and the update hooks wait for a step,
 * so where the list is cleared decides what a test sees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/LogCapture.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

std::vector<std::string> calls;

class Recorder : public Behaviour {
public:
    // Awake and OnEnable already run inside AddComponent, before a test can set the label, so they
    // are recorded under "r" on an active object.
    std::string label = "r";

protected:
    void Awake() override { calls.push_back(label + ".Awake"); }
    void OnEnable() override { calls.push_back(label + ".OnEnable"); }
    void Start() override { calls.push_back(label + ".Start"); }
    void FixedUpdate() override { calls.push_back(label + ".FixedUpdate"); }
    void Update() override { calls.push_back(label + ".Update"); }
    void LateUpdate() override { calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(label + ".OnDestroy"); }
};

class Thrower : public Behaviour {
protected:
    void Update() override { throw std::runtime_error("boom in Update"); }
};

class Counter : public Behaviour {
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
};

TEST_F(LifecycleTest, AwakeAndOnEnableRunAtAddStartBeforeFirstUpdate) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    calls.clear();
    // A frame of 0.02 s holds one fixed step, so FixedUpdate shows up between Start and Update.
    Runtime::Get().Step(0.02f);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "r.Start");
    EXPECT_EQ(calls[1], "r.FixedUpdate");
    EXPECT_EQ(calls[2], "r.Update");
    EXPECT_EQ(calls.back(), "r.LateUpdate");
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivated) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    go->AddComponent<Recorder>();
    // A frame alone does not wake a component on an inactive object; activating it does, inside
    // the SetActive call.
    Runtime::Get().Step(0.02f);
    EXPECT_TRUE(calls.empty());
    go->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    go->SetActive(false);
    EXPECT_EQ(calls.back(), "r.OnDisable");
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoUpdateAndStartsWhenEnabled) {
    auto* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    // Disabled before its first frame, so Start has not run yet and is still owed when the
    // behaviour is enabled again.
    r->SetEnabled(false);
    calls.clear();
    Runtime::Get().Step(0.01f);
    EXPECT_TRUE(calls.empty());
    r->SetEnabled(true);
    Runtime::Get().Step(0.01f);
    ASSERT_GE(calls.size(), 3u);
    // OnEnable comes from the SetEnabled call itself, Start from the step after it.
    EXPECT_EQ(calls[0], "r.OnEnable");
    EXPECT_EQ(calls[1], "r.Start");
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenOnlyOnce) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    auto* r = child->AddComponent<Recorder>();
    r->label = "child";
    calls.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag stays on while its parent is off; the two states are kept apart.
    EXPECT_TRUE(child->activeSelf());
    child->SetActive(false);  // already inactive in the hierarchy: no second OnDisable
    EXPECT_EQ(calls, (std::vector<std::string>{"child.OnDisable"}));
    parent->SetActive(true);
    EXPECT_EQ(calls.size(), 1u);  // child still inactive by itself
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndHandlesReadNull) {
    auto* go = GameObject::Create("a");
    auto* child = GameObject::Create("child");
    child->transform()->SetParent(go->transform());
    Ref<GameObject> handle(go);
    Ref<GameObject> childHandle(child);
    // Refs to the object, its child and its component, since a single destroy has to clear all
    // three.
    Ref<Recorder> comp(go->AddComponent<Recorder>());
    calls.clear();

    Object::Destroy(go);
    EXPECT_TRUE(handle);  // still there until the frame ends
    Runtime::Get().Step(0.01f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(comp);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    ASSERT_GE(calls.size(), 2u);
    // Only the last two entries are checked, because the object is still live during this frame
    // and its update hooks may be recorded first.
    EXPECT_EQ(calls[calls.size() - 2], "r.OnDisable");
    EXPECT_EQ(calls.back(), "r.OnDestroy");
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsGameTime) {
    Ref<GameObject> go(GameObject::Create("a"));
    Object::Destroy(go.get(), 0.5f);
    Runtime::Get().StepFrames(20, 0.02f);  // 0.4 s
    EXPECT_TRUE(go);
    Runtime::Get().StepFrames(6, 0.02f);  // 0.52 s
    EXPECT_FALSE(go);
}

TEST_F(LifecycleTest, DestroyComponentLeavesObject) {
    auto* go = GameObject::Create("a");
    Ref<Counter> c(go->AddComponent<Counter>());
    // Removes the component alone and at once; the object stays alive, also through the next
    // frame.
    Object::DestroyImmediate(c.get());
    EXPECT_FALSE(c);
    EXPECT_EQ(go->GetComponent<Counter>(), nullptr);
    Runtime::Get().Step(0.01f);
    EXPECT_TRUE(go->alive());
}

TEST_F(LifecycleTest, ExceptionInOneUpdateDoesNotStopTheOthers) {
    LogCapture log;
    // Created before the counter, so in each frame the throw comes ahead of the update that must
    // still run.
    GameObject::Create("bad")->AddComponent<Thrower>();
    auto* after = GameObject::Create("good")->AddComponent<Counter>();
    Runtime::Get().StepFrames(3, 0.01f);
    EXPECT_EQ(after->updates, 3);
    EXPECT_GE(log.ErrorCount(), 3);
    EXPECT_TRUE(log.Contains("boom in Update"));
}

TEST_F(LifecycleTest, UpdatesRunInCreationOrder) {
    for (const char* n : {"1", "2", "3"})
        GameObject::Create(n)->AddComponent<Recorder>()->label = n;
    // Drops the Awake and OnEnable entries, which were recorded before the labels were set.
    calls.clear();
    Runtime::Get().Step(0.001f);  // no fixed step in so short a frame
    std::vector<std::string> updates;
    for (auto& c : calls) {
        // The dot matters: "1.LateUpdate" and "1.FixedUpdate" do not contain ".Update", so only
        // the plain updates are kept.
        if (c.find(".Update") != std::string::npos) updates.push_back(c);
    }
    EXPECT_EQ(updates, (std::vector<std::string>{"1.Update", "2.Update", "3.Update"}));
}

TEST_F(LifecycleTest, FixedStepsFollowGameTime) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    calls.clear();
    // One frame of 0.05 s holds two and a half fixed steps, so the remainder has to carry over to
    // the next frame for the total to reach 0.5 / 0.02 = 25.
    Runtime::Get().StepFrames(10, 0.05f);  // 0.5 s at 0.02 s per step
    const auto fixed = std::count(calls.begin(), calls.end(), "r.FixedUpdate");
    EXPECT_EQ(fixed, 25);
    // At scale 0 game time stands still, so no fixed step falls due, while Update still runs once
    // in each of the five frames.
    Time::timeScale = 0;
    calls.clear();
    Runtime::Get().StepFrames(5, 0.05f);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.FixedUpdate"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.Update"), 5);
}

}  // namespace

namespace {

// Changes one behaviour in its Update, on the frames it is told to.
class Switcher : public Behaviour {
public:
    Behaviour* target = nullptr;
    // A plain function pointer, so the lambdas in the case table must not capture; they get the
    // behaviour as an argument.
    void (*change)(Behaviour* target) = nullptr;
    int onFrame = -1;

protected:
    void Update() override {
        // The exact match makes the change happen on one frame only, and a Switcher without a
        // change does nothing.
        if (Time::frameCount == onFrame && change) change(target);
    }
};

}  // namespace

// The loop remembers which behaviours it calls between frames; a change made
// during a pass must still count for the behaviours after it in that pass.
TEST_F(LifecycleTest, ChangesDuringAPassCountForTheRestOfIt) {
    struct Case {
        const char* name;
        bool startEnabled;
        void (*change)(Behaviour*);
        // The list includes hooks fired directly by the change as well as those the loop calls
        // later in the frame.
        std::vector<std::string> expected;  // the target's calls on the frame of the change
    };
    // In the first three cases b must get neither Update nor LateUpdate after the change. In the
    // last one it gets both on the same frame, and no Start, because it had already started before
    // it was disabled.
    const Case cases[] = {
        {"disabled", true, [](Behaviour* b) { b->SetEnabled(false); }, {"b.OnDisable"}},
        {"object deactivated",
         true,
         [](Behaviour* b) { b->gameObject()->SetActive(false); },
         {"b.OnDisable"}},
        {"destroyed now",
         true,
         [](Behaviour* b) { Object::DestroyImmediate(b->gameObject()); },
         {"b.OnDisable", "b.OnDestroy"}},
        {"enabled again",
         false,
         [](Behaviour* b) { b->SetEnabled(true); },
         {"b.OnEnable", "b.Update", "b.LateUpdate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The switcher of the case before is still alive, so each case needs a reset runtime.
        Runtime::Get().Reset();
        // Created before b, so its Update runs first and the change falls in the middle of the
        // pass, ahead of b's turn.
        auto* switcher = GameObject::Create("switcher")->AddComponent<Switcher>();
        auto* b = GameObject::Create("b")->AddComponent<Recorder>();
        b->label = "b";
        Runtime::Get().StepFrames(2);  // both started, and the loop has settled
        if (!c.startEnabled) {
            b->SetEnabled(false);
            // Lets the loop run without b for two frames, so that enabling it again really changes
            // the set of behaviours it remembers.
            Runtime::Get().StepFrames(2);
        }
        switcher->target = b;
        switcher->change = c.change;
        // Names the frame that the single step below will run.
        switcher->onFrame = Time::frameCount + 1;
        // Cleared after the setup, so the OnDisable from preparing a case is not counted.
        calls.clear();
        Runtime::Get().Step(1.0f / 60.0f);
        // A frame of 1/60 s is shorter than the 0.02 s fixed step, so some frames hold a
        // FixedUpdate and others none. It is dropped so that the result does not depend on which
        // kind this frame is.
        std::erase_if(calls, [](const std::string& s) { return s == "b.FixedUpdate"; });
        EXPECT_EQ(calls, c.expected);
    }
}
