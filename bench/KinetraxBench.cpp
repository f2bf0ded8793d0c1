// Capsule controllers walking over hilly terrain among obstacles: the cost of one
// physics step in which every controller makes its one move, beside Bullet's own
// kinematic character controller doing the same walk on the same terrain (a Bullet
// height field split along our cells' diagonal) among the same boxes. Each
// iteration steps both, alternating which goes first; "ours_us_per_move" is the
// time of one controller's move and "ratio" our step's time over Bullet's.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/base/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "player/CharacterKinetrax.h"

using namespace engine;
using Kinetrax::CharacterKinetrax;

namespace {

// Seconds in one step, shared by both sides. Our walkers multiply their velocity by it and Bullet
// gets it as its step length, so a change alters both walks alike and also the length of the
// settling and fingerprint loops.
constexpr float kStep = 0.02f;
// 129 samples a side make 128 cells, so a cell is 160 / 128 = 1.25 m wide.
constexpr int kResolution = 129;
constexpr float kTerrainSize = 160;
constexpr float kTerrainHeight = 8;
constexpr float kSpeed = 4;  // m/s
// The controller's default capsule.
constexpr float kRadius = 0.5f;
// The whole height, round ends included. Bullet's capsule wants just the straight part, so it is
// given 2 - 2 * 0.5 = 1 m.
constexpr float kHeight = 2;
constexpr float kStepOffset = 0.3f;

// Takes sample indices, not metres, and returns a fraction of kTerrainHeight. The waves add at
// most 0.3 either way, so the result stays within 0.2 to 0.8, which is 1.6 to 6.4 m of ground.
float HeightAt(float x, float z) {
    return 0.5f + 0.2f * std::sin(x * 0.07f) * std::cos(z * 0.05f) +
           0.1f * std::sin(x * 0.23f + z * 0.17f);
}

// Turns world metres into sample indices before asking HeightAt: the terrain is centred on the
// origin, so x = 0 becomes 80 / 1.25 = 64, the middle sample. Between samples this follows the
// smooth formula, not the flat triangles, so it can differ slightly from the surface walked on.
float GroundY(float x, float z) {
    const float cell = kTerrainSize / (kResolution - 1);
    return HeightAt((x + kTerrainSize / 2) / cell, (z + kTerrainSize / 2) / cell) * kTerrainHeight;
}

struct Rock {
    Vector3 position;
    float yaw;  // degrees
    // Full edge lengths; Bullet's box shape wants half of them.
    Vector3 size;
};

struct Start {
    Vector3 position;
    // Zero faces +z and a quarter turn faces +x, as both sides take sin for x and cos for z.
    float heading;   // radians
    float turnRate;  // radians per second
};

/// The walk both controllers make: the rocks, and where each walker starts and how it turns.
struct Course {
    std::vector<float> heights;  // normalised, row by row along z
    std::vector<Rock> rocks;
    std::vector<Start> starts;
};

// The fixed seed gives the same course on each run with the same library. Rocks and starts draw
// from one generator, so adding, removing or reordering a draw shifts all that follow and changes
// the fingerprint.
Course MakeCourse(int count) {
    Course c;
    c.heights.resize(kResolution * kResolution);
    for (int z = 0; z < kResolution; ++z)
        for (int x = 0; x < kResolution; ++x)
            c.heights[z * kResolution + x] = HeightAt(static_cast<float>(x), static_cast<float>(z));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-60, 60);
    std::uniform_real_distribution<float> size(0.5f, 3);
    for (int i = 0; i < 150; ++i) {
        const float x = spread(random);
        const float z = spread(random);
        // Three times a draw from -60 to 60 gives a yaw from -180 to 180 degrees.
        const float yaw = spread(random) * 3;
        const float sx = size(random), sy = size(random), sz = size(random);
        // The box is centred at ground height, so about half of it is buried: heights of 0.5 to 3
        // m leave roughly 0.25 to 1.5 m showing, some low enough to step onto and some that block
        // the way.
        c.rocks.push_back({{x, GroundY(x, z), z}, yaw, {sx, sy, sz}});
    }
    std::uniform_real_distribution<float> angle(0, 2 * Math::PI);
    std::uniform_real_distribution<float> turn(-0.6f, 0.6f);
    // The smallest square grid that holds all walkers. For 200 it is 15 a side, with starts 100 /
    // 15 = 6.67 m apart; walker 199 lands in column 4 of row 13.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i) {
        const float x = -50 + 100.0f * static_cast<float>(i % side) / static_cast<float>(side);
        const float z = -50 + 100.0f * static_cast<float>(i / side) / static_cast<float>(side);
        const float heading = angle(random);
        // The height leaves a drop to the ground, which the settling loop uses up before anything
        // is measured.
        c.starts.push_back({{x, GroundY(x, z) + 2.5f, z}, heading, turn(random)});
    }
    return c;
}

// ---- ours ---------------------------------------------------------------------------

struct Walker {
    // Not owned: the component belongs to its game object in the runtime, so the list must not be
    // used after the runtime is reset.
    CharacterKinetrax* controller;
    float heading;
    float turnRate;
    // Vertical speed in m/s, negative when falling, kept from one step to the next while in the
    // air.
    float fallSpeed = 0;
};

// Builds the scene from an empty runtime with default physics settings, so nothing left by an
// earlier run takes part.
std::vector<Walker> BuildOurs(const Course& course) {
    Runtime::Get().Reset();
    Physics::ResetSettings();
    GameObject* ground = GameObject::Create("Terrain");
    // Our terrain grows from its corner, so it is moved back by half its size to lie where
    // Bullet's centred field does.
    ground->transform()->SetPosition({-kTerrainSize / 2, 0, -kTerrainSize / 2});
    auto* terrain = ground->AddComponent<TerrainCollider>();
    terrain->SetSize({kTerrainSize, kTerrainHeight, kTerrainSize});
    terrain->SetHeights(kResolution, kResolution, course.heights);
    for (const Rock& r : course.rocks) {
        GameObject* box = GameObject::Create("Rock");
        box->transform()->SetPositionAndRotation(r.position, Quaternion::Euler(0, r.yaw, 0));
        box->AddComponent<BoxCollider>()->SetSize(r.size);
    }
    std::vector<Walker> walkers;
    for (const Start& s : course.starts) {
        GameObject* go = GameObject::Create("Walker");
        go->transform()->SetPosition(s.position);
        // The capsule keeps its default size, which kRadius and kHeight repeat for Bullet's side.
        go->AddComponent<CapsuleCollider>();
        go->AddComponent<Rigidbody>();
        walkers.push_back({go->AddComponent<CharacterKinetrax>(), s.heading, s.turnRate});
    }
    return walkers;
}

void MoveAll(std::vector<Walker>& walkers) {
    for (Walker& w : walkers) {
        w.heading += w.turnRate * kStep;
        // The grounded state comes from the previous move. On the ground the speed is put back to
        // a slight push of 0.02 m a step, which holds the walker to downhill slopes; without this
        // reset gravity would keep adding up while it stands. In the air the speed grows with
        // gravity.
        w.fallSpeed = w.controller->isGrounded() ? -1 : w.fallSpeed + Physics::gravity.y * kStep;
        Vector3 velocity(std::sin(w.heading) * kSpeed, w.fallSpeed, std::cos(w.heading) * kSpeed);
        w.controller->Move(velocity * kStep);
    }
}

// A fingerprint of where every walker stands, to see that a faster controller walks
// the same course.
double Fingerprint(const std::vector<Walker>& walkers) {
    double sum = 0;
    for (size_t i = 0; i < walkers.size(); ++i) {
        const Vector3 p = walkers[i].controller->transform()->position();
        // Unequal weights make the sum change when walkers or axes trade places. A first walker at
        // (1, 2, 3) adds 1 + 6 + 21 = 28, and the second walker at the same spot would add 56.
        sum += static_cast<double>(i + 1) * (p.x + 3.0 * p.y + 7.0 * p.z);
    }
    return sum;
}

int Grounded(const std::vector<Walker>& walkers) {
    int n = 0;
    for (const Walker& w : walkers)
        n += w.controller->isGrounded() ? 1 : 0;
    return n;
}

// ---- Bullet's kinematic character controller ------------------------------------

class BulletCourse {
public:
    // Builds the world, then the ground and rocks, then one ghost and controller per start. The
    // heights are copied because they are scaled to metres here, and because Bullet's height field
    // reads them in place for as long as it lives.
    explicit BulletCourse(const Course& course) : heights_(course.heights) {
        for (float& h : heights_)
            h *= kTerrainHeight;
        config_ = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
        broadphase_ = std::make_unique<btDbvtBroadphase>();
        ghostPairs_ = std::make_unique<btGhostPairCallback>();
        // Ghost objects learn what they overlap through this callback. Without it their pair
        // caches stay empty and the controllers would find neither ground nor rocks.
        broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairs_.get());
        solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
        world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                           solver_.get(), config_.get());
        world_->setGravity(btVector3(0, Physics::gravity.y, 0));

        // Split along the diagonal from (x, z) to (x + 1, z + 1), as our cells are.
        auto field = std::make_unique<btHeightfieldTerrainShape>(
            kResolution, kResolution, heights_.data(), 0.0f, kTerrainHeight, 1, true);
        const float cell = kTerrainSize / (kResolution - 1);
        // The heights are already in metres, so only x and z are scaled, from one unit to 1.25 m a
        // cell.
        field->setLocalScaling(btVector3(cell, 1, cell));
        // Bullet centres a height field on its object.
        AddStatic(std::move(field),
                  btTransform(btQuaternion::getIdentity(), btVector3(0, kTerrainHeight * 0.5f, 0)));
        for (const Rock& r : course.rocks) {
            const Quaternion q = Quaternion::Euler(0, r.yaw, 0);
            AddStatic(std::make_unique<btBoxShape>(btVector3(r.size.x, r.size.y, r.size.z) * 0.5f),
                      btTransform(btQuaternion(q.x, q.y, q.z, q.w),
                                  btVector3(r.position.x, r.position.y, r.position.z)));
        }
        // One shape serves all ghosts, as they differ just in where they stand.
        capsule_ = std::make_unique<btCapsuleShape>(kRadius, kHeight - 2 * kRadius);
        for (const Start& s : course.starts) {
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            ghost->setWorldTransform(btTransform(
                btQuaternion::getIdentity(), btVector3(s.position.x, s.position.y, s.position.z)));
            ghost->setCollisionShape(capsule_.get());
            ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            auto controller = std::make_unique<btKinematicCharacterController>(
                ghost.get(), capsule_.get(), kStepOffset, btVector3(0, 1, 0));
            // The controller does its own falling and does not take the world's gravity, so it
            // needs the value too.
            controller->setGravity(btVector3(0, Physics::gravity.y, 0));
            controller->setMaxSlope(btRadians(45));
            // Characters meet the ground, the rocks and one another. The mask of the static
            // objects lets characters in as well, which a pair needs from both sides.
            world_->addCollisionObject(ghost.get(), btBroadphaseProxy::CharacterFilter,
                                       btBroadphaseProxy::StaticFilter |
                                           btBroadphaseProxy::DefaultFilter |
                                           btBroadphaseProxy::CharacterFilter);
            // Registered as an action, the controller is run by stepSimulation; nothing else moves
            // it.
            world_->addAction(controller.get());
            // The raw pointer is taken before the controller is moved into its vector. It stays
            // good when that vector grows, since the object itself stays in place on the heap.
            walkers_.push_back({controller.get(), s.heading, s.turnRate});
            ghosts_.push_back(std::move(ghost));
            controllers_.push_back(std::move(controller));
        }
    }

    // Members die in reverse order of declaration, so controllers, ghosts and static objects go
    // before the world. They are taken out first so that the world does not hold pointers to dead
    // objects.
    ~BulletCourse() {
        for (auto& c : controllers_)
            world_->removeAction(c.get());
        for (auto& g : ghosts_)
            world_->removeCollisionObject(g.get());
        for (auto& o : statics_)
            world_->removeCollisionObject(o.get());
    }

    void Step() {
        for (BulletWalker& w : walkers_) {
            w.heading += w.turnRate * kStep;
            // Bullet takes the walk direction as the distance for one step, not as a speed: 4 *
            // 0.02 = 0.08 m. Falling is left to the controller.
            w.controller->setWalkDirection(btVector3(std::sin(w.heading), 0, std::cos(w.heading)) *
                                           (kSpeed * kStep));
        }
        // With zero substeps allowed, Bullet makes exactly one step of the given length. Its
        // fixed-step accumulator could, through rounding, make none or two in a call.
        world_->stepSimulation(kStep, 0, kStep);
    }

    int Grounded() const {
        int n = 0;
        for (const BulletWalker& w : walkers_)
            n += w.controller->onGround() ? 1 : 0;
        return n;
    }

private:
    struct BulletWalker {
        btKinematicCharacterController* controller;
        float heading;
        float turnRate;
    };

    // Takes over the shape and keeps it with its object, as the object and the world hold plain
    // pointers to them.
    void AddStatic(std::unique_ptr<btCollisionShape> shape, const btTransform& pose) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(pose);
        // The mask leaves out other static objects, so the rocks and the ground form no pairs
        // among themselves.
        world_->addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        shapes_.push_back(std::move(shape));
        statics_.push_back(std::move(object));
    }

    std::vector<float> heights_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btGhostPairCallback> ghostPairs_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    // Declared after the solver, broadphase, dispatcher and configuration it points to, so it is
    // destroyed before them.
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> statics_;
    std::unique_ptr<btCapsuleShape> capsule_;
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts_;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers_;
    std::vector<BulletWalker> walkers_;
};

void BM_KinetraxPhysicsStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Course course = MakeCourse(count);
    std::vector<Walker> walkers = BuildOurs(course);
    BulletCourse bullet(course);
    // Set by hand, since the loops call Move directly and run no runtime frame.
    Time::deltaTime = kStep;
    for (int i = 0; i < 50; ++i) {  // land on the ground first
        MoveAll(walkers);
        bullet.Step();
    }
    for (int i = 0; i < 250; ++i)  // five seconds of walking, for the fingerprint
        MoveAll(walkers);
    // Taken after a fixed 300 moves and before the timed loop, whose number of iterations varies,
    // so that runs can be compared.
    state.counters["fingerprint"] = Fingerprint(walkers);

    using Clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            // True on the first pass when our side leads and on the second when it does not, so
            // both sides step once an iteration in either order.
            const bool doOurs = (pass == 0) == oursFirst;
            const auto t0 = Clock::now();
            if (doOurs) {
                MoveAll(walkers);
            } else {
                bullet.Step();
            }
            (doOurs ? ours : theirs) += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        oursFirst = !oursFirst;
    }

    const double steps = static_cast<double>(state.iterations());
    // Each side makes one step an iteration. For example, 0.2 s over 1000 iterations of 200
    // walkers is 1 microsecond a move.
    state.counters["ours_us_per_move"] = ours / steps / count * 1e6;
    state.counters["bullet_us_per_move"] = theirs / steps / count * 1e6;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0.0;
    // Read after the last step, to show that the times are of walkers on the ground and not in
    // free fall.
    state.counters["grounded"] = Grounded(walkers);
    state.counters["bullet_grounded"] = bullet.Grounded();
    Runtime::Get().Reset();
}

}  // namespace

// The argument is the number of walkers on each side. The time shown for an iteration covers both
// sides together, so the counters are what to compare.
BENCHMARK(BM_KinetraxPhysicsStep)->Arg(200)->Unit(benchmark::kMillisecond);
