/*
 * Runs small scenes of game objects through whole runtime frames and compares the resulting
 * positions and velocities with values worked out from the integration formulas. A scene is built
 * with Crate and Floor or by hand, Steps advances it, and the checks read the state back through
 * Rigidbody, Transform or a raycast. Changes made between steps, such as forces, teleports and
 * kinematic switches, show their effect on motion once the next step has run, so most checks
 * follow a Steps call. Physics::gravity is global, so a test that changes it does so for every
 * body in its scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/LogCapture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/tests/PhysicsFixture.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

class Bodies : public PhysicsFixture {
protected:
    // The box keeps its default size of one metre a side, so a crate at rest on a surface at
    // height 0 has its centre at 0.5.
    static Rigidbody* Crate(const Vector3& position, float mass = 1.0f) {
        GameObject* go = GameObject::Create("Crate");
        go->transform()->SetPosition(position);
        go->AddComponent<BoxCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }
    // Has no Rigidbody, so it stays put. It is centred half its thickness below the origin, which
    // puts the top surface at y = 0.
    static GameObject* Floor() {
        GameObject* go = GameObject::Create("Floor");
        go->transform()->SetPosition({0, -0.5f, 0});
        go->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        return go;
    }
    // Each frame lasts exactly one fixed step, so n frames give n physics steps. The expected
    // numbers in the tests assume a step of 0.02 s.
    static void Steps(int n) { Runtime::Get().StepFrames(n, Time::fixedDeltaTime); }
};

TEST_F(Bodies, GravityDrivesDynamicBodies) {
    Rigidbody* falling = Crate({0, 10, 0});
    Rigidbody* floating = Crate({5, 10, 0});
    floating->SetUseGravity(false);
    Steps(50);  // one second
    EXPECT_NEAR(falling->velocity().y, -9.81f, 1e-3f);
    // Integrated step by step: y drops by g dt² n (n + 1) / 2.
    EXPECT_NEAR(falling->transform()->position().y, 10.0f - 9.81f * 0.0004f * 1275.0f, 1e-3f);
    EXPECT_EQ(floating->transform()->position(), Vector3(5, 10, 0));

    // With gravity off and no drag set, nothing may change the speed already gained.
    Physics::gravity = Vector3(0, 0, 0);
    const Vector3 v = falling->velocity();
    Steps(5);
    EXPECT_NEAR(falling->velocity().y, v.y, 1e-4f);
}

TEST_F(Bodies, ForceModesAndDrag) {
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one step, mass 2, push of 10 (or 3 for velocity change)
    };
    // Force is divided by the mass and scaled by the step: 10 / 2 · 0.02 = 0.1. Acceleration
    // leaves out the mass (0.2), Impulse leaves out the time (5), and VelocityChange leaves out
    // both (10).
    const Case cases[] = {{ForceMode::Force, 10.0f / 2.0f * 0.02f},
                          {ForceMode::Acceleration, 10.0f * 0.02f},
                          {ForceMode::Impulse, 10.0f / 2.0f},
                          {ForceMode::VelocityChange, 10.0f}};
    Physics::gravity = Vector3::zero;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody* rb = Crate({0, 0, 0}, 2.0f);
        rb->AddForce({10, 0, 0}, c.mode);
        EXPECT_EQ(rb->velocity(), Vector3::zero);  // applied by the step
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f);
        // The next body starts at the same place, and an overlap with this one would push it and
        // spoil its speed.
        Object::DestroyImmediate(rb->gameObject());
    }
    Rigidbody* slowed = Crate({0, 0, 0});
    slowed->SetDrag(5.0f);
    slowed->SetVelocity({10, 0, 0});
    Steps(1);
    // Drag divides the speed by 1 + drag · dt = 1 + 5 · 0.02 = 1.1, giving about 9.09. Multiplying
    // by 1 - 0.1 would give 9 and fail.
    EXPECT_NEAR(slowed->velocity().x, 10.0f / 1.1f, 1e-4f);

    Rigidbody* spun = Crate({0, 5, 0});
    spun->SetAngularDrag(0);
    spun->AddTorque({0, 2, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(spun->angularVelocity().y, 2.0f, 1e-4f);
}

TEST_F(Bodies, ConstraintsFreezeWorldAxes) {
    Rigidbody* rb = Crate({0, 3, 0});
    rb->SetConstraints(RigidbodyConstraints::FreezePositionY |
                       RigidbodyConstraints::FreezeRotation);
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    rb->AddTorque({0, 0, 5}, ForceMode::VelocityChange);
    Steps(10);
    // Gravity still acts here, so only the frozen axis holds the height.
    EXPECT_FLOAT_EQ(rb->transform()->position().y, 3.0f);
    // One metre per second over ten steps of 0.02 s, on the axis left free.
    EXPECT_NEAR(rb->transform()->position().x, 0.2f, 1e-4f);
    EXPECT_EQ(rb->transform()->rotation(), Quaternion::identity);
}

TEST_F(Bodies, KinematicAndDynamicSwitchAtRunTime) {
    Rigidbody* rb = Crate({0, 5, 0});
    rb->SetIsKinematic(true);
    Steps(10);
    EXPECT_EQ(rb->transform()->position(), Vector3(0, 5, 0));
    rb->SetIsKinematic(false);
    Steps(10);
    const float fallen = rb->transform()->position().y;
    // Ten steps from rest drop it by 9.81 · 0.0004 · 55 ≈ 0.22, to about 4.78.
    EXPECT_LT(fallen, 4.9f);
    rb->SetIsKinematic(true);
    Steps(10);
    // The speed gained while falling must not carry on once the body is kinematic.
    EXPECT_FLOAT_EQ(rb->transform()->position().y, fallen);
    // A kinematic body follows its transform.
    rb->transform()->SetPosition({1, 1, 1});
    Steps(1);
    EXPECT_EQ(rb->transform()->position(), Vector3(1, 1, 1));
}

TEST_F(Bodies, KinematicMovesPushDynamicBodies) {
    Physics::gravity = Vector3::zero;
    Rigidbody* pusher = Crate({0, 0, 0});
    pusher->SetIsKinematic(true);
    Rigidbody* ball = Crate({1.2f, 0, 0});
    // Crate always adds a box, which would otherwise collide along with the sphere.
    ball->GetComponent<BoxCollider>()->SetEnabled(false);
    ball->gameObject()->AddComponent<SphereCollider>()->SetRadius(0.5f);
    for (int i = 1; i <= 10; ++i) {
        // The surfaces start 0.2 apart (1.2 less two halves of 0.5) and the pusher travels 0.5 in
        // total, so it reaches the ball about halfway through.
        pusher->MovePosition({0.05f * i, 0, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform()->position().x, 0.5f, 1e-5f);
    EXPECT_NEAR(pusher->velocity().x, 2.5f, 1e-3f);  // 5 cm per 20 ms step
    EXPECT_GT(ball->velocity().x, 0.5f);
    EXPECT_GT(ball->transform()->position().x, 1.2f);
}

TEST_F(Bodies, ScriptsTeleportDynamicBodies) {
    Rigidbody* rb = Crate({0, 10, 0});
    Steps(10);
    const Vector3 v = rb->velocity();
    rb->transform()->SetPosition({3, 20, 0});
    Steps(1);
    EXPECT_NEAR(rb->transform()->position().x, 3.0f, 1e-5f);
    // The teleport keeps the velocity, and the step integrates from the new place: v.y is about
    // -1.96, gravity makes it -2.16, and the body ends near 19.957.
    EXPECT_NEAR(rb->transform()->position().y, 20.0f + (v.y - 9.81f * 0.02f) * 0.02f, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, v.y - 9.81f * 0.02f, 1e-4f);
}

TEST_F(Bodies, RestsOnTheFloorAndSleeps) {
    Floor();
    Rigidbody* rb = Crate({0, 1, 0});
    Steps(200);
    EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(rb->velocity().magnitude(), 0.0f, 0.05f);
    // The crate may already have fallen asleep during the long rest, so it is woken first to give
    // both states a known start.
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(Bodies, LandOnAFloorMovedJustBeforeTheStep) {
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -30, 0});
    floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    // Lets physics take in the floor at its old place, so the move below has to update a collider
    // that is already known.
    Steps(1);
    floor->transform()->SetPosition({0, -0.5f, 0});
    Rigidbody* rb = Crate({0, 1, 0});
    Steps(100);
    // Had the step used the old floor, the crate would have fallen freely to about -18.8.
    EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(Bodies, BodiesLandOnATerrain) {
    // A slope rising from 2 to 6 metres along x, its terrain object moved off the origin.
    GameObject* ground = GameObject::Create("Terrain");
    ground->transform()->SetPosition({-20, -2, -20});
    auto* terrain = ground->AddComponent<TerrainCollider>();
    terrain->SetSize({40, 10, 40});
    // Heights are fractions of the 10 m vertical size, with x varying fastest: 0.4 · 10 - 2 = 2 at
    // one end and 0.8 · 10 - 2 = 6 at the other.
    terrain->SetHeights(2, 2, {0.4f, 0.8f, 0.4f, 0.8f});
    Rigidbody* crate = Crate({0, 8, 0});
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({10, 8, 5});
    ball->AddComponent<SphereCollider>();
    auto* ballBody = ball->AddComponent<Rigidbody>();
    // Keeps the ball from rolling downhill, so the surface height under it stays known.
    ballBody->SetConstraints(RigidbodyConstraints::FreezePositionX |
                             RigidbodyConstraints::FreezePositionZ);
    Steps(150);
    // The crate lies on the slope (its lowest corner on the surface): above 2 + 2 under
    // its middle, well below where it fell from.
    EXPECT_GT(crate->transform()->position().y, 4.0f - 0.1f);
    EXPECT_LT(crate->transform()->position().y, 5.0f);
    // Height 2 + 4·30/40 = 5 at x = 10, and the ball's centre a radius above the slope.
    const float slope = 4.0f / 40.0f;
    // The radius stands at right angles to the slope, so the vertical distance to the centre is
    // longer by sqrt(1 + slope²): about 0.5025 instead of 0.5.
    EXPECT_NEAR(ball->transform()->position().y, 5.0f + 0.5f * std::sqrt(1 + slope * slope), 0.02f);
}

TEST_F(Bodies, CollidersBelowABodyMoveWithIt) {
    GameObject* root = GameObject::Create("Root");
    root->transform()->SetPosition({0, 10, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(root->transform());
    child->transform()->SetLocalPosition({0, 1, 0});
    auto* box = child->AddComponent<BoxCollider>();
    EXPECT_EQ(box->attachedRigidbody(), rb);
    Steps(1);
    // The body has no collider of its own, so its centre of mass, in local space, is that of the
    // child's box.
    EXPECT_NEAR(rb->centerOfMass().y, 1.0f, 1e-4f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.rigidbody(), rb);
    // The hit reports the body's transform, not that of the child holding the collider.
    EXPECT_EQ(hit.transform(), root->transform());
    Steps(10);
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, Vector3::down, hit));
    // The box's centre is 1 above the root and its top another 0.5, so the ray must meet the box
    // where the fall has carried it.
    EXPECT_NEAR(hit.point.y, root->transform()->position().y + 1.5f, 1e-4f);

    // Without its body the collider is static again.
    Object::DestroyImmediate(rb);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    const float y = child->transform()->position().y;
    Steps(5);
    EXPECT_FLOAT_EQ(child->transform()->position().y, y);

    // A body added later takes the collider along.
    auto* later = root->AddComponent<Rigidbody>();
    // The attachment is found at once, without a step in between.
    EXPECT_EQ(box->attachedRigidbody(), later);
    Steps(5);
    EXPECT_LT(child->transform()->position().y, y);
}

TEST_F(Bodies, InactiveBodiesStandStill) {
    Rigidbody* rb = Crate({0, 10, 0});
    Steps(5);
    rb->gameObject()->SetActive(false);
    const Vector3 p = rb->transform()->position();
    Steps(5);
    EXPECT_EQ(rb->transform()->position(), p);
    rb->gameObject()->SetActive(true);
    Steps(5);
    EXPECT_LT(rb->transform()->position().y, p.y);
}

TEST_F(Bodies, ConcaveMeshesOnlyRideKinematicBodies) {
    Floor();
    GameObject* go = GameObject::Create("Slab");
    go->transform()->SetPosition({0, 2, 0});
    // A 2 x 0.2 x 2 slab with its bottom at the object.
    std::vector<Vector3> corners;
    // The bits of i choose the side on each axis: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5,
    // for example, is (1, 0, 1).
    for (int i = 0; i < 8; ++i)
        corners.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 0.2f : 0.0f, i & 4 ? 1.0f : -1.0f});
    // Two triangles for each of the six faces.
    go->AddComponent<MeshCollider>()->SetMesh(
        corners, {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3});
    // Must exist before the body is added, or a warning logged at that moment would be missed.
    LogCapture capture;
    go->AddComponent<Rigidbody>();
    Steps(100);
    EXPECT_TRUE(capture.Contains("make the mesh convex or the body kinematic"));
    EXPECT_LT(go->transform()->position().y, -1.0f);  // falls through: nothing to land with

    // Nothing here resets the velocity, so the slab comes back still falling at nearly 20 m/s,
    // about 0.4 m a step.
    go->transform()->SetPosition({0, 2, 0});
    go->GetComponent<MeshCollider>()->SetConvex(true);
    Steps(150);
    EXPECT_NEAR(go->transform()->position().y, 0.0f, 0.05f);
}

TEST_F(Bodies, BadSettingsAreRefused) {
    Rigidbody* rb = Crate({0, 0, 0});
    LogCapture capture;
    rb->SetMass(-1.0f);
    rb->SetMass(NAN);
    EXPECT_EQ(rb->mass(), 1.0f);
    // Counted before the calls below, so warnings they may log don't matter.
    EXPECT_EQ(capture.WarningCount(), 2);
    rb->SetVelocity({NAN, 0, 0});
    rb->AddForce({Math::Infinity, 0, 0});
    Steps(1);
    // A single NaN or infinite velocity would spread into the position at the next step and stay
    // there.
    EXPECT_TRUE(std::isfinite(rb->transform()->position().x));
}

}  // namespace
}  // namespace engine
