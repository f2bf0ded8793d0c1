// Marching-cubes meshing of one 34³ chunk: flat ground, hills, caves, noise, empty
// and full volumes meshed on one thread; beside VTK's Flying Edges on the same cells
// of the same volumes when VTK is installed, as a ratio of the two times; and whole
// chunks per second when 1, 4 or every core mesh chunks side by side (each thread with
// its own output).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "digging/MarchingCubesJob.h"
#include "digging/NativeCollectionsPool.h"
#include "digging/NativeCounter.h"
#include "digging/Voxel.h"

#if ROLVEX_FLYING_EDGES_REFERENCE
#include "bench/reference/FlyingEdgesReference.h"
#endif

namespace {

using Burrowix::MarchingCubesJob;
using Burrowix::NativeCounter;
using Burrowix::Voxel;
using engine::Allocator;
using engine::NativeArray;

constexpr int kSize = 34;
constexpr int kCount = kSize * kSize * kSize;
/// The mesher makes cells from voxel 0 to 31 on each axis (a chunk's 32 cells), so
/// their corners are voxels 0 to 32.
constexpr int kCorners = kSize - 1;

enum Volume { Flat, Hills, Caves, Noise, Empty, Full };
const char* const kNames[] = {"flat", "hills", "caves", "noise", "empty", "full"};

/// Random values on a lattice of 8 voxels, blended in between: rough ground whose
/// mesh still fits a chunk's output.
float LatticeNoise(const std::vector<float>& lattice, int points, float x, float y, float z) {
    constexpr float kStep = 8.0f;
    const float p[3] = {x / kStep, y / kStep, z / kStep};
    int i[3];
    float f[3];
    for (int a = 0; a < 3; ++a) {
        i[a] = std::min(static_cast<int>(p[a]), points - 2);
        f[a] = p[a] - static_cast<float>(i[a]);
    }
    auto at = [&](int dx, int dy, int dz) {
        return lattice[((i[0] + dx) * points + i[1] + dy) * points + i[2] + dz];
    };
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const float x00 = lerp(at(0, 0, 0), at(1, 0, 0), f[0]);
    const float x10 = lerp(at(0, 1, 0), at(1, 1, 0), f[0]);
    const float x01 = lerp(at(0, 0, 1), at(1, 0, 1), f[0]);
    const float x11 = lerp(at(0, 1, 1), at(1, 1, 1), f[0]);
    return lerp(lerp(x00, x10, f[1]), lerp(x01, x11, f[1]), f[2]);
}

/// Every voxel altered (so none is skipped as left to the terrain).
std::vector<Voxel> MakeVolume(Volume kind) {
    std::vector<Voxel> v(kCount);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    constexpr int kLattice = kSize / 8 + 2;
    std::vector<float> lattice(kLattice * kLattice * kLattice);
    for (float& value : lattice)
        value = unit(random);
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
                        value = LatticeNoise(lattice, kLattice, fx, fy, fz);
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

struct Counts {
    int vertices = 0;
    int triangles = 0;
};

/// The tables made before anything is timed.
void MakeTables() {
    auto& pool = Burrowix::NativeCollectionsPool::Instance();
    pool.GetMCEdgeTable();
    pool.GetMCTriTable();
    pool.GetMCCorners();
}

/// Meshes the volume on the calling thread into `out` (with `normals` as the corner
/// normal scratch), as a chunk's visual mesh or, without fullOutput, as its collision
/// mesh (positions, normals and triangles).
Counts MeshOnThisThread(const NativeArray<Voxel>& voxels, const MarchingCubesJob::Out& out,
                        const NativeArray<engine::Vector3>& normals, bool fullOutput = true) {
    auto& pool = Burrowix::NativeCollectionsPool::Instance();
    NativeCounter vertices(Allocator::TempJob, 1), triangles(Allocator::TempJob, 3);
    MarchingCubesJob job(pool.GetMCEdgeTable(), pool.GetMCTriTable(), pool.GetMCCorners(),
                         vertices.ToConcurrent(), triangles.ToConcurrent(), voxels, {}, out,
                         {1, 1, 1}, {1.0f / 512, 1.0f / 512}, {}, 1, {}, {}, {},
                         Burrowix::TerrainMaterialType::Standard);
    job.SizeVox = kSize;
    job.SizeVox2 = kSize * kSize;
    job.FullOutput = fullOutput;
    // The passes of a chunk's meshing, as the game runs them (on one thread here).
    NativeArray<uint64_t> rowMasks(2 * kSize * kSize, Allocator::TempJob,
                                   engine::NativeArrayOptions::UninitializedMemory);
    job.rowMasks = rowMasks;
    for (int row = 0; row < kSize * kSize; ++row)
        job.PrepareRow(row);
    NativeArray<uint64_t> cellMasks(kSize * kSize, Allocator::TempJob,
                                    engine::NativeArrayOptions::UninitializedMemory);
    job.cellMasks = cellMasks;
    for (int row = 0; row < kSize * kSize; ++row)
        job.PrepareCells(row);
    job.cornerNormals = normals;
    for (int row = 0; row < kSize * kSize; ++row)
        job.PrepareNormals(row);
    for (int row = 0; row < kSize * kSize; ++row)
        job.ExecuteRow(row);
    rowMasks.Dispose();
    cellMasks.Dispose();
    Counts counts{vertices.Count(), triangles.Count() / 3};
    vertices.Dispose();
    triangles.Dispose();
    return counts;
}

void ReportCounts(benchmark::State& state, const Counts& counts) {
    state.counters["vertices"] = counts.vertices;
    state.counters["triangles"] = counts.triangles;
    // The output holds this many; past it a mesh is cut short.
    if (counts.vertices > MarchingCubesJob::OutputCapacity ||
        counts.triangles * 3 > MarchingCubesJob::OutputCapacity)
        state.SkipWithError("the volume's mesh does not fit a chunk's output");
}

void BM_MeshOneChunk(benchmark::State& state) {
    const auto kind = static_cast<Volume>(state.range(0));
    const std::vector<Voxel> volume = MakeVolume(kind);
    NativeArray<Voxel> voxels(std::span<const Voxel>(volume), Allocator::Persistent);
    MakeTables();
    const MarchingCubesJob::Out& out = Burrowix::NativeCollectionsPool::Instance().GetMCOut();
    const auto& normals = Burrowix::NativeCollectionsPool::Instance().GetMCCornerNormals(kCount);
    Counts counts;
    for (auto _ : state) {
        counts = MeshOnThisThread(voxels, out, normals);
        benchmark::DoNotOptimize(counts);
    }
    state.SetLabel(kNames[kind]);
    ReportCounts(state, counts);
    voxels.Dispose();
}
BENCHMARK(BM_MeshOneChunk)->DenseRange(Flat, Full)->Unit(benchmark::kMicrosecond);

#if ROLVEX_FLYING_EDGES_REFERENCE
/// The values of the corners of the cells our mesher makes, in the same order.
std::vector<float> CornerValues(const std::vector<Voxel>& volume) {
    std::vector<float> values;
    values.reserve(static_cast<size_t>(kCorners) * kCorners * kCorners);
    for (int x = 0; x < kCorners; ++x)
        for (int y = 0; y < kCorners; ++y)
            for (int z = 0; z < kCorners; ++z)
                values.push_back(volume[(x * kSize + y) * kSize + z].Value);
    return values;
}

using Clock = std::chrono::steady_clock;

/// Our mesher and the reference take turns on the same cells of one volume, one
/// thread each. `ratio` is our time over the reference's for the same outputs
/// (positions, normals and triangles: a chunk's collision mesh); `visual_ratio` is the
/// same for a chunk's visible mesh, which also carries texture coordinates and splat
/// weights. Below 1 we are faster. Taking turns keeps the load of a shared machine
/// from favouring either side.
void BM_RatioToFlyingEdges(benchmark::State& state) {
    const auto kind = static_cast<Volume>(state.range(0));
    const std::vector<Voxel> volume = MakeVolume(kind);
    NativeArray<Voxel> voxels(std::span<const Voxel>(volume), Allocator::Persistent);
    MakeTables();
    const MarchingCubesJob::Out& out = Burrowix::NativeCollectionsPool::Instance().GetMCOut();
    const auto& normals = Burrowix::NativeCollectionsPool::Instance().GetMCCornerNormals(kCount);
    rolvex_bench::FlyingEdgesReference::UseOneThread();
    const std::vector<float> values = CornerValues(volume);
    rolvex_bench::FlyingEdgesReference reference(values.data(), kCorners, 0.0f);

    Counts collider, visual, theirs;
    double colliderSeconds = 0, visualSeconds = 0, theirsSeconds = 0;
    auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    for (auto _ : state) {
        const auto start = Clock::now();
        collider = MeshOnThisThread(voxels, out, normals, false);
        benchmark::DoNotOptimize(collider);
        const auto second = Clock::now();
        theirs.vertices = reference.Contour(theirs.triangles);
        benchmark::DoNotOptimize(theirs);
        const auto third = Clock::now();
        visual = MeshOnThisThread(voxels, out, normals, true);
        benchmark::DoNotOptimize(visual);
        const auto end = Clock::now();
        colliderSeconds += seconds(start, second);
        theirsSeconds += seconds(second, third);
        visualSeconds += seconds(third, end);
        state.SetIterationTime(seconds(start, end));
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.SetLabel(kNames[kind]);
    ReportCounts(state, visual);
    state.counters["ours_us"] = colliderSeconds / iterations * 1e6;
    state.counters["visual_us"] = visualSeconds / iterations * 1e6;
    state.counters["reference_us"] = theirsSeconds / iterations * 1e6;
    state.counters["reference_triangles"] = theirs.triangles;
    state.counters["ratio"] = theirsSeconds > 0 ? colliderSeconds / theirsSeconds : 0;
    state.counters["visual_ratio"] = theirsSeconds > 0 ? visualSeconds / theirsSeconds : 0;
    voxels.Dispose();
}
BENCHMARK(BM_RatioToFlyingEdges)
    ->DenseRange(Flat, Full)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
#endif

/// Threads (0: every core) mesh chunks of the six volumes in turn, 16 chunks each a
/// round.
void BM_ChunksPerSecond(benchmark::State& state) {
    const int threads = state.range(0) > 0
                            ? static_cast<int>(state.range(0))
                            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<NativeArray<Voxel>> volumes;
    for (int kind = Flat; kind <= Full; ++kind) {
        const std::vector<Voxel> volume = MakeVolume(static_cast<Volume>(kind));
        volumes.emplace_back(std::span<const Voxel>(volume), Allocator::Persistent);
    }
    MakeTables();
    std::vector<MarchingCubesJob::Out> outs;
    std::vector<NativeArray<engine::Vector3>> normals;
    for (int t = 0; t < threads; ++t) {
        outs.push_back(MarchingCubesJob::Out::New());
        normals.emplace_back(kCount, Allocator::Persistent);
    }
    const int chunksPerRound = 16 * threads;
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (int chunk; (chunk = next.fetch_add(1)) < chunksPerRound;)
                    MeshOnThisThread(volumes[static_cast<size_t>(chunk) % volumes.size()],
                                     outs[static_cast<size_t>(t)], normals[static_cast<size_t>(t)]);
            });
        for (auto& w : workers)
            w.join();
    }
    state.counters["chunks/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * chunksPerRound, benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(threads) + " threads");
    for (auto& o : outs)
        o.Dispose();
    for (auto& n : normals)
        n.Dispose();
    for (auto& v : volumes)
        v.Dispose();
}
BENCHMARK(BM_ChunksPerSecond)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
