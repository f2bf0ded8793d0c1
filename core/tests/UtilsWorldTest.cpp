/*
 * Runs the helpers that need a live world: casts that ignore an object tree, collider distances,
 * navigation sampling and touch pinches. The tests place boxes or feed touches through InputFeed,
 * then compare what the helper returns. The pinch test must step the runtime after feeding,
 * because touches are read per frame.
 */
#include <gtest/gtest.h>

#include "core/Utils.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Runtime.h"

using namespace engine;
using RolvexUtils::Utils;

namespace {

class UtilsWorldTest : public ::testing::Test {
protected:
    // The collider keeps its default unit size, so an unscaled box reaches 0.5 to each side of its
    // position.
    static GameObject* Box(const char* name, Vector3 position, int layer) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->SetLayer(layer);
        go->AddComponent<BoxCollider>();
        return go;
    }
};

TEST_F(UtilsWorldTest, CastsWithoutSkipTheIgnoredTreeAndRestoreLayers) {
    // Caster and hand both stand on the ray's way to the wall, on different layers so that a
    // mixed-up restore shows. The sleeve is inactive, and its layer must come out unchanged as
    // well.
    GameObject* caster = Box("caster", {0, 0, 0}, 8);
    GameObject* hand = Box("hand", {0, 0, 2}, 9);
    hand->transform()->SetParent(caster->transform());
    GameObject* sleeve = GameObject::Create("sleeve");
    sleeve->transform()->SetParent(hand->transform());
    sleeve->SetLayer(10);
    sleeve->SetActive(false);
    Box("wall", {0, 0, 6}, 0);

    RaycastHit hit;
    ASSERT_TRUE(Utils::RaycastWithout({0, 0, -3}, Vector3::forward, hit, 50, caster,
                                      LayerMask::kDefaultRaycastLayers));
    EXPECT_EQ(hit.collider->gameObject()->name(), "wall");
    ASSERT_TRUE(Utils::SphereCastWithout({0, 0, -3}, 0.2f, Vector3::forward, hit, 50, caster,
                                         LayerMask::kDefaultRaycastLayers));
    EXPECT_EQ(hit.collider->gameObject()->name(), "wall");
    ASSERT_TRUE(Utils::LinecastWithout({0, 0, -3}, {0, 0, 10}, hit, caster,
                                       LayerMask::kDefaultRaycastLayers));
    EXPECT_EQ(hit.collider->gameObject()->name(), "wall");

    EXPECT_EQ(caster->layer(), 8);
    EXPECT_EQ(hand->layer(), 9);
    EXPECT_EQ(sleeve->layer(), 10);
    // Without the ignore rule the caster itself is in the way.
    ASSERT_TRUE(Physics::Raycast({0, 0, -3}, Vector3::forward, hit, 50));
    EXPECT_EQ(hit.collider->gameObject()->name(), "caster");
}

TEST_F(UtilsWorldTest, ClosestDistanceBetweenColliders) {
    auto* a = Box("a", {0, 0, 0}, 0)->GetComponent<Collider>();
    auto* b = Box("b", {3, 0, 0}, 0)->GetComponent<Collider>();
    auto* c = Box("c", {0.5f, 0, 0}, 0)->GetComponent<Collider>();
    // Box a ends at x = 0.5 and b starts at 2.5, which leaves a gap of 2. Box c overlaps a, and an
    // overlap counts as exactly 0.
    EXPECT_NEAR(Utils::ClosestDistance(a, b), 2.0f, 1e-4f);
    EXPECT_EQ(Utils::ClosestDistance(a, c), 0.0f);
}

TEST_F(UtilsWorldTest, NavMeshPointsFallBackToTheGivenPosition) {
    // No navigation data at all: nothing to sample.
    const Vector3 here(4, 1, -2);
    EXPECT_EQ(Utils::RandomUnitCircleOnNavMesh(here, 5), here);
    EXPECT_EQ(Utils::ReachableRandomUnitCircleOnNavMesh(here, 5, 0), here);
    EXPECT_EQ(Utils::ReachableRandomUnitCircleOnNavMesh(here, 5, 3), here);
}

TEST_F(UtilsWorldTest, PinchNeedsExactlyTwoTouches) {
    InputFeed::BeginTouch(0, {100, 100});
    Runtime::Get().Step(0.02f);
    EXPECT_EQ(Utils::GetPinch(), 0.0f);
    InputFeed::BeginTouch(1, {200, 100});
    Runtime::Get().Step(0.02f);
    // The touches go from 100 to 120 apart within one frame, so the pinch is 20. The step before
    // this one gave both touches a previous position to compare with.
    InputFeed::MoveTouch(1, {220, 100});
    Runtime::Get().Step(0.02f);
    EXPECT_NEAR(Utils::GetPinch(), 20.0f, 1e-4f);
    InputFeed::BeginTouch(2, {300, 300});
    Runtime::Get().Step(0.02f);
    EXPECT_EQ(Utils::GetPinch(), 0.0f);
}

}  // namespace
