/*
 * Exercises the two ways code here is called indirectly: by name, through messages and timed calls
 * on a component, and by subscription, through Event. Receiver publishes its handlers in
 * DeclareMessages and each handler only stores what it got, so a test sends or schedules, steps
 * the Runtime where time matters, and then reads the fields. LogCapture is created before the
 * calls whose log output a test checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/LogCapture.h"
#include "engine/scene/Event.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

class Receiver : public Behaviour {
public:
    int ticks = 0;
    int lastInt = 0;
    float lastFloat = 0;
    std::string lastText;
    std::array<int, 2> lastPair{};
    GameObject* lastObject = nullptr;

    void Tick() { ++ticks; }
    void TakeInt(int v) { lastInt = v; }
    void TakeFloat(float v) { lastFloat = v; }
    void TakeText(const std::string& v) { lastText = v; }
    void TakePair(std::array<int, 2> v) { lastPair = v; }
    void TakeObject(GameObject* v) { lastObject = v; }

protected:
    // The strings, not the C++ names, are what SendMessage and Invoke look up. Tests below rely on
    // "NobodyAnswersThis" and "Missing" staying absent here.
    void DeclareMessages(MessageTable& t) const override {
        t.On("Tick", &Receiver::Tick);
        t.On("TakeInt", &Receiver::TakeInt);
        t.On("TakeFloat", &Receiver::TakeFloat);
        t.On("TakeText", &Receiver::TakeText);
        t.On("TakePair", &Receiver::TakePair);
        t.On("TakeObject", &Receiver::TakeObject);
    }
};

class MessagesTest : public ::testing::Test {};

TEST_F(MessagesTest, SendMessageReachesEveryAnsweringComponentWithItsArgument) {
    auto* go = GameObject::Create("a");
    auto* a = go->AddComponent<Receiver>();
    auto* b = go->AddComponent<Receiver>();
    go->SendMessage("Tick");
    go->SendMessage("TakeInt", 7);
    go->SendMessage("TakeFloat", 2.5f);
    go->SendMessage("TakeText", std::string("hi"));
    go->SendMessage("TakePair", std::array<int, 2>{3, 4});
    // The argument travels as an Object* while the handler takes a GameObject*, so this covers the
    // step down to the derived type.
    go->SendMessage("TakeObject", static_cast<Object*>(go));
    // Both components have the same type and sit on one object; ticks of exactly 1 shows that
    // neither was skipped or called twice.
    for (Receiver* r : {a, b}) {
        EXPECT_EQ(r->ticks, 1);
        EXPECT_EQ(r->lastInt, 7);
        EXPECT_FLOAT_EQ(r->lastFloat, 2.5f);
        EXPECT_EQ(r->lastText, "hi");
        EXPECT_EQ(r->lastPair, (std::array<int, 2>{3, 4}));
        EXPECT_EQ(r->lastObject, go);
    }
}

TEST_F(MessagesTest, MessageWithoutReceiverIsNoError) {
    LogCapture log;
    auto* go = GameObject::Create("a");
    go->AddComponent<Receiver>();
    go->SendMessage("NobodyAnswersThis", 3);
    GameObject::Create("empty")->SendMessage("Tick");
    EXPECT_EQ(log.ErrorCount(), 0);
    EXPECT_EQ(log.WarningCount(), 0);
}

TEST_F(MessagesTest, WrongArgumentKindIsLoggedNotThrown) {
    LogCapture log;
    auto* go = GameObject::Create("a");
    auto* r = go->AddComponent<Receiver>();
    go->SendMessage("TakeInt", std::string("seven"));
    EXPECT_EQ(r->lastInt, 0);
    EXPECT_EQ(log.ErrorCount(), 1);
}

TEST_F(MessagesTest, InvokeAndInvokeRepeatingFollowGameTime) {
    auto* r = GameObject::Create("a")->AddComponent<Receiver>();
    r->Invoke("Tick", 0.1f);
    EXPECT_TRUE(r->IsInvoking("Tick"));
    // 9 frames of 0.01 s make 0.09 s, short of the 0.1 s delay. Two more make 0.11 s, which leaves
    // a frame of slack for float rounding around 0.10.
    Runtime::Get().StepFrames(9, 0.01f);
    EXPECT_EQ(r->ticks, 0);
    Runtime::Get().StepFrames(2, 0.01f);
    EXPECT_EQ(r->ticks, 1);
    EXPECT_FALSE(r->IsInvoking());

    r->InvokeRepeating("Tick", 1.0f, 1.0f);
    Runtime::Get().StepFrames(275, 0.02f);  // 5.5 s
    // Due at 1, 2, 3, 4 and 5 s, so 5 calls on top of the one from the first half. Stopping at 5.5
    // s keeps rounding away from a due time.
    EXPECT_EQ(r->ticks, 1 + 5);
    r->CancelInvoke("Tick");
    Runtime::Get().StepFrames(100, 0.02f);
    EXPECT_EQ(r->ticks, 6);
}

TEST_F(MessagesTest, InvokeStillRunsWhileDisabledButNotAfterDestroy) {
    auto* go = GameObject::Create("a");
    // A Ref, because the last check asks about the component after its object was destroyed, when
    // a raw pointer could not be tested.
    Ref<Receiver> r(go->AddComponent<Receiver>());
    r->InvokeRepeating("Tick", 0.0f, 0.05f);
    r->SetEnabled(false);
    Runtime::Get().StepFrames(10, 0.01f);
    const int seen = r->ticks;
    EXPECT_GE(seen, 2);
    Object::Destroy(go);
    Runtime::Get().StepFrames(20, 0.01f);
    EXPECT_FALSE(r);
}

TEST_F(MessagesTest, InvokeOfUnknownMethodIsAnError) {
    LogCapture log;
    auto* r = GameObject::Create("a")->AddComponent<Receiver>();
    r->Invoke("Missing", 0);
    Runtime::Get().Step(0.01f);
    EXPECT_TRUE(log.Contains("Missing"));
}

TEST_F(MessagesTest, EventRunsInOrderAndRemovesByIdentity) {
    struct Listener {
        std::vector<int>* out;
        int id;
        // The result shows both listener and argument: id 1 with 5 gives 105, while the lambda
        // pushes a bare 5.
        void On(int v) { out->push_back(id * 100 + v); }
    };
    std::vector<int> out;
    Listener l1{&out, 1}, l2{&out, 2};
    Event<int> e;
    e.Add(&l1, &Listener::On);
    // A lambda cannot be named again for removal, so the id from Add is its handle; member
    // functions are removed by object and method.
    const int lambda = e.Add([&](int v) { out.push_back(v); });
    e.Add(&l2, &Listener::On);
    e.Invoke(5);
    EXPECT_EQ(out, (std::vector<int>{105, 5, 205}));
    e.Remove(&l1, &Listener::On);
    e.Remove(lambda);
    out.clear();
    e.Invoke(6);
    EXPECT_EQ(out, (std::vector<int>{206}));
}

TEST_F(MessagesTest, ListenerMayRemoveItselfDuringInvoke) {
    Event<> e;
    int calls = 0;
    int id = 0;
    // id is captured by reference because Add returns it only after the lambda exists; a copy
    // would stay 0.
    id = e.Add([&] {
        ++calls;
        e.Remove(id);
    });
    e.Invoke();
    e.Invoke();
    EXPECT_EQ(calls, 1);
}

}  // namespace
