// 200 creatures chasing the player on a 128 m navigation surface: the frame with the
// creature logic against the same 200 agents walking with none.

#include <benchmark/benchmark.h>

#include <chrono>

#include "core/Combat.h"
#include "core/Health.h"
#include "engine/base/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/PlayerLook.h"
#include "world/Monster.h"
#include "world/SlotManager.h"

using namespace engine;

namespace {

// Times frames of 200 moving agents, once driven by Monster and once by a small walking behaviour.
// World() lays the flat navigation surface, and Creatures() or Agents() fills it. One benchmark
// times creature frames alone, while the other sends both scenes through SecondsPerFrame and
// compares them. Each scene gets 60 warm-up frames before it is measured. The player reference,
// the runtime and the navigation data are global, so they are cleared after each scene.
constexpr int kCount = 200;
constexpr float kFrame = 1.0f / 60.0f;

/// The agents' own work: walk to a point near the player, then to another.
class Walker : public Behaviour {
public:
    // Update uses this without a null check, so it has to be set before the first frame; Agents()
    // does so as it adds the component.
    NavMeshAgent* agent = nullptr;

protected:
    void Update() override {
        // A path still being computed counts as under way, so an agent does not ask for a new
        // destination in every frame while it waits.
        if (agent->pathPending() || agent->remainingDistance() > 0.5f) return;
        // The range is 64 plus or minus 10 on both axes, which is around the spot where
        // Creatures() puts the player.
        agent->SetDestination({Random::Range(54.0f, 74.0f), 0, Random::Range(54.0f, 74.0f)});
    }
};

void World() {
    Runtime::Get().Reset();
    NavMesh::RemoveAllNavMeshData();
    // The fixed seed restarts the random sequence for each scene, so starting places do not vary
    // from run to run by chance.
    Random::InitState(7);
    NavMeshBuildSource ground;
    // Two triangles share the edge between corners 1 and 2 and cover the square from 0 to 128.
    // Both are wound the same way: the cross product of their edges, in index order, points up.
    ground.sourceMesh = NavMeshBuildSource::MakeMesh(
        {{0, 0, 0}, {128, 0, 0}, {0, 0, 128}, {128, 0, 128}}, {0, 2, 1, 1, 2, 3});
    NavMesh::AddNavMeshData(NavMeshBuilder::BuildNavMeshData({}, {ground}, Bounds(), Vector3::zero,
                                                             Quaternion::identity));
}

// Positions keep 2 units away from the edges of the surface. Braced initialisers are evaluated
// left to right, so x is drawn before z with any compiler.
Vector3 SomewhereOnTheSquare() {
    return {Random::Range(2.0f, 126.0f), 0, Random::Range(2.0f, 126.0f)};
}

void Creatures() {
    World();
    GameObject* player = GameObject::Create("Player");
    player->SetTag("Player");
    player->transform()->SetPosition({64, 0, 64});
    player->AddComponent<CapsuleCollider>();
    player->AddComponent<Health>();
    player->AddComponent<SlotManager>();
    PlayerLook::player = player;
    for (int i = 0; i < kCount; ++i) {
        GameObject* go = GameObject::Create("Creature");
        go->transform()->SetPosition(SomewhereOnTheSquare());
        // The monster's references are wired by hand here, after its component is added and before
        // the first frame runs.
        auto* m = go->AddComponent<Monster>();
        m->health = go->AddComponent<Health>();
        m->combat = go->AddComponent<Combat>();
        m->collider = go->AddComponent<CapsuleCollider>();
        m->agent = go->AddComponent<NavMeshAgent>();
        m->useMe = true;
        // The farthest possible start, a corner such as (2, 0, 2), is about 88 units from the
        // player at (64, 0, 64), well inside 200.
        m->followDistance = 200;  // every one of them is after the player
    }
}

void Agents() {
    World();
    for (int i = 0; i < kCount; ++i) {
        GameObject* go = GameObject::Create("Agent");
        go->transform()->SetPosition(SomewhereOnTheSquare());
        // The right side of an assignment is evaluated first since C++17, so the NavMeshAgent is
        // added before the Walker.
        go->AddComponent<Walker>()->agent = go->AddComponent<NavMeshAgent>();
    }
}

// Builds a scene with make and returns the mean wall-clock time of its frames in seconds. Building
// and warm-up come before t0, so they stay out of the result, but they do count towards the
// benchmark's own time; only the teardown is paused.
double SecondsPerFrame(benchmark::State& state, void (*make)(), int frames) {
    using Clock = std::chrono::steady_clock;
    make();
    Runtime::Get().StepFrames(60, kFrame);  // everyone under way
    const auto t0 = Clock::now();
    for (int f = 0; f < frames; ++f)
        Runtime::Get().Step(kFrame);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count() / frames;
    state.PauseTiming();
    PlayerLook::player = nullptr;
    Runtime::Get().Reset();
    NavMesh::RemoveAllNavMeshData();
    state.ResumeTiming();
    return s;
}

void BM_FrameOf200Creatures(benchmark::State& state) {
    Creatures();
    Runtime::Get().StepFrames(60, kFrame);
    for (auto _ : state)
        Runtime::Get().Step(kFrame);
    state.SetItemsProcessed(state.iterations() * kCount);
    PlayerLook::player = nullptr;
    Runtime::Get().Reset();
    NavMesh::RemoveAllNavMeshData();
}

/// Both worlds in one run; "ratio" is the creature frame over the bare agents' frame.
void BM_CreaturesOverAgentsRatio(benchmark::State& state) {
    double creatures = 0, agents = 0;
    for (auto _ : state) {
        creatures += SecondsPerFrame(state, &Creatures, 120);
        agents += SecondsPerFrame(state, &Agents, 120);
    }
    // Each call returned a mean per frame, so dividing the sum by the iterations gives the mean
    // over all runs, and 1e6 turns seconds into microseconds.
    state.counters["creature_us"] = creatures / static_cast<double>(state.iterations()) * 1e6;
    state.counters["agent_us"] = agents / static_cast<double>(state.iterations()) * 1e6;
    // Both sums cover the same number of runs, so the count cancels out: 6 ms over 2 ms gives 3.
    state.counters["ratio"] = agents > 0 ? creatures / agents : 0.0;
}

}  // namespace

BENCHMARK(BM_FrameOf200Creatures)->Unit(benchmark::kMicrosecond);
// One iteration steps 2 × (60 + 120) = 360 frames, so the fixed count of three keeps the run at
// 1,080.
BENCHMARK(BM_CreaturesOverAgentsRatio)->Unit(benchmark::kMillisecond)->Iterations(3);
