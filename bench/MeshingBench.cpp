// Marching-cubes meshing of one 34³ chunk: flat ground, hills, caves, noise, empty
// and full volumes meshed on one thread, and whole chunks per second when 1, 4 or
// every core mesh chunks side by side (each thread with its own output).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "digging/MarchingCubesJob.h"
#include "digging/NativeCollectionsPool.h"
#include "digging/NativeCounter.h"
#include "digging/Voxel.h"

namespace {

using Burrowix::MarchingCubesJob;
using Burrowix::NativeCounter;
using Burrowix::Voxel;
using engine::Allocator;
using engine::NativeArray;

constexpr int kSize = 34;
constexpr int kCount = kSize * kSize * kSize;

enum Volume { Flat, Hills, Caves, Noise, Empty, Full };
const char* const kNames[] = {"flat", "hills", "caves", "noise", "empty", "full"};

/// Every voxel altered (so none is skipped as left to the terrain).
std::vector<Voxel> MakeVolume(Volume kind) {
    std::vector<Voxel> v(kCount);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
            for (int z = 0; z < kSize; ++z) {
                const float fx = static_cast<float>(x), fy = static_cast<float>(y),
                            fz = static_cast<float>(z);
                float value = 0;
                switch (kind) {
                    case Flat:
                        value = fy - 16.3f;
                        break;
                    case Hills:
                        value = fy - (16.0f + 6.0f * std::sin(fx * 0.3f) * std::cos(fz * 0.25f));
                        break;
                    case Caves:
                        value = std::sin(fx * 0.4f) * std::cos(fy * 0.35f) +
                                std::sin(fz * 0.3f + fy * 0.2f) - 0.2f;
                        break;
                    case Noise:
                        value = unit(random);
                        break;
                    case Empty:
                        value = 1;
                        break;
                    case Full:
                        value = -1;
                        break;
                }
                v[(x * kSize + y) * kSize + z] = Voxel(value, 0x40000000u);
            }
    return v;
}

/// Meshes the volume on the calling thread into `out`; returns the vertex count.
int MeshOnThisThread(const NativeArray<Voxel>& voxels, const MarchingCubesJob::Out& out) {
    auto& pool = Burrowix::NativeCollectionsPool::Instance();
    NativeCounter vertices(Allocator::TempJob, 1), triangles(Allocator::TempJob, 3);
    MarchingCubesJob job(pool.GetMCEdgeTable(), pool.GetMCTriTable(), pool.GetMCCorners(),
                         vertices.ToConcurrent(), triangles.ToConcurrent(), voxels, {}, out,
                         {1, 1, 1}, {1.0f / 512, 1.0f / 512}, {}, 1, {}, {}, {},
                         Burrowix::TerrainMaterialType::Standard);
    job.SizeVox = kSize;
    job.SizeVox2 = kSize * kSize;
    for (int i = 0; i < kCount; ++i)
        job.Execute(i);
    const int count = vertices.Count();
    vertices.Dispose();
    triangles.Dispose();
    return count;
}

void BM_MeshOneChunk(benchmark::State& state) {
    const auto kind = static_cast<Volume>(state.range(0));
    const std::vector<Voxel> volume = MakeVolume(kind);
    NativeArray<Voxel> voxels(std::span<const Voxel>(volume), Allocator::Persistent);
    auto& pool = Burrowix::NativeCollectionsPool::Instance();
    // Tables made before timing.
    pool.GetMCEdgeTable();
    pool.GetMCTriTable();
    pool.GetMCCorners();
    const MarchingCubesJob::Out& out = pool.GetMCOut();
    int vertices = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(vertices = MeshOnThisThread(voxels, out));
    state.SetLabel(kNames[kind]);
    state.counters["vertices"] = vertices;
    voxels.Dispose();
}
BENCHMARK(BM_MeshOneChunk)->DenseRange(Flat, Full)->Unit(benchmark::kMicrosecond);

void BM_ChunksPerSecond(benchmark::State& state) {
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                           : static_cast<int>(std::thread::hardware_concurrency());
    const std::vector<Voxel> volume = MakeVolume(Hills);
    NativeArray<Voxel> voxels(std::span<const Voxel>(volume), Allocator::Persistent);
    auto& pool = Burrowix::NativeCollectionsPool::Instance();
    pool.GetMCEdgeTable();
    pool.GetMCTriTable();
    pool.GetMCCorners();
    std::vector<MarchingCubesJob::Out> outs;
    for (int t = 0; t < threads; ++t)
        outs.push_back(MarchingCubesJob::Out::New());
    constexpr int kChunksPerRound = 64;
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                while (next.fetch_add(1) < kChunksPerRound)
                    MeshOnThisThread(voxels, outs[t]);
            });
        for (auto& w : workers)
            w.join();
    }
    state.counters["chunks/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kChunksPerRound, benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(threads) + " threads");
    for (auto& o : outs)
        o.Dispose();
    voxels.Dispose();
}
BENCHMARK(BM_ChunksPerSecond)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
