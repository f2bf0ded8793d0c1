// The world at scale: N capsule controllers walking and N navigation agents
// wandering on one terrain among rocks, for N = 100, 200 and 400. The terrain, the
// rocks and the ground the creatures roam grow with N, so every square metre holds
// as many controllers, agents and rocks at each size, and an agent's walks are as
// long. Each N runs the same 250 frames of a fixed step after 100 warm-up frames;
// "per_pair" is a frame's time per controller and agent, which stays level when the
// cost grows linearly with the world. "arrivals_per_min" (destinations an agent
// reaches per game minute) and "grounded" (the share of controllers on the ground
// at the end) show that the creatures are under way, not waiting for paths or
// falling.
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

/// Metres between height samples.
constexpr float kCell = 120.0f / 64;
constexpr float kHeight = 6;
/// At N = 100 the terrain is 120 m across, and creatures and 80 rocks are spread
/// over the middle 100 m; it grows by sqrt(N / 100) each way.
constexpr float kSideAt100 = 120;
constexpr float kSpreadAt100 = 50;
constexpr int kRocksAt100 = 80;
/// Agents pick each destination within this many metres of where they stand.
constexpr float kWanderReach = 20;
/// Metres per second.
constexpr float kWalkSpeed = 3;

float Height01(int x, int z) {
    return 0.4f +
           0.2f * std::sin(static_cast<float>(x) * 0.11f) * std::cos(static_cast<float>(z) * 0.09f);
}

/// The terrain for one N: a square of `samples` by `samples` heights centred on the
/// origin, and the half width of the square the creatures and rocks are spread on.
struct Ground {
    explicit Ground(int count) {
        const float scale = std::sqrt(static_cast<float>(count) / 100);
        samples = static_cast<int>(std::lround(kSideAt100 * scale / kCell)) + 1;
        size = static_cast<float>(samples - 1) * kCell;
        spread = kSpreadAt100 * scale;
        rocks = kRocksAt100 * count / 100;
    }

    Vector3 Point(int x, int z) const {
        return {static_cast<float>(x) * kCell - size / 2, Height01(x, z) * kHeight,
                static_cast<float>(z) * kCell - size / 2};
    }

    float Y(float x, float z) const {
        const int ix = std::clamp(static_cast<int>((x + size / 2) / kCell), 0, samples - 1);
        const int iz = std::clamp(static_cast<int>((z + size / 2) / kCell), 0, samples - 1);
        return Height01(ix, iz) * kHeight;
    }

    int samples = 0;
    float size = 0;    // metres
    float spread = 0;  // metres either side of the centre
    int rocks = 0;
};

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
        controller->Move(
            Vector3(std::sin(heading) * kWalkSpeed, fallSpeed, std::cos(heading) * kWalkSpeed) *
            dt);
    }
};

/// Destinations the agents have reached since the world was built.
int arrivals = 0;

/// Sends its agent somewhere new, near where it stands, whenever it has arrived.
class Wander : public Behaviour {
public:
    NavMeshAgent* agent = nullptr;
    float spread = 0;

protected:
    void Update() override {
        if (agent->pathPending() || agent->remainingDistance() > 0.5f) return;
        if (agent->hasPath() && agent->pathStatus() == NavMeshPathStatus::PathComplete) ++arrivals;
        const Vector3 at = transform()->position();
        const float x =
            std::clamp(at.x + Random::Range(-kWanderReach, kWanderReach), -spread, spread);
        const float z =
            std::clamp(at.z + Random::Range(-kWanderReach, kWanderReach), -spread, spread);
        agent->SetDestination({x, at.y, z});
    }
};

void BuildWorld(int count) {
    Runtime::Get().Reset();
    NavMesh::RemoveAllNavMeshData();
    Random::InitState(11);
    arrivals = 0;
    const Ground land(count);
    const int n = land.samples;
    std::vector<float> heights(static_cast<size_t>(n) * n);
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            heights[z * n + x] = Height01(x, z);
            vertices.push_back(land.Point(x, z));
        }
    }
    for (int z = 0; z + 1 < n; ++z) {
        for (int x = 0; x + 1 < n; ++x) {
            const int a = z * n + x, b = a + 1, c = a + n, d = c + 1;
            triangles.insert(triangles.end(), {a, c, d, a, d, b});
        }
    }
    GameObject* ground = GameObject::Create("Terrain");
    ground->transform()->SetPosition({-land.size / 2, 0, -land.size / 2});
    auto* terrain = ground->AddComponent<TerrainCollider>();
    terrain->SetSize({land.size, kHeight, land.size});
    terrain->SetHeights(n, n, heights);

    NavMeshBuildSource groundSource;
    groundSource.sourceMesh = NavMeshBuildSource::MakeMesh(vertices, triangles);
    std::vector<NavMeshBuildSource> sources{groundSource};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-land.spread, land.spread);
    std::uniform_real_distribution<float> size(0.5f, 2.5f);
    for (int i = 0; i < land.rocks; ++i) {
        const Vector3 p(spread(random), 0, spread(random));
        const Vector3 s(size(random), size(random), size(random));
        GameObject* rock = GameObject::Create("Rock");
        rock->transform()->SetPosition({p.x, land.Y(p.x, p.z), p.z});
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

    // Each walker circles a centre on the spread square, 6 to 9 m away, so it stays
    // on the terrain.
    std::uniform_real_distribution<float> angle(0, 2 * Math::PI);
    std::uniform_real_distribution<float> circle(6, 9);
    std::bernoulli_distribution clockwise(0.5);
    for (int i = 0; i < count; ++i) {
        const float cx = spread(random), cz = spread(random);
        const float heading = angle(random);
        const float radius = clockwise(random) ? circle(random) : -circle(random);
        const float x = cx - radius * std::cos(heading), z = cz + radius * std::sin(heading);
        GameObject* walker = GameObject::Create("Walker");
        walker->transform()->SetPosition({x, land.Y(x, z) + 1.5f, z});
        walker->AddComponent<CapsuleCollider>();
        walker->AddComponent<Rigidbody>();
        auto* walk = walker->AddComponent<Walk>();
        walk->controller = walker->AddComponent<Kinetrax::CharacterKinetrax>();
        walk->heading = heading;
        walk->turnRate = kWalkSpeed / radius;

        const float ax = spread(random), az = spread(random);
        GameObject* creature = GameObject::Create("Agent");
        creature->transform()->SetPosition({ax, land.Y(ax, az), az});
        auto* wander = creature->AddComponent<Wander>();
        wander->agent = creature->AddComponent<NavMeshAgent>();
        wander->spread = land.spread;
    }
}

void BM_FrameOfControllersAndAgents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BuildWorld(count);
    Runtime& rt = Runtime::Get();
    rt.StepFrames(100, Time::fixedDeltaTime);  // landed and under way
    const int arrivedBefore = arrivals;
    for (auto _ : state)
        rt.Step(Time::fixedDeltaTime);
    // Seconds of frame per controller and agent pair.
    state.counters["per_pair"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    const double minutes = static_cast<double>(state.iterations()) * Time::fixedDeltaTime / 60;
    state.counters["arrivals_per_min"] = (arrivals - arrivedBefore) / (count * minutes);
    int grounded = 0;
    for (const Walk* walk : rt.FindObjectsOfType<Walk>())
        grounded += walk->controller->isGrounded();
    state.counters["grounded"] = static_cast<double>(grounded) / count;
    Runtime::Get().Reset();
    NavMesh::RemoveAllNavMeshData();
}

}  // namespace

BENCHMARK(BM_FrameOfControllersAndAgents)
    ->ArgName("controllers_and_agents")
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    // The same stretch of game time at every size.
    ->Iterations(250)
    ->Unit(benchmark::kMillisecond);
