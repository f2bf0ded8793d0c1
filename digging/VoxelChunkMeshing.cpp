// Meshing of a voxel store: the marching-cubes job over the chunk and the engine
// meshes filled from its output.

#include <algorithm>

#include <fmt/format.h>

#include "digging/BurrowixSystem.h"
#include "digging/DirectMeshAccess.h"
#include "digging/NativeCollectionsPool.h"
#include "digging/NativeCounter.h"
#include "digging/VoxelChunk.h"
#include "engine/base/Debug.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/terrain/Terrain.h"

using Burrowix::MarchingCubesJob;
using Burrowix::NativeCollectionsPool;
using Burrowix::NativeCounter;
using Burrowix::TerrainMaterialType;
using Burrowix::Voxel;
using engine::Allocator;
using engine::NativeArray;
using engine::Vector2;
using engine::Vector3;

namespace {
// Rows of cells per job batch: a row's work varies a lot, so batches stay small.
constexpr int kMeshBatch = 2;
// Voxel rows per batch of the first pass, which reads each row once (cheap and even).
constexpr int kMaskBatch = 64;
}  // namespace

// Takes the surface at value 0 and only from cells with an altered corner, so untouched ground
// adds nothing to this mesh. The last argument keeps the full vertex output, which sends the
// result through ToMesh rather than ToMeshSimple.
std::unique_ptr<engine::Mesh> VoxelChunk::BuildVisualMesh(int lod) {
    return BuildMesh(lod, 0, true, false);
}

// Copies the chunk's data into job arrays, runs the preparing passes and then the triangle pass,
// and turns the counted output into a mesh. Each pass is completed before the next is scheduled
// because it builds on the earlier results. The output buffers belong to the pool and the staging
// arrays are static, so a second build must not start until this one has filled its mesh.
std::unique_ptr<engine::Mesh> VoxelChunk::BuildMesh(int lod, float isovalue, bool alteredOnly,
                                                    bool colliderMesh) {
    // A cell has a voxel at both ends of each edge, so a chunk less than two voxels wide has no
    // cell to mesh.
    if (!IsLoaded() || sizeVox < 2) return nullptr;
    NativeCollectionsPool& pool = NativeCollectionsPool::Instance();
    const MarchingCubesJob::Out& o = pool.GetMCOut();

    NativeArray<Voxel> voxels(std::span<const Voxel>(voxelArray), Allocator::TempJob);
    NativeArray<float> alphamaps(std::span<const float>(alphamapArray), Allocator::TempJob);
    NativeCounter vertexCounter(Allocator::TempJob, 1);
    // Counts indices, not triangles: a surface of 10 triangles arrives here as 30, and is passed
    // on in that unit.
    NativeCounter triangleCounter(Allocator::TempJob, 3);

    const engine::TerrainData* data =
        burrowix && burrowix->Terrain ? burrowix->Terrain->terrainData() : nullptr;
    Burrowix::Vector2i alphamapsSize;
    Vector2 uvScale;
    if (data) {
        alphamapsSize = {data->alphamapWidth(), data->alphamapHeight()};
        const Vector3& size = data->size();
        // Scales a distance along the terrain to a 0 to 1 coordinate: on a terrain 500 wide, 250 ·
        // (1 / 500) gives 0.5. A zero extent gives scale 0 instead of a division by zero.
        uvScale = {size.x != 0 ? 1.0f / size.x : 0.0f, size.z != 0 ? 1.0f / size.z : 0.0f};
    }
    const Vector3 hs = burrowix ? burrowix->heightmapScale : Vector3::one;
    // Only x and z take the heightmap scale; the vertical step stays 1. The lod is a stride in
    // voxels, so anything below 1 is raised to 1.
    MarchingCubesJob job(pool.GetMCEdgeTable(), pool.GetMCTriTable(), pool.GetMCCorners(),
                         vertexCounter.ToConcurrent(), triangleCounter.ToConcurrent(), voxels,
                         alphamaps, o, {hs.x, 1, hs.z}, uvScale, worldPosition, std::max(1, lod),
                         alphamapArrayOrigin, alphamapsSize, alphamapArraySize,
                         burrowix ? burrowix->MaterialType() : TerrainMaterialType::Standard);
    job.SizeVox = sizeVox;
    job.SizeVox2 = sizeVox * sizeVox;
    job.Isovalue = isovalue;
    job.AlteredOnly = alteredOnly;
    job.FullOutput = !colliderMesh;
    // A row is a run of sizeVox voxels, so the chunk has sizeVox² of them: 1089 for a sizeVox of
    // 33.
    const int rows = sizeVox * sizeVox;
    NativeArray<uint64_t> rowMasks, cellMasks;
    // The masks are 64-bit words, which cover a row of at most 64 voxels. Larger chunks skip all
    // three preparing passes and reach ExecuteRow with the mask and normal fields unset, so
    // ExecuteRow has to cope with both cases.
    if (sizeVox <= 64) {
        // Two words per row, 2178 for a sizeVox of 33. The memory starts uninitialised, so no word
        // may be read before PrepareRow has written it.
        rowMasks = NativeArray<uint64_t>(2 * rows, Allocator::TempJob,
                                         engine::NativeArrayOptions::UninitializedMemory);
        job.rowMasks = rowMasks;
        engine::JobSystem::ParallelFor(rows, kMaskBatch, [&job](int row) {
            job.PrepareRow(row);
        }).Complete();
        cellMasks = NativeArray<uint64_t>(rows, Allocator::TempJob,
                                          engine::NativeArrayOptions::UninitializedMemory);
        // Has to be set before the pass is scheduled, since the lambda works on this same job
        // object by reference.
        job.cellMasks = cellMasks;
        engine::JobSystem::ParallelFor(rows, kMaskBatch, [&job](int row) {
            job.PrepareCells(row);
        }).Complete();
        // One entry per voxel, sizeVox³ in all. The buffer comes from the pool, so unlike the
        // masks it is not disposed of here.
        job.cornerNormals = pool.GetMCCornerNormals(rows * sizeVox);
        engine::JobSystem::ParallelFor(rows, kMaskBatch, [&job](int row) {
            job.PrepareNormals(row);
        }).Complete();
    }
    // Rows run in parallel and share the two counters, which is why the job was given their
    // concurrent forms. Waiting here also keeps the captured job and its arrays alive until the
    // last row is done.
    engine::JobSystem::ParallelFor(rows, kMeshBatch, [&job](int row) {
        job.ExecuteRow(row);
    }).Complete();
    // The masks exist only when sizeVox is at most 64, hence the checks.
    if (rowMasks.IsCreated()) rowMasks.Dispose();
    if (cellMasks.IsCreated()) cellMasks.Dispose();

    int vertexCount = vertexCounter.Count();
    int triangleCount = triangleCounter.Count();
    // The counters hold what the surface needs, which can be more than the buffers hold. The
    // counts are used as copy lengths later, so without the clamp below the copies would read past
    // the end of the output.
    if (vertexCount > MarchingCubesJob::OutputCapacity ||
        triangleCount > MarchingCubesJob::OutputCapacity) {
        engine::Debug::LogWarning(fmt::format(
            "Chunk {}_{}_{}: its surface needs {} vertices and {} triangle indices, more than "
            "the {} a mesh can hold; the mesh is cut short",
            chunkPosition.x, chunkPosition.y, chunkPosition.z, vertexCount, triangleCount,
            MarchingCubesJob::OutputCapacity));
        vertexCount = std::min(vertexCount, MarchingCubesJob::OutputCapacity);
        triangleCount = std::min(triangleCount, MarchingCubesJob::OutputCapacity);
    }
    // The inputs can go before the mesh is made: from here on only the two counts and the pool's
    // output are read.
    voxels.Dispose();
    alphamaps.Dispose();
    vertexCounter.Dispose();
    triangleCounter.Dispose();
    return colliderMesh ? ToMeshSimple(o, vertexCount, triangleCount)
                        : ToMesh(o, vertexCount, triangleCount);
}

std::unique_ptr<engine::Mesh> VoxelChunk::ToMesh(const MarchingCubesJob::Out& o, int vertexCount,
                                                 int triangleCount) {
    // One triangle needs three vertices, so anything less yields null rather than an empty mesh.
    if (vertexCount < 3 || triangleCount <= 0) return nullptr;
    auto mesh = std::make_unique<engine::Mesh>();
    AddVertexData(*mesh, o, vertexCount, triangleCount,
                  burrowix && burrowix->Terrain ? burrowix->Terrain->terrainData() : nullptr);
    // Uses the box supplied by the system instead of fitting one to the vertices, as ToMeshSimple
    // does.
    mesh->SetBounds(GetBounds());
    // Tangents are derived from the vertex data, so this has to follow AddVertexData.
    if (burrowix && burrowix->MaterialType() == TerrainMaterialType::TerrainShaderA)
        mesh->RecalculateTangents();
    return mesh;
}

std::unique_ptr<engine::Mesh> VoxelChunk::ToMeshSimple(const MarchingCubesJob::Out& o,
                                                       int vertexCount, int triangleCount) {
    if (vertexCount < 3 || triangleCount < 3) return nullptr;
    using Burrowix::DirectMeshAccess;
    // The static staging arrays are overwritten from the start; entries beyond the counts may be
    // left from an earlier mesh, so DirectSet must be given the exact counts.
    std::copy_n(o.outVertices.data(), vertexCount, DirectMeshAccess::VertexArray().data());
    std::copy_n(o.outNormals.data(), vertexCount, DirectMeshAccess::NormalArray().data());
    std::copy_n(o.outTriangles.data(), triangleCount, DirectMeshAccess::TriangleArray().data());
    auto mesh = std::make_unique<engine::Mesh>();
    DirectMeshAccess::DirectSet(*mesh, vertexCount, triangleCount);
    // This method is static and has no chunk box to use, so the bounds are fitted to the vertices.
    mesh->RecalculateBounds();
    return mesh;
}

void VoxelChunk::AddVertexData(engine::Mesh& mesh, const MarchingCubesJob::Out& o, int vertexCount,
                               int triangleCount, const engine::TerrainData* terrainData) {
    using Burrowix::DirectMeshAccess;
    using Burrowix::ListPool;
    auto& normals = DirectMeshAccess::NormalArray();
    auto& colors = DirectMeshAccess::ColorArray();
    auto& uv0 = DirectMeshAccess::Uv0Array();
    auto& infos = DirectMeshAccess::InfoArray();
    std::copy_n(o.outVertices.data(), vertexCount, DirectMeshAccess::VertexArray().data());
    std::copy_n(o.outNormals.data(), vertexCount, normals.data());
    std::copy_n(o.outUV1s.data(), vertexCount, uv0.data());
    std::copy_n(o.outInfos.data(), vertexCount, infos.data());
    std::copy_n(o.outTriangles.data(), triangleCount, DirectMeshAccess::TriangleArray().data());
    for (int i = 0; i < vertexCount; ++i)
        colors[i] = engine::Color(o.outColors[i]);
    // Vertices whose info is at most OnSurface lie on unaltered ground and take the terrain's
    // normal, looked up with their first UV as the terrain coordinate. It has to happen before
    // DirectSetTotal, which fills the mesh from the staging arrays.
    if (terrainData)
        for (int i = 0; i < vertexCount; ++i)
            if (infos[i] <= Voxel::OnSurface)
                normals[i] = terrainData->GetInterpolatedNormal(uv0[i].x, uv0[i].y);
    DirectMeshAccess::DirectSetTotal(mesh, vertexCount, triangleCount);

    // This material gets only the second UV output, split into two Vector2 lists for channels 2
    // and 3; channel 1 is not set here and the outputs UV3 and UV4 go unused.
    if (burrowix && burrowix->MaterialType() == TerrainMaterialType::RenderPipelineA) {
        std::vector<Vector2>* first = nullptr;
        std::vector<Vector2>* second = nullptr;
        // The pool hands back pointers to its own lists, so they are not freed here.
        ListPool::ToVector2Lists(o.outUV2s, vertexCount, first, second);
        mesh.SetUVs(2, std::span<const Vector2>(*first));
        mesh.SetUVs(3, std::span<const Vector2>(*second));
        return;
    }
    // The other materials get full Vector4 channels, numbered one below the output's name: outUV2s
    // goes to channel 1, outUV4s to channel 3.
    mesh.SetUVs(1,
                std::span<const engine::Vector4>(ListPool::ToVector4List(o.outUV2s, vertexCount)));
    mesh.SetUVs(2,
                std::span<const engine::Vector4>(ListPool::ToVector4List(o.outUV3s, vertexCount)));
    mesh.SetUVs(3,
                std::span<const engine::Vector4>(ListPool::ToVector4List(o.outUV4s, vertexCount)));
}

// The box does not depend on this chunk's position or voxels; without a system it is a default
// one.
engine::Bounds VoxelChunk::GetBounds() const {
    return burrowix ? burrowix->GetChunkBounds() : engine::Bounds();
}
