/*
 * Checks when a coroutine started on a behaviour runs, waits, ends or is stopped. The fixture
 * gives each test a new host object with a Routines component; the test starts a coroutine on it,
 * moves the engine on with Step or StepFrames, and reads the component's log. Entries stand in the
 * order the coroutine bodies reached them, so a count shows how often a body resumed and a
 * whole-log comparison shows the order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/LogCapture.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

class Routines : public Behaviour {
public:
    std::vector<std::string> log;
    bool flag = false;

    Coroutine Ticker() {
        // Has no end of its own, so a finished handle in these tests can only mean that something
        // stopped it.
        for (;;) {
            log.push_back("tick");
            co_await NextFrame{};
        }
    }
    Coroutine Sleeper(float seconds) {
        log.push_back("sleep");
        co_await WaitForSeconds(seconds);
        log.push_back("woke");
    }
    Coroutine Inner() {
        log.push_back("inner-start");
        co_await NextFrame{};
        log.push_back("inner-end");
    }
    Coroutine Outer() {
        log.push_back("outer-start");
        // Awaits the coroutine object itself, with no StartCoroutine call for the inner one.
        co_await Inner();
        log.push_back("outer-end");
    }
    Coroutine Waiter() {
        // Captures this rather than the value of flag, so a change made after the routine started
        // is seen.
        co_await WaitUntil([this] { return flag; });
        log.push_back("flag");
    }
    Coroutine Failing() {
        // Waits first so that the throw comes from a later frame's resume and not from inside
        // StartCoroutine.
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
    Coroutine EndOfFrame() {
        co_await WaitForEndOfFrame{};
        log.push_back("eof");
    }
    Coroutine Fixed() {
        co_await WaitForFixedUpdate{};
        log.push_back("fixed");
    }
};

class CoroutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        go = GameObject::Create("host");
        r = go->AddComponent<Routines>();
    }
    size_t Count(const std::string& s) const { return std::count(r->log.begin(), r->log.end(), s); }

    GameObject* go = nullptr;
    Routines* r = nullptr;
};

TEST_F(CoroutineTest, RunsAtOnceUpToFirstWaitThenOncePerFrame) {
    r->StartCoroutine(r->Ticker());
    // The first tick is logged inside StartCoroutine, before any frame; three frames then make 1 +
    // 3 = 4.
    EXPECT_EQ(Count("tick"), 1u);
    Runtime::Get().StepFrames(3, 0.01f);
    EXPECT_EQ(Count("tick"), 4u);
}

TEST_F(CoroutineTest, StopsWhenObjectIsDeactivatedAndDoesNotResumeOnReactivation) {
    auto h = r->StartCoroutine(r->Ticker());
    Runtime::Get().Step(0.01f);
    go->SetActive(false);
    Runtime::Get().StepFrames(3, 0.01f);
    go->SetActive(true);
    Runtime::Get().StepFrames(3, 0.01f);
    // One tick at the start and one from the single step; the six frames after deactivation add
    // none.
    EXPECT_EQ(Count("tick"), 2u);
    EXPECT_TRUE(h.finished());
}

TEST_F(CoroutineTest, KeepsRunningWhileBehaviourIsDisabled) {
    r->StartCoroutine(r->Ticker());
    // Disables the behaviour only; its object stays active, so the ticks go on: 1 + 2 = 3.
    r->SetEnabled(false);
    Runtime::Get().StepFrames(2, 0.01f);
    EXPECT_EQ(Count("tick"), 3u);
}

TEST_F(CoroutineTest, StopsWhenObjectIsDestroyed) {
    auto h = r->StartCoroutine(r->Ticker());
    Object::Destroy(go);
    Runtime::Get().StepFrames(3, 0.01f);
    EXPECT_TRUE(h.finished());
}

TEST_F(CoroutineTest, StopCoroutineAndStopAll) {
    auto a = r->StartCoroutine(r->Ticker());
    r->StartCoroutine(r->Sleeper(0.05f));
    r->StopCoroutine(a);
    Runtime::Get().StepFrames(2, 0.01f);
    EXPECT_EQ(Count("tick"), 1u);
    // Only 0.02 s of the 0.05 s wait has passed here, so the sleeper is still pending. The next
    // ten frames would carry it past its end if it had not been stopped.
    r->StopAllCoroutines();
    Runtime::Get().StepFrames(10, 0.01f);
    EXPECT_EQ(Count("woke"), 0u);
}

TEST_F(CoroutineTest, WaitForSecondsUsesScaledTime) {
    r->StartCoroutine(r->Sleeper(0.1f));
    // Nine frames give 0.09 s, short of 0.1 s; the tenth completes the wait.
    Runtime::Get().StepFrames(9, 0.01f);
    EXPECT_EQ(Count("woke"), 0u);
    Runtime::Get().StepFrames(1, 0.01f);
    EXPECT_EQ(Count("woke"), 1u);

    // Frames still step at scale 0 but scaled time stands still, so the 0.01 s wait does not end
    // and the count keeps the first sleeper's 1.
    Time::timeScale = 0;
    r->StartCoroutine(r->Sleeper(0.01f));
    Runtime::Get().StepFrames(5, 0.01f);
    EXPECT_EQ(Count("woke"), 1u);
}

TEST_F(CoroutineTest, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    auto h = r->StartCoroutine(r->Outer());
    EXPECT_EQ(r->log, (std::vector<std::string>{"outer-start", "inner-start"}));
    // One frame is enough: the inner routine resumes and ends, and the outer one goes on in that
    // same frame.
    Runtime::Get().Step(0.01f);
    EXPECT_EQ(r->log,
              (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
    EXPECT_TRUE(h.finished());
}

TEST_F(CoroutineTest, WaitUntilChecksOncePerFrame) {
    r->StartCoroutine(r->Waiter());
    Runtime::Get().StepFrames(2, 0.01f);
    EXPECT_EQ(Count("flag"), 0u);
    r->flag = true;
    Runtime::Get().Step(0.01f);
    EXPECT_EQ(Count("flag"), 1u);
}

TEST_F(CoroutineTest, ExceptionEndsTheRoutineAndIsLogged) {
    // Has to exist before the routine throws, or the message would be logged with nothing
    // capturing it.
    LogCapture log;
    auto h = r->StartCoroutine(r->Failing());
    Runtime::Get().StepFrames(2, 0.01f);
    EXPECT_TRUE(h.finished());
    EXPECT_TRUE(log.Contains("routine failed"));
}

TEST_F(CoroutineTest, EndOfFrameAndFixedUpdateWaits) {
    r->StartCoroutine(r->EndOfFrame());
    r->StartCoroutine(r->Fixed());
    Runtime::Get().Step(0.001f);  // too short for a fixed step
    EXPECT_EQ(Count("eof"), 1u);
    EXPECT_EQ(Count("fixed"), 0u);
    // Game time is now 0.021 s, past the 0.02 s fixed step.
    Runtime::Get().Step(0.02f);
    EXPECT_EQ(Count("fixed"), 1u);
}

TEST_F(CoroutineTest, InactiveObjectCannotStartRoutine) {
    LogCapture log;
    go->SetActive(false);
    auto h = r->StartCoroutine(r->Ticker());
    // The handle is empty and the body has not run even up to its first wait.
    EXPECT_FALSE(h);
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_TRUE(r->log.empty());
}

TEST_F(CoroutineTest, AwaitingAnotherStartedRoutine) {
    struct Chain : Behaviour {
        std::vector<std::string>* log = nullptr;
        Coroutine Wait(CoroutineHandle other) {
            co_await other;
            log->push_back("after-other");
        }
    };
    auto* c = go->AddComponent<Chain>();
    // Both behaviours write to one log, so their relative order can be compared.
    c->log = &r->log;
    auto sleeper = r->StartCoroutine(r->Sleeper(0.05f));
    c->StartCoroutine(c->Wait(sleeper));
    Runtime::Get().StepFrames(10, 0.01f);
    // The expected entries are sleep, woke and after-other; the assert guards the indexing below.
    ASSERT_EQ(r->log.size(), 3u);
    EXPECT_EQ(r->log[1], "woke");
    EXPECT_EQ(r->log[2], "after-other");
}

}  // namespace
