/*
 * Checks the answers of the navigation queries against small scenes whose walkable edges can be
 * worked out by hand. Each test builds its data, usually through AddBuilt, which also registers
 * it, and then samples points, casts rays or computes paths in world space. Expected edges lie 0.5
 * m inside the ground and 0.5 m outside obstacles, the agent radius, so most numbers follow from
 * the source sizes. Failed queries are checked too, including what they leave in the output.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/LogCapture.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/tests/NavigationTestUtil.h"

using namespace engine;
using namespace navtest;

namespace {

// Holds the data built by a test; each test fills it for itself.
class NavMeshTest : public ::testing::Test {
protected:
    // 20 m square ground with a wall across the middle: x -0.5..0.5, z -4..4, 2 m high.
    void BuildWalledGround() {
        data = AddBuilt({Ground(-10, -10, 10, 10), Box({0, 1, 0}, {1, 2, 8})});
        ASSERT_TRUE(data);
    }

    std::shared_ptr<NavMeshData> data;
};

TEST_F(NavMeshTest, SamplePositionNeverReachesPastMaxDistance) {
    // Ground 0..10; its walkable edge lies an agent radius (0.5) inside.
    data = AddBuilt({Ground(0, 0, 10, 10)});
    ASSERT_TRUE(data);
    // For the ground's corner at (0.5, 0, 0.5), the source (-1, 1.5, -1) is 1.5 m off on each
    // axis, so the distance is sqrt(6.75), about 2.6. At x 10 the edge at 9.5 is 0.5 m away, out
    // of reach for 0.4 but not for 1.0. A negative range and a NaN coordinate find nothing.
    struct Case {
        Vector3 source;
        float maxDistance;
        bool found;
    } cases[] = {
        {{5, 0.4f, 5}, 0.5f, true},
        {{5, 0.6f, 5}, 0.5f, false},
        // The box of half size 2 holds the ground's corner, but the corner is 2.6 m away.
        {{-1, 1.5f, -1}, 2.0f, false},
        {{-1, 1.5f, -1}, 3.0f, true},
        {{10.0f, 0.0f, 5}, 0.4f, false},
        {{10.0f, 0.0f, 5}, 1.0f, true},
        {{5, 0, 5}, -1.0f, false},
        // Search radii far beyond the surface answer with its nearest point.
        {{500, 50, 500}, 1e6f, true},
        {{5, 10, 5}, Math::Infinity, true},
        {{std::nanf(""), 0, 5}, 1.0f, false},
    };
    for (const auto& c : cases) {
        NavMeshHit hit;
        bool found = NavMesh::SamplePosition(c.source, hit, c.maxDistance, NavMesh::AllAreas);
        EXPECT_EQ(found, c.found) << c.source.x << "," << c.source.y << "," << c.source.z
                                  << " within " << c.maxDistance;
        // The flag in the hit must agree with the return value on a miss as well.
        EXPECT_EQ(hit.hit, found);
        if (found) {
            EXPECT_LE(Vector3::Distance(hit.position, c.source), c.maxDistance + 1e-4f);
            EXPECT_NEAR(hit.distance, Vector3::Distance(hit.position, c.source), 1e-4f);
            // Plain ground reports bit 0, as the mask holds one bit for the area that was hit.
            EXPECT_EQ(hit.mask, 1);
        }
    }
}

TEST_F(NavMeshTest, RaycastStopsAtTheWallAndPassesBesideIt) {
    BuildWalledGround();
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::Raycast({-6, 0, 0}, {6, 0, 0}, hit, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, -1.0f, 0.25f);  // the wall, less the agent radius
    // The wall face at x -0.5 less the 0.5 radius puts the edge at -1, which is 5 m from the start
    // at -6. The tolerance allows for a built edge that only approximates this.
    EXPECT_NEAR(hit.distance, 5.0f, 0.25f);
    // The normal points back towards the start of the ray, along negative x.
    EXPECT_LT(hit.normal.x, -0.9f);

    // The wall ends at z -4, or -4.5 with the radius, so a ray along z -7 is clear. A clear ray
    // returns false and reports its target as the hit position.
    EXPECT_FALSE(NavMesh::Raycast({-6, 0, -7}, {6, 0, -7}, hit, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
    EXPECT_NEAR(hit.position.x, 6.0f, 1e-3f);

    // Starting off the surface counts as blocked where it starts.
    EXPECT_TRUE(NavMesh::Raycast({50, 0, 50}, {6, 0, 0}, hit, NavMesh::AllAreas));
    EXPECT_EQ(hit.position, Vector3(50, 0, 50));
}

TEST_F(NavMeshTest, CalculatePathGoesAroundAndReportsPartialPaths) {
    data = AddBuilt({Ground(-10, -10, 10, 10), Box({0, 1, 0}, {1, 2, 8}), Ground(20, 0, 25, 5)});
    ASSERT_TRUE(data);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // Fatal, because the front and back corners are read next.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, -6.0f, 1e-3f);
    EXPECT_NEAR(path.corners.back().x, 6.0f, 1e-3f);
    for (const Vector3& c : path.corners)
        EXPECT_FALSE(std::fabs(c.x) < 0.5f && std::fabs(c.z) < 4.0f) << c.x << "," << c.z;

    // The island can't be reached: the path ends at the nearest point of the ground.
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {22, 0, 2}, NavMesh::AllAreas, path));
    // A partial path still returns true, so a caller has to look at the status to know whether the
    // target was reached.
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    // The ground ends at x 10, and less the agent radius its nearest walkable point is at about
    // 9.5.
    EXPECT_NEAR(path.corners.back().x, 9.5f, 0.3f);

    // Here the target is on no surface at all, unlike the island above. The call fails and must
    // also clear the corners left in path by the previous query.
    EXPECT_FALSE(NavMesh::CalculatePath({-6, 0, 0}, {60, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
}

TEST_F(NavMeshTest, AreasAreMarkedAndMasked) {
    NavMeshBuildSource jump;
    jump.shape = NavMeshBuildSourceShape::ModifierBox;
    jump.transform = Matrix4x4::Translate({5, 0, 5});
    jump.size = {2, 2, 2};
    jump.area = NavMesh::GetAreaFromName("Jump");
    // Copies shape and size from the first box; only the place and the area differ.
    NavMeshBuildSource carve = jump;
    carve.transform = Matrix4x4::Translate({15, 0, 5});
    carve.area = NavMesh::GetAreaFromName("Not Walkable");
    data = AddBuilt({Ground(0, 0, 20, 10), jump, carve});
    ASSERT_TRUE(data);

    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({5, 0, 5}, hit, 0.1f, NavMesh::AllAreas));
    // Jump is area 2, so its mask is bit 2, or 4.
    EXPECT_EQ(hit.mask, 1 << 2);
    // Allowing area 0 alone excludes the box, and plain ground is further than 0.1 m from its
    // centre.
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 5}, hit, 0.1f, 1 << 0));
    // The carved box is gone, with an agent radius around it.
    EXPECT_FALSE(NavMesh::SamplePosition({15, 0, 5}, hit, 1.3f, NavMesh::AllAreas));
    // Half the box is 1 m and the radius adds 0.5, so the nearest surface is 1.5 m from the
    // centre: out of reach at 1.3, found at 1.8.
    EXPECT_TRUE(NavMesh::SamplePosition({15, 0, 5}, hit, 1.8f, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, RemovedDataIsNoLongerQueried) {
    data = NavMeshBuilder::BuildNavMeshData({}, {Ground(0, 0, 10, 10)}, Bounds(), Vector3::zero,
                                            Quaternion::identity);
    ASSERT_TRUE(data);
    NavMeshHit hit;
    // Built data takes no part in queries until it is added.
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 5}, hit, 1, NavMesh::AllAreas));
    NavMeshDataInstance inst = NavMesh::AddNavMeshData(data);
    EXPECT_TRUE(inst.valid());
    EXPECT_TRUE(NavMesh::SamplePosition({5, 0, 5}, hit, 1, NavMesh::AllAreas));
    NavMesh::RemoveNavMeshData(inst);
    // Removing the data also invalidates the caller's handle.
    EXPECT_FALSE(inst.valid());
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 5}, hit, 1, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, PlacedAndRotatedDataAnswersInWorldSpace) {
    // Built at (100, 0, 0) turned a quarter about y; answers still come in world space.
    auto rotation = Quaternion::Euler(0, 90, 0);
    // The sources are given in world space: the strip covers x 100..110 and z -2..2 whatever the
    // turn of the data.
    data = NavMeshBuilder::BuildNavMeshData({}, {Ground(100, -2, 110, 2)}, Bounds(), {100, 0, 0},
                                            rotation);
    ASSERT_TRUE(data);
    NavMesh::AddNavMeshData(data);
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({105, 0, 0}, hit, 0.1f, NavMesh::AllAreas));
    // This point is 3 m off the side of the strip. A quarter turn left in by mistake would lay the
    // strip along z instead of x.
    EXPECT_FALSE(NavMesh::SamplePosition({100, 0, -5}, hit, 0.1f, NavMesh::AllAreas));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({101, 0, 0}, {109, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_NEAR(path.corners.back().x, 109.0f, 1e-3f);
}

TEST_F(NavMeshTest, EmptySourcesGiveEmptyDataAndBadTrianglesAreReported) {
    auto empty =
        NavMeshBuilder::BuildNavMeshData({}, {}, Bounds(), Vector3::zero, Quaternion::identity);
    ASSERT_TRUE(empty);
    // No sources is not an error: the data exists but has no tiles.
    EXPECT_EQ(empty->tileCount(), 0);

    LogCapture log;
    NavMeshBuildSource broken = Ground(0, 0, 10, 10);
    // Index 9 is past the four vertices, so the second triangle is bad while the first, 0 2 1,
    // stays valid.
    broken.sourceMesh =
        NavMeshBuildSource::MakeMesh(broken.sourceMesh->vertices, {0, 2, 1, 1, 2, 9});
    data = AddBuilt({broken});
    ASSERT_TRUE(data);
    EXPECT_TRUE(log.Contains("left out"));
    // The bad triangle must not cost the whole source; the valid one still yields polygons.
    EXPECT_GT(data->polygonCount(), 0);
}

}  // namespace
