#pragma once

#include <array>
#include <cstdint>

#include "digging/DiggingTypes.h"
#include "digging/NativeCounter.h"
#include "digging/Vector3i.h"
#include "digging/Voxel.h"
#include "engine/jobs/NativeArray.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace Burrowix {

/// The marching-cubes meshing job of one chunk at one stride: ExecuteRow meshes one row
/// of cells along z (Execute one cell), each cell reserving its vertices and then its
/// triangle indices in the shared output through the two counters, one reservation
/// each. Cells never share vertices. Nothing at or past OutputCapacity is written: a
/// cell whose vertices don't all fit writes no triangles, and the counters end above
/// the capacity so the caller can tell the output was cut short.
struct MarchingCubesJob {
    /// Entries in every output and staging array of the meshing path.
    static constexpr int OutputCapacity = 65532;

    /// The job's output: each array holds OutputCapacity entries, uninitialised.
    struct Out {
        engine::NativeArray<engine::Vector3> outVertices;
        engine::NativeArray<engine::Vector3> outNormals;
        engine::NativeArray<uint32_t> outInfos;
        engine::NativeArray<int32_t> outTriangles;
        engine::NativeArray<engine::Vector2> outUV1s;
        engine::NativeArray<engine::Vector4> outColors;
        engine::NativeArray<engine::Vector4> outUV2s;
        engine::NativeArray<engine::Vector4> outUV3s;
        engine::NativeArray<engine::Vector4> outUV4s;

        /// Allocates the nine arrays for the life of the process.
        static Out New();
        void Dispose();
        bool IsCreated() const { return outVertices.IsCreated(); }
    };

    /// Corner normals of one cell; outside 0..7 the zero vector.
    struct WorkNorm {
        std::array<engine::Vector3, 8> N;
        engine::Vector3 operator[](int i) const {
            return i >= 0 && i < 8 ? N[i] : engine::Vector3{};
        }
    };
    /// Vertex position on each edge of one cell; outside 0..11 the zero vector.
    struct WorkVert {
        std::array<engine::Vector3, 12> V;
        engine::Vector3 operator[](int i) const {
            return i >= 0 && i < 12 ? V[i] : engine::Vector3{};
        }
    };
    /// Vertex index on each edge of one cell (0 where none); outside 0..11, -1.
    struct WorkVertIndices {
        std::array<int32_t, 12> Vi{};
        int32_t operator[](int i) const { return i >= 0 && i < 12 ? Vi[i] : -1; }
    };

    int32_t SizeVox = 0;
    int32_t SizeVox2 = 0;
    engine::NativeArray<int32_t> edgeTable;
    engine::NativeArray<int32_t> triTable;
    engine::NativeArray<engine::Vector3> corners;
    engine::NativeArray<Voxel> voxels;
    /// The chunk's alphamap window, ((a·window height) + b)·layers + layer.
    engine::NativeArray<float> alphamaps;
    /// The terrain's alphamap width and height.
    Vector2i alphamapsSize;
    /// The window's width, height and layer count.
    Vector3i localAlphamapsSize;
    NativeCounter::Concurrent vertexCounter;
    /// Steps by 3: one triangle.
    NativeCounter::Concurrent triangleCounter;
    Out out;
    /// The chunk's origin relative to the terrain's.
    engine::Vector3 chunkWorldPosition;
    /// World units per voxel step on each axis.
    engine::Vector3 scale;
    /// 1 / terrain size along x and z.
    engine::Vector2 uvScale;
    /// The terrain alphamap sample where the window starts.
    Vector2i alphamapOrigin;
    /// Stride in voxels, at least 1.
    int32_t lod = 1;
    TerrainMaterialType materialType = TerrainMaterialType::Standard;
    /// Optional, 2·SizeVox² entries: per voxel row, bit z says whether voxel z is inside
    /// the solid (first entry) and whether it is altered (second), so that each row is
    /// read once rather than by each of the four cell rows beside it.
    engine::NativeArray<uint64_t> rowMasks;
    /// Optional, SizeVox² entries (needs rowMasks): CandidateCells of each cell row.
    engine::NativeArray<uint64_t> cellMasks;
    /// Optional, SizeVox³ entries (needs cellMasks): the corner normals PrepareNormals
    /// makes, by voxel index; entries at no cell the surface crosses stay as they were.
    engine::NativeArray<engine::Vector3> cornerNormals;
    float Isovalue = 0;
    uint8_t AlteredOnly = 1;
    /// Off for collision meshes: positions, normals and triangles only.
    uint8_t FullOutput = 1;

    MarchingCubesJob(engine::NativeArray<int32_t> edgeTable, engine::NativeArray<int32_t> triTable,
                     engine::NativeArray<engine::Vector3> corners,
                     NativeCounter::Concurrent vertexCounter,
                     NativeCounter::Concurrent triangleCounter, engine::NativeArray<Voxel> voxels,
                     engine::NativeArray<float> alphamaps, Out out, engine::Vector3 scale,
                     engine::Vector2 uvScale, engine::Vector3 chunkWorldPosition, int32_t lod,
                     Vector2i alphamapOrigin, Vector2i alphamapsSize, Vector3i localAlphamapsSize,
                     TerrainMaterialType materialType);

    /// Meshes the cell whose first corner is voxel `index`.
    void Execute(int index) const;
    /// Meshes the cells along z whose first corners are voxels x·SizeVox² + y·SizeVox
    /// + z, for row = x·SizeVox + y (SizeVox² rows in all). Reads rowMasks when they
    /// are made, else works them out for itself.
    void ExecuteRow(int row) const;
    /// Fills the two masks of voxel row `row` (same numbering) in rowMasks. Every row's
    /// masks must be made before any ExecuteRow reads them. SizeVox at most 64.
    void PrepareRow(int row) const;
    /// After every PrepareRow: CandidateCells of cell row `row` into cellMasks, which
    /// ExecuteRow then reads when it is made.
    void PrepareCells(int row) const;
    /// After every PrepareCells: fills cornerNormals at the voxels of row `row` that
    /// are corners of cells the surface crosses (with rowMasks made, only those that end
    /// an edge it crosses), each computed once rather than by each of the up to eight
    /// cells around it. Every row's normals must be made before any
    /// ExecuteRow reads them; ExecuteRow reads them when cornerNormals is made.
    void PrepareNormals(int row) const;
    /// The cells of cell row `row` (bit z: the cell starting at z) that the surface
    /// crosses and, with AlteredOnly, that have an altered corner. SizeVox at most 64.
    uint64_t CandidateCells(int row) const;

    /// Point on the edge p1..p2 where the field crosses Isovalue; a corner value
    /// within 1e-5 of zero puts it on that corner.
    engine::Vector3 VertexInterp(const engine::Vector3& p1, const engine::Vector3& p2,
                                 const Voxel& vA, const Voxel& vB) const;
    /// The voxel whose texture data a vertex between vA and vB takes.
    static const Voxel& VertexInfo(const Voxel& vA, const Voxel& vB);
    /// Unit gradient of the field at a voxel (towards air), zero where flat.
    engine::Vector3 ComputeNormalAt(int x, int y, int z, float own) const;
    /// Four weights of layers 4k..4k+3 from a voxel's two textures and blend.
    static engine::Vector4 GetControlFor(uint32_t first, uint32_t second, float lerp, int k);
    /// Four weights of layers 4k..4k+3 from the alphamap window at terrain uv.
    engine::Vector4 GetControlAt(const engine::Vector2& uv, int k) const;
    /// Four weights 0..1 packed into one float (the last one mostly lost).
    static float EncodeToFloat(float x, float y, float z, float w);
    static float EncodeToFloat(const engine::Vector4& v) {
        return EncodeToFloat(v.x, v.y, v.z, v.w);
    }

private:
    /// What a cell hands the next one along its row: the corner normals of its face at
    /// z + lod (corners 3, 2, 7, 6, the next cell's 0, 1, 4, 5), and the output slots of
    /// the vertices on that face's two edges along y (edges 11 and 10, the next cell's
    /// 8 and 9), which the next cell copies rather than works out again. Both edges run
    /// the same way in both cells, so the copy is exactly what it would compute.
    struct RowNormals {
        engine::Vector3 n[2][4];
        uint8_t known[2] = {0, 0};
        /// Slots of this cell's vertices on edges 8 and 9 made by the cell before; -1
        /// where none.
        int32_t shared[2] = {-1, -1};
        /// Slots of this cell's vertices on edges 11 and 10, for the next cell.
        int32_t next[2] = {-1, -1};
        /// The corner normals come from cornerNormals, made by PrepareNormals.
        bool prepared = false;
        /// With prepared: each corner's offset in cornerNormals from the cell's first voxel.
        int32_t cornerOffsets[8] = {};
        /// Set by BeginRow for the cells of one row, as four floats each (the fourth 0):
        /// the unit cube's corners, the first cell's origin (x, y, 0) and the scale; with
        /// prepared, where the row's first voxel's normal sits in cornerNormals.
        alignas(16) float unitCorners[8][4];
        alignas(16) float origin[4];
        alignas(16) float scales[4];
        const engine::Vector3* normalRow = nullptr;
        void Advance() {
            if (!prepared)
                for (int c = 0; c < 4; ++c)
                    n[0][c] = n[1][c];
            known[0] = known[1];
            known[1] = 0;
            shared[0] = next[0];
            shared[1] = next[1];
            next[0] = next[1] = -1;
        }
        /// The next cell meshed is not this one's neighbour.
        void Reset() {
            known[0] = known[1] = 0;
            shared[0] = shared[1] = next[0] = next[1] = -1;
        }
    };
    /// Writes the vertices of the cell at (xi, yi, zi), given its cube index, its vertex
    /// count and its corner voxels, from output slot firstVertex on (those below the
    /// capacity), and appends its triangles' indices to `triangles` unless a vertex did
    /// not fit. Returns the indices appended (at most 15).
    /// `Full`: FullOutput (a template argument, so that a collision mesh's cells test
    /// nothing for it).
    /// Inlined where it is called: a call per cell costs a fair share of a cell's work.
    template <bool Full>
    [[gnu::always_inline]] int MeshCell(int xi, int yi, int zi, int cubeIndex, int count,
                                        const Voxel* c, RowNormals& normals, int firstVertex,
                                        int32_t* triangles) const;
    /// Fills the row-wide part of `normals` for the cells of row (xi, yi).
    void BeginRow(RowNormals& normals, int xi, int yi) const;
    /// Copies every output array's entry `from` to `to`.
    void CopyVertex(int from, int to) const;
    /// MeshCell with reservations of its own.
    void MeshAlone(int xi, int yi, int zi, int cubeIndex, const Voxel* c,
                   RowNormals& normals) const;
    /// Reserves count / 3 triangles and writes those that end within the capacity.
    void WriteTriangles(const int32_t* indices, int count) const;
    void ComputeUVsAndColor(int v, const engine::Vector3& p, const Voxel& info) const;
    void ComputeUVsAndColorPacked(int v, const engine::Vector2& uv, const Voxel& info,
                                  bool fromVoxel) const;
    engine::Vector4 Control(const engine::Vector2& uv, const Voxel& info, bool fromVoxel,
                            int k) const;
};

}  // namespace Burrowix
