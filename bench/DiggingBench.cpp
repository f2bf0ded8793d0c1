// Voxel chunks of a digging system: making 100 chunks from a terrain's heights, and
// loading the same 100 back from their voxel and metadata files at start-up. Reports
// the time per chunk and the heap each loaded chunk holds (its voxels, columns,
// alphamap window and scene objects).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "digging/BurrowixMaster.h"
#include "digging/BurrowixSystem.h"
#include "digging/Chunk.h"
#include "digging/HeightFeeder.h"
#include "engine/base/Debug.h"
#include "engine/data/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/terrain/Terrain.h"

namespace {

using Burrowix::LoadType;
using Burrowix::Vector3i;

// Times two ways of filling a digging system with the same square of chunks: creating them one by
// one, and having Init read them from disk. Both build a fresh world for each iteration with
// timing paused, call PreInit before Init, and take the heap figure as the difference around the
// measured work. The loading benchmark first creates and saves the chunks once, into the temporary
// folder that DataFolder keeps for the length of the benchmark.
constexpr int kSide = 10;  // 10 × 10 chunks
constexpr int kChunks = kSide * kSide;

/// A 513-sample terrain of gentle hills (16 × 16 chunk columns) with its digging system.
BurrowixSystem* MakeWorld() {
    engine::Runtime::Get().Reset();
    engine::GameObject::Create("Burrowix Master")->AddComponent<BurrowixMaster>();
    auto data = std::make_shared<engine::TerrainData>();
    data->SetHeightmapResolution(513);
    // 513 samples over 512 units puts them one unit apart.
    data->SetSize({512, 200, 512});
    engine::Array2D<float> heights(513, 513);
    for (int z = 0; z < 513; ++z)
        for (int x = 0; x < 513; ++x)
            heights(z, x) = 0.1f + 0.02f * std::sin(x * 0.05f) * std::cos(z * 0.04f);
    data->SetHeights(0, 0, heights);
    engine::GameObject* terrain = engine::Terrain::CreateTerrainGameObject(data);
    engine::GameObject* go = engine::GameObject::Create("Burrowix");
    go->transform()->SetParent(terrain->transform(), false);
    auto* system = go->AddComponent<BurrowixSystem>();
    // Every world gets the same guid, so a system built later carries the same identity as the one
    // that saved the files.
    system->guid = "bench";
    return system;
}

// Points the engine's persistent data path at a temporary folder for as long as the object lives.
// The process id in the name keeps two runs at the same time apart. Each benchmark declares it
// first, so it is destroyed after the other locals.
class DataFolder {
public:
    DataFolder()
        : path_((std::filesystem::temp_directory_path() /
                 ("rolvex-digging-bench-" + std::to_string(::getpid())))
                    .string()) {
        // Anything left under this name is removed, so a benchmark starts without old chunk files.
        std::filesystem::remove_all(path_);
        engine::Application::SetPersistentDataPath(path_);
        engine::Debug::echo = false;
    }
    ~DataFolder() {
        // The runtime is reset while the data path still points at the folder; the folder is
        // deleted last, when the scene is gone.
        engine::Runtime::Get().Reset();
        engine::Application::SetPersistentDataPath("");
        std::filesystem::remove_all(path_);
    }

private:
    std::string path_;
};

void CreateChunks(BurrowixSystem& system) {
    for (int x = 0; x < kSide; ++x)
        for (int z = 0; z < kSide; ++z) {
            // The call needs somewhere to put its result, but only the creation matters here, so
            // the pointer is dropped.
            Chunk* chunk = nullptr;
            system.GetOrCreateChunk({x, 0, z}, chunk);
        }
}

void Report(benchmark::State& state, size_t heapBytes) {
    state.SetItemsProcessed(state.iterations() * kChunks);
    // A rate divides the count by the elapsed time, and kInvert turns that round into seconds per
    // chunk. Five iterations make 500 chunks; if they take 1 s, the counter shows 0.002 s.
    state.counters["time_per_chunk"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kChunks,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_bytes_per_chunk"] = static_cast<double>(heapBytes) / kChunks;
}

// mallinfo2 belongs to glibc, and uordblks is the number of bytes in allocations now in use.
size_t HeapInUse() {
    return mallinfo2().uordblks;
}

void BM_GenerateChunksFromTerrain(benchmark::State& state) {
    DataFolder folder;
    size_t heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new world is needed each time, because GetOrCreateChunk on the old one would meet
        // chunks that already exist.
        BurrowixSystem* system = MakeWorld();
        system->PreInit(true);
        system->Init(LoadType::Minimal_and_LoadVoxels);
        // The baseline is read after Init, so only what CreateChunks allocates is counted. The
        // figure reported is that of the last iteration.
        const size_t before = HeapInUse();
        state.ResumeTiming();
        CreateChunks(*system);
        state.PauseTiming();
        heap = HeapInUse() - before;
        state.ResumeTiming();
    }
    Report(state, heap);
}
BENCHMARK(BM_GenerateChunksFromTerrain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadChunksFromFiles(benchmark::State& state) {
    DataFolder folder;
    {
        BurrowixSystem* system = MakeWorld();
        system->PreInit(true);
        system->Init(LoadType::Minimal_and_LoadVoxels);
        CreateChunks(*system);
        // An error raised before the loop makes the benchmark library skip the iterations, so no
        // time is reported for files that were not written.
        if (!system->PersistAtRuntime()) state.SkipWithError("could not write the chunk files");
    }
    size_t heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BurrowixSystem* system = MakeWorld();
        system->PreInit(true);
        // Here the baseline comes before Init, unlike in the generating benchmark, because Init is
        // what loads the chunks.
        const size_t before = HeapInUse();
        state.ResumeTiming();
        system->Init(LoadType::Minimal_and_LoadVoxels);  // finds and reads the 100 files
        state.PauseTiming();
        heap = HeapInUse() - before;
        // A load that found too few chunks would look fast, so it is reported as an error instead
        // of a time.
        if (system->chunks.size() != kChunks) state.SkipWithError("chunks missing after loading");
        state.ResumeTiming();
    }
    Report(state, heap);
}
BENCHMARK(BM_LoadChunksFromFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
