// The physics queries through our layer against the same queries through a plain
// Bullet collision world holding the same shapes. Each iteration runs one fixed
// set of queries both ways, alternating which goes first, and reports the mean
// time of each and their ratio (ours / Bullet). The hits are compared query by
// query: "differ" counts queries where the two disagree on whether or what they hit
// (overlaps: on how many), "differ_1mm" those where both hit the same shape more
// than 1 mm apart, "compared" how many queries were compared (casts starting inside
// a shape are left out: ours skip what they start in, Bullet's don't). Bullet's terrain is a height
// field split along our cells' diagonal; the "bullet_mesh" counters time the same queries against a
// Bullet world whose terrain is a triangle mesh of the same triangles. Overlaps are timed against a
// yes/no test per collider met in Bullet's broadphase. Also the time to build a mesh collider from
// a 5,000-triangle mesh.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Runtime.h"

namespace {

using namespace engine;

constexpr int kQueries = 1000;
constexpr int kTerrainSamples = 65;
constexpr float kTerrainSize = 100.0f;
constexpr float kTerrainHeight = 4.0f;
constexpr float kControllerSweep = 0.2f;  // metres: one step of a walking controller

btVector3 Bt(const Vector3& v) {
    return {v.x, v.y, v.z};
}

// A wavy 50 x 50 grid of 2 m cells: 5,000 triangles.
void GridMesh(std::vector<Vector3>& vertices, std::vector<int>& triangles) {
    constexpr int n = 50;
    vertices.clear();
    triangles.clear();
    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x)
            vertices.push_back({x * 2.0f, std::sin(x * 0.3f) * std::cos(z * 0.2f), z * 2.0f});
    }
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const int i = z * (n + 1) + x;
            triangles.insert(triangles.end(), {i, i + n + 1, i + n + 2, i, i + n + 2, i + 1});
        }
    }
}

float TerrainHeight(int x, int z) {
    return kTerrainHeight * 0.5f * (1.0f + std::sin(x * 0.2f) * std::sin(z * 0.15f));
}

struct Query {
    Vector3 a, b;  // ray origin / sphere centre / capsule ends
    Vector3 dir;
    float radius;
    float length;
};

/// One query's answer, to compare the two sides by.
struct Answer {
    bool hit = false;
    int object = -1;  // which shape (the same number on both sides); overlaps: how many
    float distance = 0;
};

enum Kind { kRays, kSpheres, kCapsules, kShortSpheres, kShortCapsules, kOverlaps };

// One Bullet collision world with every shape of the scene.
struct BulletWorld {
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btCollisionWorld> world;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    BulletWorld() {
        config = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        world =
            std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(), config.get());
    }
    void Add(btCollisionShape* shape, const btTransform& pose, int number) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setWorldTransform(pose);
        object->setUserIndex(number);
        world->addCollisionObject(object.get());
        objects.push_back(std::move(object));
    }
};

// The same scene three times: as scene objects with our colliders, and as two Bullet
// worlds, one with the terrain as a height field and one with it as a triangle mesh.
class Scene {
public:
    static Scene& Get() {
        static Scene scene;
        return scene;
    }

    std::vector<Query> rays, spheres, capsules, shortSpheres, shortCapsules, overlaps;

    const std::vector<Query>& List(Kind kind) const {
        switch (kind) {
            case kRays:
                return rays;
            case kSpheres:
                return spheres;
            case kCapsules:
                return capsules;
            case kShortSpheres:
                return shortSpheres;
            case kShortCapsules:
                return shortCapsules;
            default:
                return overlaps;
        }
    }
    static bool IsCapsule(Kind kind) { return kind == kCapsules || kind == kShortCapsules; }

    void Raw(Kind kind, bool meshTerrain, std::vector<Answer>& out) {
        btCollisionWorld& world = *(meshTerrain ? mesh_ : field_).world;
        const std::vector<Query>& list = List(kind);
        out.resize(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const Query& q = list[i];
            if (kind == kRays) {
                const btVector3 from = Bt(q.a);
                const btVector3 to = Bt(q.a + q.dir * q.length);
                btCollisionWorld::ClosestRayResultCallback cb(from, to);
                world.rayTest(from, to, cb);
                out[i] = Found(cb.hasHit(), cb.m_collisionObject, cb.m_closestHitFraction, q);
            } else if (kind == kOverlaps) {
                out[i] = {false, RawOverlapCount(world, q), 0};
            } else {
                const bool capsule = IsCapsule(kind);
                const Vector3 centre = capsule ? (q.a + q.b) * 0.5f : q.a;
                btSphereShape sphere(q.radius);
                btCapsuleShape pill(q.radius, (q.b - q.a).magnitude());
                const btConvexShape* shape = capsule ? static_cast<btConvexShape*>(&pill) : &sphere;
                const btTransform from(btQuaternion::getIdentity(), Bt(centre));
                const btTransform to(btQuaternion::getIdentity(), Bt(centre + q.dir * q.length));
                btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
                world.convexSweepTest(shape, from, to, cb);
                out[i] = Found(cb.hasHit(), cb.m_hitCollisionObject, cb.m_closestHitFraction, q);
            }
        }
    }

    void Ours(Kind kind, std::vector<Answer>& out) {
        const std::vector<Query>& list = List(kind);
        out.resize(list.size());
        RaycastHit hit;
        std::array<Ref<Collider>, 32> buffer;
        for (size_t i = 0; i < list.size(); ++i) {
            const Query& q = list[i];
            bool got = false;
            switch (kind) {
                case kRays:
                    got = Physics::Raycast(q.a, q.dir, hit, q.length, Physics::kAllLayers);
                    break;
                case kSpheres:
                case kShortSpheres:
                    got = Physics::SphereCast(q.a, q.radius, q.dir, hit, q.length,
                                              Physics::kAllLayers);
                    break;
                case kCapsules:
                case kShortCapsules:
                    got = Physics::CapsuleCast(q.a, q.b, q.radius, q.dir, hit, q.length,
                                               Physics::kAllLayers);
                    break;
                default:
                    out[i] = {false, Physics::OverlapSphereNonAlloc(q.a, q.radius, buffer), 0};
                    continue;
            }
            out[i] = {got, got ? numbers_[hit.collider->gameObject()] : -1, got ? hit.distance : 0};
        }
    }

    /// Queries whose shape starts inside something: casts differ there by design.
    bool StartsInside(Kind kind, size_t i) const {
        const Query& q = List(kind)[i];
        switch (kind) {
            case kSpheres:
            case kShortSpheres:
                return Physics::CheckSphere(q.a, q.radius, Physics::kAllLayers);
            case kCapsules:
            case kShortCapsules:
                return Physics::CheckCapsule(q.a, q.b, q.radius, Physics::kAllLayers);
            default:
                return false;
        }
    }

private:
    static Answer Found(bool hit, const btCollisionObject* object, btScalar fraction,
                        const Query& q) {
        if (!hit || !object) return {};
        return {true, object->getUserIndex(), fraction * q.length};
    }

    // How many shapes the sphere overlaps: each shape Bullet's broadphase meets gets
    // one yes/no closest-points test (per triangle for the mesh and the terrain).
    static int RawOverlapCount(btCollisionWorld& world, const Query& q) {
        btSphereShape sphere(q.radius);
        const btTransform at(btQuaternion::getIdentity(), Bt(q.a));
        struct Candidates : btBroadphaseAabbCallback {
            std::vector<const btCollisionObject*> found;
            bool process(const btBroadphaseProxy* proxy) override {
                found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
                return true;
            }
        } candidates;
        const btVector3 r(q.radius, q.radius, q.radius);
        world.getBroadphase()->aabbTest(Bt(q.a) - r, Bt(q.a) + r, candidates);
        int count = 0;
        for (const btCollisionObject* object : candidates.found) {
            const btCollisionShape* shape = object->getCollisionShape();
            if (shape->isConvex()) {
                count += Touches(sphere, at, static_cast<const btConvexShape&>(*shape),
                                 object->getWorldTransform());
                continue;
            }
            // The sphere's box in the shape's frame, and the first triangle that touches.
            struct FirstTriangle : btTriangleCallback {
                const btSphereShape* sphere;
                btTransform sphereInShape;
                bool found = false;
                void processTriangle(btVector3* v, int, int) override {
                    if (found) return;
                    btTriangleShape triangle(v[0], v[1], v[2]);
                    triangle.setMargin(0);
                    found = Touches(*sphere, sphereInShape, triangle, btTransform::getIdentity());
                }
            } first;
            first.sphere = &sphere;
            first.sphereInShape = object->getWorldTransform().inverse() * at;
            const btVector3 c = first.sphereInShape.getOrigin();
            static_cast<const btConcaveShape*>(shape)->processAllTriangles(&first, c - r, c + r);
            count += first.found ? 1 : 0;
        }
        return count;
    }

    static bool Touches(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                        const btTransform& tb) {
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver depth;
        btGjkPairDetector gjk(&a, &b, &simplex, &depth);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_transformA = ta;
        input.m_transformB = tb;
        btPointCollector result;
        gjk.getClosestPoints(input, result, nullptr);
        return result.m_hasResult && result.m_distance < -1e-5f;
    }

    Scene() {
        Runtime::Get().Reset();
        Physics::ResetSettings();
        std::mt19937 rng(1234);
        auto u = [&rng](float a, float b) {
            return std::uniform_real_distribution<float>(a, b)(rng);
        };

        Add("Floor", {0, -0.5f, 0}, Quaternion::identity,
            std::make_unique<btBoxShape>(btVector3(100, 0.5f, 100)))
            ->AddComponent<BoxCollider>()
            ->SetSize({200, 1, 200});
        for (int i = 0; i < 400; ++i) {
            const Vector3 p(-50 + (i % 20) * 5.0f + u(-1, 1), 1.0f, -50 + (i / 20) * 5.0f);
            const Quaternion r = Quaternion::Euler(0, u(0, 360), 0);
            switch (i % 3) {
                case 0:
                    Add("Box", p, r, std::make_unique<btBoxShape>(btVector3(0.5f, 1, 0.5f)))
                        ->AddComponent<BoxCollider>()
                        ->SetSize({1, 2, 1});
                    break;
                case 1:
                    Add("Ball", p, r, std::make_unique<btSphereShape>(0.5f))
                        ->AddComponent<SphereCollider>();
                    break;
                default:
                    Add("Pill", p, r, std::make_unique<btCapsuleShape>(0.4f, 1.2f))
                        ->AddComponent<CapsuleCollider>()
                        ->SetRadius(0.4f);
                    break;
            }
        }
        // The mesh over x -50..50, z 60..160.
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        GridMesh(vertices, triangles);
        meshVertices_ = vertices;
        meshIndices_ = triangles;
        meshArray_ = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(meshIndices_.size() / 3), meshIndices_.data(), 3 * sizeof(int),
            static_cast<int>(meshVertices_.size()), &meshVertices_[0].x, sizeof(Vector3));
        Add("Mesh", {-50, 1, 60}, Quaternion::identity,
            std::make_unique<btBvhTriangleMeshShape>(meshArray_.get(), true))
            ->AddComponent<MeshCollider>()
            ->SetMesh(vertices, triangles);

        // The terrain over x -50..50, z -160..-60.
        terrainHeights_.resize(kTerrainSamples * kTerrainSamples);
        std::vector<float> normalised(terrainHeights_.size());
        const float cell = kTerrainSize / (kTerrainSamples - 1);
        for (int z = 0; z < kTerrainSamples; ++z) {
            for (int x = 0; x < kTerrainSamples; ++x) {
                terrainHeights_[z * kTerrainSamples + x] = TerrainHeight(x, z);
                normalised[z * kTerrainSamples + x] = TerrainHeight(x, z) / kTerrainHeight;
                terrainVertices_.push_back({x * cell, TerrainHeight(x, z), z * cell});
            }
        }
        for (int z = 0; z + 1 < kTerrainSamples; ++z) {
            for (int x = 0; x + 1 < kTerrainSamples; ++x) {
                // Our cells' two triangles, split from (x, z) to (x + 1, z + 1).
                const int a = z * kTerrainSamples + x, b = a + 1, c = a + kTerrainSamples,
                          d = c + 1;
                terrainIndices_.insert(terrainIndices_.end(), {a, c, d, a, d, b});
            }
        }
        const Vector3 terrainAt(-50, 0, -160);
        GameObject* terrain = GameObject::Create("Terrain");
        terrain->transform()->SetPosition(terrainAt);
        auto* collider = terrain->AddComponent<TerrainCollider>();
        collider->SetSize({kTerrainSize, kTerrainHeight, kTerrainSize});
        collider->SetHeights(kTerrainSamples, kTerrainSamples, normalised);
        const int number = Number(terrain);
        auto field = std::make_unique<btHeightfieldTerrainShape>(
            kTerrainSamples, kTerrainSamples, terrainHeights_.data(), 0.0f, kTerrainHeight, 1,
            true);  // flipped: split along our diagonal
        field->setLocalScaling(btVector3(cell, 1, cell));
        // Bullet centres its height field on the object.
        field_.Add(field.get(),
                   btTransform(btQuaternion::getIdentity(),
                               Bt(terrainAt + Vector3(kTerrainSize * 0.5f, kTerrainHeight * 0.5f,
                                                      kTerrainSize * 0.5f))),
                   number);
        terrainArray_ = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(terrainIndices_.size() / 3), terrainIndices_.data(), 3 * sizeof(int),
            static_cast<int>(terrainVertices_.size()), &terrainVertices_[0].x, sizeof(Vector3));
        auto terrainMesh = std::make_unique<btBvhTriangleMeshShape>(terrainArray_.get(), true);
        mesh_.Add(terrainMesh.get(), btTransform(btQuaternion::getIdentity(), Bt(terrainAt)),
                  number);
        shapes_.push_back(std::move(field));
        shapes_.push_back(std::move(terrainMesh));
        field_.world->updateAabbs();
        mesh_.world->updateAabbs();

        for (int i = 0; i < kQueries; ++i) {
            const Vector3 start(u(-60, 60), u(3, 15), u(-170, 170));
            rays.push_back({start, {}, Vector3(u(-1, 1), -1, u(-1, 1)).normalized(), 0, 60});
            spheres.push_back(
                {start, {}, Vector3(u(-1, 1), -1, u(-1, 1)).normalized(), u(0.3f, 0.7f), 40});
            const Vector3 low(u(-55, 55), 1.0f, u(-170, 170));
            capsules.push_back({low, low + Vector3(0, 1, 0),
                                Vector3(u(-1, 1), u(-0.1f, 0.1f), u(-1, 1)).normalized(), 0.4f,
                                20});
            overlaps.push_back({Vector3(u(-55, 55), u(0, 3), u(-170, 170)), {}, {}, u(1, 3), 0});
            // A controller's step: a capsule or its foot sphere just above whatever lies
            // below, moving a little along and down.
            const Vector3 foot(u(-55, 55), 0, u(-170, 170));
            RaycastHit ground;
            const float groundY = Physics::Raycast(foot + Vector3(0, 20, 0), Vector3::down, ground,
                                                   40, Physics::kAllLayers)
                                      ? ground.point.y
                                      : 0.0f;
            const Vector3 above(foot.x, groundY + 0.4f + u(0.0f, 0.15f), foot.z);
            const Vector3 step = Vector3(u(-1, 1), u(-0.5f, 0.1f), u(-1, 1)).normalized();
            shortCapsules.push_back(
                {above, above + Vector3(0, 1, 0), step, 0.4f, kControllerSweep});
            shortSpheres.push_back({above, {}, step, 0.4f, kControllerSweep});
        }
    }

    int Number(GameObject* go) {
        const int n = static_cast<int>(numbers_.size());
        numbers_[go] = n;
        return n;
    }

    GameObject* Add(const char* name, const Vector3& p, const Quaternion& r,
                    std::unique_ptr<btCollisionShape> shape) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPositionAndRotation(p, r);
        const int number = Number(go);
        const btTransform pose(btQuaternion(r.x, r.y, r.z, r.w), Bt(p));
        field_.Add(shape.get(), pose, number);
        mesh_.Add(shape.get(), pose, number);
        shapes_.push_back(std::move(shape));
        return go;
    }

    BulletWorld field_;
    BulletWorld mesh_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::unordered_map<const GameObject*, int> numbers_;
    std::vector<Vector3> meshVertices_;
    std::vector<int> meshIndices_;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray_;
    std::vector<float> terrainHeights_;
    std::vector<Vector3> terrainVertices_;
    std::vector<int> terrainIndices_;
    std::unique_ptr<btTriangleIndexVertexArray> terrainArray_;
};

// One set of queries three ways per iteration (ours, Bullet with a height field,
// Bullet with a mesh terrain), rotating the order.
void BM_QueriesOursAgainstBullet(benchmark::State& state) {
    Scene& scene = Scene::Get();
    const auto kind = static_cast<Kind>(state.range(0));
    using Clock = std::chrono::steady_clock;
    double times[3] = {0, 0, 0};
    std::vector<Answer> answers[3];
    int first = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 3; ++pass) {
            const int side = (first + pass) % 3;
            const auto t0 = Clock::now();
            if (side == 0) {
                scene.Ours(kind, answers[0]);
            } else {
                scene.Raw(kind, side == 2, answers[side]);
            }
            times[side] += std::chrono::duration<double>(Clock::now() - t0).count();
            benchmark::DoNotOptimize(answers[side].data());
        }
        first = (first + 1) % 3;
    }

    // Query by query, against the height-field world and the mesh-terrain world.
    int compared = 0;
    int differ[3] = {0, 0, 0};
    int farApart[3] = {0, 0, 0};
    int hits[3] = {0, 0, 0};
    const std::vector<Answer>& ours = answers[0];
    for (size_t i = 0; i < ours.size(); ++i) {
        for (int side = 0; side < 3; ++side)
            hits[side] += kind == kOverlaps ? answers[side][i].object : answers[side][i].hit;
        if (scene.StartsInside(kind, i)) continue;
        ++compared;
        for (int side = 1; side < 3; ++side) {
            const Answer& theirs = answers[side][i];
            const bool same = ours[i].hit == theirs.hit && ours[i].object == theirs.object;
            differ[side] += same ? 0 : 1;
            if (same && ours[i].hit && std::abs(ours[i].distance - theirs.distance) > 1e-3f)
                ++farApart[side];
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ours_us"] = times[0] / iterations * 1e6;
    state.counters["bullet_us"] = times[1] / iterations * 1e6;
    state.counters["bullet_mesh_us"] = times[2] / iterations * 1e6;
    state.counters["ratio"] = times[0] / times[1];
    state.counters["ratio_mesh"] = times[0] / times[2];
    state.counters["our_hits"] = hits[0];
    state.counters["bullet_hits"] = hits[1];
    state.counters["compared"] = compared;
    state.counters["differ"] = differ[1];
    state.counters["differ_1mm"] = farApart[1];
    state.counters["differ_mesh"] = differ[2];
    state.counters["differ_1mm_mesh"] = farApart[2];
    state.SetItemsProcessed(state.iterations() * kQueries);
}

// What a query pays when a transform moved since the last one: only the moved
// collider is brought into the world (the scene has about 400 colliders; the
// transform-sync benchmark shows it for up to 6,400).
void BM_RayAfterAMove(benchmark::State& state) {
    Scene& scene = Scene::Get();
    GameObject* mover = GameObject::Create("Mover");
    mover->AddComponent<SphereCollider>();
    RaycastHit hit;
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 10.0f ? 0.0f : x + 0.01f;
        mover->transform()->SetPosition({x, 30, 0});
        benchmark::DoNotOptimize(
            Physics::Raycast(scene.rays[0].a, scene.rays[0].dir, hit, 60, Physics::kAllLayers));
    }
    Object::DestroyImmediate(mover);
}

void BM_MeshColliderFrom5000Triangles(benchmark::State& state) {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    GridMesh(vertices, triangles);
    GameObject* go = GameObject::Create("Built mesh");
    auto* mesh = go->AddComponent<MeshCollider>();
    for (auto _ : state) {
        mesh->SetMesh(vertices, triangles);
        benchmark::DoNotOptimize(mesh->triangleCount());
    }
    Object::DestroyImmediate(go);
}

}  // namespace

BENCHMARK(BM_QueriesOursAgainstBullet)
    ->ArgName("rays0_spheres1_capsules2_shortspheres3_shortcapsules4_overlaps5")
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayAfterAMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshColliderFrom5000Triangles)->Unit(benchmark::kMillisecond);
