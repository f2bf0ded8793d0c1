// What a query pays for the transforms that moved before it. Colliders stand in a
// grid of 1 m boxes; one of them moves before every ray. With only the moved
// colliders brought into the world the cost stays flat however many colliders
// there are; the still variant (no move) is the floor to compare it with.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace {

using namespace engine;

std::vector<GameObject*> BuildGrid(int count) {
    Runtime::Get().Reset();
    std::vector<GameObject*> boxes;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Box");
        go->transform()->SetPosition(
            {static_cast<float>(i % side) * 3.0f, 0.5f, static_cast<float>(i / side) * 3.0f});
        go->AddComponent<BoxCollider>();
        boxes.push_back(go);
    }
    Physics::SyncTransforms();
    return boxes;
}

void RayAfterMoves(benchmark::State& state, bool move) {
    const std::vector<GameObject*> boxes = BuildGrid(static_cast<int>(state.range(0)));
    Transform* mover = boxes.back()->transform();
    const Vector3 home = mover->position();
    RaycastHit hit;
    float dy = 0.0f;
    int hits = 0;
    for (auto _ : state) {
        if (move) {
            dy = dy > 1.0f ? 0.0f : dy + 0.01f;
            mover->SetPosition(home + Vector3(0, dy, 0));
        }
        hits += Physics::Raycast({0.2f, 5, 0.2f}, Vector3::down, hit, 10) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit_all"] = hits == static_cast<int>(state.iterations()) ? 1 : 0;
    Runtime::Get().Reset();
}

void BM_RayAfterOneMove(benchmark::State& state) {
    RayAfterMoves(state, true);
}

void BM_RayWithNothingMoved(benchmark::State& state) {
    RayAfterMoves(state, false);
}

}  // namespace

BENCHMARK(BM_RayAfterOneMove)->ArgName("colliders")->Arg(100)->Arg(400)->Arg(1600)->Arg(6400);
BENCHMARK(BM_RayWithNothingMoved)->ArgName("colliders")->Arg(100)->Arg(400)->Arg(1600)->Arg(6400);
