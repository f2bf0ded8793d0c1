// One dig as the game's tools make it (sphere, radius 2, opacity 0.5) on a terrain
// like the world's (65 samples, 120 m across, a navigation surface on it), from the
// call to the chunk meshes and colliders swapped in, and on to the navigation mesh
// rebuilt and in use. Each of the 50 digs lands on fresh ground. Reports the median
// and the worst of both, and of the frames that pass while the navigation builds,
// against the 20 ms frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "digging/BurrowixMaster.h"
#include "digging/BurrowixMasterRuntime.h"
#include "digging/BurrowixNavMeshRuntime.h"
#include "digging/BurrowixSystem.h"
#include "engine/base/Debug.h"
#include "engine/data/Application.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/terrain/Terrain.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDigs = 50;
constexpr double kFrameMs = 20;

struct World {
    BurrowixMasterRuntime* runtime = nullptr;
    BurrowixNavMeshRuntime* nav = nullptr;
    engine::Terrain* terrain = nullptr;
};

World MakeWorld() {
    engine::Runtime::Get().Reset();
    auto data = std::make_shared<engine::TerrainData>();
    data->SetHeightmapResolution(65);
    data->SetSize({120, 12, 120});
    engine::Array2D<float> heights(65, 65);
    for (int z = 0; z < 65; ++z)
        for (int x = 0; x < 65; ++x)
            heights(z, x) = 0.45f + 0.08f * std::sin(x * 0.2f) * std::cos(z * 0.15f);
    data->SetHeights(0, 0, heights);
    engine::GameObject* terrain = engine::Terrain::CreateTerrainGameObject(data);
    terrain->transform()->SetPosition({-60, 0, -60});
    auto* surface = terrain->AddComponent<engine::NavMeshSurface>();
    surface->collectObjects = engine::CollectObjects::Children;
    surface->BuildNavMesh();
    engine::GameObject* go = engine::GameObject::Create("Burrowix");
    go->transform()->SetParent(terrain->transform(), false);
    go->AddComponent<BurrowixSystem>()->guid = "bench";
    engine::GameObject* digging = engine::GameObject::Create("Digging");
    digging->AddComponent<BurrowixMaster>();
    World w;
    w.runtime = digging->AddComponent<BurrowixMasterRuntime>();
    w.nav = digging->AddComponent<BurrowixNavMeshRuntime>();
    w.terrain = terrain->GetComponent<engine::Terrain>();
    return w;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void Report(benchmark::State& state, std::vector<double> times, const char* name) {
    std::sort(times.begin(), times.end());
    state.counters[std::string(name) + "_median_ms"] = times[times.size() / 2];
    state.counters[std::string(name) + "_worst_ms"] = times.back();
}

void BM_DigRadius2(benchmark::State& state) {
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("rolvex-dig-bench-" + std::to_string(::getpid())))
                                   .string();
    engine::Application::SetPersistentDataPath(folder);
    engine::Debug::echo = false;
    std::vector<double> meshes, navigation, frames;
    for (auto _ : state) {
        state.PauseTiming();
        World w = MakeWorld();
        w.nav->CollectNavMeshSources();
        state.ResumeTiming();
        for (int i = 0; i < kDigs; ++i) {
            // Five rows of ten digs 10 m apart: each on ground no earlier dig touched.
            const float x = -50 + 10.0f * static_cast<float>(i % 10);
            const float z = -40 + 18.0f * static_cast<float>(i / 10);
            const engine::Vector3 at{x, w.terrain->SampleHeight({x, 0, z}), z};
            const Clock::time_point start = Clock::now();
            w.runtime->Modify(at, Burrowix::BrushType::Sphere, Burrowix::ActionType::Dig, 1, 0.5f,
                              2, true, true, 8, false, false);
            meshes.push_back(Ms(Clock::now() - start));
            bool done = false;
            w.nav->UpdateNavMeshAsync([&done] { done = true; });
            // The frames that pass while the navigation builds in the background.
            while (!done) {
                const Clock::time_point frame = Clock::now();
                engine::Runtime::Get().Step(1.0f / 60);
                frames.push_back(Ms(Clock::now() - frame));
            }
            navigation.push_back(Ms(Clock::now() - start));
        }
    }
    std::filesystem::remove_all(folder);
    Report(state, meshes, "meshes_colliders");
    Report(state, navigation, "with_navigation");
    Report(state, frames, "frame_while_building");
    state.counters["frame_ms"] = kFrameMs;
}
BENCHMARK(BM_DigRadius2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
