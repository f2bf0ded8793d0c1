#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "building/AOIManager.h"
#include "building/BaseAOIFinder.h"
#include "building/BaseCondition.h"
#include "building/BaseSocket.h"
#include "building/EdCallbacksManager.h"
#include "building/ThreadManager.h"
#include "building/tests/BuildingFixture.h"
#include "engine/base/LogCapture.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace {

// Counts what reaches it, so tests see which evaluations are delivered.
class CountingTarget : public BaseAOITarget {
public:
    int delivered = 0;
    void HandleAOI(BaseAOIFinder* finder, bool isInRange) override {
        ++delivered;
        BaseAOITarget::HandleAOI(finder, isInRange);
    }
    bool InZone(const Vector3& finderPos, float radius) const override {
        return Vector3::Distance(transform()->position(), finderPos) <= radius;
    }
};

class AreaOfInterestTest : public BuildingFixture {
protected:
    void SetUp() override {
        BuildingFixture::SetUp();
        EdSettings::instance().EdThreadingEnabled = false;
        EdCallbacksManager::CreateAndInitialize();
    }
    static BaseAOIFinder* Finder(const Vector3& at, float radius = 20) {
        GameObject* go = GameObject::Create("Finder");
        go->transform()->SetPosition(at);
        auto* f = go->AddComponent<BaseAOIFinder>();
        f->radius = radius;
        return f;
    }
    static BaseBuilding* Foundation(const Vector3& at) {
        BaseBuilding* b =
            SpawnContent("Templates/Building/WoodenFoundation", at)->GetComponent<BaseBuilding>();
        b->PlaceBuilding();
        return b;
    }
    /// The evaluation is queued in one frame and drained in the next.
    static void Settle() {
        Frame();
        Frame();
    }
    struct Switches {
        bool sockets, conditions, colliders;
    };
    static Switches StateOf(const BaseBuilding& b) {
        Switches s{true, true, true};
        for (const auto& socket : b.sockets())
            s.sockets = s.sockets && socket->isActive();
        for (const auto& c : b.conditions())
            if (!c->DisableOnPlace()) s.conditions = s.conditions && c->gameObject()->activeSelf();
        for (const Collider* c : b.GetComponentsInChildren<Collider>(true))
            if (!c->GetComponent<BaseSocket>() && !c->GetComponent<BaseCondition>())
                s.colliders = s.colliders && c->enabled();
        return s;
    }
    static void ExpectOn(const BaseBuilding& b, bool on, const char* step) {
        const Switches s = StateOf(b);
        EXPECT_EQ(s.sockets, on) << step;
        EXPECT_EQ(s.conditions, on) << step;
        EXPECT_EQ(s.colliders, on) << step;
    }
};

// A one-part group at its own origin reaches 2 units; a finder of radius 20 switches
// it on within 22 units and off beyond. An occupied socket stays off throughout.
TEST_F(AreaOfInterestTest, AFinderSwitchesAGroupByDistance) {
    BaseBuilding* foundation = Foundation({10, 0, 0});
    BaseBuildingGroup* group = foundation->buildingGroup();
    BaseSocket* held = foundation->sockets()[0].get();
    held->SetIsOccupied(true);
    EXPECT_EQ(group->correctPosition(), Vector3(10, 0, 0));
    EXPECT_FLOAT_EQ(group->maxPointOnGroup, 2);

    BaseAOIFinder* finder = Finder({31.9f, 0, 0});
    Settle();
    EXPECT_TRUE(group->inRange);
    EXPECT_TRUE(StateOf(*foundation).colliders);
    finder->transform()->SetPosition({32.5f, 0, 0});
    finder->oldPos = {-100, 0, 0};  // count it as moved
    Settle();
    EXPECT_FALSE(group->inRange);
    ExpectOn(*foundation, false, "out of range");
    finder->transform()->SetPosition({12, 0, 0});
    Settle();
    EXPECT_TRUE(group->inRange);
    EXPECT_TRUE(StateOf(*foundation).colliders);
    EXPECT_TRUE(StateOf(*foundation).conditions);
    EXPECT_FALSE(held->isActive());
    held->SetIsOccupied(false);
    ExpectOn(*foundation, true, "back in range");
}

// A second finder far away does not switch off a group the first one stands next to.
TEST_F(AreaOfInterestTest, WithSeveralFindersAGroupIsInRangeWhileAnyReachesIt) {
    BaseBuilding* foundation = Foundation(Vector3::zero);
    BaseAOIFinder* near = Finder({5, 0, 0});
    Settle();
    BaseAOIFinder* far = Finder({200, 0, 0});
    Settle();
    EXPECT_TRUE(foundation->buildingGroup()->inRange);
    ExpectOn(*foundation, true, "one finder near");
    near->transform()->SetPosition({-200, 0, 0});
    Settle();
    ExpectOn(*foundation, false, "both far");
    far->transform()->SetPosition({0, 0, 15});
    Settle();
    ExpectOn(*foundation, true, "the other came near");
}

// Per building, each member follows its own distance to the nearest finder, and a
// member exactly at the radius is on.
TEST_F(AreaOfInterestTest, PerBuildingEachMemberFollowsItsOwnDistance) {
    EdSettings::instance().EdAOICalculationMethod = EdAOIMethod::PerBuilding;
    BaseBuilding* a = Foundation(Vector3::zero);
    BaseBuilding* b = Foundation({40, 0, 0});
    b->SetBuildingGroup(nullptr);
    a->buildingGroup()->AddBuilding(b);
    Finder({-20, 0, 0});
    Settle();
    ExpectOn(*a, true, "exactly at the radius");
    ExpectOn(*b, false, "60 units away");
    EXPECT_TRUE(a->buildingGroup()->inRange);
}

// Unchanged results are delivered only per building; a finder evaluates once it has
// moved more than 2 units since it last did.
TEST_F(AreaOfInterestTest, WhatIsDeliveredAndWhenAFinderEvaluates) {
    for (const EdAOIMethod method : {EdAOIMethod::PerGroup, EdAOIMethod::PerBuilding}) {
        Clean();
        EdSettings::instance().EdThreadingEnabled = false;
        EdSettings::instance().EdAOICalculationMethod = method;
        EdCallbacksManager::CreateAndInitialize();
        GameObject* go = GameObject::Create("Target");
        auto* target = go->AddComponent<CountingTarget>();
        BaseAOIFinder* finder = Finder({50, 0, 0});
        Settle();
        finder->transform()->SetPosition({60, 0, 0});
        Settle();
        EXPECT_EQ(target->delivered, method == EdAOIMethod::PerGroup ? 1 : 2);
    }
    BaseAOIFinder* finder = Finder({10, 0, 0});
    Frame();
    const Vector3 first = finder->oldPos;
    for (const float step : {1.5f, 1.5f}) {
        finder->transform()->Translate({step, 0, 0});
        Frame();
    }
    EXPECT_EQ(first, Vector3(10, 0, 0));
    EXPECT_EQ(finder->oldPos, Vector3(13, 0, 0)) << "1.5 then 3 units from the last";
    finder->transform()->Translate({2, 0, 0});
    Frame();
    EXPECT_EQ(finder->oldPos, Vector3(13, 0, 0)) << "exactly 2 does not count";
}

// With the default settings the evaluation waits for a worker nothing starts: no group
// is ever switched.
TEST_F(AreaOfInterestTest, WithThreadingOnTheGroupsStaySwitchedOn) {
    EdSettings::instance().EdThreadingEnabled = true;
    BaseBuilding* foundation = Foundation(Vector3::zero);
    Finder({500, 0, 0});
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_TRUE(foundation->buildingGroup()->inRange);
    ExpectOn(*foundation, true, "threading on");
    EXPECT_EQ(ThreadManager::EdifexThreadActionCount(), 1u);
    EXPECT_EQ(ThreadManager::MainThreadQueuedActionCount(), 0u);
}

// The main-thread queue runs first in, first out, tasks queued meanwhile included; a
// task that fails is reported and the rest still run. There is one manager.
TEST_F(AreaOfInterestTest, TheMainThreadQueueRunsEverythingQueuedInOneCall) {
    std::vector<int> ran;
    ThreadManager::RunOnMainThread(std::make_shared<ThreadTask<>>([&] {
        ran.push_back(1);
        ThreadManager::RunOnMainThread(
            std::make_shared<ThreadTask<int>>([&](int n) { ran.push_back(n); }, 3));
    }));
    ThreadManager::RunOnMainThread(
        std::make_shared<ThreadTask<>>([] { throw std::runtime_error("broken task"); }));
    ThreadManager::RunOnMainThread(std::make_shared<ThreadTask<>>([&] { ran.push_back(2); }));
    LogCapture log;
    ThreadManager::MainThread();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(log.Contains("broken task"));
    EXPECT_EQ(ThreadManager::MainThreadQueuedActionCount(), 0u);

    EdCallbacksManager::CreateAndInitialize();
    EXPECT_EQ(FindObjectsOfType<EdCallbacksManager>().size(), 1u);
    EXPECT_EQ(EdCallbacksManager::instance()->gameObject()->name(), "EdifexCallbacksManager");
}

}  // namespace
