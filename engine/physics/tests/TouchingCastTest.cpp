#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/NarrowPhase.h"
#include "engine/physics/Physics.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/tests/PhysicsFixture.h"
#include "engine/scene/Runtime.h"

// Casts that start touching a surface: they hit at distance 0 only when going on
// would sink the shape deeper than the contact tolerance; otherwise the touched
// surface is passed over and the first real hit further along is reported.

namespace engine::physics_detail {
namespace {

// A sphere or capsule resting on a random triangle or box face, cast along
// directions that sink it by a chosen depth over the whole cast.
TEST(TouchingSweep, HitsAtZeroOnlyWhenItWouldSinkPastTheTolerance) {
    std::mt19937 rng(11);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto unit = [&] { return glm::normalize(dvec3(u(-1, 1), u(-1, 1), u(-1, 1)) + dvec3(1e-9)); };
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        // An orthonormal frame: n is the surface's outward normal.
        const dvec3 n = unit();
        const dvec3 t1 = glm::normalize(glm::cross(n, unit()));
        const dvec3 t2 = glm::cross(n, t1);
        const dvec3 base = dvec3(u(-3, 3), u(-3, 3), u(-3, 3));
        Core target;
        if (i % 2 == 0) {
            target = Core::Triangle(base + t1 * 10.0 + t2 * 10.0, base - t1 * 10.0 + t2 * 10.0,
                                    base - t2 * 12.0);
        } else {
            const dvec3 axes[3] = {t1, n, t2};
            target = Core::Box(base - n * 0.7, axes, dvec3(6.0, 0.7, 6.0));
        }
        const double r = u(0.1, 0.6);
        const dvec3 centre = base + n * r + t1 * u(-0.5, 0.5) + t2 * u(-0.5, 0.5);
        const Core mover =
            i % 4 < 2 ? Core::Point(centre, r) : Core::Segment(centre, centre + n * u(0.2, 1.5), r);
        const double maxDistance = u(0.5, 2.0);
        const double angle = u(0.0, 6.283185307179586);
        const dvec3 along = t1 * std::cos(angle) + t2 * std::sin(angle);
        SweepHit hit;

        // Parallel, away, and sinking less than the tolerance by the end: no hit.
        for (double sink : {0.0, -0.3, -1.0, 0.4 * kContactTolerance}) {
            SCOPED_TRACE(sink);
            const dvec3 dir = glm::normalize(along - n * (sink / maxDistance));
            EXPECT_EQ(Sweep(mover, dir, maxDistance, target, hit), SweepOutcome::Miss);
        }
        EXPECT_EQ(Sweep(mover, n, maxDistance, target, hit), SweepOutcome::Miss);

        // Sinking more than the tolerance before the end: a hit at the start.
        for (double sink : {3.0 * kContactTolerance, 0.5, 1e3}) {
            SCOPED_TRACE(sink);
            const dvec3 dir = glm::normalize(along - n * (sink / maxDistance));
            ASSERT_EQ(Sweep(mover, dir, maxDistance, target, hit), SweepOutcome::Hit);
            EXPECT_NEAR(hit.distance, 0.0, 1e-12);
            EXPECT_NEAR(glm::dot(hit.normal, n), 1.0, 1e-6);
        }
        // The same shallow dive over a shorter cast stays within the tolerance.
        const dvec3 shallow = glm::normalize(along - n * (3.0 * kContactTolerance / maxDistance));
        EXPECT_EQ(Sweep(mover, shallow, maxDistance * 0.2, target, hit), SweepOutcome::Miss);
    }
}

// Two balls resting on each other: sliding the top one sideways and a little down
// sinks it only while it passes over the lower one's crown.
TEST(TouchingSweep, RoundPairsUseTheDeepestPointOfThePath) {
    const Core below = Core::Point(dvec3(0.0), 1.0);
    const Core above = Core::Point(dvec3(0, 2, 0), 1.0);
    SweepHit hit;
    EXPECT_EQ(Sweep(above, dvec3(1, 0, 0), 5.0, below, hit), SweepOutcome::Miss);
    EXPECT_EQ(Sweep(below, dvec3(0, 0, 1), 5.0, above, hit), SweepOutcome::Miss);
    // Heading down at a slope of 1e-3 dips at most about 1e-6 in before rising again.
    EXPECT_EQ(Sweep(above, glm::normalize(dvec3(0.1, -1e-4, 0)), 0.1, below, hit),
              SweepOutcome::Miss);
    // At a slope of 0.05 it is about 9e-4 in after 0.02.
    ASSERT_EQ(Sweep(above, glm::normalize(dvec3(0.02, -1e-3, 0)), 0.02, below, hit),
              SweepOutcome::Hit);
    EXPECT_NEAR(hit.distance, 0.0, 1e-12);
    // The same against a capsule lying under it, and a capsule resting on a box.
    const Core bar = Core::Segment(dvec3(-3, 0, 0), dvec3(3, 0, 0), 1.0);
    EXPECT_EQ(Sweep(above, dvec3(1, 0, 0), 2.0, bar, hit), SweepOutcome::Miss);
    EXPECT_EQ(Sweep(above, dvec3(0, 1, 0), 2.0, bar, hit), SweepOutcome::Miss);
    ASSERT_EQ(Sweep(above, dvec3(0, -1, 0), 2.0, bar, hit), SweepOutcome::Hit);
    EXPECT_NEAR(hit.distance, 0.0, 1e-12);
}

}  // namespace
}  // namespace engine::physics_detail

namespace engine {
namespace {

constexpr float kPi = 3.14159265f;

class TouchingCast : public PhysicsFixture {
protected:
    // A sphere at `centre`, or a capsule standing on it along `up`.
    static bool Cast(bool capsule, const Vector3& centre, const Vector3& up, float radius,
                     const Vector3& direction, float maxDistance, RaycastHit& hit) {
        if (!capsule) return Physics::SphereCast(centre, radius, direction, hit, maxDistance);
        return Physics::CapsuleCast(centre, centre + up * 1.2f, radius, direction, hit,
                                    maxDistance);
    }

    // Shapes resting at `centres` on a surface with outward normal `n` and
    // tangents t1, t2: sideways and upward casts miss, a downward one hits at 0.
    static void ExpectOnlyDownwardHits(const std::vector<Vector3>& centres, const Vector3& n,
                                       const Vector3& t1, const Vector3& t2, float radius,
                                       const char* name) {
        for (bool capsule : {false, true}) {
            SCOPED_TRACE(capsule ? "capsule" : "sphere");
            for (size_t c = 0; c < centres.size(); ++c) {
                SCOPED_TRACE(c);
                const Vector3& centre = centres[c];
                RaycastHit hit;
                for (int k = 0; k < 16; ++k) {
                    SCOPED_TRACE(k);
                    const float a = 2.0f * kPi * static_cast<float>(k) / 16.0f;
                    const Vector3 side = t1 * std::cos(a) + t2 * std::sin(a);
                    EXPECT_FALSE(Cast(capsule, centre, n, radius, side, 2.0f, hit)) << hit.distance;
                    EXPECT_FALSE(Cast(capsule, centre, n, radius, side + n * 0.5f, 2.0f, hit))
                        << hit.distance;
                }
                EXPECT_FALSE(Cast(capsule, centre, n, radius, n, 2.0f, hit)) << hit.distance;
                ASSERT_TRUE(Cast(capsule, centre, n, radius, -n, 2.0f, hit));
                EXPECT_EQ(hit.collider->gameObject()->name(), name);
                EXPECT_NEAR(hit.distance, 0.0f, 1e-4f);
                EXPECT_NEAR(Vector3::Dot(hit.normal, n), 1.0f, 1e-4f);
            }
        }
    }
};

// A tilted frame, so that resting positions and sideways directions round.
const Quaternion kTilt = Quaternion::Euler(13, 31, 21);

TEST_F(TouchingCast, RestingOnATiltedBoxFloor) {
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0.3f, -0.2f, 0.1f});
    floor->transform()->SetRotation(kTilt);
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    const Vector3 n = kTilt * Vector3::up;
    const Vector3 t1 = kTilt * Vector3::right;
    const Vector3 t2 = kTilt * Vector3::forward;
    const Vector3 top = Vector3(0.3f, -0.2f, 0.1f) + n * 0.5f;
    std::vector<Vector3> centres;
    for (float x : {-2.1f, 0.0f, 1.7f}) {
        for (float z : {-1.3f, 0.4f, 2.9f})
            centres.push_back(top + t1 * x + t2 * z + n * 0.4f);
    }
    ExpectOnlyDownwardHits(centres, n, t1, t2, 0.4f, "Floor");
}

TEST_F(TouchingCast, RestingOnATiltedMeshFloor) {
    GameObject* mesh = GameObject::Create("Mesh");
    mesh->transform()->SetPosition({-0.7f, 1.1f, 0.2f});
    mesh->transform()->SetRotation(kTilt);
    // A 4 × 4 grid of quads, so shapes rest on shared edges and corners too.
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    for (int z = 0; z <= 4; ++z) {
        for (int x = 0; x <= 4; ++x)
            vertices.push_back({-10.0f + 5.0f * x, 0, -10.0f + 5.0f * z});
    }
    for (int z = 0; z < 4; ++z) {
        for (int x = 0; x < 4; ++x) {
            const int i = z * 5 + x;
            triangles.insert(triangles.end(), {i, i + 5, i + 6, i, i + 6, i + 1});
        }
    }
    mesh->AddComponent<MeshCollider>()->SetMesh(vertices, triangles);
    const Vector3 n = kTilt * Vector3::up;
    const Vector3 t1 = kTilt * Vector3::right;
    const Vector3 t2 = kTilt * Vector3::forward;
    const Vector3 origin(-0.7f, 1.1f, 0.2f);
    std::vector<Vector3> centres;
    for (const Vector3& local :
         {Vector3(1.3f, 0, 2.2f), Vector3(0, 0, 0), Vector3(0, 0, 2.6f), Vector3(-2.4f, 0, 0.7f)})
        centres.push_back(origin + kTilt * local + n * 0.35f);
    ExpectOnlyDownwardHits(centres, n, t1, t2, 0.35f, "Mesh");
}

// Terrain height over its own corner: y = 1 + 0.15 x + 0.1 z, x and z 0..20.
TEST_F(TouchingCast, RestingOnASlopedHeightField) {
    GameObject* terrain = GameObject::Create("Terrain");
    terrain->transform()->SetPosition({-10, 0, -10});
    auto* field = terrain->AddComponent<TerrainCollider>();
    field->SetSize({20, 10, 20});
    std::vector<float> heights(81);
    for (int z = 0; z < 9; ++z) {
        for (int x = 0; x < 9; ++x)
            heights[z * 9 + x] = (1.0f + 0.15f * 2.5f * x + 0.1f * 2.5f * z) / 10.0f;
    }
    ASSERT_TRUE(field->SetHeights(9, 9, heights));
    const Vector3 n = Vector3(-0.15f, 1, -0.1f).normalized();
    const Vector3 t1 = Vector3(1, 0.15f, 0).normalized();
    const Vector3 t2 = Vector3::Cross(t1, n).normalized();
    auto surface = [](float x, float z) {
        return Vector3(x, 1.0f + 0.15f * (x + 10) + 0.1f * (z + 10), z);
    };
    std::vector<Vector3> centres;
    for (const Vector3& xz : {Vector3(1.3f, 0, 2.2f), Vector3(0, 0, 0), Vector3(-2.5f, 0, 2.5f),
                              Vector3(3.7f, 0, -1.9f)})
        centres.push_back(surface(xz.x, xz.z) + n * 0.45f);
    ExpectOnlyDownwardHits(centres, n, t1, t2, 0.45f, "Terrain");
}

// A height field tilted gently along z (y = 2 + 0.1 z) that starts rising along x
// at x = 10 (0.2 more per metre). A shape resting on the gentle part and cast
// along it touches a triangle at every step, but reports the slope ahead.
TEST_F(TouchingCast, GrazedTrianglesDoNotHideTheSlopeAhead) {
    GameObject* terrain = GameObject::Create("Terrain");
    auto* field = terrain->AddComponent<TerrainCollider>();
    field->SetSize({20, 10, 20});
    std::vector<float> heights(81);
    for (int z = 0; z < 9; ++z) {
        for (int x = 0; x < 9; ++x) {
            const float xm = 2.5f * x;
            const float zm = 2.5f * z;
            heights[z * 9 + x] = (2.0f + 0.1f * zm + (xm > 10 ? 0.2f * (xm - 10) : 0.0f)) / 10.0f;
        }
    }
    ASSERT_TRUE(field->SetHeights(9, 9, heights));

    const double gentleN[3] = {0.0, 1.0, -0.1};
    const double gl = std::sqrt(1.01);
    const double slopeN[3] = {-0.2, 1.0, -0.1};
    const double sl = std::sqrt(1.05);
    for (bool capsule : {false, true}) {
        for (float startX : {3.0f, 5.0f, 6.4f}) {
            SCOPED_TRACE(startX);
            const float r = 0.5f;
            const float startZ = 8.3f;
            const Vector3 centre(startX + r * static_cast<float>(gentleN[0] / gl),
                                 2.0f + 0.1f * startZ + r * static_cast<float>(gentleN[1] / gl),
                                 startZ + r * static_cast<float>(gentleN[2] / gl));
            // Along the gentle part, drifting across its slope.
            const Vector3 dir = Vector3(1.0f, 0.03f, 0.3f).normalized();
            // Where the bottom sphere meets the slope's plane, through (10, 2, 0).
            double offset = 0.0;
            double speed = 0.0;
            const double c[3] = {centre.x - 10.0, centre.y - 2.0, centre.z};
            const double d[3] = {dir.x, dir.y, dir.z};
            for (int i = 0; i < 3; ++i) {
                offset += c[i] * slopeN[i] / sl;
                speed += d[i] * slopeN[i] / sl;
            }
            const double expected = (r - offset) / speed;
            // The contact lies on the slope, past its foot.
            ASSERT_GT(centre.x + dir.x * expected - r * slopeN[0] / sl, 10.01);

            RaycastHit hit;
            const Vector3 up = Vector3::up;
            ASSERT_TRUE(Cast(capsule, centre, up, r, dir, 20.0f, hit));
            EXPECT_EQ(hit.collider->gameObject()->name(), "Terrain");
            EXPECT_NEAR(hit.distance, expected, 1e-4);
            EXPECT_NEAR(hit.normal.x, slopeN[0] / sl, 1e-4);
            EXPECT_NEAR(hit.normal.y, slopeN[1] / sl, 1e-4);
            EXPECT_NEAR(hit.normal.z, slopeN[2] / sl, 1e-4);
            // A cast that stops short of the slope finds nothing at all.
            EXPECT_FALSE(
                Cast(capsule, centre, up, r, dir, static_cast<float>(expected) - 0.01f, hit))
                << hit.distance;
        }
    }
}

}  // namespace
}  // namespace engine
