/*
 * Checks which trigger and collision callbacks the physics step raises, for whom and in what
 * order. Box builds an object with a box collider and a Recorder, Kinematic gives it a body, Steps
 * runs fixed steps, and the tests compare the Recorder's joined log with the expected text. Logs
 * pile up across steps, so a test that wants only the latest events clears them first. Moved,
 * resized or disabled colliders show up in the logs at the next step, while destroying an object
 * raises its exit without waiting for one.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/LogCapture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/tests/PhysicsFixture.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

// Writes every physics callback it gets as "<Kind> <other object>".
class Recorder : public Behaviour {
public:
    std::vector<std::string> log;
    // Copies of the enter and exit collisions for later checks; a stay only writes to the log.
    std::vector<Collision> collisions;
    bool destroyOtherOnEnter = false;
    bool throwOnEnter = false;

    std::string Joined() const {
        std::string out;
        for (const std::string& s : log)
            out += (out.empty() ? "" : ", ") + s;
        return out;
    }

protected:
    void OnTriggerEnter(Collider* other) override {
        // The entry is written first, so it survives the throw, and the name is read before the
        // other object is destroyed.
        log.push_back("Enter " + other->gameObject()->name());
        if (throwOnEnter) throw std::runtime_error("trigger script failed");
        if (destroyOtherOnEnter) Object::DestroyImmediate(other->gameObject());
    }
    void OnTriggerStay(Collider* other) override {
        log.push_back("Stay " + other->gameObject()->name());
    }
    void OnTriggerExit(Collider* other) override {
        log.push_back("Exit " + other->gameObject()->name());
    }
    void OnCollisionEnter(const Collision& c) override {
        log.push_back("CollisionEnter " + c.gameObject()->name());
        collisions.push_back(c);
    }
    void OnCollisionStay(const Collision& c) override {
        log.push_back("CollisionStay " + c.gameObject()->name());
    }
    void OnCollisionExit(const Collision& c) override {
        log.push_back("CollisionExit " + c.gameObject()->name());
        collisions.push_back(c);
    }
};

class Callbacks : public PhysicsFixture {
protected:
    static GameObject* Box(const char* name, const Vector3& position, bool trigger) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->AddComponent<BoxCollider>()->SetIsTrigger(trigger);
        go->AddComponent<Recorder>();
        return go;
    }
    static Rigidbody* Kinematic(GameObject* go) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        return rb;
    }
    // Dereferences the lookup, so the object must be alive and carry a Recorder. Box adds one; an
    // object made with GameObject::Create alone needs its own.
    static Recorder& Log(GameObject* go) { return *go->GetComponent<Recorder>(); }
    // One fixed step per frame.
    static void Steps(int n) { Runtime::Get().StepFrames(n, Time::fixedDeltaTime); }
};

// Step n puts the mover at z = 5 + n, reaching 0.5 each way. At step 3 it ends at 8.5, short of
// the zone; at step 4 it reaches 9.5 and enters; at step 6 it starts at 10.5 and still overlaps;
// at step 7 it starts at 11.5 and is out.
TEST_F(Callbacks, KinematicBodyMovingThroughATrigger) {
    GameObject* zone = Box("Zone", {0, 1, 10}, true);
    zone->GetComponent<BoxCollider>()->SetSize({2, 2, 2});  // z 9..11
    GameObject* mover = Box("Mover", {0, 1, 5}, false);     // a unit box
    Rigidbody* body = Kinematic(mover);

    std::vector<std::string> perStep;
    for (int step = 1; step <= 8; ++step) {
        body->MovePosition({0, 1, 5.0f + step});
        Steps(1);
        perStep.push_back(Log(zone).Joined());
        // Cleared each time so that an entry of perStep holds one step's events; the mover's log
        // runs on.
        Log(zone).log.clear();
    }
    EXPECT_NEAR(mover->transform()->position().z, 13.0f, 1e-5f);
    const std::vector<std::string> expected = {
        "", "", "", "Enter Mover", "Stay Mover", "Stay Mover", "Exit Mover", ""};
    EXPECT_EQ(perStep, expected);
    EXPECT_EQ(Log(mover).Joined(), "Enter Zone, Stay Zone, Stay Zone, Exit Zone");
}

// In these cases a pair needs a kinematic body or a character controller on the mover. Two static
// colliders raise nothing, trigger or not, and an ignored layer or pair silences a mover that
// would otherwise count.
TEST_F(Callbacks, WhoPairsWithATrigger) {
    struct Case {
        const char* name;
        bool moverKinematic;
        bool moverIsController;
        bool moverIsTrigger;
        bool ignoreLayers;
        bool ignorePair;
        const char* zoneLog;
    };
    const Case cases[] = {
        {"kinematic body", true, false, false, false, false, "Enter Mover, Exit Mover"},
        {"character controller", false, true, false, false, false, "Enter Mover, Exit Mover"},
        {"static collider", false, false, false, false, false, ""},
        {"two static triggers", false, false, true, false, false, ""},
        {"kinematic trigger", true, false, true, false, false, "Enter Mover, Exit Mover"},
        {"layers ignore each other", true, false, false, true, false, ""},
        {"pair ignored", true, false, false, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Get().Reset();
        Physics::ResetSettings();
        GameObject* zone = Box("Zone", {0, 0, 0}, true);
        GameObject* mover = Box("Mover", {0, 0, 5}, c.moverIsTrigger);
        mover->SetLayer(9);
        if (c.moverKinematic) Kinematic(mover);
        if (c.moverIsController) mover->GetComponent<Collider>()->SetCharacterController(true);
        if (c.ignoreLayers) Physics::IgnoreLayerCollision(0, 9);
        if (c.ignorePair) {
            Physics::IgnoreCollision(zone->GetComponent<Collider>(),
                                     mover->GetComponent<Collider>());
        }
        // One step apart, one overlapping and one apart again: a pair that counts gives Enter,
        // then Exit, with no Stay between.
        Steps(1);
        mover->transform()->SetPosition({0, 0, 0.5f});  // moved by its transform
        Steps(1);
        mover->transform()->SetPosition({0, 0, 5});
        Steps(1);
        EXPECT_EQ(Log(zone).Joined(), c.zoneLog);
    }
}

// The pool spans y -5 to 0. A resize or a jump inside it has to read as Stay, not as an Exit
// followed by a new Enter.
TEST_F(Callbacks, ACharacterCapsuleResizedOrPutElsewhereInsideATriggerStaysIn) {
    GameObject* pool = Box("Pool", {0, -2.5f, 0}, true);
    pool->GetComponent<BoxCollider>()->SetSize({20, 5, 20});
    // Set up as the player is: a character-controller capsule on a kinematic body.
    GameObject* swimmer = GameObject::Create("Swimmer");
    swimmer->transform()->SetPosition({0, -1, 0});
    auto* capsule = swimmer->AddComponent<CapsuleCollider>();
    capsule->SetCharacterController(true);
    swimmer->AddComponent<Recorder>();
    Kinematic(swimmer);
    Steps(1);
    // With height 1 and its centre 0.5 down, the capsule of the object at y = -1 spans -2 to -1,
    // still inside the pool.
    capsule->SetHeight(1);
    capsule->SetCenter({0, -0.5f, 0});
    Steps(1);
    swimmer->transform()->SetPosition({6, -4.4f, 6});  // the short capsule on the pool's floor
    Steps(1);
    swimmer->transform()->SetPosition({0, 3, 0});
    Steps(1);
    EXPECT_EQ(Log(swimmer).Joined(), "Enter Pool, Stay Pool, Stay Pool, Exit Pool");
}

// The zone does the moving and the body stands still. At z = 0.2 the zone lands on the body, which
// gives Enter and, on the second step, Stay; at -5 it has left. Both sides log the same sequence.
TEST_F(Callbacks, TriggerMovedByItsTransform) {
    GameObject* zone = Box("Zone", {0, 0, 5}, true);
    GameObject* body = Box("Body", {0, 0, 0}, false);
    Kinematic(body);
    Steps(1);
    zone->transform()->SetPosition({0, 0, 0.2f});
    Steps(2);
    zone->transform()->SetPosition({0, 0, -5});
    Steps(1);
    EXPECT_EQ(Log(zone).Joined(), "Enter Body, Stay Body, Exit Body");
    EXPECT_EQ(Log(body).Joined(), "Enter Zone, Stay Zone, Exit Zone");
}

TEST_F(Callbacks, DisablingOrDestroyingAColliderRaisesExit) {
    GameObject* zone = Box("Zone", {0, 0, 0}, true);
    GameObject* a = Box("A", {0, 0, 0.2f}, false);
    GameObject* b = Box("B", {0, 0, -0.2f}, false);
    GameObject* c = Box("C", {0.2f, 0, 0}, false);
    Kinematic(a);
    Kinematic(b);
    Kinematic(c);
    Steps(1);
    EXPECT_EQ(Log(zone).Joined(), "Enter A, Enter B, Enter C");
    Log(zone).log.clear();

    a->GetComponent<Collider>()->SetEnabled(false);  // exit at the next step
    b->SetActive(false);
    // Neither change calls back at once; both exits wait for the next step.
    EXPECT_EQ(Log(zone).Joined(), "");
    Steps(1);
    EXPECT_EQ(Log(zone).Joined(), "Exit A, Exit B, Stay C");
    EXPECT_EQ(Log(a).Joined(), "Enter Zone, Exit Zone");  // disabled colliders still tell
    Log(zone).log.clear();

    Object::Destroy(c);  // at the end of this frame, while C still exists
    // A frame of zero length runs no fixed step, or Stay C would be logged too, so this exit comes
    // from the destruction itself.
    Runtime::Get().Step(0.0f);
    EXPECT_EQ(Log(zone).Joined(), "Exit C");
    Log(zone).log.clear();

    a->GetComponent<Collider>()->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Log(zone).Joined(), "Enter A");
}

// The zone destroys each body that enters it. A's exit has to arrive before B's enter, and the two
// further steps must add nothing for pairs that are gone.
TEST_F(Callbacks, DestroyingInsideACallbackAndThrowingAreSafe) {
    GameObject* zone = Box("Zone", {0, 0, 0}, true);
    Log(zone).destroyOtherOnEnter = true;
    for (const char* name : {"A", "B"}) {
        GameObject* go = Box(name, {0, 0, 0}, false);
        Kinematic(go);
    }
    Steps(1);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    EXPECT_EQ(GameObject::Find("B"), nullptr);
    EXPECT_EQ(Log(zone).Joined(), "Enter A, Exit A, Enter B, Exit B");
    Steps(2);
    EXPECT_EQ(Log(zone).Joined(), "Enter A, Exit A, Enter B, Exit B");

    Log(zone).destroyOtherOnEnter = false;
    Log(zone).throwOnEnter = true;
    auto* second = zone->AddComponent<Recorder>();
    second->SetEnabled(false);  // disabled behaviours are told too
    // The zone's first Recorder throws on this enter. The second one and C's own must still be
    // told, and the exception's text must reach the log.
    GameObject* c = Box("C", {0, 0, 0}, false);
    Kinematic(c);
    LogCapture capture;
    Steps(1);
    EXPECT_TRUE(capture.Contains("trigger script failed"));
    EXPECT_EQ(second->Joined(), "Enter C");
    EXPECT_EQ(Log(c).Joined(), "Enter Zone");
}

// The collider sits on the child and the body on the root. Both objects are told of the zone,
// while the zone hears once, with the name of the collider's object and not the body's.
TEST_F(Callbacks, CallbacksReachTheBodysObjectToo) {
    GameObject* zone = Box("Zone", {0, 0, 0}, true);
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<Recorder>();
    Kinematic(root);
    root->transform()->SetPosition({0, 0, 5});
    GameObject* child = Box("Child", {0, 0, 5}, false);
    // Parenting keeps the child's world position here, so it sits on the root and goes with it
    // into the zone.
    child->transform()->SetParent(root->transform());
    Steps(1);
    root->transform()->SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_EQ(Log(zone).Joined(), "Enter Child");
    EXPECT_EQ(Log(child).Joined(), "Enter Zone");
    EXPECT_EQ(Log(root).Joined(), "Enter Zone");
}

TEST_F(Callbacks, DynamicBodyLandingOnTheFloor) {
    GameObject* floor = Box("Floor", {0, -0.5f, 0}, false);
    floor->GetComponent<BoxCollider>()->SetSize({20, 1, 20});
    GameObject* crate = Box("Crate", {0, 2, 0}, false);
    crate->AddComponent<Rigidbody>()->SetMass(2.0f);

    // Stops at the first callback, so the log holds the landing alone; the limit of 60 ends the
    // loop if the crate never lands.
    for (int i = 0; i < 60 && Log(crate).log.empty(); ++i)
        Steps(1);
    ASSERT_EQ(Log(crate).Joined(), "CollisionEnter Floor");
    ASSERT_EQ(Log(floor).Joined(), "CollisionEnter Crate");

    // A reference into the Recorder's vector, good until another collision is appended; the checks
    // on it come before the exit below.
    const Collision& hit = Log(crate).collisions.at(0);
    EXPECT_EQ(hit.collider.get(), floor->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody(), nullptr);
    EXPECT_EQ(hit.transform(), floor->transform());
    ASSERT_GT(hit.contactCount(), 0);
    // From the crate's side the normal points up, from the floor to the crate, and the relative
    // velocity is the floor's minus the crate's, so a fall reads as positive y. The floor's record
    // has both signs turned round.
    EXPECT_NEAR(hit.GetContact(0).normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(hit.GetContact(0).thisCollider.get(), crate->GetComponent<Collider>());
    EXPECT_NEAR(hit.GetContact(0).point.y, 0.0f, 0.05f);
    EXPECT_GT(hit.relativeVelocity.y, 4.0f);  // it was falling at about 6 m/s
    EXPECT_GT(hit.impulse.y, 0.0f);

    const Collision& seen = Log(floor).collisions.at(0);
    EXPECT_EQ(seen.gameObject(), crate);
    EXPECT_NEAR(seen.GetContact(0).normal.y, -1.0f, 1e-3f);
    EXPECT_LT(seen.relativeVelocity.y, -4.0f);
    EXPECT_EQ(seen.rigidbody(), crate->GetComponent<Rigidbody>());

    Log(crate).log.clear();
    Steps(2);
    EXPECT_EQ(Log(crate).Joined(), "CollisionStay Floor, CollisionStay Floor");
    Log(crate).log.clear();
    crate->transform()->SetPosition({0, 3, 0});  // a script lifts it away
    Steps(1);
    EXPECT_EQ(Log(crate).Joined(), "CollisionExit Floor");
    // The enter record is still in the vector, so the exit is the last one.
    EXPECT_TRUE(Log(crate).collisions.back().contacts.empty());
}

// The floor's top is at y = 0 and the crate's underside starts 0.5 above it. A centre below -1
// after 50 steps means the crate fell through.
TEST_F(Callbacks, IgnoredPairsDontCollide) {
    GameObject* floor = Box("Floor", {0, -0.5f, 0}, false);
    floor->GetComponent<BoxCollider>()->SetSize({20, 1, 20});
    GameObject* crate = Box("Crate", {0, 1, 0}, false);
    crate->AddComponent<Rigidbody>();
    Physics::IgnoreCollision(floor->GetComponent<Collider>(), crate->GetComponent<Collider>());
    EXPECT_TRUE(Physics::GetIgnoreCollision(floor->GetComponent<Collider>(),
                                            crate->GetComponent<Collider>()));
    Steps(50);
    EXPECT_LT(crate->transform()->position().y, -1.0f);
    EXPECT_EQ(Log(crate).Joined(), "");
}

}  // namespace
}  // namespace engine
