/*
 * Checks where colliders end up in the world and how queries see them, through scaling, mesh and
 * terrain edits, layer changes, copying, destruction and moves up the parent chain. Many tests put
 * a shape on the y axis and call DropFromAbove, whose ray starts at y = 5: a result of d puts the
 * surface it meets at 5 - d, and -1 means no hit. They ask again right after a change, with no
 * physics step between, so they also check that queries pick up pending changes by themselves.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/LogCapture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/tests/PhysicsFixture.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

class Colliders : public PhysicsFixture {
protected:
    // Distance from (0, 5, 0) straight down to the first hit, -1 for none.
    static float DropFromAbove() {
        RaycastHit hit;
        return Physics::Raycast({0, 5, 0}, Vector3::down, hit) ? hit.distance : -1.0f;
    }

    // A unit cube, corners at ±0.5.
    static void Cube(std::vector<Vector3>& v, std::vector<int>& t) {
        v.clear();
        // Bits 0, 1 and 2 of i choose the sign of x, y and z: corner 5 is binary 101, so (0.5,
        // -0.5, 0.5). The triangle list relies on this numbering.
        for (int i = 0; i < 8; ++i)
            v.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
        t = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
             2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    }
};

// Each drop is 5 minus the scaled half height. The mirrored box has 0.5 * 3 = 1.5, which leaves
// 3.5; the sphere 0.5 * 2 = 1, which leaves 4; the taller capsule half of 2 * 2, which leaves 3.
// The capsule scaled 3 along x has radius 1.5, more than its half height of 1, and the radius
// wins: 3.5.
TEST_F(Colliders, WorldScaleScalesTheShape) {
    struct Case {
        const char* name;
        int shape;  // 0 box (size 1), 1 sphere (r 0.5), 2 capsule (r 0.5, h 2), 3 capsule along x
        Vector3 parentScale;
        Vector3 ownScale;
        float drop;  // from y = 5 to the top of the shape
    };
    const Case cases[] = {
        {"box, parent doubles", 0, {2, 2, 2}, {1, 1, 1}, 4.0f},
        {"box, mirrored", 0, {1, 1, 1}, {-1, -3, 1}, 3.5f},
        {"sphere takes the largest scale", 1, {1, 1, 1}, {2, 1, 1}, 4.0f},
        {"capsule, taller", 2, {1, 1, 1}, {1, 2, 1}, 3.0f},
        {"capsule wider than tall is a sphere", 2, {1, 1, 1}, {3, 1, 1}, 3.5f},
        {"capsule lying along x", 3, {1, 1, 1}, {1, 1, 1}, 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset the previous case's shape would still stand in the ray's way.
        Runtime::Get().Reset();
        GameObject* parent = GameObject::Create("Parent");
        parent->transform()->SetLocalScale(c.parentScale);
        GameObject* go = GameObject::Create("Shape");
        go->transform()->SetParent(parent->transform());
        go->transform()->SetLocalScale(c.ownScale);
        if (c.shape == 0) go->AddComponent<BoxCollider>();
        if (c.shape == 1) go->AddComponent<SphereCollider>();
        if (c.shape >= 2) go->AddComponent<CapsuleCollider>()->SetDirection(c.shape == 3 ? 0 : 1);
        EXPECT_NEAR(DropFromAbove(), c.drop, 1e-5f);
    }
}

// At first the box spans y 0.5 to 1.5. With y doubled, its centre goes to 2 and its half height to
// 1, so the top is at 3 and the drop is 2.
TEST_F(Colliders, ScaleChangesAreSeen) {
    GameObject* go = GameObject::Create("Box");
    go->AddComponent<BoxCollider>()->SetCenter({0, 1, 0});
    EXPECT_NEAR(DropFromAbove(), 3.5f, 1e-5f);
    go->transform()->SetLocalScale({1, 2, 1});  // the centre scales too
    EXPECT_NEAR(DropFromAbove(), 2.0f, 1e-5f);
}

TEST_F(Colliders, MeshesCanBeReplacedAndCleared) {
    GameObject* go = GameObject::Create("Mesh");
    auto* mesh = go->AddComponent<MeshCollider>();
    EXPECT_FALSE(mesh->hasMesh());
    EXPECT_EQ(DropFromAbove(), -1.0f);
    const std::vector<int> quad = {0, 1, 2, 0, 2, 3};
    mesh->SetMesh({{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}, quad);
    EXPECT_EQ(mesh->triangleCount(), 2);
    EXPECT_NEAR(DropFromAbove(), 4.0f, 1e-5f);
    mesh->SetMesh({{-1, 3, -1}, {-1, 3, 1}, {1, 3, 1}, {1, 3, -1}}, quad);
    EXPECT_NEAR(DropFromAbove(), 2.0f, 1e-5f);
    mesh->ClearMesh();
    EXPECT_FALSE(mesh->hasMesh());
    EXPECT_EQ(DropFromAbove(), -1.0f);

    // Slivers go quietly; broken triangles are reported and dropped.
    LogCapture capture;
    // Five whole triangles and one spare index. (0, 0, 1) is a sliver, (0, 1, 9) names a vertex
    // past 4 and (0, 4, 1) uses the NAN one, which leaves the first and the last.
    mesh->SetMesh({{-1, 2, -1}, {-1, 2, 1}, {1, 2, 1}, {1, 2, -1}, {NAN, 0, 0}},
                  {0, 1, 2, 0, 0, 1, 0, 1, 9, 0, 4, 1, 0, 2, 3, 1});
    EXPECT_EQ(mesh->triangleCount(), 2);
    // The three complaints share a single log entry.
    EXPECT_EQ(capture.ErrorCount(), 1);
    EXPECT_TRUE(capture.Contains("outside 0..4"));
    EXPECT_TRUE(capture.Contains("non-finite"));
    EXPECT_TRUE(capture.Contains("trailing"));
    RaycastHit hit;
    // This point lies in (0, 2, 3), the half of the quad where x is above z. That is triangle 4 of
    // the caller's list, though only the second one kept.
    ASSERT_TRUE(Physics::Raycast({0.5f, 5, -0.5f}, Vector3::down, hit));
    EXPECT_EQ(hit.triangleIndex, 4);  // the caller's numbering survives the cleaning
}

TEST_F(Colliders, ConvexMeshesAreSolid) {
    std::vector<Vector3> v;
    std::vector<int> t;
    Cube(v, t);
    GameObject* go = GameObject::Create("Hull");
    go->transform()->SetPosition({0, 1, 0});
    go->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
    auto* mesh = go->AddComponent<MeshCollider>();
    mesh->SetMesh(v, t);

    // As a surface, a ray from inside meets the inner faces.
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::up, hit));
    mesh->SetConvex(true);
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, Vector3::up, hit));
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    // A turned cube's corner points along +x: 0.5 √2 from the centre.
    ASSERT_TRUE(Physics::Raycast({5, 1, 0}, Vector3::left, hit));
    EXPECT_NEAR(hit.distance, 5.0f - 0.5f * std::sqrt(2.0f), 1e-5f);
    ASSERT_TRUE(Physics::SphereCast({0, 5, 0}, 0.25f, Vector3::down, hit));
    // The top face is at 1.5 and the cast sphere's centre stops 0.25 above it: 5 - 1.75 = 3.25.
    EXPECT_NEAR(hit.distance, 3.25f, 1e-4f);
    EXPECT_EQ(Physics::OverlapSphere({0, 1, 0}, 0.1f).size(), 1u);  // inside counts

    GameObject* probe = GameObject::Create("Probe");
    auto* ball = probe->AddComponent<SphereCollider>();
    // ComputePenetration takes both poses as arguments, so the ball can be disabled and its object
    // left at the origin.
    ball->SetEnabled(false);
    Vector3 direction;
    float distance;
    // The ball's lowest point is 1.9 - 0.5 = 1.4 and the hull's top is 1.5, so the ball has to go
    // up by 0.1.
    ASSERT_TRUE(Physics::ComputePenetration(ball, {0, 1.9f, 0}, Quaternion::identity, mesh,
                                            go->transform()->position(),
                                            go->transform()->rotation(), direction, distance));
    EXPECT_NEAR(direction.y, 1.0f, 1e-4f);
    EXPECT_NEAR(distance, 0.1f, 1e-4f);
}

// The 3 x 3 samples lie 5 m apart, and the middle one falls on x = z = 0, under the ray. A height
// of 0.25 times 4 m is y = 1, a drop of 4.
TEST_F(Colliders, TerrainGridEditsAndBadInput) {
    GameObject* go = GameObject::Create("Terrain");
    go->transform()->SetPosition({-5, 0, -5});
    auto* terrain = go->AddComponent<TerrainCollider>();
    terrain->SetSize({10, 4, 10});
    ASSERT_TRUE(terrain->SetHeights(3, 3, std::vector<float>(9, 0.25f)));
    EXPECT_NEAR(DropFromAbove(), 4.0f, 1e-5f);

    {
        // One error for each refusal: 8 values for 9 samples, a grid one sample wide, a NAN, a
        // window that reaches sample 3 of 0..2, one flag for 4 cells, and a hole window that
        // reaches cell 2 of 0..1.
        LogCapture capture;
        EXPECT_FALSE(terrain->SetHeights(3, 3, std::vector<float>(8, 0.5f)));
        EXPECT_FALSE(terrain->SetHeights(1, 9, std::vector<float>(9, 0.5f)));
        std::vector<float> broken(9, 0.5f);
        broken[4] = NAN;
        EXPECT_FALSE(terrain->SetHeights(3, 3, broken));
        EXPECT_FALSE(terrain->SetHeightsRegion(2, 2, 2, 2, {1, 1, 1, 1}));
        EXPECT_FALSE(terrain->SetHoles({true}));
        EXPECT_FALSE(terrain->SetHolesRegion(1, 1, 2, 1, {true, true}));
        EXPECT_EQ(capture.ErrorCount(), 6);
        EXPECT_NEAR(DropFromAbove(), 4.0f, 1e-5f);  // unchanged
    }

    // The centre sample rises to the top (clamped to 1).
    ASSERT_TRUE(terrain->SetHeightsRegion(1, 1, 1, 1, {7.0f}));
    EXPECT_FLOAT_EQ(terrain->GetHeight(1, 1), 1.0f);
    // A sample of 1 stands 4 m high, so the ray stops after 1.
    EXPECT_NEAR(DropFromAbove(), 1.0f, 1e-5f);

    // Holes in all four cells around the centre: rays and shapes fall through.
    ASSERT_TRUE(terrain->SetHolesRegion(0, 0, 2, 2, {true, true, true, true}));
    EXPECT_TRUE(terrain->IsHole(1, 0));
    EXPECT_EQ(DropFromAbove(), -1.0f);
    // The sphere is centred on the peak, so it would touch the surface if a cell there were still
    // solid. The last check repeats it with the holes cleared and does touch.
    EXPECT_FALSE(Physics::CheckSphere({0, 4, 0}, 0.2f));
    ASSERT_TRUE(terrain->SetHoles({}));
    EXPECT_TRUE(Physics::CheckSphere({0, 4, 0}, 0.2f));
}

// The world keeps what its queries filter on beside each collider, and goes straight
// to an object's only collider when the object moves: each must follow changes made
// after the collider joined.
TEST_F(Colliders, QueriesFollowLayersTriggersAndCollidersChangedAfterJoining) {
    GameObject* go = GameObject::Create("Box");
    auto* box = go->AddComponent<BoxCollider>();
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->SetCenter({0, 3, 0});
    // The sphere's top at 3.5 is above the box's top at 0.5, so the ray meets it first: 5 - 3.5.
    EXPECT_NEAR(DropFromAbove(), 1.5f, 1e-5f);

    go->SetLayer(LayerMask::kIgnoreRaycastLayer);
    // DropFromAbove uses the default layers, which leave this one out; the next ray asks for all
    // layers and still hits.
    EXPECT_EQ(DropFromAbove(), -1.0f);
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down, 10.0f, Physics::kAllLayers));
    go->SetLayer(0);
    EXPECT_NEAR(DropFromAbove(), 1.5f, 1e-5f);

    sphere->SetIsTrigger(true);
    RaycastHit hit;
    // With triggers ignored, the ray passes through the sphere and reaches the box below it.
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down, hit, 10.0f,
                                 Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider.get(), box);
    sphere->SetIsTrigger(false);

    // Two colliders, then one: the one left still moves with its object.
    Object::DestroyImmediate(sphere);
    EXPECT_NEAR(DropFromAbove(), 4.5f, 1e-5f);
    go->transform()->SetPosition({0, 2, 0});
    EXPECT_NEAR(DropFromAbove(), 2.5f, 1e-5f);
    // After being switched off and on again, the box must still follow its object: top at 3.5,
    // drop 1.5.
    box->SetEnabled(false);
    box->SetEnabled(true);
    go->transform()->SetPosition({0, 3, 0});
    EXPECT_NEAR(DropFromAbove(), 1.5f, 1e-5f);
    // A copy has its original's layer from the start.
    go->SetLayer(LayerMask::kIgnoreRaycastLayer);
    Object::Instantiate(go, {0, 1, 0}, Quaternion::identity);
    Object::DestroyImmediate(go);
    // The original is gone, so only the copy could be hit; no hit shows that it took the layer
    // along.
    EXPECT_EQ(DropFromAbove(), -1.0f);
}

// The box spans x 0..2, y 0..4 and z 0..6, from which the expected points follow; a point inside
// comes back as it is.
TEST_F(Colliders, BoundsClosestPointsAndOwnRaycast) {
    GameObject* go = GameObject::Create("Box");
    go->transform()->SetPosition({1, 2, 3});
    go->SetLayer(LayerMask::kIgnoreRaycastLayer);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({2, 4, 6});
    const Bounds b = box->bounds();
    EXPECT_EQ(b.center, Vector3(1, 2, 3));
    EXPECT_EQ(b.size(), Vector3(2, 4, 6));
    EXPECT_EQ(box->ClosestPoint({1, 2, 3.5f}), Vector3(1, 2, 3.5f));  // inside
    EXPECT_EQ(box->ClosestPoint({10, 2, 3}), Vector3(2, 2, 3));
    EXPECT_EQ(box->ClosestPointOnBounds({10, 10, 10}), Vector3(2, 4, 6));
    // The pose passed in replaces the object's own: centred on the origin, the box ends at x = 1.
    EXPECT_EQ(Physics::ClosestPoint({10, 0, 0}, box, Vector3::zero, Quaternion::identity),
              Vector3(1, 0, 0));

    // The collider's own ray ignores layers and its enabled flag.
    box->SetEnabled(false);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Ray({1, 10, 3}, Vector3::down), hit));
    // From y = 10 down to the top at 4 is 6 m, within the limit of 100 but past the later one of
    // 5.
    ASSERT_TRUE(box->Raycast(Ray({1, 10, 3}, Vector3::down), hit, 100.0f));
    EXPECT_NEAR(hit.distance, 6.0f, 1e-5f);
    EXPECT_EQ(hit.collider.get(), box);
    EXPECT_FALSE(box->Raycast(Ray({1, 10, 3}, Vector3::down), hit, 5.0f));

    GameObject* capsuleObject = GameObject::Create("Capsule");
    auto* capsule = capsuleObject->AddComponent<CapsuleCollider>();
    EXPECT_EQ(capsule->bounds().size(), Vector3(1, 2, 1));
    // The upper cap's centre is (0, 0.5, 0), half the height less the radius. The nearest point
    // lies one radius from it towards (3, 3, 0), along the offset (3, 2.5, 0).
    EXPECT_NEAR(Vector3::Distance(capsule->ClosestPoint({3, 3, 0}),
                                  Vector3(0, 0.5f, 0) + Vector3(3, 2.5f, 0).normalized() * 0.5f),
                0.0f, 1e-5f);
}

TEST_F(Colliders, CopiesCarryTheirShapes) {
    GameObject* original = GameObject::Create("Original");
    auto* box = original->AddComponent<BoxCollider>();
    box->SetSize({2, 2, 2});
    box->SetCenter({0, 1, 0});
    box->SetIsTrigger(true);
    auto* rb = original->AddComponent<Rigidbody>();
    rb->SetMass(3.0f);
    rb->SetConstraints(RigidbodyConstraints::FreezePositionY |
                       RigidbodyConstraints::FreezeRotation);
    GameObject* mesh = GameObject::Create("Mesh");
    mesh->transform()->SetParent(original->transform());
    mesh->AddComponent<MeshCollider>()->SetMesh({{-1, 3, -1}, {-1, 3, 1}, {1, 3, 1}}, {0, 1, 2});
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetParent(original->transform());
    auto* terrain = ground->AddComponent<TerrainCollider>();
    terrain->SetSize({4, 1, 4});
    terrain->SetHeights(2, 2, {0, 0, 0, 0});
    // Moves the original and its children aside, so that rays near the origin can meet only the
    // copy.
    original->transform()->SetPosition({50, 0, 0});

    GameObject* copy = Object::Instantiate(original, Vector3::zero, Quaternion::identity);
    auto* boxCopy = copy->GetComponent<BoxCollider>();
    EXPECT_EQ(boxCopy->size(), Vector3(2, 2, 2));
    EXPECT_EQ(boxCopy->center(), Vector3(0, 1, 0));
    EXPECT_TRUE(boxCopy->isTrigger());
    EXPECT_EQ(copy->GetComponent<Rigidbody>()->mass(), 3.0f);
    EXPECT_EQ(copy->GetComponent<Rigidbody>()->constraints(),
              RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    RaycastHit hit;
    // The point (-0.5, 0.5) lies inside the copied triangle at y = 3, above the box's top at 2, so
    // the mesh is met first.
    ASSERT_TRUE(Physics::Raycast({-0.5f, 5, 0.5f}, Vector3::down, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Mesh");
    // Both mesh objects have the same name, so only the collider itself tells the copy from the
    // original.
    EXPECT_NE(hit.collider.get(), mesh->GetComponent<Collider>());

    // The copy's terrain is its own: raising the original leaves it flat.
    terrain->SetHeightsRegion(0, 0, 2, 2, {1, 1, 1, 1});
    auto* terrainCopy = copy->GetComponentInChildren<TerrainCollider>();
    EXPECT_EQ(terrainCopy->GetHeight(0, 0), 0.0f);
    EXPECT_EQ(terrainCopy->size(), Vector3(4, 1, 4));

    // Data names the fields as the game's files do.
    const TypeInfo* type = Reflection::Find("CapsuleCollider");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo* f : type->AllFields())
        names.push_back(f->name());
    for (const char* name : {"isTrigger", "center", "radius", "height", "direction"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST_F(Colliders, DestroyedHitsReadNull) {
    GameObject* go = GameObject::Create("Box");
    go->AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down, hit));
    std::array<Ref<Collider>, 2> buffer;
    ASSERT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer), 1);
    Object::DestroyImmediate(go);
    // The hit and the buffer outlive the box; their references must read as null and not dangle.
    EXPECT_FALSE(hit.collider);
    EXPECT_EQ(hit.transform(), nullptr);
    EXPECT_FALSE(buffer[0]);
    EXPECT_EQ(DropFromAbove(), -1.0f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Queries bring in only the transforms that changed since the last one, so a
// collider must follow every change made above it as well as its own.
TEST_F(Colliders, FollowChangesAnywhereUpTheirParentChain) {
    struct Case {
        const char* name;
        void (*change)(Transform* grandparent, Transform* parent, Transform* other);
        float drop;  // from (0, 5, 0) down to the box's top, -1 when it left
    };
    // The box's top starts at 1, a drop of 4. Scaling the parent by 3 puts centre and half height
    // at 1.5 each, so the top is at 3. Re-parenting with false keeps the local pose, so the new
    // parent's y of 2 is added. Turned over, the box spans -1 to 0.
    const Case cases[] = {
        {"grandparent moved",
         [](Transform* g, Transform*, Transform*) {
             g->SetPosition({0, 1, 0});
         },
         3.0f},
        {"parent scaled",
         [](Transform*, Transform* p, Transform*) {
             p->SetLocalScale({1, 3, 1});
         },
         2.0f},
        {"parent moved away",
         [](Transform*, Transform* p, Transform*) {
             p->SetPosition({20, 0, 0});
         },
         -1.0f},
        {"parent re-parented under a raised object",
         [](Transform*, Transform* p, Transform* o) { p->SetParent(o, false); }, 2.0f},
        {"grandparent turned upside down",
         [](Transform* g, Transform*, Transform*) { g->SetRotation(Quaternion::Euler(180, 0, 0)); },
         5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Get().Reset();
        GameObject* grandparent = GameObject::Create("Grandparent");
        GameObject* parent = GameObject::Create("Parent");
        parent->transform()->SetParent(grandparent->transform());
        GameObject* other = GameObject::Create("Other");
        other->transform()->SetPosition({0, 2, 0});
        GameObject* box = GameObject::Create("Box");
        box->transform()->SetParent(parent->transform());
        box->transform()->SetLocalPosition({0, 0.5f, 0});
        box->AddComponent<BoxCollider>();
        // This query brings the world up to date first, so the next one has to pick up the change
        // on its own.
        ASSERT_NEAR(DropFromAbove(), 4.0f, 1e-5f);
        c.change(grandparent->transform(), parent->transform(), other->transform());
        EXPECT_NEAR(DropFromAbove(), c.drop, 1e-5f);
    }
}

// The box leaves the middle object with its local pose, so that object's 1 m no longer counts, and
// follows the parent to y = 2: the top is at 2.5 and so is the drop.
TEST_F(Colliders, FollowAMoveMadeBeforeTheTransformsBetweenWereDestroyed) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* middle = GameObject::Create("Middle");
    middle->transform()->SetParent(parent->transform());
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetParent(middle->transform());
    box->AddComponent<BoxCollider>();
    ASSERT_NEAR(DropFromAbove(), 4.5f, 1e-5f);
    // Both changes wait for the next query; the middle one's transform is gone by then.
    middle->transform()->SetPosition({0, 1, 0});
    box->transform()->SetParent(parent->transform(), false);
    Object::DestroyImmediate(middle);
    parent->transform()->SetPosition({0, 2, 0});
    EXPECT_NEAR(DropFromAbove(), 2.5f, 1e-5f);
}

}  // namespace
}  // namespace engine
