/*
 * Walks navigation agents over a small surface and checks where they end up and what they report
 * on the way. The fixture builds a square with a wall for each test, and agents are placed on it,
 * given a destination and moved by stepping the runtime frame by frame. Some expectations come
 * straight after a call and others after a step, and that difference is part of what is tested: a
 * destination leaves the path pending at once, while walking needs frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/LogCapture.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/tests/NavigationTestUtil.h"
#include "engine/scene/Runtime.h"

using namespace engine;
using namespace navtest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class NavMeshAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 20 m square with a wall across the middle: x -0.5..0.5, z -4..4, 2 m high.
        data = AddBuilt({Ground(-10, -10, 10, 10), Box({0, 1, 0}, {1, 2, 8})});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can
        // dereference data freely.
        ASSERT_TRUE(data);
    }

    // The position is set before the component is added, because tests expect isOnNavMesh to be
    // right without a step in between.
    NavMeshAgent* Spawn(const Vector3& at) {
        GameObject* go = GameObject::Create("Agent");
        go->transform()->SetPosition(at);
        return go->AddComponent<NavMeshAgent>();
    }

    /// Steps until the agent stands still at the end of its path; false on time-out.
    static bool WalkUntilStopped(NavMeshAgent* agent, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            Runtime::Get().Step(kFrame);
            // A pending path reports an infinite distance and a reset one reports 0, so distance
            // alone can't prove arrival. The default 1200 frames give the agent 20 simulated
            // seconds.
            if (!agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance &&
                agent->velocity() == Vector3::zero)
                return true;
        }
        return false;
    }

    // Held here so that a test can add the same surface again after removing it.
    std::shared_ptr<NavMeshData> data;
};

TEST_F(NavMeshAgentTest, WalksAroundTheWallToADestinationBehindIt) {
    NavMeshAgent* agent = Spawn({-6, 0, 0});
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_EQ(agent->remainingDistance(), Math::Infinity);

    float widest = 0.0f;
    bool crossedWall = false;
    for (int i = 0; i < 1200 && !(agent->hasPath() && agent->remainingDistance() < 1e-3f); ++i) {
        Runtime::Get().Step(kFrame);
        Vector3 p = agent->transform()->position();
        widest = std::max(widest, std::fabs(p.z));
        // The straight line runs along z = 0 through the wall, so a valid route has to pass an end
        // at z = 4 or z = -4. That is why widest must exceed 4.
        if (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 4.0f) crossedWall = true;
        EXPECT_LE(agent->velocity().magnitude(), agent->speed + 1e-3f);
    }
    Vector3 end = agent->transform()->position();
    EXPECT_NEAR(end.x, 6.0f, 0.05f);
    EXPECT_NEAR(end.z, 0.0f, 0.05f);
    EXPECT_FALSE(crossedWall);
    EXPECT_GT(widest, 4.0f);
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    // The agent is already at its target, so ten frames only have to bring its velocity to zero.
    EXPECT_TRUE(WalkUntilStopped(agent, 10));
    // It turned to face where it was going.
    EXPECT_GT(agent->transform()->forward().x, 0.5f);
}

TEST_F(NavMeshAgentTest, StopsAtTheStoppingDistanceAndHoldsWhenStopped) {
    NavMeshAgent* agent = Spawn({-6, 0, -7});
    agent->stoppingDistance = 2.0f;
    agent->SetDestination({6, 0, -7});
    ASSERT_TRUE(WalkUntilStopped(agent));
    // Destination x = 6 less the stopping distance of 2 gives 4.
    EXPECT_NEAR(agent->transform()->position().x, 4.0f, 0.05f);
    EXPECT_TRUE(agent->hasPath());

    agent->stoppingDistance = 0.0f;
    // With the stopping distance at 0 the kept path has 2 m left to walk, so only isStopped holds
    // the agent during this second.
    agent->isStopped = true;
    Runtime::Get().StepFrames(60, kFrame);
    EXPECT_NEAR(agent->transform()->position().x, 4.0f, 0.05f);
    agent->isStopped = false;
    ASSERT_TRUE(WalkUntilStopped(agent));
    EXPECT_NEAR(agent->transform()->position().x, 6.0f, 0.05f);

    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
}

TEST_F(NavMeshAgentTest, PathFindingBudgetKeepsSomeAgentsWaiting) {
    NavMesh::pathfindingIterationsPerFrame = 10;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 20; ++i) {
        // The rows run from z = -7 to 6.3; those for i = 5 to 15 (z = -3.5 to 3.5) face the wall.
        NavMeshAgent* a = Spawn({-8, 0, -7.0f + 0.7f * static_cast<float>(i)});
        ASSERT_TRUE(a->SetDestination({8, 0, a->transform()->position().z}));
        agents.push_back(a);
    }
    Runtime::Get().Step(kFrame);
    int pending = 0;
    for (auto* a : agents)
        pending += a->pathPending() ? 1 : 0;
    // More than 10 of 20 still waiting means at most nine paths finished in the first step; the
    // next check requires at least one.
    EXPECT_GT(pending, 10);
    EXPECT_LT(pending, 20);

    for (int frame = 0; frame < 200 && pending > 0; ++frame) {
        Runtime::Get().Step(kFrame);
        pending = 0;
        for (auto* a : agents)
            pending += a->pathPending() ? 1 : 0;
    }
    EXPECT_EQ(pending, 0);
    for (auto* a : agents)
        EXPECT_TRUE(a->hasPath());
}

TEST_F(NavMeshAgentTest, WarpPlacementAndOffMeshErrors) {
    NavMeshAgent* agent = Spawn({50, 0, 50});
    EXPECT_FALSE(agent->isOnNavMesh());
    {
        LogCapture log;
        EXPECT_FALSE(agent->SetDestination({0, 0, 0}));
        EXPECT_TRUE(log.Contains("placed on a NavMesh"));
    }
    EXPECT_TRUE(agent->Warp({-5, 0.3f, 5}));
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->transform()->position().y, 0.0f, 0.1f);
    EXPECT_FALSE(agent->SetDestination({60, 0, 60}));  // no surface near the target

    // Moving the object across the wall is a jump, not a walk into the wall.
    agent->transform()->SetPosition({5, 0, -2});
    // From (-5, 5) to (5, -2) the straight line meets x = 0 at z = 1.5, inside the wall, so
    // walking there directly would be blocked.
    Runtime::Get().Step(kFrame);
    EXPECT_NEAR(agent->nextPosition().x, 5.0f, 0.05f);
    EXPECT_NEAR(agent->nextPosition().z, -2.0f, 0.05f);

    // Removing the surface leaves the agent off it; adding it back seats it again.
    NavMesh::RemoveAllNavMeshData();
    EXPECT_FALSE(agent->isOnNavMesh());
    NavMesh::AddNavMeshData(data);
    Runtime::Get().Step(kFrame);
    EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(NavMeshAgentTest, KeepsWalkingAfterItsSurfaceIsRebuilt) {
    NavMeshAgent* agent = Spawn({-6, 0, -7});
    agent->SetDestination({6, 0, -7});
    Runtime::Get().StepFrames(30, kFrame);
    ASSERT_TRUE(NavMeshBuilder::UpdateNavMeshData(*data, {}, {Ground(-10, -10, 10, 10)}, Bounds()));
    // The rebuild takes the agent off the surface at once but keeps its destination: the path is
    // pending again, and the walk finishes without a second SetDestination.
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->pathPending());
    ASSERT_TRUE(WalkUntilStopped(agent));
    EXPECT_NEAR(agent->transform()->position().x, 6.0f, 0.05f);
}

TEST_F(NavMeshAgentTest, CopiesKeepTheirSettingsAndStandOnTheSurface) {
    NavMeshAgent* original = Spawn({-6, 0, -7});
    original->speed = 7.0f;
    original->stoppingDistance = 1.5f;
    original->areaMask = 1;
    GameObject* copy =
        Object::Instantiate(original->gameObject(), Vector3(6, 0, 7), Quaternion::identity);
    auto* agent = copy->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->speed, 7.0f);
    EXPECT_EQ(agent->stoppingDistance, 1.5f);
    EXPECT_EQ(agent->areaMask, 1);
    // No step has run since the copy was made, so it must find the surface at its own position
    // while being instantiated.
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->nextPosition().x, 6.0f, 1e-3f);
    EXPECT_FALSE(original->hasPath());
}

}  // namespace
