/*
 * Drives CharacterKinetrax against boxes whose faces lie at known coordinates and compares where
 * the capsule comes to rest, what it touched and what state it reports. A test builds the
 * surroundings, creates the player, and then either calls Move directly or attaches a Walker and
 * steps frames; slides need no Walker, since stepping frames is enough for them. Expected
 * positions are mostly worked out from the standing height and the wall gap defined first. The
 * last tests call the stuck, slide and centre rules directly, without a scene.
 */
#include "player/CharacterKinetrax.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/LogCapture.h"
#include "engine/base/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectFile.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"

using namespace engine;
using Kinetrax::CharacterKinetrax;
using Kinetrax::CollisionFlags;
using Kinetrax::CollisionInfo;
using Kinetrax::SlidingState;

namespace {

// Length of a stepped frame in seconds: 40 frames are 0.8 s, in which 3 m/s covers 2.4 m.
constexpr float kDt = 0.02f;
// Standing height of the object on a floor at y = 0 with the default capsule: half
// the height, the skin, and the millimetre the inflated capsule stops short.
constexpr float kStand = 1.0f + 0.08f + 0.001f;
// What a skin-width stop leaves between the capsule and a wall.
constexpr float kGap = 0.08f + 0.001f;

/// Drives a controller the way the locomotion does: the requested velocity plus a
/// fall speed that grows while airborne, moved once per fixed step.
class Walker : public Behaviour {
public:
    // Has to be set before the first step, since FixedUpdate uses it unchecked.
    Ref<CharacterKinetrax> controller;
    Vector3 velocity;
    bool gravity = true;
    float fallSpeed = 0;

protected:
    void FixedUpdate() override {
        Vector3 v = velocity;
        if (gravity) {
            // The grounded state is the one the previous Move left. On the ground the speed is
            // held at -1, which presses the capsule down 2 cm a step; in the air each step adds
            // about -0.196 m/s.
            fallSpeed = controller->isGrounded() ? -1.0f : fallSpeed + Physics::gravity.y * kDt;
            v.y += fallSpeed;
        }
        // Move takes a displacement and not a velocity, hence the multiplication by the step time.
        controller->Move(v * Time::deltaTime);
    }
};

class CharacterKinetraxTest : public ::testing::Test {
protected:
    static GameObject* Box(const Vector3& center, const Vector3& size,
                           const Quaternion& rotation = Quaternion::identity) {
        GameObject* go = GameObject::Create("Box");
        go->transform()->SetPositionAndRotation(center, rotation);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }

    // The box is 1 m thick and centred half a metre down, which puts its top face at y = 0.
    static GameObject* Floor() { return Box({0, -0.5f, 0}, {60, 1, 60}); }

    /// A player object; `configure` sees the controller before it wakes.
    static CharacterKinetrax* Player(
        const Vector3& position, const std::function<void(CharacterKinetrax&)>& configure = {}) {
        GameObject* go = GameObject::Create("Player");
        // Created inactive so that the collider is in place and the settings are made before the
        // controller wakes. On an active object it would wake inside AddComponent, before
        // configure could run.
        go->SetActive(false);
        go->transform()->SetPosition(position);
        go->AddComponent<CapsuleCollider>();
        go->AddComponent<Rigidbody>();
        auto* controller = go->AddComponent<CharacterKinetrax>();
        if (configure) configure(*controller);
        go->SetActive(true);
        return controller;
    }

    static Walker* Walk(CharacterKinetrax* controller, const Vector3& velocity,
                        bool gravity = true) {
        auto* walker = controller->gameObject()->AddComponent<Walker>();
        walker->controller = controller;
        walker->velocity = velocity;
        walker->gravity = gravity;
        return walker;
    }

    static Vector3 Pos(const CharacterKinetrax* c) { return c->transform()->position(); }
    static void Frames(int n) { Runtime::Get().StepFrames(n, kDt); }
};

/// A box whose top face is a plane of `degrees` slope descending towards +x, its lower
/// edge on the line x = 0, y = 0. Returns the plane's normal.
Vector3 Slope(float degrees, GameObject** out = nullptr) {
    Quaternion rotation = Quaternion::Euler(0, 0, degrees);
    // Makes the slope independent of the sign convention of the rotation: if the top face leans
    // towards -x, the opposite angle is used.
    if ((rotation * Vector3::up).x < 0) rotation = Quaternion::Euler(0, 0, -degrees);
    Vector3 normal = rotation * Vector3::up;
    const Vector3 half(10, 0.5f, 20);
    // The two ends of the top face at z = 0, relative to the box's centre. The lower of them is
    // the edge that has to end up on the origin.
    Vector3 cornerA = rotation * Vector3(half.x, half.y, 0);
    Vector3 cornerB = rotation * Vector3(-half.x, half.y, 0);
    Vector3 lower = cornerA.y < cornerB.y ? cornerA : cornerB;
    GameObject* go = GameObject::Create("Slope");
    // Placing the centre at minus that corner moves the corner to the origin, so the plane passes
    // through zero and the normal alone describes it.
    go->transform()->SetPositionAndRotation(-lower, rotation);
    go->AddComponent<BoxCollider>()->SetSize(half * 2.0f);
    if (out) *out = go;
    return normal;
}

/// Object position that leaves the default capsule `gap` above the slope at x.
Vector3 OnSlope(const Vector3& normal, float x, float gap) {
    // Solves the plane through the origin for y. On a 50 degree slope x = -3 gives about 3.58.
    Vector3 surface(x, -normal.x * x / normal.y, 0);
    // The gap is measured along the normal from the bottom sphere, whose centre sits 0.5 below the
    // object's position. The object's x therefore ends up slightly beyond the x asked for.
    Vector3 bottomSphere = surface + normal * (0.5f + gap);
    return bottomSphere + Vector3::up * 0.5f;
}

// Signed: positive on the side the normal points to. The normal must have unit length for the
// result to be in metres.
float DistanceToPlane(const Vector3& p, const Vector3& planePoint, const Vector3& normal) {
    return Vector3::Dot(p - planePoint, normal);
}

// ---- walls -------------------------------------------------------------------------

TEST_F(CharacterKinetraxTest, WalkingIntoAWallStopsASkinShortAndSetsSides) {
    Floor();
    // The near face is at x = 2. The walk would cover 2.4 m, well past the stop at 2 - 0.5 - 0.081
    // = 1.419.
    GameObject* wall = Box({2.5f, 2, 0}, {1, 4, 60});
    CharacterKinetrax* player = Player({0, kStand, 0});
    Walk(player, {3, 0, 0});
    std::vector<CollisionInfo> hits;
    player->collision.Add([&](const CollisionInfo& info) { hits.push_back(info); });

    Frames(40);

    EXPECT_NEAR(Pos(player).x, 2.0f - 0.5f - kGap, 0.0015f);
    EXPECT_NEAR(Pos(player).y, kStand, 0.0015f);
    EXPECT_NEAR(Pos(player).z, 0, 1e-4f);
    // The walker also presses down each step, so the floor is reported along with the wall.
    EXPECT_EQ(player->collisionFlags(), CollisionFlags::Sides | CollisionFlags::Below);
    EXPECT_TRUE(player->isGrounded());
    // Pressing on against the wall gets nowhere.
    EXPECT_NEAR(player->velocity().x, 0, 0.05f);

    bool sawWall = false;
    for (const CollisionInfo& info : hits) {
        // The floor is reported through the same event, so only hits on the wall are checked.
        if (info.sceneObject.get() != wall) continue;
        sawWall = true;
        EXPECT_NEAR(info.normal.x, -1, 1e-3f);
        EXPECT_NEAR(info.moveDirection.x, 1, 1e-3f);
        EXPECT_EQ(info.controller.get(), player);
    }
    EXPECT_TRUE(sawWall);
}

// An approach to the wall at x = 2 and how much of its speed has to survive as sliding.
struct WallSlideCase {
    const char* name;
    Vector3 velocity;
    bool slowAgainstWalls;
    /// Expected speed along the wall as a fraction of the requested speed.
    float keptFraction;
};

void PrintTo(const WallSlideCase& c, std::ostream* os) {
    *os << c.name;
}

class WallSlideTest : public CharacterKinetraxTest,
                      public ::testing::WithParamInterface<WallSlideCase> {};

TEST_P(WallSlideTest, SlidesAlongTheWallWithTheRemainingLength) {
    const WallSlideCase& c = GetParam();
    Floor();
    Box({2.5f, 2, 0}, {1, 4, 60});
    // Starts 0.119 m short of the stopping point. Even the grazing case, closing in at about 0.26
    // m/s, gets there within the first 40 frames.
    CharacterKinetrax* player = Player(
        {1.3f, kStand, 0}, [&](CharacterKinetrax& k) { k.slowAgainstWalls = c.slowAgainstWalls; });
    Walk(player, c.velocity);

    Frames(40);
    // Measured only after contact, over 0.2 s, so that the approach does not blur the sliding
    // speed.
    float zBefore = Pos(player).z;
    Frames(10);
    float alongWall = (Pos(player).z - zBefore) / (10 * kDt);

    EXPECT_NEAR(Pos(player).x, 2.0f - 0.5f - kGap, 0.0015f) << c.name;
    // The fraction is of the whole requested speed, not of its part along the wall. For (3, 0, 3)
    // that is 4.24 m/s, so keeping everything means sliding faster than 3 m/s; with slowing on,
    // cos 45 / cos 10 = 0.718 leaves about 3.05 m/s.
    EXPECT_NEAR(alongWall, c.velocity.magnitude() * c.keptFraction, 0.03f * c.velocity.magnitude())
        << c.name;
}

// The tests are named by index because the case names contain spaces, which a parameterized test
// name may not.
INSTANTIATE_TEST_SUITE_P(
    Approaches, WallSlideTest,
    ::testing::Values(WallSlideCase{"diagonal keeps full length", {3, 0, 3}, false, 1.0f},
                      WallSlideCase{"diagonal slowed by the angle",
                                    {3, 0, 3},
                                    true,
                                    std::cos(45 * Math::Deg2Rad) / std::cos(10 * Math::Deg2Rad)},
                      WallSlideCase{
                          "grazing within the slow angle keeps full length",
                          {3 * std::sin(5 * Math::Deg2Rad), 0, 3 * std::cos(5 * Math::Deg2Rad)},
                          true,
                          1.0f},
                      WallSlideCase{"head-on keeps nothing", {3, 0, 0}, true, 0.0f}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A move that stops at one obstacle still pushes out of another it started too near:
// the skin was already inside the wall beside it, which the stop ahead says nothing about.
TEST_F(CharacterKinetraxTest, AStopAheadStillPushesOutOfTheWallBeside) {
    Floor();
    Box({0.5f + 0.03f + 0.5f, 2, 0}, {1, 4, 60});          // 3 cm beside: inside the skin
    Box({-1, 2, 0.5f + 0.08f + 0.05f + 0.5f}, {3, 4, 1});  // the skin meets it 5 cm ahead
    // Both distances are counted from this start: the wall's face is at x = 0.53 and the capsule's
    // side at 0.5, while the box ahead begins at z = 0.63 and the capsule's front is at 0.5.
    CharacterKinetrax* player = Player({0, kStand, 0});

    player->Move({0, 0, 0.1f});

    // The move asks for 0.1 and gets 0.049: the 5 cm up to the skin less the millimetre kept free.
    EXPECT_NEAR(Pos(player).z, 0.05f - 0.001f, 0.002f) << "stopped at the box ahead";
    EXPECT_GE(0.53f - (Pos(player).x + 0.5f), 0.08f - 0.001f) << "pushed out of the wall";
}

TEST_F(CharacterKinetraxTest, AnAcuteCornerEndsStuckWithoutJitter) {
    Floor();
    // Two walls meet here at 60 degrees, opening towards -x, and the player is driven into the
    // narrowing gap.
    const Vector3 apex(3, 0, 0);
    const float halfAngle = 30 * Math::Deg2Rad;
    std::vector<std::pair<Vector3, Vector3>> faces;  // point, inward normal
    for (float side : {1.0f, -1.0f}) {
        // Along runs from the apex down the wall and inward is its unit normal, pointing into the
        // gap; the two are perpendicular.
        Vector3 along(-std::cos(halfAngle), 0, side * std::sin(halfAngle));
        Vector3 inward(-std::sin(halfAngle), 0, -side * std::cos(halfAngle));
        // The box is 10 m long and centred 4.4 m along, so it reaches 0.6 m past the apex and
        // leaves no hole there. Shifting it by half its thickness against the normal puts its face
        // on the plane.
        Box(apex + along * 4.4f - inward * 0.5f + Vector3(0, 2, 0), {1, 4, 10},
            Quaternion::LookRotation(along));
        faces.emplace_back(apex, inward);
    }
    CharacterKinetrax* player = Player({-1, kStand, 0});
    // The small sideways part takes the player off the axis, so that the walls are not met
    // symmetrically.
    Walk(player, {3, 0, 0.2f});
    int maxReports = 0;
    bool duplicateReport = false;
    std::vector<const Collider*> thisMove;
    player->collision.Add([&](const CollisionInfo& info) {
        for (const Collider* seen : thisMove)
            if (seen == info.collider.get()) duplicateReport = true;
        thisMove.push_back(info.collider.get());
    });

    std::vector<Vector3> settled;
    for (int frame = 0; frame < 100; ++frame) {
        // Cleared before each frame and so before each Move, which makes the list the reports of a
        // single move.
        thisMove.clear();
        Frames(1);
        maxReports = std::max(maxReports, static_cast<int>(thisMove.size()));
        // The last 20 of the 100 frames, long after the corner is reached.
        if (frame >= 80) settled.push_back(Pos(player));
    }

    // With 0.581 to keep from both faces, the capsule fits no deeper than 0.581 / sin 30 = 1.162
    // from the apex, about x = 1.84.
    EXPECT_GT(settled.front().x, 1.7f) << "reached the corner";
    for (const Vector3& p : settled) {
        EXPECT_NEAR(p.x, settled.front().x, 0.001f);
        EXPECT_NEAR(p.z, settled.front().z, 0.001f);
        // The height is dropped because the walls are vertical. Each settled position has to keep
        // the radius and the skin, less a millimetre, from both faces.
        for (const auto& [point, normal] : faces)
            EXPECT_GE(DistanceToPlane(Vector3(p.x, 0, p.z), point, normal), 0.5f + 0.08f - 0.001f);
    }
    EXPECT_FALSE(duplicateReport) << "a collider is reported once per move";
    // Pressed into the corner, at least one move has to touch two different colliders.
    EXPECT_GE(maxReports, 2);
}

// ---- steps, ledges, ceilings -------------------------------------------------------

struct StepCase {
    float stepHeight;
    bool climbed;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << "step " << c.stepHeight << " m";
}

class StepTest : public CharacterKinetraxTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, ClimbsStepsUpToStepOffset) {
    const StepCase& c = GetParam();
    Floor();
    // The step's face is at x = 2 and its top runs on to x = 12, so a climbing player does not
    // walk off the far side.
    Box({7, c.stepHeight / 2, 0}, {10, c.stepHeight, 60});
    CharacterKinetrax* player = Player({0, kStand, 0});
    Walk(player, {3, 0, 0});

    Frames(40);

    if (c.climbed) {
        // Unhindered, 40 frames lead to x = 2.4, so climbing may cost at most 0.2 m of the way.
        EXPECT_GT(Pos(player).x, 2.2f);
        EXPECT_NEAR(Pos(player).y, c.stepHeight + kStand, 0.002f);
        EXPECT_TRUE(player->isGrounded());
    } else {
        // Stopped against the step's edge, or its face when the edge is higher than
        // the bottom sphere's centre.
        const float reach = 0.5f + kGap;
        // How far the edge lies below the bottom sphere's centre, which is at 0.581. For a 0.45
        // step that is 0.131, and the capsule stops at 2 - 0.566 = 1.434; for 0.8 it is clamped to
        // 0, giving the plain wall stop at 1.419.
        const float below = std::max(kStand - 0.5f - c.stepHeight, 0.0f);
        EXPECT_NEAR(Pos(player).x, 2.0f - std::sqrt(reach * reach - below * below), 0.0015f);
        EXPECT_NEAR(Pos(player).y, kStand, 0.0015f);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, StepTest,
                         ::testing::Values(StepCase{0.1f, true}, StepCase{0.3f, true},
                                           StepCase{0.45f, false}, StepCase{0.8f, false}));

TEST_F(CharacterKinetraxTest, NoStepWithoutStepOffset) {
    Floor();
    // A height that is climbed with the default setting, so the stop below is due to the zero
    // stepOffset.
    Box({7, 0.15f, 0}, {10, 0.3f, 60});
    CharacterKinetrax* player =
        Player({0, kStand, 0}, [](CharacterKinetrax& k) { k.stepOffset = 0; });
    Walk(player, {3, 0, 0});

    Frames(40);

    // The edge would hold the capsule at about 1.49; the bound only has to tell that from having
    // climbed.
    EXPECT_LT(Pos(player).x, 1.6f);
    EXPECT_NEAR(Pos(player).y, kStand, 0.0015f);
}

// ---- stairs ------------------------------------------------------------------------

constexpr float kWalk = 2;  // the locomotion's walking speed, metres per second
// At this speed a step covers 12 cm, against 4 cm when walking.
constexpr float kRun = 6;   // its full-deflection running speed

/// A flight rising towards +x from the floor at y = 0: `risers` slabs, the first riser
/// at x = kStairStart, the top one running on as a landing of kLanding metres.
constexpr float kStairStart = 2;
constexpr float kLanding = 4;

struct Flight {
    float riser;
    float tread;
    int risers;
    float top() const { return riser * static_cast<float>(risers); }
    // One tread fewer than risers, because the top slab's surface is the landing itself. Five
    // risers with 0.3 treads put it at 2 + 1.2 = 3.2.
    float landingStart() const { return kStairStart + tread * static_cast<float>(risers - 1); }
    float end() const { return landingStart() + kLanding; }
};

// Every slab runs from its own riser to the far end of the landing, so the upper ones rest on the
// lower ones and the flight has no gaps beneath. With 0.2 risers, slab 1 fills y from 0.2 to 0.4.
void BuildFlight(const Flight& f) {
    for (int i = 0; i < f.risers; ++i) {
        float from = kStairStart + f.tread * static_cast<float>(i);
        GameObject* go = GameObject::Create("Stair");
        go->transform()->SetPosition({(from + f.end()) / 2, f.riser * (i + 0.5f), 0});
        go->AddComponent<BoxCollider>()->SetSize({f.end() - from, f.riser, 60});
    }
}

struct StairCase {
    float riser;
    float tread;
    float speed;
    bool up;
};

void PrintTo(const StairCase& c, std::ostream* os) {
    *os << (c.up ? "up" : "down") << " riser " << c.riser << " tread " << c.tread << " at "
        << c.speed << " m/s";
}

class StairTest : public CharacterKinetraxTest, public ::testing::WithParamInterface<StairCase> {};

TEST_P(StairTest, AFlightIsWalkedToTheLanding) {
    const StairCase& c = GetParam();
    const Flight flight{c.riser, c.tread, 5};
    Floor();
    BuildFlight(flight);
    // Going down starts on the landing, a metre in from its outer edge.
    const float startX = c.up ? 0.0f : flight.end() - 1;
    const float startY = c.up ? kStand : flight.top() + kStand;
    CharacterKinetrax* player = Player({startX, startY, 0});
    // A zero move is enough to find the ground. Without it the walker's first step would treat the
    // player as airborne.
    player->Move(Vector3::zero);
    ASSERT_TRUE(player->isGrounded());
    Walker* walker = Walk(player, {c.up ? c.speed : -c.speed, 0, 0});

    // Past the flight onto its landing (or the floor), within the time the way takes
    // at that speed and a second more; then standing there.
    const float goalX = c.up ? flight.landingStart() + 1 : kStairStart - 1;
    const float goalY = c.up ? flight.top() + kStand : kStand;
    // Walking up a flight with 0.3 treads is 4.2 m at 2 m/s, about 105 frames, and 50 more for the
    // extra second.
    const int allowed = static_cast<int>(std::fabs(goalX - startX) / c.speed / kDt) + 50;
    int frames = 0;
    // The frame limit ends the loop if the player gets held up; the check on the count below then
    // fails instead of the test hanging.
    while (frames < allowed && (c.up ? Pos(player).x < goalX : Pos(player).x > goalX)) {
        Frames(1);
        ++frames;
    }
    walker->velocity = Vector3::zero;
    // Time to settle: a player coming down may still be above the floor when the goal is passed.
    Frames(10);

    EXPECT_LT(frames, allowed) << "held up on the way, at x " << Pos(player).x;
    EXPECT_NEAR(Pos(player).y, goalY, 0.002f);
    EXPECT_TRUE(player->isGrounded());
}

// Combines two risers, two treads, two speeds and both directions into 16 cases, with names such
// as UpRiser20Tread30Walk.
INSTANTIATE_TEST_SUITE_P(RiserTreadSpeed, StairTest, ::testing::ValuesIn([] {
                             std::vector<StairCase> cases;
                             for (float riser : {0.2f, 0.28f})
                                 for (float tread : {0.3f, 0.4f})
                                     for (float speed : {kWalk, kRun})
                                         for (bool up : {true, false})
                                             cases.push_back({riser, tread, speed, up});
                             return cases;
                         }()),
                         [](const auto& info) {
                             const StairCase& c = info.param;
                             return std::string(c.up ? "Up" : "Down") + "Riser" +
                                    std::to_string(static_cast<int>(std::lround(c.riser * 100))) +
                                    "Tread" +
                                    std::to_string(static_cast<int>(std::lround(c.tread * 100))) +
                                    (c.speed == kWalk ? "Walk" : "Run");
                         });

struct TallStepCase {
    float stepHeight;
    float speed;
    /// Metres per second along the step's edge: an approach at an angle.
    float along;
};

void PrintTo(const TallStepCase& c, std::ostream* os) {
    *os << "step " << c.stepHeight << " m at " << c.speed << " m/s, " << c.along << " m/s along it";
}

class TallStepTest : public CharacterKinetraxTest,
                     public ::testing::WithParamInterface<TallStepCase> {};

// Speed must not carry the capsule over an edge that is too high, whether it comes straight on or
// at an angle.
TEST_P(TallStepTest, AStepAboveStepOffsetStopsThePlayer) {
    const TallStepCase& c = GetParam();
    Floor();
    Box({7, c.stepHeight / 2, 0}, {10, c.stepHeight, 60});
    CharacterKinetrax* player = Player({0, kStand, 0});
    Walk(player, {c.speed, 0, c.along});

    // Two seconds. The fastest case moves at about 10.8 m/s and so covers under 22 m, which keeps
    // it within the 30 m the step and floor extend sideways.
    Frames(100);

    // Against the step's edge, which lies below the bottom sphere's centre.
    const float reach = 0.5f + kGap;
    // No clamping to 0 is needed here, as the heights used are below 0.581. A 0.32 step leaves
    // 0.261 and a stop at about x = 1.481.
    const float below = kStand - 0.5f - c.stepHeight;
    EXPECT_NEAR(Pos(player).x, 2.0f - std::sqrt(reach * reach - below * below), 0.0015f);
    EXPECT_NEAR(Pos(player).y, kStand, 0.0015f);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, TallStepTest,
    ::testing::Values(TallStepCase{0.32f, kWalk, 0}, TallStepCase{0.32f, kRun, 0},
                      TallStepCase{0.45f, kWalk, 0}, TallStepCase{0.45f, kRun, 0},
                      TallStepCase{0.32f, kWalk, 3}, TallStepCase{0.32f, kRun, 9}));

TEST_F(CharacterKinetraxTest, WalkingOffALedgeStillMakesTheStickMoveThenFalls) {
    Box({0, -0.5f, 0}, {4, 1, 4});  // ends at x = 2, nothing below
    CharacterKinetrax* player = Player({0, kStand, 0});
    player->Move(Vector3::zero);
    ASSERT_TRUE(player->isGrounded());
    // Without the walker's fall speed, a change in height can come only from the controller's own
    // downward move.
    Walk(player, {3, 0, 0}, /*gravity=*/false);

    float lastY = Pos(player).y;
    for (int frame = 0; frame < 60 && player->isGrounded(); ++frame) {
        // Taken before the frame, so after the loop it holds the height from which the last,
        // ungrounded step began.
        lastY = Pos(player).y;
        Frames(1);
    }

    ASSERT_FALSE(player->isGrounded());
    // The downward stick move of a 6 cm step found no ground and was made in full.
    EXPECT_NEAR(lastY - Pos(player).y, 3 * kDt, 0.001f);
}

TEST_F(CharacterKinetraxTest, ACeilingStopsAnUpwardMove) {
    Floor();
    Box({0, 3, 0}, {10, 1, 10});  // underside at 2.5
    CharacterKinetrax* player = Player({0, kStand, 0});
    player->Move(Vector3::zero);
    ASSERT_TRUE(player->isGrounded());

    // The head may rise to 2.5 - 0.081, which puts the object at 1.419: about 0.338 of the
    // requested metre.
    CollisionFlags flags = player->Move({0, 1, 0});

    EXPECT_EQ(flags, CollisionFlags::Above);
    EXPECT_NEAR(Pos(player).y, 2.5f - kGap - 1.0f, 0.0015f);
    EXPECT_FALSE(player->isGrounded()) << "an upward move is grounded only by a hit below";
}

TEST_F(CharacterKinetraxTest, AnUpwardMoveRisesBeforeItMovesAcross) {
    Floor();
    Box({1.5f, 0.5f, 0}, {1, 1, 10});  // 1 m high, its face at x = 1
    CharacterKinetrax* player = Player({0, kStand, 0});
    player->Move(Vector3::zero);

    // Moving across first would meet the box's face at x = 1 and stop at 0.419. After rising a
    // metre the capsule's bottom is at 1.081, which clears the 1 m top by just over the skin.
    CollisionFlags flags = player->Move({0.6f, 1, 0});

    EXPECT_EQ(flags, CollisionFlags::None);
    EXPECT_NEAR(Pos(player).x, 0.6f, 1e-4f);
    EXPECT_NEAR(Pos(player).y, kStand + 1, 1e-4f);
}

// ---- slopes ------------------------------------------------------------------------

TEST_F(CharacterKinetraxTest, WalkingDownAGentleSlopeStaysGrounded) {
    Vector3 normal = Slope(20);
    CharacterKinetrax* player = Player(OnSlope(normal, -6, 0.2f));
    // The capsule starts 0.2 from the surface along the normal, about 0.213 straight down, so a
    // drop of 0.3 reaches it.
    player->Move({0, -0.3f, 0});
    ASSERT_TRUE(player->isGrounded());
    Walk(player, {3, 0, 0});

    for (int frame = 0; frame < 40; ++frame) {
        Frames(1);
        ASSERT_TRUE(player->isGrounded()) << "frame " << frame;
        Vector3 bottomSphere = Pos(player) - Vector3::up * 0.5f;
        // The distance from the slope along its normal. Its bounds rule out both sinking in and
        // hopping down in small falls.
        float gap = DistanceToPlane(bottomSphere, Vector3::zero, normal) - 0.5f;
        EXPECT_GT(gap, 0.0f);
        EXPECT_LT(gap, 0.12f);
    }
    // The 2.4 m of the walk have to show as progress, not just as staying grounded.
    EXPECT_GT(Pos(player).x, -4.0f);
}

TEST_F(CharacterKinetraxTest, WalkingUpASteepSlopeNeverGainsHeight) {
    Slope(60);
    Floor();
    CharacterKinetrax* player = Player({1.5f, kStand, 0.0f});
    // Heads for the slope's lower edge at x = 0, with a sideways part so that sliding along the
    // slope is tried as well.
    Walk(player, {-3, 0, 1});

    float highest = Pos(player).y;
    for (int frame = 0; frame < 40; ++frame) {
        Frames(1);
        highest = std::max(highest, Pos(player).y);
    }
    // The highest value starts at the standing height and can only grow, so a climb of more than a
    // centimetre fails even if the player has come down again.
    EXPECT_NEAR(highest, kStand, 0.01f);
}

TEST_F(CharacterKinetraxTest, SteepSlopeIsSlidDownAfterTheDelaysAtCappedSpeed) {
    Vector3 normal = Slope(50);
    Floor();
    CharacterKinetrax* player =
        Player(OnSlope(normal, -3, 0.2f), [](CharacterKinetrax& k) { k.slideMaxSpeed = 2; });
    player->Move({0, -0.3f, 0});
    ASSERT_TRUE(player->isGrounded());
    // No further Move is called after this, so both values must still be the same when the slide
    // is over.
    const Vector3 velocityBefore = player->velocity();
    const CollisionFlags flagsBefore = player->collisionFlags();

    struct Sample {
        float time;
        SlidingState state;
        float y;
    };
    std::vector<Sample> samples;
    // Six seconds, enough for the delay, the slide down of more than 3 m and the stop on the
    // floor.
    for (int frame = 0; frame < 300; ++frame) {
        Frames(1);
        samples.push_back({Time::time, player->slidingState(), Pos(player).y});
        if (frame == 0) {
            // An ASSERT, because the index arithmetic below relies on the first sample being
            // STARTING: it keeps firstSliding at 1 or more.
            ASSERT_EQ(samples[0].state, SlidingState::STARTING);
            EXPECT_FLOAT_EQ(player->slidingStartedTime(), samples[0].time);
        }
    }
    size_t firstSliding = 0;
    while (firstSliding < samples.size() && samples[firstSliding].state == SlidingState::STARTING)
        ++firstSliding;
    ASSERT_LT(firstSliding, samples.size());
    EXPECT_EQ(samples[firstSliding].state, SlidingState::SLIDING);
    // These two checks enclose the start delay: the first sliding frame is at least 0.1 s after
    // the start, and the frame before it no later than that.
    EXPECT_GE(samples[firstSliding].time - samples[0].time, 0.1f - 1e-4f);
    EXPECT_LT(samples[firstSliding - 1].time - samples[0].time, 0.1f + 1e-4f);
    EXPECT_NEAR(samples[firstSliding - 1].y, samples[0].y, 1e-4f) << "no slide before the delay";

    // Speeds up with the time since the slope was found, never past the cap.
    float fastest = 0;
    for (size_t i = firstSliding + 1; i < samples.size(); ++i) {
        float drop = samples[i - 1].y - samples[i].y;
        EXPECT_LE(drop, 2 * kDt + 0.002f) << "frame " << i;
        fastest = std::max(fastest, drop);
    }
    // The drop in the first frame after sliding sets in. The fastest drop has to be more than
    // twice this, which shows that the speed grows, and more than half the 4 cm allowed by the
    // cap.
    float early = samples[firstSliding].y - samples[firstSliding + 1].y;
    EXPECT_GT(early, 0.0f);
    EXPECT_GT(fastest, 2 * early);
    EXPECT_GT(fastest, 0.5f * 2 * kDt);

    // Reaching the floor stops the slide, and the slide ends once the slope stays gone.
    EXPECT_EQ(samples.back().state, SlidingState::NONE);
    EXPECT_NEAR(samples.back().y, kStand, 0.01f);
    // Searches backwards for the last run of STOPPING, so an earlier stop that turned back into a
    // slide is not the one measured.
    size_t lastStopping = samples.size() - 1;
    while (lastStopping > 0 && samples[lastStopping].state != SlidingState::STOPPING)
        --lastStopping;
    size_t stoppingStart = lastStopping;
    while (stoppingStart > 0 && samples[stoppingStart - 1].state == SlidingState::STOPPING)
        --stoppingStart;
    EXPECT_EQ(samples[lastStopping + 1].state, SlidingState::NONE);
    // From the start of that run to the first NONE at least the 0.1 s stop delay has to pass.
    EXPECT_GE(samples[lastStopping + 1].time - samples[stoppingStart].time, 0.1f - 1e-4f);

    // The slide moves the object without a Move call, so velocity and flags still describe the
    // last requested move.
    EXPECT_EQ(player->velocity(), velocityBefore) << "the slide doesn't show in velocity";
    EXPECT_EQ(player->collisionFlags(), flagsBefore);
}

TEST_F(CharacterKinetraxTest, NoSlideWhenSlidingIsOffOrAirborne) {
    Vector3 normal = Slope(50);
    CharacterKinetrax* off =
        Player(OnSlope(normal, -3, 0.2f), [](CharacterKinetrax& k) { k.slideDownSlopes = false; });
    off->Move({0, -0.3f, 0});
    // Beyond the slope's lower edge, with nothing beneath. It has no walker either, so it hangs
    // there instead of falling.
    CharacterKinetrax* airborne = Player({20, 5, 20});
    airborne->Move(Vector3::zero);
    ASSERT_TRUE(off->isGrounded());
    ASSERT_FALSE(airborne->isGrounded());
    Vector3 start = Pos(off);

    for (int frame = 0; frame < 20; ++frame) {
        Frames(1);
        EXPECT_EQ(off->slidingState(), SlidingState::NONE);
        EXPECT_EQ(airborne->slidingState(), SlidingState::NONE);
    }
    // Exact equality: the steep ground must not shift the player at all when sliding is off.
    EXPECT_EQ(Pos(off), start);
}

TEST_F(CharacterKinetraxTest, AJumpEndsTheSlideWithALogLine) {
    Vector3 normal = Slope(50);
    CharacterKinetrax* player = Player(OnSlope(normal, -3, 0.2f));
    player->Move({0, -0.3f, 0});
    // One frame is enough to find the slope but too short for the start delay, so the jump comes
    // while the slide is still STARTING.
    Frames(1);
    ASSERT_EQ(player->slidingState(), SlidingState::STARTING);

    // Opened right before the jump, so the line has to come from this Move. It names the state the
    // jump ended.
    LogCapture log;
    player->Move({0, 0.1f, 0});

    EXPECT_EQ(player->slidingState(), SlidingState::NONE);
    EXPECT_TRUE(log.Contains("CharacterKinetrax: a jump stopped sliding: STARTING"));
}

// ---- push-out, flags and the collision event ----------------------------------------

TEST_F(CharacterKinetraxTest, AZeroMovePushesOutOfAnOverlappingBox) {
    Floor();
    // The half-metre extent and the capsule's side at x = 0.5 give the overlap of 0.1.
    Box({0.9f, 1, 0}, {1, 1, 1});  // face at x = 0.4, 0.1 into the capsule
    CharacterKinetrax* player = Player({0, kStand, 0});
    Walk(player, Vector3::zero, /*gravity=*/false);

    Frames(1);

    // Out of the box and a full gap beyond it: 0.4 - 0.5 - 0.081 = -0.181.
    float pushedTo = 0.4f - 0.5f - kGap;
    EXPECT_NEAR(Pos(player).x, pushedTo, 0.0015f);
    EXPECT_NEAR(Pos(player).y, kStand, 0.0015f);
    // Unlike a slide, a push-out counts as velocity: -0.181 m in 0.02 s is about -9 m/s for that
    // one step.
    EXPECT_NEAR(player->velocity().x, pushedTo / kDt, 0.1f);
    EXPECT_TRUE(player->isGrounded());

    Frames(5);
    EXPECT_NEAR(Pos(player).x, pushedTo, 0.0015f) << "and stays out without drifting";
    EXPECT_NEAR(player->velocity().x, 0, 1e-3f);
}

TEST_F(CharacterKinetraxTest, FlagsAndEventReportEachSideOnceInHitOrder) {
    GameObject* floor = Floor();
    GameObject* wall = Box({2.5f, 2, 0}, {1, 4, 60});
    CharacterKinetrax* player = Player({1.3f, kStand, 0});
    // Made before the handler is added, so the ground it finds is not among the recorded hits.
    player->Move(Vector3::zero);
    std::vector<CollisionInfo> hits;
    player->collision.Add([&](const CollisionInfo& info) { hits.push_back(info); });

    CollisionFlags flags = player->Move({0.3f, -0.02f, 0});

    EXPECT_EQ(flags, CollisionFlags::Sides | CollisionFlags::Below);
    // The counts and the order matter: the part across is made first and ends at the wall, then
    // the part downwards ends at the floor.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].sceneObject.get(), wall);
    // The length travelled up to the hit, 0.119, and not the 0.3 that was requested.
    EXPECT_NEAR(hits[0].moveLength, 2.0f - 0.5f - kGap - 1.3f, 0.0015f);
    EXPECT_NEAR(hits[0].normal.x, -1, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, 2, 1e-3f);
    EXPECT_EQ(hits[1].sceneObject.get(), floor);
    EXPECT_NEAR(hits[1].moveDirection.y, -1, 1e-5f);
    EXPECT_NEAR(hits[1].normal.y, 1, 1e-3f);
    EXPECT_EQ(hits[1].transform.get(), floor->transform());
    // The floor is a bare collider, so there is no body to report.
    EXPECT_EQ(hits[1].rigidbody.get(), nullptr);
}

// ---- height and centre --------------------------------------------------------------

TEST_F(CharacterKinetraxTest, ShrinkingKeepsTheFeetAndGrowingBackUnderALowCeilingIsRefused) {
    Floor();
    CharacterKinetrax* player = Player({0, kStand, 0});
    auto* capsule = player->GetComponent<CapsuleCollider>();
    // World height of the capsule's lowest point: 1.081 + 0 - 1 = 0.081, which the resizing has to
    // preserve.
    const float bottom = Pos(player).y + player->center.y - player->height / 2;

    // A quarter of the default height is raised to the two-radius minimum.
    ASSERT_TRUE(player->TrySetHeight(player->defaultHeight() * 0.25f, true, true, false));
    EXPECT_FLOAT_EQ(player->height, 1.0f);
    EXPECT_FLOAT_EQ(player->center.y, -0.5f);
    EXPECT_FLOAT_EQ(capsule->height(), 1.0f);
    EXPECT_FLOAT_EQ(capsule->center().y, -0.5f);
    EXPECT_NEAR(Pos(player).y + player->center.y - player->height / 2, bottom, 1e-5f);

    Box({0, 2.0f, 0}, {4, 1, 4});  // underside at 1.5
    // At full height the head would be at 2.081, well above the ceiling's underside.
    EXPECT_FALSE(player->CanSetHeight(player->defaultHeight(), true));
    Vector3 before = Pos(player);
    EXPECT_FALSE(player->TrySetHeight(player->defaultHeight(), true, true, false));
    // A refusal leaves height, centre and position just as they were.
    EXPECT_FLOAT_EQ(player->height, 1.0f);
    EXPECT_FLOAT_EQ(player->center.y, -0.5f);
    EXPECT_EQ(Pos(player), before);

    // The same height again only re-applies the centre.
    EXPECT_TRUE(player->CanSetHeight(1.0f, true));
}

struct RollBackCase {
    const char* name;
    bool floorBelow;
    bool stands;
};

void PrintTo(const RollBackCase& c, std::ostream* os) {
    *os << c.name;
}

class HeightRollBackTest : public CharacterKinetraxTest,
                           public ::testing::WithParamInterface<RollBackCase> {};

TEST_P(HeightRollBackTest, AGrowthLeftInsideTheSkinIsPushedOutOrRolledBack) {
    const RollBackCase& c = GetParam();
    if (c.floorBelow) Floor();
    CharacterKinetrax* player = Player({0, kStand, 0});
    // Shrunk before the box is placed, so that the growing is what meets it.
    ASSERT_TRUE(player->TrySetHeight(1.0f, true, true, false));
    // Free for the bare capsule, but 5 cm into its skin once it is back to full height.
    const float top = kStand - 1.0f + 2.0f;
    Box({0, top + 0.05f + 0.5f, 0}, {4, 1, 4});
    // The query looks at the bare capsule and says yes in both cases; whether the skin finds room
    // too is decided only by TrySetHeight.
    ASSERT_TRUE(player->CanSetHeight(2.0f, true));
    Vector3 before = Pos(player);

    bool stood = player->TrySetHeight(2.0f, true, true, false);

    EXPECT_EQ(stood, c.stands) << c.name;
    if (c.stands) {
        EXPECT_FLOAT_EQ(player->height, 2.0f);
        // Pushed down by the missing 3 cm and the extra millimetre, 0.031 in all. With a floor
        // below, the feet have just 0.081 and cannot give that way without losing their own skin.
        EXPECT_NEAR(Pos(player).y, before.y - (0.08f - 0.05f) - 0.001f, 0.0015f) << c.name;
    } else {
        EXPECT_FLOAT_EQ(player->height, 1.0f) << c.name;
        EXPECT_FLOAT_EQ(player->center.y, -0.5f) << c.name;
        // The collider has to be rolled back together with the controller's fields, or the two
        // would disagree about the capsule's size.
        EXPECT_FLOAT_EQ(player->GetComponent<CapsuleCollider>()->height(), 1.0f);
        EXPECT_EQ(Pos(player), before) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Surroundings, HeightRollBackTest,
                         ::testing::Values(RollBackCase{"pushed down into open air", false, true},
                                           RollBackCase{"wedged against the floor", true, false}),
                         [](const auto& info) { return info.param.floorBelow ? "floor" : "air"; });

TEST_F(CharacterKinetraxTest, CentreChangeAndPlacement) {
    Floor();
    CharacterKinetrax* player = Player({0, 5, 0});
    player->SetPosition({1, kStand, 1}, true);
    // No Move has been made since the player hung at y = 5; being placed on the floor is enough to
    // be grounded.
    EXPECT_TRUE(player->isGrounded());
    EXPECT_EQ(Pos(player), Vector3(1, kStand, 1));

    // Lowering the centre by a metre would sink the capsule into the floor.
    EXPECT_FALSE(player->CanSetCenter({0, -1, 0}));
    EXPECT_FALSE(player->TrySetCenter({0, -1, 0}, true, false));
    EXPECT_EQ(player->center, Vector3::zero);

    // Half the height with the centre half a metre lower keeps the feet in place, so both changes
    // fit when made together.
    EXPECT_TRUE(player->TrySetHeightAndCenter(1.0f, {0, -0.5f, 0}, true, false));
    EXPECT_FLOAT_EQ(player->height, 1.0f);
    EXPECT_TRUE(player->TryResetHeightAndCenter(true, true));
    EXPECT_FLOAT_EQ(player->height, 2.0f);
    EXPECT_EQ(player->center, Vector3::zero);
    EXPECT_TRUE(player->isGrounded());
}

TEST_F(CharacterKinetraxTest, AMissingCapsuleColliderIsReportedAndMovesStillWork) {
    // Listening has to begin before AddComponent: the object is active, so the controller wakes,
    // and complains, inside that call.
    LogCapture log;
    GameObject* go = GameObject::Create("Bare");
    auto* controller = go->AddComponent<CharacterKinetrax>();
    EXPECT_TRUE(log.Contains("needs a CapsuleCollider"));

    controller->Move({1, 0, 0});
    // With nothing in the way, the move is made in full and to the exact position.
    EXPECT_EQ(go->transform()->position(), Vector3(1, 0, 0));
}

TEST_F(CharacterKinetraxTest, SettingsAreDataFields) {
    CharacterKinetrax* player = Player({0, 0, 0});
    // Looked up by these strings, so renaming a member without keeping its field name fails here.
    const char* settings[] = {"playerRootTransform",
                              "rootTransformOffset",
                              "slopeLimit",
                              "stepOffset",
                              "skinWidth",
                              "groundedTestDistance",
                              "center",
                              "radius",
                              "height",
                              "collisionLayerMask",
                              "isLocalHuman",
                              "slideAlongCeiling",
                              "slowAgainstWalls",
                              "minSlowAgainstWallsAngle",
                              "triggerQuery",
                              "slideDownSlopes",
                              "slideMaxSpeed",
                              "slideGravityMultiplier",
                              "slideStartDelay",
                              "slideStopDelay"};
    for (const char* field : settings)
        EXPECT_NE(Reflection::FindField(*player, field), nullptr) << field;

    std::string error;
    EXPECT_TRUE(Reflection::SetJson(*player, "stepOffset", 0.4, &error)) << error;
    EXPECT_FLOAT_EQ(player->stepOffset, 0.4f);
    // The enum is given as a number in the data; 2 has to arrive as Collide.
    EXPECT_TRUE(Reflection::SetJson(*player, "triggerQuery", 2, &error)) << error;
    EXPECT_EQ(player->triggerQuery, QueryTriggerInteraction::Collide);
}

TEST_F(CharacterKinetraxTest, ASizeThatMakesNoCapsuleIsRefusedByName) {
    LogCapture log;
    // Two unusable sizes next to one good setting, to show that they are refused one by one and
    // not the record as a whole.
    const nlohmann::json records = nlohmann::json::parse(R"([
        {"name": "Hero", "components": [
            {"type": "CapsuleCollider"},
            {"type": "CharacterKinetrax",
             "fields": {"radius": 0, "height": -2, "stepOffset": 0.25}}]}])");

    std::vector<GameObject*> made = ObjectFile::ReadLive(records, nullptr, "hero.json");

    ASSERT_EQ(made.size(), 1u);
    auto* player = made[0]->GetComponent<CharacterKinetrax>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(log.Contains("'Hero': radius must be a length above 0, not 0; it stays 0.5"));
    EXPECT_TRUE(log.Contains("'Hero': height must be a length above 0, not -2; it stays 2"));
    EXPECT_FLOAT_EQ(player->radius, 0.5f);
    EXPECT_FLOAT_EQ(player->height, 2);
    EXPECT_FLOAT_EQ(player->stepOffset, 0.25f) << "the other settings still apply";
    // The default height is the one actually in force, not the refused -2.
    EXPECT_FLOAT_EQ(player->defaultHeight(), 2);

    // From code as from files; a good size still takes, and the capsule moves on it.
    std::string error;
    // Setting still returns true: the value was readable as a number and the refusal shows only in
    // the field keeping its old value.
    EXPECT_TRUE(Reflection::SetJson(*player, "radius", -0.1, &error)) << error;
    EXPECT_FLOAT_EQ(player->radius, 0.5f);
    EXPECT_TRUE(Reflection::SetJson(*player, "height", 1.5, &error)) << error;
    EXPECT_FLOAT_EQ(player->height, 1.5f);
}

// ---- the small rules ----------------------------------------------------------------

TEST(StuckInfoTest, OpposingLeftOverIsStuckAtOnce) {
    Kinetrax::StuckInfo stuck;
    stuck.hitCount = 3;
    EXPECT_FALSE(stuck.UpdateStuck(Vector3::zero, {0, 0, 1}, {0, 0, 1}));
    EXPECT_EQ(stuck.hitCount, 3) << "fewer than six hits change nothing";
    EXPECT_TRUE(stuck.UpdateStuck(Vector3::zero, {0, 0, -1}, {0, 0, 1}));
    EXPECT_TRUE(stuck.UpdateStuck(Vector3::zero, {1, 0, 0}, {0, 0, 1})) << "perpendicular counts";
    // The answer is given by the return value alone; the record is already reset when the call
    // comes back.
    EXPECT_EQ(stuck.hitCount, 0);
    EXPECT_FALSE(stuck.isStuck);
}

TEST(StuckInfoTest, SixHitsThenThreeChecksOnOneSpotAreStuck) {
    Kinetrax::StuckInfo stuck;
    stuck.hitCount = 6;
    const Vector3 spot(1, 2, 3);
    // A zero left-over does not count as opposing, although its dot product with the direction is
    // 0 as well. That leaves the answer to the position checks.
    const Vector3 none;
    EXPECT_FALSE(stuck.UpdateStuck(spot, none, {1, 0, 0}));  // remembers the spot
    // Half a millimetre away still counts as the same spot; the next call's centimetre does not.
    EXPECT_FALSE(stuck.UpdateStuck(spot + Vector3(0.0005f, 0, 0), none, {1, 0, 0}));
    // Moving away forgets the spot and starts again.
    EXPECT_FALSE(stuck.UpdateStuck(spot + Vector3(0.01f, 0, 0), none, {1, 0, 0}));
    // Had the earlier two calls still counted, this one would be the third and answer true.
    // Instead the count runs over this call and the two after it.
    EXPECT_FALSE(stuck.UpdateStuck(spot, none, {1, 0, 0}));
    EXPECT_FALSE(stuck.UpdateStuck(spot, none, {1, 0, 0}));
    EXPECT_TRUE(stuck.UpdateStuck(spot, none, {1, 0, 0}));
    EXPECT_EQ(stuck.hitCount, 0) << "the record resets after a stuck answer";
    // The hit count is 0 again, so the same spot is not even looked at.
    EXPECT_FALSE(stuck.UpdateStuck(spot, none, {1, 0, 0}));
}

TEST(SlideRulesTest, SlideableAngles) {
    // The limit itself slides and a vertical wall does not: the range is from 45 up to but not
    // including 90.
    EXPECT_TRUE(CharacterKinetrax::IsSlideableAngle(45, 45));
    EXPECT_TRUE(CharacterKinetrax::IsSlideableAngle(89.9f, 45));
    EXPECT_FALSE(CharacterKinetrax::IsSlideableAngle(44.9f, 45));
    EXPECT_FALSE(CharacterKinetrax::IsSlideableAngle(90, 45));
    EXPECT_FALSE(CharacterKinetrax::IsSlideableAngle(120, 45));
}

TEST(SlideRulesTest, VerticalSpeedGrowsWithTimeUpToTheCap) {
    // The expected values assume the default gravity of -9.81, which another test in the same
    // process may have changed.
    Physics::ResetSettings();
    Vector3 fifty = Quaternion::Euler(0, 0, 50) * Vector3::up;
    // The speed is gravity scaled by angle / 90, time and multiplier: -9.81 * 50 / 90 = -5.45
    // after a second, and the same for half the time at double the multiplier. After 10 s it would
    // be -54.5, so the cap takes over. A cap of -3 acts like 3, so its sign does not matter, and
    // level ground or no elapsed time gives 0.
    struct Case {
        Vector3 normal;
        float time, multiplier, cap, expected;
    } cases[] = {
        {fifty, 1, 1, 10, -9.81f * 50 / 90},
        {fifty, 0.5f, 2, 10, -9.81f * 50 / 90},
        {fifty, 10, 1, 10, -10},
        {fifty, 10, 1, -3, -3},
        {fifty, 0, 1, 10, 0},
        {Vector3::up, 5, 1, 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CharacterKinetrax::CalculateSlideVerticalVelocity(c.normal, c.time,
                                                                      c.multiplier, c.cap),
                    c.expected, 1e-3f);
    }
}

TEST(HelpersTest, CentreWithSameFootPositionKeepsTheBottom) {
    // Going from height 2 to 1, the bottom stays at 0 - 1 = -1, so the new centre is -1 + 0.5 =
    // -0.5. X and z pass through, and the skin width does not show in the result.
    Vector3 c = Kinetrax::Helpers::CalculateCenterWithSameFootPosition({1, 0, 2}, 2, 1, 0.08f);
    EXPECT_EQ(c, Vector3(1, -0.5f, 2));
    // Judged by component and regardless of sign: 1e-6 still counts as zero, 2e-6 no longer does.
    EXPECT_TRUE(Kinetrax::Helpers::IsMoveVectorAlmostZero({1e-6f, -1e-6f, 0}));
    EXPECT_FALSE(Kinetrax::Helpers::IsMoveVectorAlmostZero({0, 2e-6f, 0}));
}

}  // namespace
