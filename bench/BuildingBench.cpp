// A settlement of 2,000 placed parts in 50 groups: what the area of interest costs in
// a frame in which the player has moved, and what rebuilding one group's combined
// meshes costs. Building many parts must stay cheap.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "building/BaseAOIFinder.h"
#include "building/BaseBuilding.h"
#include "building/BaseBuildingGroup.h"
#include "building/EdSettings.h"
#include "building/ThreadManager.h"
#include "engine/data/Resources.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"

using namespace engine;

namespace {

constexpr int kGroups = 50;
constexpr int kPerGroup = 40;  // 8 x 5 foundations, edge to edge
constexpr float kGroupSpacing = 60;

struct Settlement {
    std::vector<BaseBuildingGroup*> groups;
    BaseAOIFinder* finder = nullptr;
};

BaseBuilding* Foundation(const GameObject& original, const Vector3& at) {
    auto* b =
        Object::Instantiate(&original, at, Quaternion::identity)->GetComponent<BaseBuilding>();
    b->SetBatchBuilding(true);
    return b;
}

/// Ten groups a row, five rows; the area of interest evaluates on the main thread.
Settlement Build() {
    Runtime::Get().Reset();
    Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/content/Resources");
    Resources::InstallHooks();
    EdSettings::instance().EdThreadingEnabled = false;
    auto original = Resources::Load<GameObject>("Templates/Building/WoodenFoundation");
    Settlement s;
    for (int g = 0; g < kGroups; ++g) {
        const Vector3 origin((g % 10) * kGroupSpacing, 0, (g / 10) * kGroupSpacing);
        BaseBuilding* first = nullptr;
        for (int i = 0; i < kPerGroup; ++i) {
            BaseBuilding* b =
                Foundation(*original, origin + Vector3((i % 8) * 4.0f, 0, (i / 8) * 4.0f));
            if (first) b->SetPlacedOn(first);
            b->PlaceBuilding();
            if (!first) first = b;
        }
        s.groups.push_back(first->buildingGroup());
    }
    GameObject* player = GameObject::Create("Player");
    s.finder = player->AddComponent<BaseAOIFinder>();
    Runtime::Get().Step(1.0f / 60);
    return s;
}

void BM_PlaceSettlement(benchmark::State& state) {
    for (auto _ : state) {
        Settlement s = Build();
        benchmark::DoNotOptimize(s.groups.data());
    }
    state.counters["parts"] = kGroups * kPerGroup;
    Runtime::Get().Reset();
}
BENCHMARK(BM_PlaceSettlement)->Unit(benchmark::kMillisecond)->Iterations(3);

// The finder walks along the first row of groups, 3 units a frame, so every frame
// evaluates all 50 groups and some of them switch on or off.
void BM_AreaOfInterestPass(benchmark::State& state) {
    Settlement s = Build();
    float x = 0;
    int switched = 0;
    for (auto _ : state) {
        x += 3;
        if (x > 10 * kGroupSpacing) x = 0;
        s.finder->transform()->SetPosition({x, 0, 10});
        s.finder->UpdateAOI();
        ThreadManager::MainThread();
        switched += s.groups[static_cast<size_t>(x / kGroupSpacing) % 10]->inRange;
    }
    benchmark::DoNotOptimize(switched);
    state.counters["groups"] = kGroups;
    Runtime::Get().Reset();
}
BENCHMARK(BM_AreaOfInterestPass)->Unit(benchmark::kMicrosecond);

// Rebuilding one group's combined meshes: from scratch, or after one part changed.
void BM_RebatchGroup(benchmark::State& state) {
    const bool fromScratch = state.range(0) == 1;
    Settlement s = Build();
    BaseBuildingGroup* group = s.groups[0];
    BaseBuilding* part = group->buildings()[5].get();
    bool batched = true;
    for (auto _ : state) {
        if (fromScratch) {
            group->initializedBatch = false;
            group->Batch(true, nullptr, false);
        } else {
            batched = !batched;
            part->SetBatchBuilding(batched);
        }
        state.PauseTiming();
        Runtime::Get().Step(1.0f / 60);  // the replaced combined objects go
        state.ResumeTiming();
    }
    state.counters["parts"] = kPerGroup;
    Runtime::Get().Reset();
}
// A fixed count: every iteration also steps the settlement's frame, untimed.
BENCHMARK(BM_RebatchGroup)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"fromScratch"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

}  // namespace
