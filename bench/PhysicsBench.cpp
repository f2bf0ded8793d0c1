// The physics queries through our layer against the same queries through a plain
// Bullet collision world holding the same shapes. Each iteration runs one fixed
// set of queries both ways, alternating which goes first, and reports the mean
// time of each and their ratio (ours / Bullet; the aim is 1.3 or less). Also the
// time to build a mesh collider from a 5,000-triangle mesh.
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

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

// The same scene twice: as scene objects with our colliders and as a Bullet world.
class Scene {
public:
    static Scene& Get() {
        static Scene scene;
        return scene;
    }

    std::vector<Query> rays, spheres, capsules, overlaps;

    int RawRays() {
        int hits = 0;
        for (const Query& q : rays) {
            const btVector3 from = Bt(q.a);
            const btVector3 to = Bt(q.a + q.dir * q.length);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world_->rayTest(from, to, cb);
            hits += cb.hasHit();
        }
        return hits;
    }
    int OurRays() {
        int hits = 0;
        RaycastHit hit;
        for (const Query& q : rays)
            hits += Physics::Raycast(q.a, q.dir, hit, q.length, Physics::kAllLayers);
        return hits;
    }
    int RawSweeps(const std::vector<Query>& list, bool capsule) {
        int hits = 0;
        for (const Query& q : list) {
            const Vector3 centre = capsule ? (q.a + q.b) * 0.5f : q.a;
            btSphereShape sphere(q.radius);
            btCapsuleShape pill(q.radius, (q.b - q.a).magnitude());
            const btConvexShape* shape = capsule ? static_cast<btConvexShape*>(&pill) : &sphere;
            const btTransform from(btQuaternion::getIdentity(), Bt(centre));
            const btTransform to(btQuaternion::getIdentity(), Bt(centre + q.dir * q.length));
            btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
            world_->convexSweepTest(shape, from, to, cb);
            hits += cb.hasHit();
        }
        return hits;
    }
    int OurSweeps(const std::vector<Query>& list, bool capsule) {
        int hits = 0;
        RaycastHit hit;
        for (const Query& q : list) {
            hits += capsule ? Physics::CapsuleCast(q.a, q.b, q.radius, q.dir, hit, q.length,
                                                   Physics::kAllLayers)
                            : Physics::SphereCast(q.a, q.radius, q.dir, hit, q.length,
                                                  Physics::kAllLayers);
        }
        return hits;
    }
    int RawOverlaps() {
        struct Count : btCollisionWorld::ContactResultCallback {
            const btCollisionObject* last = nullptr;
            int n = 0;
            btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper* other, int, int) override {
                if (other->getCollisionObject() != last) {
                    last = other->getCollisionObject();
                    ++n;
                }
                return 0;
            }
        };
        int found = 0;
        for (const Query& q : overlaps) {
            btSphereShape sphere(q.radius);
            btCollisionObject probe;
            probe.setCollisionShape(&sphere);
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(q.a)));
            Count cb;
            world_->contactTest(&probe, cb);
            found += cb.n;
        }
        return found;
    }
    int OurOverlaps() {
        int found = 0;
        std::array<Ref<Collider>, 32> buffer;
        for (const Query& q : overlaps)
            found += Physics::OverlapSphereNonAlloc(q.a, q.radius, buffer);
        return found;
    }

private:
    Scene() {
        Runtime::Get().Reset();
        Physics::ResetSettings();
        config_ = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
        broadphase_ = std::make_unique<btDbvtBroadphase>();
        world_ =
            std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), config_.get());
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
        for (int z = 0; z < kTerrainSamples; ++z) {
            for (int x = 0; x < kTerrainSamples; ++x) {
                terrainHeights_[z * kTerrainSamples + x] = TerrainHeight(x, z);
                normalised[z * kTerrainSamples + x] = TerrainHeight(x, z) / kTerrainHeight;
            }
        }
        auto field = std::make_unique<btHeightfieldTerrainShape>(kTerrainSamples, kTerrainSamples,
                                                                 terrainHeights_.data(), 0.0f,
                                                                 kTerrainHeight, 1, false);
        const float cell = kTerrainSize / (kTerrainSamples - 1);
        field->setLocalScaling(btVector3(cell, 1, cell));
        // Bullet centres its height field on the object.
        GameObject* terrain =
            Add("Terrain", {-50, 0, -160}, Quaternion::identity, std::move(field),
                Vector3(kTerrainSize * 0.5f, kTerrainHeight * 0.5f, kTerrainSize * 0.5f));
        auto* collider = terrain->AddComponent<TerrainCollider>();
        collider->SetSize({kTerrainSize, kTerrainHeight, kTerrainSize});
        collider->SetHeights(kTerrainSamples, kTerrainSamples, normalised);
        world_->updateAabbs();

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
        }
    }

    GameObject* Add(const char* name, const Vector3& p, const Quaternion& r,
                    std::unique_ptr<btCollisionShape> shape, const Vector3& offset = {}) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(btTransform(btQuaternion(r.x, r.y, r.z, r.w), Bt(p + offset)));
        world_->addCollisionObject(object.get());
        shapes_.push_back(std::move(shape));
        objects_.push_back(std::move(object));
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPositionAndRotation(p, r);
        return go;
    }

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<Vector3> meshVertices_;
    std::vector<int> meshIndices_;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray_;
    std::vector<float> terrainHeights_;
};

enum Kind { kRays, kSpheres, kCapsules, kOverlaps };

// One set of queries both ways per iteration, alternating the order.
void BM_QueriesOursAgainstBullet(benchmark::State& state) {
    Scene& scene = Scene::Get();
    const auto kind = static_cast<Kind>(state.range(0));
    auto raw = [&] {
        switch (kind) {
            case kRays:
                return scene.RawRays();
            case kSpheres:
                return scene.RawSweeps(scene.spheres, false);
            case kCapsules:
                return scene.RawSweeps(scene.capsules, true);
            default:
                return scene.RawOverlaps();
        }
    };
    auto ours = [&] {
        switch (kind) {
            case kRays:
                return scene.OurRays();
            case kSpheres:
                return scene.OurSweeps(scene.spheres, false);
            case kCapsules:
                return scene.OurSweeps(scene.capsules, true);
            default:
                return scene.OurOverlaps();
        }
    };
    using Clock = std::chrono::steady_clock;
    double rawTime = 0.0;
    double ourTime = 0.0;
    int rawHits = 0;
    int ourHits = 0;
    bool rawFirst = true;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            const bool doRaw = (pass == 0) == rawFirst;
            const auto t0 = Clock::now();
            const int n = doRaw ? raw() : ours();
            const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            (doRaw ? rawTime : ourTime) += seconds;
            (doRaw ? rawHits : ourHits) = n;
            benchmark::DoNotOptimize(n);
        }
        rawFirst = !rawFirst;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["bullet_us"] = rawTime / iterations * 1e6;
    state.counters["ours_us"] = ourTime / iterations * 1e6;
    state.counters["ratio"] = ourTime / rawTime;
    state.counters["bullet_hits"] = rawHits;
    state.counters["our_hits"] = ourHits;
    state.SetItemsProcessed(state.iterations() * kQueries);
}

// What a query pays when some transform moved since the last one: every collider's
// parent chain is compared (the scene has about 400 colliders).
void BM_RayAfterAMove(benchmark::State& state) {
    Scene& scene = Scene::Get();
    GameObject* mover = GameObject::Create("Mover");
    mover->AddComponent<SphereCollider>();
    RaycastHit hit;
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 10.0f ? 0.0f : x + 0.01f;
        mover->transform()->SetPosition({x, 30, 0});
        benchmark::DoNotOptimize(Physics::Raycast(scene.rays[0].a, scene.rays[0].dir, hit));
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
    ->ArgName("rays0_spheres1_capsules2_overlaps3")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayAfterAMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshColliderFrom5000Triangles)->Unit(benchmark::kMillisecond);
