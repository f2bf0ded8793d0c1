/*
 * Exercises boxes, rays and planes with shapes simple enough to work out by hand. The box tests
 * share a fixture, while the ray and plane tests build their own objects. Rays tie the types
 * together: their direction is made unit length on construction, so the hit distances from boxes
 * and planes are real lengths. Many checks sit right on a surface or on a parallel ray, where the
 * result depends on a chosen rule.
 */
#include <gtest/gtest.h>

#include "engine/math/Bounds.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "engine/math/tests/NearlyEqual.h"

namespace engine {
namespace {

// GoogleTest builds a new fixture for each test, so a test that grows the box can't affect the
// others.
class BoundsTest : public ::testing::Test {
protected:
    // The second argument is the full size, stored as half-sizes in extents.
    Bounds box{{0, 1, 0}, {2, 2, 2}};  // from (-1, 0, -1) to (1, 2, 1)
};

TEST_F(BoundsTest, ShapeAndGrowth) {
    EXPECT_EQ(box.min(), Vector3(-1, 0, -1));
    EXPECT_EQ(box.max(), Vector3(1, 2, 1));
    box.Encapsulate(Vector3(3, -1, 0));
    EXPECT_EQ(box.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(box.max(), Vector3(3, 2, 1));
    // This unit box is centred at z = 5, so it reaches 5.5 and only that side of the box moves.
    box.Encapsulate(Bounds({0, 0, 5}, {1, 1, 1}));
    EXPECT_EQ(box.max(), Vector3(3, 2, 5.5f));
    // Expand adds to the full size, one unit per side here: (4, 3, 6.5) becomes (6, 5, 8.5).
    box.Expand(2);
    EXPECT_EQ(box.size(), Vector3(6, 5, 8.5f));
    Bounds set;
    set.SetMinMax({1, 2, 3}, {3, 6, 9});
    EXPECT_EQ(set.center, Vector3(2, 4, 6));
    EXPECT_EQ(set.extents, Vector3(1, 2, 3));
}

TEST_F(BoundsTest, ContainmentAndDistance) {
    EXPECT_TRUE(box.Contains({1, 2, 1}));  // the surface counts
    EXPECT_FALSE(box.Contains({1.01f, 1, 0}));
    // The neighbour spans x from 1 to 3 and shares only the face at x = 1; moved by 0.1, it no
    // longer touches.
    EXPECT_TRUE(box.Intersects(Bounds({2, 1, 0}, {2, 2, 2})));  // touching
    EXPECT_FALSE(box.Intersects(Bounds({2.1f, 1, 0}, {2, 2, 2})));
    EXPECT_EQ(box.ClosestPoint({5, 1, -3}), Vector3(1, 1, -1));
    EXPECT_EQ(box.ClosestPoint({0.5f, 1, 0}), Vector3(0.5f, 1, 0));
    // The point is 3 beyond the box in x and 4 in z. Its y lies within the box and adds nothing.
    EXPECT_FLOAT_EQ(box.SqrDistance({4, 1, 5}), 9.0f + 16.0f);
    EXPECT_EQ(box.SqrDistance({0, 1, 0}), 0.0f);
}

TEST_F(BoundsTest, RayIntersection) {
    struct Case {
        Ray ray;
        bool hit;
        float distance;
    };
    // In the last row the ray must cover 4 units in x, and y falls from 5 to 1 meanwhile, so the
    // length is 4 * sqrt(2) = 5.6568542.
    const Case cases[] = {
        {Ray({-5, 1, 0}, Vector3::right), true, 4.0f},
        {Ray({-5, 1, 0}, Vector3::left), false, 0.0f},           // pointing away
        {Ray({0, 1, 0}, Vector3::right), true, 0.0f},            // starts inside
        {Ray({-5, 3, 0}, Vector3::right), false, 0.0f},          // parallel, above
        {Ray({-5, 2, 0}, Vector3::right), true, 4.0f},           // grazing the top face
        {Ray({-5, 5, 0}, Vector3(1, -1, 0)), true, 5.6568542f},  // enters the side at y = 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ray.origin.x << "," << c.ray.origin.y << " dir "
                                        << c.ray.direction.x << "," << c.ray.direction.y);
        float distance = -1.0f;
        EXPECT_EQ(box.IntersectRay(c.ray, distance), c.hit);
        // A miss must leave distance untouched, so the -1 set above is expected back.
        EXPECT_NEAR(distance, c.hit ? c.distance : -1.0f, 1e-5f);
    }
}

TEST(RayTest, DirectionIsUnitLength) {
    Ray ray({1, 0, 0}, {0, 0, 5});
    EXPECT_EQ(ray.direction, Vector3::forward);
    EXPECT_EQ(ray.GetPoint(2), Vector3(1, 0, 2));
}

TEST(PlaneTest, SidesDistancesAndClosestPoints) {
    // The normal is passed with length 3 and must be normalised. The stored distance is minus the
    // dot product of normal and point, so a plane at y = 2 has distance -2.
    Plane floor(Vector3::up * 3.0f, Vector3(0, 2, 0));
    EXPECT_EQ(floor.normal, Vector3::up);
    EXPECT_FLOAT_EQ(floor.distance, -2.0f);
    EXPECT_FLOAT_EQ(floor.GetDistanceToPoint({5, 5, 5}), 3.0f);
    EXPECT_TRUE(floor.GetSide({0, 3, 0}));
    EXPECT_FALSE(floor.GetSide({0, 1, 0}));
    EXPECT_TRUE(floor.SameSide({0, 3, 0}, {9, 4, -9}));
    EXPECT_FALSE(floor.SameSide({0, 3, 0}, {0, 1, 0}));
    EXPECT_EQ(floor.ClosestPointOnPlane({4, 7, -1}), Vector3(4, 2, -1));
    floor.Translate({0, 1, 0});
    EXPECT_FLOAT_EQ(floor.GetDistanceToPoint({0, 3, 0}), 0.0f);
    // Flipping negates both normal and distance, so the plane stays at y = 3 and only its front
    // side changes.
    floor.Flip();
    EXPECT_EQ(floor.normal, Vector3::down);
    EXPECT_FLOAT_EQ(floor.GetDistanceToPoint({0, 0, 0}), 3.0f);  // below is now the front

    // Point order decides the facing: the cross product of (0, 0, 1) and (1, 0, 0) points up, and
    // swapping the last two points would turn it down.
    Plane threePoints({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    EXPECT_EQ(threePoints.normal, Vector3::up);
}

TEST(PlaneTest, Raycast) {
    Plane floor(Vector3::up, 0.0f);
    float enter = -1;
    // The unit direction drops 1 / sqrt(2) per unit of length, so falling 5 takes 5 * sqrt(2).
    EXPECT_TRUE(floor.Raycast(Ray({0, 5, 0}, {0, -1, 1}), enter));
    EXPECT_NEAR(enter, 7.0710678f, 1e-5f);
    // Unlike the box test, a failed Raycast still writes its output: a negative distance when the
    // plane is behind, and 0 when the ray is parallel.
    EXPECT_FALSE(floor.Raycast(Ray({0, 5, 0}, Vector3::up), enter));
    EXPECT_NEAR(enter, -5.0f, 1e-5f);  // behind the origin
    EXPECT_FALSE(floor.Raycast(Ray({0, 5, 0}, Vector3::right), enter));
    EXPECT_EQ(enter, 0.0f);
}

}  // namespace
}  // namespace engine
