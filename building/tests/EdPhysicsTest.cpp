#include <gtest/gtest.h>

#include <stdexcept>

#include "building/BaseSocket.h"
#include "building/EdPhysicsObject.h"
#include "building/tests/BuildingFixture.h"
#include "engine/physics/BoxCollider.h"

using namespace engine;

namespace {

class EdPhysicsTest : public BuildingFixture {
protected:
    // A placed part whose socket box (1 m cube) sits `socketAt` along +z, with its
    // own wall `ownWallAt` along +z when given.
    BaseSocket* SocketPart(float socketAt, float ownWallAt = -1) {
        nlohmann::json children = {Socket("S", {0, 0, socketAt}, 4, 1)};
        if (ownWallAt > 0) children.push_back(Box("Own wall", {0, 0, ownWallAt}, {3, 3, 0.2f}));
        BaseBuilding* part = Placed(Spawn(Part("Owner", 1, 1, children)));
        return part->sockets()[0].get();
    }
    // A placed part of its own with a wall across the ray at z, and a solid condition
    // box (which the socket test passes over) across the ray at conditionAt.
    BaseBuilding* Blocker(float z, float conditionAt) {
        nlohmann::json condition = {
            {"name", "Condition"},
            {"position", {0, 0, conditionAt}},
            {"components",
             {{{"type", "BoxCollider"}, {"fields", {{"size", {3, 3, 0.2}}}}},
              {{"type", "CheckForBuildingCondition"}}}}};
        return Placed(
            Spawn(Part("Blocker", 1, 1, {Box("Wall", {0, 0, z}, {3, 3, 0.2f}), condition})));
    }
    static EdPhysicsHitsArray Cast(float length, float offset = 0) {
        return EdPhysics::RaycastAll(Vector3::zero, Vector3::forward, length, -1, offset);
    }
};

TEST_F(EdPhysicsTest, BoxesAreTestedOnlyWithinReachAndBeyondTheOffset) {
    // The box reaches to 14 m, its object stands at 16 m.
    BaseSocket* far = SocketPart(16);
    far->SetSize({1, 1, 4});
    struct Case {
        float length;
        float offset;
        int hits;
    };
    for (const Case& c : {Case{15, 0, 0}, Case{17, 0, 1}, Case{17, 14.5f, 0}, Case{17, 13, 1}}) {
        EXPECT_EQ(Cast(c.length, c.offset).Count(), c.hits) << c.length << " " << c.offset;
    }
    const EdPhysicsHitsArray hits = Cast(17);
    EXPECT_FLOAT_EQ(hits[0].distance, 14);
    EXPECT_EQ(hits[0].point, Vector3(0, 0, 14));
    EXPECT_EQ(hits[0].normal, EdPhysicsHit::kNoNormal);
    EXPECT_EQ(hits[0].transform, far->transform());
    EXPECT_THROW(hits[1], std::out_of_range);
    EXPECT_THROW(hits[-1], std::out_of_range);
}

// An object carrying a box and a collider: its box hit falls to the offset, the
// engine hit on its collider does not, and brings the surface normal.
TEST_F(EdPhysicsTest, TheNearestColliderCountsWhenItsObjectCarriesABox) {
    GameObject* post =
        Spawn({{"name", "Post"},
               {"position", {0, 0, 2}},
               {"components", {{{"type", "BoxCollider"}}, {{"type", "EdPhysicsObject"}}}}});
    EdPhysicsHitsArray hits = Cast(10, 2);
    ASSERT_EQ(hits.Count(), 1);
    EXPECT_FLOAT_EQ(hits[0].distance, 1.5f);
    EXPECT_EQ(hits[0].normal, Vector3(0, 0, -1));
    EXPECT_EQ(hits.Count(), 1);
    EXPECT_EQ(Cast(10).Count(), 2);  // the box hit and the engine hit of one object

    // Switched out of the box tests, it is still found through its collider.
    post->GetComponent<EdPhysicsObject>()->usePhysics = false;
    hits = Cast(10);
    ASSERT_EQ(hits.Count(), 1);
    EXPECT_EQ(hits[0].normal, Vector3(0, 0, -1));
    // A collider without a box is no hit at all.
    Object::DestroyImmediate(post->GetComponent<EdPhysicsObject>());
    EXPECT_EQ(Cast(10).Count(), 0);
}

TEST_F(EdPhysicsTest, AnotherPartsWallBlocksASocketButConditionsAndItsOwnPartDoNot) {
    struct Case {
        const char* what;
        float blockerWall;    // z of the other part's wall; 0 for none
        float ownWall;        // z of the socket part's own wall; -1 for none
        bool previewBlocker;  // the other part is still a preview
        int hits;
    };
    for (const Case& c :
         {Case{"clear", 0, -1, false, 1}, Case{"other wall", 5, -1, false, 0},
          Case{"other part a preview", 5, -1, true, 1},
          Case{"only a condition box", 30, -1, false, 1}, Case{"own wall", 0, 7, false, 1}}) {
        Clean();
        SocketPart(10, c.ownWall);
        if (c.blockerWall > 0) {
            BaseBuilding* b = Blocker(c.blockerWall, 4);
            if (c.previewBlocker) b->SetIsBeingPlaced(true);
        } else {
            Blocker(30, 4);  // only its condition box lies on the ray
        }
        const auto hits = Cast(20);
        int socketHits = 0;
        for (const auto& h : hits.data) {
            if (h->transform && h->transform->GetComponent<BaseSocket>()) ++socketHits;
        }
        EXPECT_EQ(socketHits, c.hits) << c.what;
    }
}

TEST_F(EdPhysicsTest, SwitchedOffSocketsAreInNoResultAndAMissIsAFreshRecord) {
    BaseSocket* socket = SocketPart(5);
    ASSERT_EQ(Cast(10).Count(), 1);
    socket->EnableSocket(false);
    EXPECT_EQ(Cast(10).Count(), 0);
    EXPECT_TRUE(EdPhysics::physicsObjects().empty());
    socket->EnableSocket(true);
    EXPECT_EQ(EdPhysics::physicsObjects().size(), 1u);

    std::shared_ptr<EdPhysicsHit> hit;
    EXPECT_TRUE(EdPhysics::Raycast(Vector3::zero, Vector3::forward, hit, 10));
    EXPECT_EQ(hit, socket->hit);  // each box hands out its own record
    EXPECT_FALSE(EdPhysics::Raycast(Vector3::zero, Vector3::back, hit, 10));
    ASSERT_TRUE(hit);
    EXPECT_NE(hit, socket->hit);
    EXPECT_EQ(hit->normal, EdPhysicsHit::kNoNormal);
    EXPECT_EQ(hit->transform, nullptr);
}

TEST_F(EdPhysicsTest, BoxesFollowTheirObjectsAndSortNearestFirst) {
    BaseSocket* a = SocketPart(8);
    BaseSocket* b = SocketPart(4);
    b->SetCenter({0, 0, 1});  // box from 4.5 to 5.5
    EdPhysicsHitsArray hits = Cast(20);
    ASSERT_EQ(hits.Count(), 2);
    hits.Sort();
    EXPECT_EQ(hits[0].transform, b->transform());
    EXPECT_FLOAT_EQ(hits[0].distance, 4.5f);
    EXPECT_EQ(b->Bounds().center, Vector3(0, 0, 5));

    // A turned and scaled object turns and scales its box.
    a->transform()->root()->SetPosition({0, 0, 2});
    a->transform()->SetLocalScale({2, 2, 2});
    hits = Cast(20);
    hits.Sort();
    EXPECT_EQ(hits[1].transform, a->transform());
    EXPECT_FLOAT_EQ(hits[1].distance, 9);
    a->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
    a->UpdateBounds(a->center(), a->size());
    EXPECT_NEAR(a->Bounds().size().x, 2 * std::sqrt(2.0f), 1e-4f);
}

}  // namespace
