// The world at scale: N capsule controllers walking and N navigation agents
// wandering on one terrain among rocks, for N = 100, 200 and 400. One frame of a
// fixed step each; "per_pair" is the frame's time per controller and agent, which
// stays level when the cost grows linearly with the world.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/math/Matrix4x4.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "player/CharacterKinetrax.h"

using namespace engine;

namespace {

constexpr int kSamples = 65;
constexpr float kSize = 120;  // metres
constexpr float kHeight = 6;

float Height01(int x, int z) {
    return 0.4f +
           0.2f * std::sin(static_cast<float>(x) * 0.11f) * std::cos(static_cast<float>(z) * 0.09f);
}

Vector3 GridPoint(int x, int z) {
    const float cell = kSize / (kSamples - 1);
    return {static_cast<float>(x) * cell - kSize / 2, Height01(x, z) * kHeight,
            static_cast<float>(z) * cell - kSize / 2};
}

float GroundY(float x, float z) {
    const float cell = kSize / (kSamples - 1);
    const int ix = std::clamp(static_cast<int>((x + kSize / 2) / cell), 0, kSamples - 1);
    const int iz = std::clamp(static_cast<int>((z + kSize / 2) / cell), 0, kSamples - 1);
    return Height01(ix, iz) * kHeight;
}

/// Walks its controller in a slow circle, falling when it is off the ground.
class Walk : public Behaviour {
public:
    Kinetrax::CharacterKinetrax* controller = nullptr;
    float heading = 0;
    float turnRate = 0;
    float fallSpeed = 0;

protected:
    void FixedUpdate() override {
        const float dt = Time::deltaTime;
        heading += turnRate * dt;
        fallSpeed = controller->isGrounded() ? -1 : fallSpeed + Physics::gravity.y * dt;
        controller->Move(Vector3(std::sin(heading) * 3, fallSpeed, std::cos(heading) * 3) * dt);
    }
};

/// Sends its agent somewhere new whenever it has arrived.
class Wander : public Behaviour {
public:
    NavMeshAgent* agent = nullptr;

protected:
    void Update() override {
        if (agent->pathPending() || agent->remainingDistance() > 0.5f) return;
        agent->SetDestination({Random::Range(-50.0f, 50.0f), 0, Random::Range(-50.0f, 50.0f)});
    }
};

void BuildWorld(int count) {
    Runtime::Get().Reset();
    NavMesh::RemoveAllNavMeshData();
    Random::InitState(11);
    std::vector<float> heights(kSamples * kSamples);
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    for (int z = 0; z < kSamples; ++z) {
        for (int x = 0; x < kSamples; ++x) {
            heights[z * kSamples + x] = Height01(x, z);
            vertices.push_back(GridPoint(x, z));
        }
    }
    for (int z = 0; z + 1 < kSamples; ++z) {
        for (int x = 0; x + 1 < kSamples; ++x) {
            const int a = z * kSamples + x, b = a + 1, c = a + kSamples, d = c + 1;
            triangles.insert(triangles.end(), {a, c, d, a, d, b});
        }
    }
    GameObject* ground = GameObject::Create("Terrain");
    ground->transform()->SetPosition({-kSize / 2, 0, -kSize / 2});
    auto* terrain = ground->AddComponent<TerrainCollider>();
    terrain->SetSize({kSize, kHeight, kSize});
    terrain->SetHeights(kSamples, kSamples, heights);

    NavMeshBuildSource groundSource;
    groundSource.sourceMesh = NavMeshBuildSource::MakeMesh(vertices, triangles);
    std::vector<NavMeshBuildSource> sources{groundSource};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-50, 50);
    std::uniform_real_distribution<float> size(0.5f, 2.5f);
    for (int i = 0; i < 80; ++i) {
        const Vector3 p(spread(random), 0, spread(random));
        const Vector3 s(size(random), size(random), size(random));
        GameObject* rock = GameObject::Create("Rock");
        rock->transform()->SetPosition({p.x, GroundY(p.x, p.z), p.z});
        rock->AddComponent<BoxCollider>()->SetSize(s);
        NavMeshBuildSource box;
        box.shape = NavMeshBuildSourceShape::Box;
        box.transform =
            Matrix4x4::TRS(rock->transform()->position(), Quaternion::identity, Vector3::one);
        box.size = s;
        sources.push_back(box);
    }
    NavMeshBuildSettings settings;
    settings.overrideVoxelSize = true;
    settings.voxelSize = 0.3f;
    NavMesh::AddNavMeshData(NavMeshBuilder::BuildNavMeshData(settings, sources, Bounds(),
                                                             Vector3::zero, Quaternion::identity));

    std::uniform_real_distribution<float> angle(0, 2 * Math::PI);
    std::uniform_real_distribution<float> turn(-0.5f, 0.5f);
    for (int i = 0; i < count; ++i) {
        const float x = spread(random), z = spread(random);
        GameObject* walker = GameObject::Create("Walker");
        walker->transform()->SetPosition({x, GroundY(x, z) + 1.5f, z});
        walker->AddComponent<CapsuleCollider>();
        walker->AddComponent<Rigidbody>();
        auto* walk = walker->AddComponent<Walk>();
        walk->controller = walker->AddComponent<Kinetrax::CharacterKinetrax>();
        walk->heading = angle(random);
        walk->turnRate = turn(random);

        const float ax = spread(random), az = spread(random);
        GameObject* creature = GameObject::Create("Agent");
        creature->transform()->SetPosition({ax, GroundY(ax, az), az});
        auto* wander = creature->AddComponent<Wander>();
        wander->agent = creature->AddComponent<NavMeshAgent>();
    }
}

void BM_FrameOfControllersAndAgents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BuildWorld(count);
    Runtime& rt = Runtime::Get();
    rt.StepFrames(100, Time::fixedDeltaTime);  // landed and under way
    for (auto _ : state)
        rt.Step(Time::fixedDeltaTime);
    // Seconds of frame per controller and agent pair.
    state.counters["per_pair"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Runtime::Get().Reset();
    NavMesh::RemoveAllNavMeshData();
}

}  // namespace

BENCHMARK(BM_FrameOfControllersAndAgents)
    ->ArgName("controllers_and_agents")
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);
