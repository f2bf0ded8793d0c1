/*
 * Checks that Runtime::Reset destroys the objects before it runs the reset hooks, and that it
 * restarts time and the random source. The hook registered here copies what it sees into
 * file-level variables, which the first test reads after its own Reset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

// What the reset hook below saw when it ran.
int objectsSeenByHook = -1;
bool destroyedBeforeHook = false;
bool destroyed = false;
int hookRuns = 0;

class Mortal : public Behaviour {
protected:
    void OnDestroy() override { destroyed = true; }
};

// The variable is there only so that its initialiser adds the hook before the tests run.
[[maybe_unused]] const bool registered = Runtime::AddResetHook("ResetTest", [] {
    ++hookRuns;
    objectsSeenByHook = static_cast<int>(Runtime::Get().AllObjects().size());
    destroyedBeforeHook = destroyed;
});

TEST(ResetTest, HooksRunOnceEveryObjectIsGone) {
    GameObject::Create("doomed")->AddComponent<Mortal>();
    Runtime::Get().StepFrames(3);
    // Cleared last, so that only the Reset below can set it.
    destroyed = false;
    const int runs = hookRuns;

    Runtime::Get().Reset();

    EXPECT_EQ(hookRuns, runs + 1);
    EXPECT_TRUE(destroyedBeforeHook);  // the object's own callbacks came first
    EXPECT_EQ(objectsSeenByHook, 0);
    const auto names = Runtime::ResetHookNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "ResetTest"), names.end());
}

TEST(ResetTest, TimeAndTheRandomSourceStartOver) {
    // Must be the first draw since the random source last started over, or the final comparison
    // fails.
    const uint32_t fresh = Random::Next();
    Runtime::Get().Reset();
    Random::InitState(99);
    Time::timeScale = 0.5f;
    Runtime::Get().StepFrames(5);

    Runtime::Get().Reset();

    EXPECT_EQ(Time::frameCount, 0);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(Time::time, 0.0f);
    EXPECT_EQ(Random::Next(), fresh);
}

}  // namespace
