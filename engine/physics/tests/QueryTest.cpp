/*
 * Checks the world queries (rays, sphere and capsule casts, overlaps, linecasts, penetration)
 * against results worked out by hand. A fixed scene is rebuilt for each fixture test, and tables
 * of cases give the input together with the object, distance and normal expected. A loop in each
 * table's test picks the query by shape, turns the result into names and compares. Other tests
 * compare one query with another, as the two-radius sweep with separate casts, or move colliders
 * and ask again. Sizes, positions and creation order in the scene feed the expected values, so a
 * change there has to be carried into the tables.
 */
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/tests/PhysicsFixture.h"

namespace engine {
namespace {

// Used both as the mesh object's layer and, shifted to 1 << 8, as the bit that cases clear from a
// mask to hide the mesh.
constexpr int kMeshLayer = 8;
constexpr int kAll = Physics::kAllLayers;
constexpr int kDefault = Physics::kDefaultRaycastLayers;
constexpr auto kGlobal = QueryTriggerInteraction::UseGlobal;
constexpr auto kIgnore = QueryTriggerInteraction::Ignore;
constexpr auto kCollide = QueryTriggerInteraction::Collide;

// These constants are initialised from top to bottom, and the normal, the drop distances and the
// case tables are computed from them, so they must stay above their users.
const Quaternion kSlopeRotation = Quaternion::Euler(0, 0, 30);
// Its y is cos 30°, about 0.866. Dividing a distance measured square to the slope by it gives the
// vertical distance, which is how the expected drops are found.
const Vector3 kSlopeNormal = kSlopeRotation * Vector3::up;
// The height field rises 1 m over its 10 m along x: y = 0.1 (x - 20).
const Vector3 kTerrainNormal = Vector3(-0.1f, 1.0f, 0.0f).normalized();

// One fixed scene for every query below:
//   Floor    box, top at y = 0, x and z in -20..20
//   Wall     box, face at x = 4.5 (y 0..4, z -5..5)
//   Slope    box tilted 30° about z, centre (-8, 0, 0), 0.5 thick
//   Step     box, top at y = 0.3, front face at z = 4.5
//   Ceiling  box, underside at y = 3 over x -2..2, z -8..-4
//   Trigger  trigger box, z 9..11, y 0..2
//   Ball     sphere r 0.5 at (-2, 1, 0) on "Ignore Raycast"
//   Mesh     two-triangle quad at y = 1 over x 10..14, z -2..2, layer 8; the
//            caller's triangle 1 is degenerate, so the second kept one is number 2
//   Terrain  3 × 3 height field over x 20..30, z -5..5, rising 1 m along x, with
//            a hole in the cell x 25..30, z 0..5
class FixedScene : public PhysicsFixture {
protected:
    // Creation order matters: overlap results are compared as names in that order, so swapping
    // Floor and Wall here would break the case that expects "Floor Wall".
    void SetUp() override {
        PhysicsFixture::SetUp();
        // Positions are box centres and sizes are full extents: centre -0.5 with height 1 puts the
        // top at y = 0. In the same way the wall's face is at 5 - 0.5 = 4.5 and the step's top at
        // 0.15 + 0.15 = 0.3.
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        Box("Wall", {5, 2, 0}, {1, 4, 10});
        // The rotation is set after the collider exists, so the queries have to pick up the turned
        // pose and not the one the collider was added with.
        Box("Slope", {-8, 0, 0}, {6, 0.5f, 6})->transform()->SetRotation(kSlopeRotation);
        Box("Step", {0, 0.15f, 5}, {2, 0.3f, 1});
        Box("Ceiling", {0, 3.5f, -6}, {4, 1, 4});
        Box("Trigger", {0, 1, 10}, {2, 2, 2})->GetComponent<BoxCollider>()->SetIsTrigger(true);

        GameObject* ball = GameObject::Create("Ball");
        ball->transform()->SetPosition({-2, 1, 0});
        ball->SetLayer(LayerMask::kIgnoreRaycastLayer);
        // The radius is left at the component's default. The ray from x = -4 expects the ball at
        // distance 1.5, thus a surface at x = -2.5, which holds only for a radius of 0.5.
        ball->AddComponent<SphereCollider>();

        GameObject* mesh = GameObject::Create("Mesh");
        mesh->transform()->SetPosition({12, 1, 0});
        mesh->SetLayer(kMeshLayer);
        // The quad is split along the diagonal x = z, in local coordinates: triangle 0 covers the
        // side where z is larger, triangle 2 the side where x is larger. The middle triple 0, 0, 1
        // has no area and is there to show that dropping it doesn't renumber the one after it.
        mesh->AddComponent<MeshCollider>()->SetMesh(
            {{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}}, {0, 1, 2, 0, 0, 1, 0, 2, 3});

        GameObject* terrain = GameObject::Create("Terrain");
        terrain->transform()->SetPosition({20, 0, -5});
        auto* field = terrain->AddComponent<TerrainCollider>();
        // The y size scales the stored heights: the last column holds 0.25 * 2 = 0.5, and 0.5 * 2
        // gives the 1 m rise. Two cells along each side of 10 m make each cell 5 m wide.
        field->SetSize({10, 2, 10});
        // Samples are stored row by row along x, one row per z. The rows are equal, so the ground
        // slopes along x only and has the same normal everywhere outside the hole.
        std::vector<float> heights(9);
        for (int z = 0; z < 3; ++z) {
            for (int x = 0; x < 3; ++x)
                heights[z * 3 + x] = 0.25f * x;
        }
        field->SetHeights(3, 3, heights);
        // One flag per cell, four for 3 × 3 samples. The last is the cell with both the larger x
        // and the larger z.
        field->SetHoles({false, false, false, true});
    }

    // Returns the object so that the caller can turn it or make it a trigger. The size goes to the
    // collider, not to the transform's scale.
    static GameObject* Box(const char* name, const Vector3& position, const Vector3& size) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }

    // A capsule collider (r 0.5, height 2) that stays out of the world, for
    // ComputePenetration at chosen poses.
    static CapsuleCollider* Probe() {
        GameObject* go = GameObject::Create("Probe");
        // Radius and height stay at their defaults, and the penetration table's numbers rest on
        // them: with a height of 2, a centre at y = 0.95 puts the bottom at -0.05.
        auto* c = go->AddComponent<CapsuleCollider>();
        c->SetEnabled(false);
        return c;
    }
};

// Gives "-" for a hit without a collider, the same mark the tables use for a miss, so hits and
// misses go through one comparison.
std::string NameOf(const RaycastHit& hit) {
    return hit.collider ? hit.collider->gameObject()->name() : std::string("-");
}

// Keeps the list's order and any repeats, so comparing the string also catches a collider listed
// twice or out of order. An empty list gives an empty string.
std::string Names(const std::vector<Ref<Collider>>& list) {
    std::string out;
    for (const Ref<Collider>& c : list)
        out += (out.empty() ? "" : " ") + c->gameObject()->name();
    return out;
}

// Selects which query a case runs and therefore which of its fields are read.
enum class Shape { Ray, Sphere, Capsule };

// One row of the cast table. A ray leaves point2 and radius at zero and a sphere leaves point2 so.
// When hit is "-", distance and normal are not compared.
struct CastCase {
    const char* name;
    Shape shape;
    Vector3 origin;  // ray origin, sphere centre, capsule's first sphere
    Vector3 point2;  // capsule's second sphere
    float radius;
    Vector3 direction;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    const char* hit;  // object hit, "-" for none
    // How far the shape travels, not how far away the contact is: a sphere of radius 0.5 centred
    // at y = 3 reaches the floor after 2.5.
    float distance;
    Vector3 normal;
};

// Leaves a cast without a length limit, so that geometry, mask and trigger mode alone decide what
// it finds.
const float kInf = Math::Infinity;
// Centre of a sphere of radius 0.5 resting on the tilted slope box, dropped from y 5.
const float kSlopeSphereDrop = 5.0f - 0.75f / kSlopeNormal.y;
// The terrain at x = 22 is 0.2 high, 4.8 below the start at y = 5. A sphere of radius 0.5 touches
// a plane of slope 0.1 when its centre is 0.5 * sqrt(1 + 0.1²), about 0.5025, straight above it,
// so it drops about 4.2975.
const float kTerrainSphereDrop = 4.8f - 0.5f * std::sqrt(1.01f);

// Expected distances come from the scene's geometry. For the step edge, the sphere's centre runs
// at y = 0.5, 0.2 above the edge at y = 0.3; with radius 0.4 it touches while still sqrt(0.16 -
// 0.04) = sqrt(0.12) short of z = 4.5, and the normal's y is 0.2 / 0.4 = 0.5. For the slope, the
// centre stops 0.25 + 0.5 = 0.75 from the box's middle plane, measured square to it, hence the
// 0.75 in the drop.
const CastCase kCasts[] = {
    // rays
    {"ray onto floor",
     Shape::Ray,
     {1, 2, 1},
     {},
     0,
     Vector3::down,
     kInf,
     kDefault,
     kGlobal,
     "Floor",
     2.0f,
     Vector3::up},
    {"ray short of floor",
     Shape::Ray,
     {1, 2, 1},
     {},
     0,
     Vector3::down,
     1.5f,
     kDefault,
     kGlobal,
     "-",
     0,
     {}},
    {"ray into wall",
     Shape::Ray,
     {0, 1, 0},
     {},
     0,
     Vector3::right,
     kInf,
     kDefault,
     kGlobal,
     "Wall",
     4.5f,
     Vector3::left},
    {"ray onto slope",
     Shape::Ray,
     {-8, 5, 0},
     {},
     0,
     Vector3::down,
     kInf,
     kDefault,
     kGlobal,
     "Slope",
     5.0f - 0.25f / kSlopeNormal.y,
     kSlopeNormal},
    {"ray into step",
     Shape::Ray,
     {0, 0.1f, 0},
     {},
     0,
     Vector3::forward,
     kInf,
     kDefault,
     kGlobal,
     "Step",
     4.5f,
     Vector3::back},
    {"ray up to ceiling",
     Shape::Ray,
     {0, 1, -6},
     {},
     0,
     Vector3::up,
     kInf,
     kDefault,
     kGlobal,
     "Ceiling",
     2.0f,
     Vector3::down},
    {"ray from inside floor skips it",
     Shape::Ray,
     {0, -0.5f, -6},
     {},
     0,
     Vector3::up,
     kInf,
     kDefault,
     kGlobal,
     "Ceiling",
     3.5f,
     Vector3::down},
    {"ray from inside wall misses it",
     Shape::Ray,
     {5, 1, 0},
     {},
     0,
     Vector3::right,
     kInf,
     kDefault,
     kGlobal,
     "-",
     0,
     {}},
    {"ray skips Ignore Raycast by default",
     Shape::Ray,
     {-4, 1, 0},
     {},
     0,
     Vector3::right,
     kInf,
     kDefault,
     kGlobal,
     "Wall",
     8.5f,
     Vector3::left},
    {"ray with all layers hits the ball",
     Shape::Ray,
     {-4, 1, 0},
     {},
     0,
     Vector3::right,
     kInf,
     kAll,
     kGlobal,
     "Ball",
     1.5f,
     Vector3::left},
    {"ray hits trigger by default",
     Shape::Ray,
     {0, 1, 5},
     {},
     0,
     Vector3::forward,
     kInf,
     kDefault,
     kGlobal,
     "Trigger",
     4.0f,
     Vector3::back},
    {"ray ignoring triggers",
     Shape::Ray,
     {0, 1, 5},
     {},
     0,
     Vector3::forward,
     kInf,
     kDefault,
     kIgnore,
     "-",
     0,
     {}},
    {"ray onto mesh",
     Shape::Ray,
     {13, 3, -1},
     {},
     0,
     Vector3::down,
     kInf,
     kDefault,
     kGlobal,
     "Mesh",
     2.0f,
     Vector3::up},
    {"ray with mesh layer masked out",
     Shape::Ray,
     {13, 3, -1},
     {},
     0,
     Vector3::down,
     kInf,
     kDefault & ~(1 << kMeshLayer),
     kGlobal,
     "Floor",
     3.0f,
     Vector3::up},
    {"ray onto mesh from below",
     Shape::Ray,
     {13, 0.5f, -1},
     {},
     0,
     Vector3::up,
     kInf,
     kDefault,
     kGlobal,
     "Mesh",
     0.5f,
     Vector3::down},
    {"ray onto terrain",
     Shape::Ray,
     {22, 5, 2},
     {},
     0,
     Vector3::down,
     kInf,
     kDefault,
     kGlobal,
     "Terrain",
     4.8f,
     kTerrainNormal},
    {"ray through terrain hole",
     Shape::Ray,
     {27, 5, 2},
     {},
     0,
     Vector3::down,
     kInf,
     kDefault,
     kGlobal,
     "-",
     0,
     {}},
    // sphere casts
    {"sphere onto floor",
     Shape::Sphere,
     {1, 3, 1},
     {},
     0.5f,
     Vector3::down,
     kInf,
     kDefault,
     kGlobal,
     "Floor",
     2.5f,
     Vector3::up},
    {"sphere starting in floor skips it",
     Shape::Sphere,
     {1, 0.3f, 1},
     {},
     0.5f,
     Vector3::down,
     kInf,
     kDefault,
     kGlobal,
     "-",
     0,
     {}},
    {"sphere resting on floor pressed into it",
     Shape::Sphere,
     {1, 0.5f, 1},
     {},
     0.5f,
     Vector3::down,
     kInf,
     kDefault,
     kGlobal,
     "Floor",
     0.0f,
     Vector3::up},
    {"sphere resting on floor slides to wall",
     Shape::Sphere,
     {1, 0.5f, 1},
     {},
     0.5f,
     Vector3::right,
     kInf,
     kDefault,
     kGlobal,
     "Wall",
     3.0f,
     Vector3::left},
    {"sphere into step face",
     Shape::Sphere,
     {0, 0.25f, 0},
     {},
     0.2f,
     Vector3::forward,
     kInf,
     kDefault,
     kGlobal,
     "Step",
     4.3f,
     Vector3::back},
    {"sphere onto step edge",
     Shape::Sphere,
     {0, 0.5f, 0},
     {},
     0.4f,
     Vector3::forward,
     kInf,
     kDefault,
     kGlobal,
     "Step",
     4.5f - std::sqrt(0.12f),
     {0, 0.5f, -std::sqrt(0.75f)}},
    {"sphere onto slope",
     Shape::Sphere,
     {-8, 5, 0},
     {},
     0.5f,
     Vector3::down,
     kInf,
     kDefault,
     kGlobal,
     "Slope",
     kSlopeSphereDrop,
     kSlopeNormal},
    {"sphere onto mesh",
     Shape::Sphere,
     {13, 3, -1},
     {},
     0.5f,
     Vector3::down,
     kInf,
     kDefault,
     kGlobal,
     "Mesh",
     1.5f,
     Vector3::up},
    {"sphere onto terrain",
     Shape::Sphere,
     {22, 5, 2},
     {},
     0.5f,
     Vector3::down,
     kInf,
     kDefault,
     kGlobal,
     "Terrain",
     kTerrainSphereDrop,
     kTerrainNormal},
    {"sphere through terrain hole",
     Shape::Sphere,
     {27.5f, 5, 2.5f},
     {},
     0.5f,
     Vector3::down,
     kInf,
     kDefault,
     kGlobal,
     "-",
     0,
     {}},
    {"sphere into trigger",
     Shape::Sphere,
     {0, 1, 5},
     {},
     0.5f,
     Vector3::forward,
     kInf,
     kDefault,
     kCollide,
     "Trigger",
     3.5f,
     Vector3::back},
    {"sphere ignoring trigger",
     Shape::Sphere,
     {0, 1, 5},
     {},
     0.5f,
     Vector3::forward,
     kInf,
     kDefault,
     kIgnore,
     "-",
     0,
     {}},
    // capsule casts
    {"capsule into wall",
     Shape::Capsule,
     {0, 0.6f, 0},
     {0, 1.4f, 0},
     0.5f,
     Vector3::right,
     kInf,
     kDefault,
     kGlobal,
     "Wall",
     4.0f,
     Vector3::left},
    {"capsule up to ceiling",
     Shape::Capsule,
     {0, 0.6f, -6},
     {0, 1.4f, -6},
     0.5f,
     Vector3::up,
     kInf,
     kDefault,
     kGlobal,
     "Ceiling",
     1.1f,
     Vector3::down},
    {"capsule on floor slides to wall",
     Shape::Capsule,
     {0, 0.5f, -2},
     {0, 1.5f, -2},
     0.5f,
     Vector3::right,
     kInf,
     kDefault,
     kGlobal,
     "Wall",
     4.0f,
     Vector3::left},
    {"capsule starting in wall skips it",
     Shape::Capsule,
     {4.6f, 0.6f, 0},
     {4.6f, 1.4f, 0},
     0.5f,
     Vector3::left,
     5.0f,
     kDefault,
     kGlobal,
     "-",
     0,
     {}},
    {"capsule ignoring trigger",
     Shape::Capsule,
     {0, 0.6f, 5},
     {0, 1.4f, 5},
     0.4f,
     Vector3::forward,
     10.0f,
     kDefault,
     kIgnore,
     "-",
     0,
     {}},
};

// Runs each row through the query for its shape, then compares name, return value, distance and
// normal in turn.
TEST_F(FixedScene, CastsReportTheFirstHit) {
    for (const CastCase& c : kCasts) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a collider left from the row before can't pass for a hit or
        // spoil a miss.
        RaycastHit hit;
        bool got = false;
        switch (c.shape) {
            case Shape::Ray:
                got =
                    Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.triggers);
                break;
            case Shape::Sphere:
                got = Physics::SphereCast(c.origin, c.radius, c.direction, hit, c.maxDistance,
                                          c.mask, c.triggers);
                break;
            case Shape::Capsule:
                got = Physics::CapsuleCast(c.origin, c.point2, c.radius, c.direction, hit,
                                           c.maxDistance, c.mask, c.triggers);
                break;
        }
        // Compared for misses too: a failed cast must leave the hit without a collider, or the
        // name would not be "-".
        EXPECT_EQ(NameOf(hit), c.hit);
        EXPECT_EQ(got, std::string(c.hit) != "-");
        if (!got) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(Vector3::Distance(hit.normal, c.normal), 0.0f, 1e-4f);
        // Only a ray's hit point lies on the path of its origin. A sphere dropped on the floor
        // touches half a metre below its centre, so this formula would not hold for it.
        if (c.shape == Shape::Ray) {
            // The direction is normalised because hit.distance is in metres along it, whatever
            // length the caller's vector has.
            const Vector3 expected = c.origin + c.direction.normalized() * hit.distance;
            EXPECT_NEAR(Vector3::Distance(hit.point, expected), 0.0f, 1e-4f);
        }
    }
}

TEST_F(FixedScene, SphereCastStopsOnTheSurfaceToATenthOfAMillimetre) {
    // The controller keeps 1 mm gaps, so a cast must not stop short or sink in.
    for (float height : {3.0f, 0.5011f, 0.50005f}) {
        SCOPED_TRACE(height);
        RaycastHit hit;
        // This spot is bare floor, away from the ball and the step. The heights leave gaps of 2.5
        // m, 1.1 mm and 0.05 mm; the last is smaller than the tolerance, so what counts there is
        // that the floor is still reported rather than treated as overlapped.
        ASSERT_TRUE(Physics::SphereCast({1.37f, height, -0.71f}, 0.5f, Vector3::down, hit));
        EXPECT_NEAR(hit.distance, height - 0.5f, 1e-4f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-6f);
    }
    // Walking along the floor 1 mm above it sees nothing but the wall.
    RaycastHit hit;
    // The lower sphere's bottom is at 0.501 - 0.5 = 0.001. The wall's face at 4.5 less the radius
    // gives a travel of 4.0, and a floor wrongly hit on the way would come first at a shorter
    // distance.
    ASSERT_TRUE(Physics::CapsuleCast({0, 0.501f, 1}, {0, 1.5f, 1}, 0.5f, Vector3::right, hit));
    EXPECT_EQ(NameOf(hit), "Wall");
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
}

TEST_F(FixedScene, TriangleNumbersAreTheCallersAndHitsCarryTheirBody) {
    RaycastHit hit;
    // Locally this ray lands at x = 1, z = -1, on the side of the diagonal that belongs to the
    // caller's triangle 2. The next one lands at x = -1, z = 1, in triangle 0.
    ASSERT_TRUE(Physics::Raycast({13, 3, -1}, Vector3::down, hit));
    EXPECT_EQ(hit.triangleIndex, 2);
    ASSERT_TRUE(Physics::Raycast({11, 3, 1}, Vector3::down, hit));
    EXPECT_EQ(hit.triangleIndex, 0);
    ASSERT_TRUE(Physics::Raycast({22, 5, 2}, Vector3::down, hit));
    // Only asks that terrain gives some triangle number; which one is left open.
    EXPECT_GE(hit.triangleIndex, 0);
    ASSERT_TRUE(Physics::Raycast({1, 2, 1}, Vector3::down, hit));
    // A box has no triangles, and -1 says so.
    EXPECT_EQ(hit.triangleIndex, -1);
    // The floor has no body, so rigidbody() is null and transform() is that of the collider
    // itself.
    EXPECT_EQ(hit.rigidbody(), nullptr);
    EXPECT_EQ(hit.transform(), hit.collider->transform());
}

TEST_F(FixedScene, AllAndNonAllocCastsSortAndRespectTheBuffer) {
    // Straight down at x = 13 the ray meets the mesh after 2 m and the floor after 3 m. Both must
    // be listed, nearest first.
    const std::vector<RaycastHit> all = Physics::RaycastAll({13, 3, -1}, Vector3::down, kInf, kAll);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(NameOf(all[0]), "Mesh");
    EXPECT_EQ(NameOf(all[1]), "Floor");
    EXPECT_LT(all[0].distance, all[1].distance);

    std::array<RaycastHit, 2> buffer;
    // The span passed below covers one element of the two, so a write past the caller's length
    // would replace this value.
    buffer[1].distance = -7.0f;  // must stay untouched
    EXPECT_EQ(Physics::RaycastNonAlloc({13, 3, -1}, Vector3::down,
                                       std::span<RaycastHit>(buffer.data(), 1), kInf, kAll),
              1);
    // With room for one of two hits, the nearer one has to be the one kept.
    EXPECT_EQ(NameOf(buffer[0]), "Mesh");
    EXPECT_EQ(buffer[1].distance, -7.0f);
    // An empty buffer is allowed and yields a count of 0.
    EXPECT_EQ(Physics::RaycastNonAlloc({13, 3, -1}, Vector3::down, std::span<RaycastHit>()), 0);

    // Through the trigger (when asked) and onto nothing: one hit per collider.
    EXPECT_EQ(Physics::SphereCastAll({0, 1, 5}, 0.5f, Vector3::forward).size(), 1u);
    // The trigger is the only thing in this sphere's way, so leaving triggers out empties the
    // list.
    EXPECT_EQ(
        Physics::SphereCastAll({0, 1, 5}, 0.5f, Vector3::forward, kInf, kDefault, kIgnore).size(),
        0u);
    // The floor overlapped at the start is left out; everything else on the way is in.
    const auto sweep = Physics::CapsuleCastAll({1, 0.3f, 1}, {1, 1.3f, 1}, 0.5f, Vector3::right);
    ASSERT_EQ(sweep.size(), 3u);
    EXPECT_EQ(NameOf(sweep[0]) + " " + NameOf(sweep[1]) + " " + NameOf(sweep[2]),
              "Wall Mesh Terrain");
    std::array<RaycastHit, 1> one;
    EXPECT_EQ(Physics::SphereCastNonAlloc({1, 3, 1}, 0.5f, Vector3::down, one), 1);
    // Reuses the one-element buffer, which still holds the floor hit from the call before; the
    // name read next shows that it was overwritten.
    EXPECT_EQ(Physics::CapsuleCastNonAlloc({0, 0.6f, 0}, {0, 1.4f, 0}, 0.5f, Vector3::right, one),
              1);
    EXPECT_EQ(NameOf(one[0]), "Wall");
}

TEST_F(FixedScene, LinecastsStopAtTheirEnd) {
    RaycastHit hit;
    EXPECT_TRUE(Physics::Linecast({0, 1, 0}, {10, 1, 0}, hit));
    EXPECT_EQ(NameOf(hit), "Wall");
    // The line ends at x = 4, half a metre before the wall's face at 4.5.
    EXPECT_FALSE(Physics::Linecast({0, 1, 0}, {4, 1, 0}));
    // Equal ends give a line of no length and no direction, which finds nothing.
    EXPECT_FALSE(Physics::Linecast({0, 1, 0}, {0, 1, 0}));
}

enum class Volume { Sphere, Capsule, Box };

// One row of the overlap table. The meaning of b depends on the volume, and a box leaves radius at
// 0. An empty expected string means that nothing is found.
struct OverlapCase {
    const char* name;
    Volume volume;
    Vector3 a;  // centre or first sphere
    Vector3 b;  // second sphere, or half extents
    float radius;
    int mask;
    QueryTriggerInteraction triggers;
    const char* expected;  // names in creation order
};

// Touching is not overlapping: a sphere of radius 0.5 at x = 4.0 ends exactly on the wall's face
// at 4.5 and finds nothing, while at 4.3 it sinks 0.2 into it. The capsule over the mesh reaches
// down to 1.3 - 0.4 = 0.9, through the quad at y = 1 but clear of the floor, so masking out the
// mesh layer leaves an empty list.
const OverlapCase kOverlaps[] = {
    {"sphere sinking into wall", Volume::Sphere, {4.3f, 1, 0}, {}, 0.5f, kAll, kGlobal, "Wall"},
    {"sphere just touching wall", Volume::Sphere, {4.0f, 1, 0}, {}, 0.5f, kAll, kGlobal, ""},
    {"sphere in floor-wall corner",
     Volume::Sphere,
     {4.3f, 0.3f, 0},
     {},
     0.5f,
     kAll,
     kGlobal,
     "Floor Wall"},
    {"box in trigger", Volume::Box, {0, 1, 10}, {0.2f, 0.2f, 0.2f}, 0, kAll, kGlobal, "Trigger"},
    {"box in trigger, triggers ignored",
     Volume::Box,
     {0, 1, 10},
     {0.2f, 0.2f, 0.2f},
     0,
     kAll,
     kIgnore,
     ""},
    {"turned box clipping the step",
     Volume::Box,
     {0, 0.6f, 4},
     {0.5f, 0.1f, 0.5f},
     0,
     kAll,
     kGlobal,
     ""},
    {"capsule sinking into mesh",
     Volume::Capsule,
     {13, 1.3f, -1},
     {13, 2, -1},
     0.4f,
     kAll,
     kGlobal,
     "Mesh"},
    {"capsule, mesh layer masked out",
     Volume::Capsule,
     {13, 1.3f, -1},
     {13, 2, -1},
     0.4f,
     kAll & ~(1 << kMeshLayer),
     kGlobal,
     ""},
    {"sphere on terrain", Volume::Sphere, {22, 0.2f, 2}, {}, 0.1f, kAll, kGlobal, "Terrain"},
    {"sphere in terrain hole", Volume::Sphere, {27.5f, 0.5f, 2.5f}, {}, 0.3f, kAll, kGlobal, ""},
    {"overlaps see every layer by default",
     Volume::Sphere,
     {-2, 1, 0},
     {},
     0.1f,
     kAll,
     kGlobal,
     "Ball"},
};

// After the table, a box turned 45° is tried on its own: its lowest corner is (0.5 + 0.1) * 0.707,
// about 0.42, below its centre at 0.6, so at about 0.18 and under the step's top at 0.3. Upright,
// its bottom would stay at 0.5.
TEST_F(FixedScene, OverlapsListDistinctColliders) {
    for (const OverlapCase& c : kOverlaps) {
        SCOPED_TRACE(c.name);
        std::vector<Ref<Collider>> found;
        switch (c.volume) {
            case Volume::Sphere:
                found = Physics::OverlapSphere(c.a, c.radius, c.mask, c.triggers);
                break;
            case Volume::Capsule:
                found = Physics::OverlapCapsule(c.a, c.b, c.radius, c.mask, c.triggers);
                break;
            case Volume::Box:
                // Boxes from the table are all upright; a rotation is passed only in the check
                // after the loop.
                found = Physics::OverlapBox(c.a, c.b, Quaternion::identity, c.mask, c.triggers);
                break;
        }
        EXPECT_EQ(Names(found), c.expected);
    }
    // A box turned 45° reaches down into the step where an upright one doesn't.
    EXPECT_EQ(Names(Physics::OverlapBox({0, 0.6f, 4.6f}, {0.5f, 0.1f, 0.5f},
                                        Quaternion::Euler(45, 0, 0))),
              "Step");
}

TEST_F(FixedScene, OverlapBuffersAndChecks) {
    std::array<Ref<Collider>, 3> buffer;
    // The sphere overlaps both floor and wall, but the span has room for one. The count is what
    // was written, not what was there to find.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({4.3f, 0.3f, 0}, 0.5f,
                                             std::span<Ref<Collider>>(buffer.data(), 1)),
              1);
    EXPECT_EQ(buffer[0]->gameObject()->name(), "Floor");
    // The second slot lies outside the span passed above and must still be empty.
    EXPECT_FALSE(buffer[1]);
    // A capsule in the same corner with the whole buffer: both colliders fit, and the count stays
    // 2 although there are three slots.
    EXPECT_EQ(Physics::OverlapCapsuleNonAlloc({4.3f, 0.3f, 0}, {4.3f, 1, 0}, 0.5f, buffer), 2);
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 1, 10}, {0.1f, 0.1f, 0.1f}, buffer), 1);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 10, 0}, 0.5f, buffer), 0);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({4.3f, 0.3f, 0}, 0.5f, std::span<Ref<Collider>>()), 0);

    EXPECT_TRUE(Physics::CheckSphere({4.3f, 1, 0}, 0.5f));
    EXPECT_FALSE(Physics::CheckSphere({4.0f, 1, 0}, 0.5f));
    // The lower sphere reaches 0.4 - 0.5 = -0.1, into the floor. Raised to 0.6 in the next check,
    // it ends 0.1 above it.
    EXPECT_TRUE(Physics::CheckCapsule({0, 0.4f, 0}, {0, 1, 0}, 0.5f));
    EXPECT_FALSE(Physics::CheckCapsule({0, 0.6f, 0}, {0, 1, 0}, 0.5f));
    EXPECT_TRUE(Physics::CheckBox({0, 1, 10}, {0.1f, 0.1f, 0.1f}));
    // The same box as just before, so only the trigger mode can turn the answer to false.
    EXPECT_FALSE(
        Physics::CheckBox({0, 1, 10}, {0.1f, 0.1f, 0.1f}, Quaternion::identity, kAll, kIgnore));
    // Checks leave out "Ignore Raycast" unless asked.
    EXPECT_FALSE(Physics::CheckSphere({-2, 1, 0}, 0.1f));
    // The same sphere at the ball's centre as above; only the wider mask makes the ball visible.
    EXPECT_TRUE(Physics::CheckSphere({-2, 1, 0}, 0.1f, kAll));
}

TEST_F(FixedScene, GlobalTriggerSettingDecidesUseGlobal) {
    // A setting shared by all queries and not put back here; this relies on each test starting
    // from the default settings.
    Physics::queriesHitTriggers = false;
    EXPECT_FALSE(Physics::Raycast({0, 1, 5}, Vector3::forward));
    // An explicit Collide wins over the global setting, while the default mode of the calls before
    // and after follows it.
    EXPECT_TRUE(Physics::Raycast({0, 1, 5}, Vector3::forward, kInf, kDefault, kCollide));
    EXPECT_TRUE(Physics::OverlapSphere({0, 1, 10}, 0.1f).empty());
}

// One row of the penetration table. Without an overlap, direction and distance are still compared
// and must come back as zero.
struct PenetrationCase {
    const char* name;
    Vector3 position;  // of the probe capsule (r 0.5, height 2)
    const char* other;
    bool overlaps;
    Vector3 direction;
    float distance;
};

// The terrain at x = 22 is 0.2 high. To sink 0.05, the lower sphere's centre must be 0.45 from the
// surface measured square to it, or 0.45 * sqrt(1.01) straight up. The capsule's centre is another
// 0.5 above that sphere's, about 1.152 in all.
const float kTerrainProbeY = 0.2f + 0.45f * std::sqrt(1.01f) + 0.5f;

const PenetrationCase kPenetrations[] = {
    {"capsule 5 cm into the floor", {0.3f, 0.95f, 0.2f}, "Floor", true, Vector3::up, 0.05f},
    {"capsule 10 cm into the wall", {4.1f, 1.5f, 0}, "Wall", true, Vector3::left, 0.1f},
    {"capsule under the ceiling", {0, 2.2f, -6}, "Ceiling", true, Vector3::down, 0.2f},
    {"capsule across both mesh triangles", {12, 1.95f, 0}, "Mesh", true, Vector3::up, 0.05f},
    {"capsule 5 cm into the terrain",
     {22, kTerrainProbeY, 2},
     "Terrain",
     true,
     kTerrainNormal,
     0.05f},
    {"capsule clear of the floor", {0, 1.001f, 0}, "Floor", false, {}, 0},
    {"capsule over the terrain hole", {27.5f, 1.2f, 2.5f}, "Terrain", false, {}, 0},
};

TEST_F(FixedScene, PenetrationIsOneSeparationPerCollider) {
    CapsuleCollider* probe = Probe();
    for (const PenetrationCase& c : kPenetrations) {
        SCOPED_TRACE(c.name);
        Collider* other = GameObject::Find(c.other)->GetComponent<Collider>();
        // Start values that no row expects. A query that found no overlap and left its outputs
        // alone would fail the comparisons below.
        Vector3 direction(9, 9, 9);
        float distance = -1;
        // The probe's pose comes from the table and not from its transform; the other collider is
        // passed the pose it has in the scene.
        const bool got = Physics::ComputePenetration(
            probe, c.position, Quaternion::identity, other, other->transform()->position(),
            other->transform()->rotation(), direction, distance);
        EXPECT_EQ(got, c.overlaps);
        EXPECT_NEAR(distance, c.distance, 1e-4f);
        EXPECT_NEAR(Vector3::Distance(direction, c.direction), 0.0f, 1e-4f);
        // Moving by the answer (plus a hair) clears the overlap.
        if (got) {
            Vector3 d2;
            float again;
            // Repeats the query with the probe moved along the answer, which shows that direction
            // and depth belong together and that the push is for the probe and not for the other
            // collider.
            EXPECT_FALSE(Physics::ComputePenetration(
                probe, c.position + direction * (distance + 1e-4f), Quaternion::identity, other,
                other->transform()->position(), other->transform()->rotation(), d2, again));
        }
    }
    // The mesh the other way round: the push is for the first collider.
    Collider* mesh = GameObject::Find("Mesh")->GetComponent<Collider>();
    Vector3 direction;
    float distance;
    // The same poses as the mesh row of the table with the arguments swapped: the depth stays 0.05
    // and the direction turns from up to down.
    ASSERT_TRUE(Physics::ComputePenetration(mesh, {12, 1, 0}, Quaternion::identity, probe,
                                            {12, 1.95f, 0}, Quaternion::identity, direction,
                                            distance));
    EXPECT_NEAR(direction.y, -1.0f, 1e-4f);
    EXPECT_NEAR(distance, 0.05f, 1e-4f);
    // Two concave colliders have no answer.
    Collider* terrain = GameObject::Find("Terrain")->GetComponent<Collider>();
    // The mesh is posed at y = 0.2 over x 20..24, where the terrain climbs from 0 to 0.4, so the
    // surfaces do cross. The false answer comes from the pair of shapes, not from a gap between
    // them.
    EXPECT_FALSE(Physics::ComputePenetration(mesh, {22, 0.2f, 2}, Quaternion::identity, terrain,
                                             {20, 0, -5}, Quaternion::identity, direction,
                                             distance));
}

TEST_F(FixedScene, MovedTransformsAreSeenByTheNextQuery) {
    GameObject* wall = GameObject::Find("Wall");
    // With its centre at x = 7 and a width of 1, the wall's face is now at 6.5. Each change in
    // this test is followed at once by a query, with no simulation step between them.
    wall->transform()->SetPosition({7, 2, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::right, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-5f);
    wall->SetActive(false);
    // With the wall gone, nothing else may answer. The ray runs at y = 1, exactly in the plane of
    // the mesh quad, so this also relies on a triangle seen edge-on not counting as a hit.
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, Vector3::right));
    wall->SetActive(true);
    // Widened to 3 about the same centre, the box now has its face at 7 - 1.5 = 5.5.
    wall->GetComponent<BoxCollider>()->SetSize({3, 4, 10});
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::right, hit));
    EXPECT_NEAR(hit.distance, 5.5f, 1e-5f);
    // Here only the collider is switched off while its object stays active; that alone must hide
    // it from queries.
    wall->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, Vector3::right));
}

TEST_F(FixedScene, BadQueryInputFindsNothing) {
    // Shared by the calls below, so the last check covers them together: none may have stored a
    // collider, even for a moment's partial result.
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, Vector3::zero, hit));
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, Vector3::right, hit, -1.0f));
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {Math::Infinity, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({NAN, 1, 0}, Vector3::right, hit));
    EXPECT_FALSE(Physics::SphereCast({0, 1, 0}, NAN, Vector3::right, hit));
    EXPECT_TRUE(Physics::OverlapSphere({NAN, 0, 0}, 1.0f).empty());
    EXPECT_FALSE(hit.collider);
}

// A controller's capsule, or its bottom sphere, swept at two radii in one pass must
// find what two casts of its radii find, with the farther hits dropped and its own
// collider left out.
TEST_F(FixedScene, TwoRadiusSweepFindsWhatTwoCastsFind) {
    // One move of a controller, tried as a capsule and as its bottom sphere.
    struct Case {
        const char* name;
        Vector3 bottom;  // lower sphere centre; the capsule is 1 m tall between centres
        Vector3 direction;
        float distance;     // the move; hits beyond it are dropped
        bool startsInside;  // the grown capsule starts inside something
    };
    // Heights are chosen around the two radii, 0.4 and 0.48. A bottom centre at 0.49 clears the
    // floor with both; at 0.401 the small capsule clears it by 1 mm while the grown one sinks
    // 0.079 and so starts inside. Under the ceiling, the top sphere reaches 2.7 + 0.4 = 3.1 and
    // meets the edge at y = 3, while the bottom sphere stays below 2.2.
    const Case cases[] = {
        {"resting a skin above the floor, walking", {0, 0.49f, 1}, {0, 0, 1}, 0.2f, false},
        {"resting on the floor, walking", {0, 0.401f, 1}, {0, 0, 1}, 0.2f, true},
        {"falling onto the floor", {0, 0.8f, 1}, {0, -1, 0}, 0.5f, false},
        {"walking into the step", {0, 0.49f, 3.6f}, {0, 0, 1}, 0.5f, false},
        {"walking into the wall, stopped short", {3.5f, 0.49f, 0}, {1, 0, 0}, 0.3f, false},
        {"walking into the wall", {3.5f, 0.49f, 0}, {1, 0, 0}, 0.8f, false},
        {"down onto the mesh", {12, 1.6f, 0}, {0, -1, 0}, 0.5f, false},
        {"up the terrain", {21, 0.75f, -2}, {1, 0, 0}, 2.0f, false},
        {"starting inside the ball", {-2, 0.6f, 0.2f}, {0, 0, 1}, 0.3f, true},
        // The capsule's top meets the ceiling's edge; a bottom sphere passes under it.
        {"walking under the ceiling", {0, 1.7f, -2}, {0, 0, -1}, 2.0f, false},
    };
    const float radius = 0.4f;
    const float grown = 0.48f;
    // Plays the controller's own collider. Half its size is 1, and the grown capsule reaches 0.5 +
    // 0.48 = 0.98 from its middle, so the box encloses the capsule.
    GameObject* own = Box("Own", {0, 0.5f, 0}, {2, 2, 2});
    for (const bool sphere : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sphere ? ", sphere" : ", capsule"));
            // Follows the capsule's middle in each case. If it were not ignored, the grown capsule
            // would start inside it and the cases that expect false would fail.
            own->transform()->SetPosition(c.bottom + Vector3(0, 0.5f, 0));
            const Vector3 top = c.bottom + Vector3(0, 1, 0);
            CapsuleSweep sweep;
            sweep.sphere = sphere;
            // In sphere mode point1 is the centre that gets swept, so it must hold the bottom
            // centre; a capsule takes its two ends here.
            sweep.point1 = sphere ? c.bottom : top;
            sweep.point2 = sphere ? top : c.bottom;  // unused by a sphere
            sweep.radius = radius;
            sweep.grownRadius = grown;
            sweep.direction = c.direction;
            // Each radius sweeps further than the move, and keepWithin then drops what lies beyond
            // it. In the stopped-short case the wall is 0.6 away for the small radius: inside the
            // sweep of 0.3 + 0.4 = 0.7 but past the move of 0.3, so it must not be listed.
            sweep.maxDistance = c.distance + radius;
            sweep.grownMaxDistance = c.distance + grown;
            sweep.keepWithin = c.distance;
            sweep.layerMask = kAll;
            sweep.ignore = own->GetComponent<Collider>();
            std::array<RaycastHit, 4> hits, grownHits;
            // One call fills both buffers and returns a separate count for each; entries past
            // those counts are not read.
            const CapsuleSweepCounts counts = Physics::CapsuleCastNonAlloc(sweep, hits, grownHits);
            // The startsInside column describes the capsule, so it isn't compared when only the
            // bottom sphere is swept.
            if (!sphere) {
                EXPECT_EQ(counts.grownStartsInside, c.startsInside);
            }

            // Builds the reference for one radius from an ordinary cast with the same length and
            // mask, filters it by hand and compares it with that radius's part of the sweep.
            auto expect = [&](float r, float length, const std::array<RaycastHit, 4>& got,
                              int count) {
                // Twice the size of the sweep's buffers, to leave room for hits that are filtered
                // out afterwards.
                std::array<RaycastHit, 8> all;
                const int n = sphere ? Physics::SphereCastNonAlloc(c.bottom, r, c.direction, all,
                                                                   length, kAll)
                                     : Physics::CapsuleCastNonAlloc(top, c.bottom, r, c.direction,
                                                                    all, length, kAll);
                std::vector<std::string> want;
                for (int i = 0; i < n; ++i) {
                    // Does by hand what keepWithin and ignore do inside the sweep.
                    if (all[i].distance <= c.distance && NameOf(all[i]) != "Own")
                        want.push_back(NameOf(all[i]) + " " + std::to_string(all[i].distance));
                }
                // The sweep can return no more than its buffer holds, so the reference is cut to
                // the same length, keeping the first ones.
                want.resize(std::min<size_t>(want.size(), got.size()));
                std::vector<std::string> seen;
                for (int i = 0; i < count; ++i)
                    seen.push_back(NameOf(got[i]) + " " + std::to_string(got[i].distance));
                // Each entry is a name with its distance printed to six decimals, so order,
                // colliders and distances are all compared at once.
                EXPECT_EQ(seen, want) << "radius " << r;
            };
            expect(radius, sweep.maxDistance, hits, counts.hits);
            expect(grown, sweep.grownMaxDistance, grownHits, counts.grownHits);
        }
    }
}

TEST_F(FixedScene, SphereCastKeepsOnlyHitsWithinItsLimit) {
    std::array<RaycastHit, 4> hits;
    // Down onto the floor from 1.5 m: the floor's top is 1 m below the sphere.
    const int far = Physics::SphereCastNonAlloc({0, 1.5f, 1}, 0.5f, Vector3::down, hits, 3.0f, kAll,
                                                kGlobal, nullptr, 1.0f);
    // The last argument is the limit. The hit lies at 1.5 - 0.5 = 1.0, right at it, and is kept;
    // with 0.9 below it is dropped, although the cast itself is 3 m long.
    ASSERT_EQ(far, 1);
    EXPECT_EQ(NameOf(hits[0]), "Floor");
    EXPECT_NEAR(hits[0].distance, 1.0f, 1e-5f);
    EXPECT_EQ(Physics::SphereCastNonAlloc({0, 1.5f, 1}, 0.5f, Vector3::down, hits, 3.0f, kAll,
                                          kGlobal, nullptr, 0.9f),
              0);
    Collider* floor = GameObject::Find("Floor")->GetComponent<Collider>();
    // No limit is given here, so the count of 0 comes from leaving out the floor, the only
    // collider under the sphere.
    EXPECT_EQ(Physics::SphereCastNonAlloc({0, 1.5f, 1}, 0.5f, Vector3::down, hits, 3.0f, kAll,
                                          kGlobal, floor),
              0);
}

// Colliders moved one after another, more of them than the world keeps apart from
// its tree, some a little and some far, one of them destroyed on the way: every query
// finds each where it stands now and none where it stood.
TEST(MovedColliders, AreFoundWhereTheyStandNow) {
    // Runs parallel to the list of positions below: box i stands at at[i], and a destroyed box
    // becomes null so that the indices of the others hold.
    std::vector<GameObject*> boxes;
    std::vector<Vector3> at;
    for (int i = 0; i < 10; ++i) {
        GameObject* go = GameObject::Create("Box " + std::to_string(i));
        // Boxes are 3 m apart in x and move only in z, so however far one goes, it never stands
        // over or under another.
        at.push_back({3.0f * static_cast<float>(i), 0.5f, 0});
        go->transform()->SetPosition(at.back());
        go->AddComponent<BoxCollider>();
        boxes.push_back(go);
    }
    // Asks about all remaining boxes, not just the one last moved, so a move that upset a
    // neighbour's entry is noticed too.
    auto expectAll = [&](const char* when) {
        SCOPED_TRACE(when);
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!boxes[i]) continue;
            SCOPED_TRACE(boxes[i]->name());
            RaycastHit hit;
            // A long ray walks the tree; a short one asks for a box.
            for (const float length : {20.0f, 3.0f}) {
                ASSERT_TRUE(Physics::Raycast(at[i] + Vector3(0, 2, 0), Vector3::down, hit, length));
                EXPECT_EQ(hit.collider->gameObject(), boxes[i]);
            }
            // The list must be exactly this one name; a second entry for the same box or a
            // leftover neighbour would change the string.
            EXPECT_EQ(Names(Physics::OverlapSphere(at[i], 0.1f)), boxes[i]->name());
        }
    };
    expectAll("placed");
    // Small shifts and long jumps are mixed, up to 500 m, to reach the different ways a moved
    // collider may be kept.
    const float moves[] = {0.05f, 7.0f, 0.02f, 12.0f, 30.0f, 0.3f, 9.0f, 4.0f, 0.01f, 500.0f};
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Vector3 from = at[i];
        at[i].z += moves[i];
        boxes[i]->transform()->SetPosition(at[i]);
        // After a shift of a few centimetres the box still covers its old centre, so the old place
        // is expected to be empty only after a long move.
        if (moves[i] > 1.0f) {
            EXPECT_TRUE(Physics::OverlapSphere(from, 0.1f).empty()) << boxes[i]->name();
        }
        expectAll(("box " + std::to_string(i) + " moved").c_str());
        // Box 3 has already made its 12 m move, so at[3] is where it stands when it is destroyed.
        // The loop is past index 3 and doesn't touch the null entry again.
        if (i == 6) {
            GameObject::DestroyImmediate(boxes[3]);
            boxes[3] = nullptr;
            EXPECT_TRUE(Physics::OverlapSphere(at[3], 0.1f).empty());
            expectAll("box 3 destroyed");
        }
    }
    // A ray without an end reaches the box moved far beyond where anything stood.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({27, 0.5f, 10}, Vector3::forward, hit));
    EXPECT_EQ(hit.collider->gameObject(), boxes[9]);
    // Box 9 ends at z = 500 with its near face at 499.5, which is 489.5 from the start at z = 10.
    // The tolerance is wider than elsewhere because floats are coarser at this range.
    EXPECT_NEAR(hit.distance, 489.5f, 1e-3f);
}

}  // namespace
}  // namespace engine
