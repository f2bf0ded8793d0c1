/*
 * Tests the conditions a building part carries: a part or terrain nearby, nothing solid in the
 * way, and the fall of a part whose support is removed. Most tests build a small scene from JSON
 * records, add a preview with one condition as its child, and ask that condition directly.
 * Overlaps and falling also need frames to run, because they depend on physics steps or on time.
 * Tests that loop over cases call Clean first in each round, so objects of one case cannot affect
 * the next and pointers into the old scene must not be kept.
 */
#include <gtest/gtest.h>

#include <memory>

#include "building/CheckForBuildingCondition.h"
#include "building/CheckForCollisionCondition.h"
#include "building/CheckForGroundCondition.h"
#include "building/CheckForTerrainCondition.h"
#include "building/tests/BuildingFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "world/ItemDrop.h"

using namespace engine;

namespace {

// Records hold kinds as plain integers, so the enum values are cast once here.
constexpr int kFoundation = static_cast<int>(BuildingType::Foundation);
constexpr int kPillar = static_cast<int>(BuildingType::Pillar);
constexpr int kWall = static_cast<int>(BuildingType::Wall);

class ConditionTest : public BuildingFixture {
protected:
    // A placed part of the kind whose box's top face lies at y = top.
    BaseBuilding* Slab(int kind, float top, const Vector3& at = Vector3::zero) {
        // The box is 0.5 thick and centred 0.25 below `top`: for top = 0 it fills y from -0.5 to
        // 0, and x and z from -2 to 2 around `at`.
        return Placed(
            Spawn(Part("Slab", kind, 1, {Box("Model", {0, top - 0.25f, 0}, {4, 0.5f, 4})}), at));
    }
    // A preview carrying one condition record, at a position.
    template <class T>
    T* Preview(const nlohmann::json& condition, const Vector3& at,
               const nlohmann::json& extra = {}) {
        nlohmann::json children = {Box("Model", {0, 0.5f, 0}, {1, 1, 1}), condition};
        // The default argument is JSON null, which must not be added as a child.
        if (!extra.is_null()) children.push_back(extra);
        // Placed is deliberately not called, so the part stays a preview.
        GameObject* go = Spawn(Part("Preview", kWall, 1, children), at);
        return go->GetComponentInChildren<T>();
    }
    static nlohmann::json Condition(const std::string& type, nlohmann::json fields,
                                    const Vector3& pos = Vector3::zero,
                                    const Vector3& euler = Vector3::zero,
                                    nlohmann::json before = nlohmann::json::array()) {
        // Whatever is in `before` comes ahead of the condition in the component list, which lets a
        // test give the condition's object a collider of a chosen size.
        before.push_back({{"type", type}, {"fields", std::move(fields)}});
        return {{"name", type},
                {"position", {pos.x, pos.y, pos.z}},
                {"rotation", {euler.x, euler.y, euler.z}},
                {"components", before}};
    }
    static GameObject* FlatTerrain(float height) {
        auto data = std::make_shared<TerrainData>();
        data->SetHeightmapResolution(33);
        data->SetSize({32, 10, 32});
        // Heights are stored as fractions of the terrain's vertical size of 10, so a height of 1
        // is written as 0.1. The 33 samples a side span 32 units, and the shift by -16 below
        // centres them on the origin.
        data->SetHeights(0, 0, Array2D<float>(33, 33, height / 10));
        GameObject* go = Terrain::CreateTerrainGameObject(data);
        go->transform()->SetPosition({-16, 0, -16});
        return go;
    }
    static int DropsLying() {
        int n = 0;
        // Counts the drops of the whole scene, whichever part left them.
        for (const ItemDrop* d : FindObjectsOfType<ItemDrop>())
            n += d != nullptr;
        return n;
    }
};

// A quarter turn about x points the forward axis, along which a condition casts its ray, straight
// down.
const Vector3 kDown(90, 0, 0);

// Looking down at a foundation's top: within reach it holds, beyond it doesn't, and a
// pillar in front hides the foundation behind it.
TEST_F(ConditionTest, BuildingNearbyByRayTakesOnlyTheNearestHit) {
    struct Case {
        const char* what;
        float height;  // of the condition above the foundation's top
        bool pillarBetween;
        bool holds;
    };
    // The foundation's top is at 0 and the ray is 1 long, so a condition at 0.8 reaches it and one
    // at 1.2 falls short.
    for (const Case& c :
         {Case{"0.8 above", 0.8f, false, true}, Case{"1.2 above", 1.2f, false, false},
          Case{"pillar nearest", 0.8f, true, false}}) {
        Clean();
        Slab(kFoundation, 0);
        // The pillar's box fills y from -0.1 to 0.4. The ray from 0.8 meets it after 0.4, before
        // it can get to the foundation at 0.8, and a pillar is not a listed kind.
        if (c.pillarBetween) Slab(kPillar, 0.4f, {0, 0, 0});
        auto* cond = Preview<CheckForBuildingCondition>(
            Condition("CheckForBuildingCondition", {{"buildings", kFoundation}, {"distance", 1}},
                      Vector3::zero, kDown),
            {0, c.height, 0});
        ASSERT_NE(cond, nullptr);
        EXPECT_EQ(cond->CheckCondition(), c.holds) << c.what;
    }
    // Nothing in reach at all.
    Clean();
    // The scene holds nothing but the preview, so the ray ends without a hit, which has to count
    // as a plain no.
    auto* alone = Preview<CheckForBuildingCondition>(
        Condition("CheckForBuildingCondition", {{"buildings", kFoundation}}, Vector3::zero, kDown),
        {0, 5, 0});
    EXPECT_FALSE(alone->CheckCondition());
}

TEST_F(ConditionTest, BuildingNearbyBySphereHoldsWhenAnyPartOfAListedKindOverlaps) {
    struct Case {
        const char* what;
        int kinds;
        bool holds;
    };
    for (const Case& c : {Case{"wall listed", kWall, true}, Case{"pillar listed", kPillar, true},
                          Case{"foundation listed", kFoundation, false}}) {
        Clean();
        // The boxes are 4 wide, so the wall covers x from -0.5 to 3.5 and the pillar from -3.5 to
        // 0.5. Both reach over the origin, and either must be found even though the other and the
        // rock overlap as well.
        Slab(kWall, 0, {1.5f, 0, 0});
        Slab(kPillar, 0, {-1.5f, 0, 0});
        Spawn(Box("Rock", {0, 0, 0}, {1, 1, 1}));  // no part at all
        auto* cond = Preview<CheckForBuildingCondition>(
            Condition("CheckForBuildingCondition",
                      {{"buildings", c.kinds}, {"distance", 1}, {"detectionMethod", "Sphere"}}),
            {0, 0.5f, 5});
        // Moves only the condition to the origin. The preview is itself a wall, and its model
        // stays behind at z = 5, where it cannot stand in for the wall being looked for.
        cond->transform()->SetPosition({0, 0, 0});
        EXPECT_EQ(cond->CheckCondition(), c.holds) << c.what;
    }
}

TEST_F(ConditionTest, TerrainNearbyByRayOrSphere) {
    struct Case {
        const char* what;
        float height;
        DetectionType method;
        bool slabInstead;
        bool holds;
    };
    // The records name no distance, so these cases pin the default one between 0.4 and 0.7 for
    // both methods.
    for (const Case& c : {Case{"ray within", 0.4f, DetectionType::Raycast, false, true},
                          Case{"ray beyond", 0.7f, DetectionType::Raycast, false, false},
                          Case{"ray on a part", 0.4f, DetectionType::Raycast, true, false},
                          Case{"sphere within", 0.4f, DetectionType::Sphere, false, true},
                          Case{"sphere beyond", 0.7f, DetectionType::Sphere, false, false}}) {
        Clean();
        if (c.slabInstead) {
            // The slab's top lies at the same height as the terrain would, so only the kind of
            // object hit differs from the "ray within" case.
            Slab(kFoundation, 1);
        } else {
            FlatTerrain(1);
        }
        auto* cond = Preview<CheckForTerrainCondition>(
            Condition(
                "CheckForTerrainCondition",
                {{"detectionMethod", c.method == DetectionType::Sphere ? "Sphere" : "Raycast"}},
                Vector3::zero, kDown),
            {0, 1 + c.height, 0});
        EXPECT_EQ(cond->CheckCondition(), c.holds) << c.what;
    }
}

// The preview's trigger box collects what it overlaps from one physics step to the next.
TEST_F(ConditionTest, CollisionHoldsWhileNothingSolidOverlaps) {
    struct Case {
        const char* what;
        const char* tag;
        bool trigger;
        bool allowed;
        bool holds;
    };
    for (const Case& c : {Case{"tree", "Tree", false, false, false},
                          Case{"allowed tree", "Tree", false, true, true},
                          Case{"only a trigger", "Untagged", true, false, true}}) {
        Clean();
        GameObject* tree = Spawn(
            {{"name", "Tree"},
             {"tag", c.tag},
             {"position", {0, 1, 0}},
             {"components", {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", c.trigger}}}}}}});
        nlohmann::json fields = {{"allowedTags", nlohmann::json::array()}};
        if (c.allowed) fields["allowedTags"].push_back("Tree");
        // The condition's box fills y from 0 to 1 and the tree's from 0.5 to 1.5, so they overlap
        // by half a unit.
        auto* cond = Preview<CheckForCollisionCondition>(
            Condition("CheckForCollisionCondition", fields, {0, 0.5f, 0}, Vector3::zero,
                      {{{"type", "BoxCollider"}, {"fields", {{"size", {1, 1, 1}}}}}}),
            Vector3::zero);
        // The record asks for neither a trigger nor a rigid body, so the condition has to set up
        // both itself, along with its layer.
        EXPECT_TRUE(cond->collider->isTrigger());
        EXPECT_TRUE(cond->rigid->isKinematic());
        EXPECT_EQ(cond->gameObject()->layer(), LayerMask::kIgnoreRaycastLayer);
        EXPECT_TRUE(cond->ignore() && cond->DisableOnPlace());
        // Overlaps are only gathered by a physics step; without this frame the plain tree would
        // not be noticed and its case would fail.
        Frame();
        EXPECT_EQ(cond->CheckCondition(), c.holds) << c.what;
        (void)tree;
    }
}

TEST_F(ConditionTest, ALeavingOrSwitchedOffColliderStopsCountingAndPlacingEndsTheTrigger) {
    Spawn({{"name", "Tree"}, {"position", {0, 1, 0}}, {"components", {{{"type", "BoxCollider"}}}}});
    GameObject* rock = Spawn({{"name", "Rock"},
                              {"position", {0.2f, 1, 0}},
                              {"components", {{{"type", "BoxCollider"}}}}});
    // The record lists no collider, yet two overlaps are expected, so the condition has to provide
    // one of its own.
    auto* cond = Preview<CheckForCollisionCondition>(
        Condition("CheckForCollisionCondition", nlohmann::json::object(), {0, 0.5f, 0}),
        Vector3::zero);
    Frame();
    ASSERT_EQ(cond->collisions.size(), 2u);
    // No frame runs between this and the check, so CheckCondition itself has to drop the disabled
    // collider, taking the list from 2 to 1.
    rock->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(cond->CheckCondition());  // the tree still overlaps
    EXPECT_EQ(cond->collisions.size(), 1u);
    cond->rootBuilding->transform()->SetPosition({10, 0, 0});
    // Leaving the tree is reported by a physics step, unlike the switching off above.
    Frame();
    EXPECT_TRUE(cond->CheckCondition());

    // Ignored: already listed, disabled, a trigger, or the part itself.
    auto* own = cond->rootBuilding->gameObject()->AddComponent<BoxCollider>();
    cond->AddCollider(own);
    EXPECT_TRUE(cond->collisions.empty());
    cond->rootBuilding->SetIsBeingPlaced(false);
    // The condition's object follows the preview state both ways: off once the part is placed, on
    // again when it returns to being a preview.
    EXPECT_FALSE(cond->gameObject()->activeSelf());
    cond->rootBuilding->SetIsBeingPlaced(true);
    EXPECT_TRUE(cond->gameObject()->activeSelf());
}

class GroundConditionTest : public ConditionTest {
protected:
    // A placed part standing on `support`, falling when it goes.
    BaseBuilding* StandingOn(BaseBuilding* support, float y, int kind = kWall) {
        // A delay of 1 makes the fallen part last between one and two seconds, which the waits in
        // the tests below rely on.
        nlohmann::json fall = Condition("CheckForGroundCondition", {{"destroyDelay", 1}});
        GameObject* go =
            Spawn(Part("Standing", kind, 1, {Box("Model", {0, 1, 0}, {0.2f, 2, 2}), fall},
                       {{"resourcer", "Templates/Drops/WoodenWall"}}),
                  {0, y, 0});
        BaseBuilding* part = Placed(go);
        // Ties the part to its support, so that the support's removal reaches it. Null is allowed
        // and leaves the part resting on nothing.
        part->SetPlacedOn(support);
        return part;
    }
};

TEST_F(GroundConditionTest, NeverBlocksPlacing) {
    BaseBuilding* base = Slab(kFoundation, 0);
    BaseBuilding* wall = StandingOn(base, 0);
    // The check answers yes here because this condition acts on the removal of a support, not on
    // the choice of a place.
    EXPECT_TRUE(wall->GetComponentInChildren<CheckForGroundCondition>()->CheckCondition());
    EXPECT_TRUE(wall->CheckConditions());
}

// The foundation's item is left at once; the parts standing on it fall, leave their
// group and are destroyed after one to two seconds, each leaving its item.
TEST_F(GroundConditionTest, RemovingTheSupportBringsDownWhatStandsOnIt) {
    BaseBuilding* base = Slab(kFoundation, 0);
    // Slab's record names no drop, so the foundation needs one here to leave an item.
    base->resourcer = Resources::Load<GameObject>("Templates/Drops/WoodenFoundation");
    BaseBuildingGroup* group = BaseBuildingGroup::CreateGroup(Vector3::zero);
    group->AddBuilding(base);
    BaseBuilding* wallA = StandingOn(base, 0);
    BaseBuilding* wallB = StandingOn(base, 0);
    // The roof stands on a wall and not on the foundation, so it comes down only if the wall's own
    // fall is passed on.
    BaseBuilding* roof = StandingOn(wallA, 2);
    for (BaseBuilding* b : {wallA, wallB, roof})
        group->AddBuilding(b);
    // These references turn false once their objects are destroyed, whereas the plain pointers
    // must not be used after that.
    Ref<GameObject> a(wallA->gameObject()), b(wallB->gameObject()), r(roof->gameObject());

    base->DestroyBuilding();
    // Only the foundation's item lies there so far; the falling parts leave theirs when they are
    // destroyed.
    EXPECT_EQ(DropsLying(), 1);
    for (BaseBuilding* fallen : {wallA, wallB, roof}) {
        EXPECT_FALSE(fallen->enabled());
        EXPECT_FALSE(fallen->hasGroup());
        EXPECT_EQ(fallen->transform()->parent(), nullptr);
        const auto* body = fallen->GetComponent<Rigidbody>();
        // The parts' records contain no rigid body, so the fall must have added it.
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->mass(), 5);
        EXPECT_FLOAT_EQ(body->drag(), 0.1f);
        // Switched off after the first fall, so a later removal cannot start a second one.
        EXPECT_FALSE(fallen->GetComponentInChildren<CheckForGroundCondition>()->enabled());
    }
    // 0.9 seconds is under the shortest delay of 1, so all three still exist. The further 1.2 make
    // 2.1, past the longest delay of 2.
    Seconds(0.9f);
    EXPECT_TRUE(a && b && r);
    Seconds(1.2f);
    EXPECT_FALSE(a || b || r);
    // One item from the foundation and one from each of the three fallen parts.
    EXPECT_EQ(DropsLying(), 4);
}

TEST_F(GroundConditionTest, OnlyTheCurrentSupportsRemovalCounts) {
    BaseBuilding* first = Slab(kFoundation, 0, {10, 0, 0});
    BaseBuilding* second = Slab(kFoundation, 0, {-10, 0, 0});
    BaseBuilding* wall = StandingOn(first, 0);
    auto* ground = wall->GetComponentInChildren<CheckForGroundCondition>();
    Ref<GameObject> wallObject(wall->gameObject());
    // Replaces the first support, so detaching that one must leave the wall standing.
    wall->SetPlacedOn(second);
    first->DeAttachBuilding();
    EXPECT_TRUE(wall->enabled());
    EXPECT_TRUE(ground->enabled());
    ground->InitiateCondition(first);  // not what it stands on
    EXPECT_TRUE(ground->enabled());
    second->DeAttachBuilding();
    EXPECT_FALSE(ground->enabled());
    EXPECT_FALSE(wall->enabled());
    // Once fallen, nothing more happens.
    second->DeAttachBuilding();
    // A direct second call must not start another fall or lead to a second item, which the count
    // of 1 below confirms. The slabs name no drop, so that one item is the wall's.
    ground->AddGravity();
    Seconds(2.1f);
    EXPECT_FALSE(wallObject);
    EXPECT_EQ(DropsLying(), 1);
}

// A part resting on nothing never falls; mesh colliders of a falling part turn convex.
TEST_F(GroundConditionTest, AFallingPartsMeshCollidersTurnConvex) {
    BaseBuilding* base = Slab(kFoundation, 0);
    // Has no support, so the removal of the foundation must not touch it, although it stands in
    // the same place as the wall.
    BaseBuilding* loose = StandingOn(nullptr, 0);
    BaseBuilding* wall = StandingOn(base, 0);
    // Added after placing, so the fall has to look up the colliders present at that moment.
    // Physics engines commonly accept only convex meshes on a moving body.
    auto* mesh = wall->gameObject()->AddComponent<MeshCollider>();
    base->DeAttachBuilding();
    EXPECT_TRUE(mesh->convex());
    EXPECT_TRUE(loose->enabled());
    // The fall switches off the part component but must leave the renderers on, so the part stays
    // visible on its way down.
    for (auto* r : wall->GetComponentsInChildren<MeshRenderer>(true))
        EXPECT_TRUE(r->enabled());
}

}  // namespace
