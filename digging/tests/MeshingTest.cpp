#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "digging/Chunk.h"
#include "digging/MarchingCubesJob.h"
#include "digging/NativeCollectionsPool.h"
#include "digging/NativeCounter.h"
#include "digging/VoxelChunk.h"
#include "digging/tests/DiggingFixture.h"
#include "engine/render/Mesh.h"

namespace {

using Burrowix::MarchingCubesJob;
using Burrowix::TerrainMaterialType;
using Burrowix::Voxel;
using engine::Vector3;

/// A chunk of the fixture's terrain whose voxels a test writes by hand.
class MeshingTest : public digging_test::DiggingFixture {
protected:
    void SetUp() override {
        DiggingFixture::SetUp();
        MakeTerrain();
        Start(false);
        Chunk* chunk = nullptr;
        system->GetOrCreateChunk({0, 0, 0}, chunk);
        voxels = chunk->GetVoxelChunk();
        n = voxels->sizeVox;
    }

    /// Every voxel from field(x, y, z) with the given properties word.
    void Fill(const std::function<float(int, int, int)>& field, uint32_t properties) {
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                for (int z = 0; z < n; ++z)
                    voxels->voxelArray[(x * n + y) * n + z] = Voxel(field(x, y, z), properties);
    }

    /// A dug sphere (air inside) deep in the ground; every voxel altered below the
    /// surface, with textures 5 and 6 blended at 21/63.
    void FillCavity() {
        Voxel props;
        props.SetAlteration(Voxel::FarBelowSurface);
        props.SetFirstTextureIndex(5);
        props.SetSecondTextureIndex(6);
        props.SetTextureLerp(21);
        Fill(
            [&](int x, int y, int z) {
                return radius - (Vector3(static_cast<float>(x), static_cast<float>(y),
                                         static_cast<float>(z)) -
                                 centre)
                                    .magnitude();
            },
            props.properties);
    }

    const Vector3 centre{16.37f, 15.21f, 16.53f};
    const float radius = 7.0f;
    VoxelChunk* voxels = nullptr;
    int n = 0;
};

using Key = std::tuple<long, long, long>;

/// The grid edge (of the given stride) a vertex lies on, so the vertex that two cells
/// each make on their shared edge counts as one: twice the lower end's coordinates, plus
/// one along the edge's axis. A vertex within a hundredth of a corner counts as the
/// corner: the mesher drops slivers smaller than that, and their neighbours close
/// over them.
Key GridEdge(const Vector3& p, int lod) {
    long k[3];
    bool along = false;
    for (int a = 0; a < 3; ++a) {
        const float c = p[a] / static_cast<float>(lod);
        const float whole = std::round(c);
        if (std::fabs(c - whole) < 0.01f || along) {
            k[a] = 2 * static_cast<long>(whole);
        } else {
            k[a] = 2 * static_cast<long>(std::floor(c)) + 1;
            along = true;
        }
    }
    return {k[0], k[1], k[2]};
}

/// Edges of the mesh with its vertices welded by grid edge, and how many triangles
/// hold each.
std::map<std::pair<Key, Key>, int> EdgeUses(const engine::Mesh& mesh, int lod) {
    std::map<std::pair<Key, Key>, int> uses;
    const auto triangles = mesh.triangles();
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        Key keys[3];
        for (int k = 0; k < 3; ++k)
            keys[k] = GridEdge(mesh.vertices()[triangles[t + k]], lod);
        if (keys[0] == keys[1] || keys[1] == keys[2] || keys[0] == keys[2]) continue;
        for (int k = 0; k < 3; ++k)
            ++uses[std::minmax(keys[k], keys[(k + 1) % 3])];
    }
    return uses;
}

TEST_F(MeshingTest, ADugSphereIsClosedAtEveryStrideWithNormalsOutOfTheSolid) {
    FillCavity();
    int previousVertices = 1 << 30;
    for (int lod : {1, 2, 4}) {
        SCOPED_TRACE(lod);
        auto mesh = voxels->BuildVisualMesh(lod);
        ASSERT_TRUE(mesh);
        EXPECT_LT(mesh->vertexCount(), previousVertices);
        previousVertices = mesh->vertexCount();
        for (const auto& [edge, count] : EdgeUses(*mesh, lod))
            ASSERT_EQ(count, 2) << "an edge not shared by exactly two triangles";
        for (int v = 0; v < mesh->vertexCount(); ++v) {
            const Vector3 p = mesh->vertices()[v];
            const Vector3 towardsAir = (centre - p).normalized();
            // Vertices lie on the sphere (chords cut inside it at wider strides).
            EXPECT_NEAR((p - centre).magnitude(), radius, 0.15f * lod);
            EXPECT_GT(Vector3::Dot(mesh->normals()[v], towardsAir), 0.8f) << v;
        }
        // The bounds are the chunk's box, whatever the vertices.
        EXPECT_EQ(mesh->bounds().size(), Vector3(32, 32, 32));
        // Weights come from the voxels: layers 5 and 6 blended 2/3 to 1/3.
        const engine::Color colour = mesh->colors()[0];
        EXPECT_EQ(colour, engine::Color(0, 0, 0, 0));
        const engine::Vector4 uv1 = mesh->GetUVs4(1)[0];
        EXPECT_NEAR(uv1.x, 0, 1e-6);
        EXPECT_NEAR(uv1.y, 2.0f / 3.0f, 1e-6);
        EXPECT_NEAR(uv1.z, 1.0f / 3.0f, 1e-6);
        EXPECT_NEAR(uv1.w, 0, 1e-6);
    }
    // A stride of 0 meshes as 1.
    EXPECT_EQ(voxels->BuildVisualMesh(0)->vertexCount(), voxels->BuildVisualMesh(1)->vertexCount());
}

TEST_F(MeshingTest, StridesMeshCellsStartingAtTheirMultiples) {
    // Alternating corners put a surface in every cell of the given stride.
    struct Case {
        int lod, cellsPerAxis, lastStart;
    };
    for (const Case& c : {Case{2, 16, 30}, Case{4, 8, 28}}) {
        SCOPED_TRACE(c.lod);
        Fill([&](int x, int y,
                 int z) { return (x / c.lod + y / c.lod + z / c.lod) % 2 ? 0.5f : -0.5f; },
             0);
        auto mesh = voxels->BuildMesh(c.lod, 0, false, true);
        ASSERT_TRUE(mesh);
        std::set<Key> cells;
        int last = 0;
        const auto triangles = mesh->triangles();
        for (size_t t = 0; t < triangles.size(); t += 3) {
            const Vector3 centroid =
                (mesh->vertices()[triangles[t]] + mesh->vertices()[triangles[t + 1]] +
                 mesh->vertices()[triangles[t + 2]]) /
                3.0f;
            Key cell{static_cast<long>(centroid.x) / c.lod * c.lod,
                     static_cast<long>(centroid.y) / c.lod * c.lod,
                     static_cast<long>(centroid.z) / c.lod * c.lod};
            cells.insert(cell);
            last = std::max<int>(last, static_cast<int>(std::get<0>(cell)));
        }
        EXPECT_EQ(cells.size(),
                  static_cast<size_t>(c.cellsPerAxis * c.cellsPerAxis * c.cellsPerAxis));
        EXPECT_EQ(last, c.lastStart);
    }
}

TEST_F(MeshingTest, ASurfaceTooLargeForTheOutputIsCutShortAndLogged) {
    // Every one of the 32³ cells has twelve vertices: far past the capacity.
    Fill([](int x, int y, int z) { return (x + y + z) % 2 ? 0.5f : -0.5f; }, 0);
    engine::LogCapture log;
    auto mesh = voxels->BuildMesh(1, 0, false, false);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexCount(), MarchingCubesJob::OutputCapacity);
    EXPECT_LE(mesh->triangles().size(), static_cast<size_t>(MarchingCubesJob::OutputCapacity));
    EXPECT_EQ(log.WarningCount(), 1);
}

TEST_F(MeshingTest, UnalteredGroundIsLeftToTheTerrain) {
    // The generated voxels are unaltered: the terrain draws them.
    voxels->Load();
    EXPECT_FALSE(voxels->BuildVisualMesh(1));
    // Meshed anyway, its vertices shade and blend like the terrain.
    auto mesh = voxels->BuildMesh(1, 0, false, false);
    ASSERT_TRUE(mesh);
    const auto uv = mesh->uv();
    for (int v = 0; v < mesh->vertexCount(); v += 97) {
        const Vector3 expected = data->GetInterpolatedNormal(uv[v].x, uv[v].y);
        EXPECT_NEAR(Vector3::Dot(mesh->normals()[v], expected), 1.0f, 1e-5);
        EXPECT_NEAR(uv[v].x, mesh->vertices()[v].x / 128.0f, 1e-6);
    }
    // A chunk without any surface has no mesh.
    Fill([](int, int, int) { return 1.0f; }, Voxel(0, 0x40000000u).properties);
    EXPECT_FALSE(voxels->BuildMesh(1, 0, false, false));
    EXPECT_FALSE(voxels->BuildMesh(1, 0, false, true));
}

TEST_F(MeshingTest, CornersOnTheSurfaceMakeDegenerateTrianglesThatAreDropped) {
    // A plane through whole voxel rows: every vertex falls on a corner.
    Voxel props;
    props.SetAlteration(Voxel::FarBelowSurface);
    Fill([](int, int y, int) { return static_cast<float>(y - 10); }, props.properties);
    auto mesh = voxels->BuildMesh(1, 0, true, true);
    ASSERT_TRUE(mesh);
    const auto triangles = mesh->triangles();
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const Vector3 a = mesh->vertices()[triangles[t]], b = mesh->vertices()[triangles[t + 1]],
                      c = mesh->vertices()[triangles[t + 2]];
        EXPECT_GT(Vector3::Cross(b - a, c - a).magnitude(), 1e-5f);
        EXPECT_FLOAT_EQ(a.y, 10.0f);
    }
}

TEST_F(MeshingTest, RowsMeshTheSameSurfaceAsCellsOneByOne) {
    // Caverns with a third of the voxels altered, so that some cells are skipped as
    // left to the terrain and some rows hold runs of cells with gaps between them.
    std::mt19937 random(3);
    std::bernoulli_distribution altered(0.3);
    Voxel props;
    props.SetAlteration(Voxel::FarBelowSurface);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            for (int z = 0; z < n; ++z)
                voxels->voxelArray[(x * n + y) * n + z] =
                    Voxel(std::sin(x * 0.35f) + std::cos(y * 0.3f) * std::sin(z * 0.4f) - 0.2f,
                          altered(random) ? props.properties : 0);

    // Per corner: position, normal, texture coordinates and the first splat weights.
    using Triangle = std::array<float, 36>;
    auto& pool = Burrowix::NativeCollectionsPool::Instance();
    const MarchingCubesJob::Out& out = pool.GetMCOut();
    // 0: every cell by Execute; 1: rows working out their masks; 2: rows with the
    // voxel masks, cell masks and corner normals prepared first, as BuildMesh runs them.
    auto mesh = [&](int way, int lod, bool alteredOnly) {
        engine::NativeArray<Voxel> grid(std::span<const Voxel>(voxels->voxelArray),
                                        engine::Allocator::TempJob);
        Burrowix::NativeCounter vertices(engine::Allocator::TempJob, 1),
            triangles(engine::Allocator::TempJob, 3);
        MarchingCubesJob job(pool.GetMCEdgeTable(), pool.GetMCTriTable(), pool.GetMCCorners(),
                             vertices.ToConcurrent(), triangles.ToConcurrent(), grid, {}, out,
                             {1, 1, 1}, {1.0f / 128, 1.0f / 128}, {}, lod, {}, {}, {},
                             TerrainMaterialType::Standard);
        job.SizeVox = n;
        job.SizeVox2 = n * n;
        job.AlteredOnly = alteredOnly;
        engine::NativeArray<uint64_t> masks(2 * n * n, engine::Allocator::TempJob);
        engine::NativeArray<uint64_t> cells(n * n, engine::Allocator::TempJob);
        engine::NativeArray<Vector3> normals(n * n * n, engine::Allocator::TempJob);
        if (way == 0) {
            for (int i = 0; i < n * n * n; ++i)
                job.Execute(i);
        } else {
            if (way == 2) {
                job.rowMasks = masks;
                job.cellMasks = cells;
                job.cornerNormals = normals;
                for (int row = 0; row < n * n; ++row)
                    job.PrepareRow(row);
                for (int row = 0; row < n * n; ++row)
                    job.PrepareCells(row);
                for (int row = 0; row < n * n; ++row)
                    job.PrepareNormals(row);
            }
            for (int row = 0; row < n * n; ++row)
                job.ExecuteRow(row);
        }
        EXPECT_LT(vertices.Count(), MarchingCubesJob::OutputCapacity);
        EXPECT_LT(triangles.Count(), MarchingCubesJob::OutputCapacity);
        std::multiset<Triangle> surface;
        const int indices = std::min(triangles.Count(), MarchingCubesJob::OutputCapacity);
        for (int t = 0; t + 2 < indices; t += 3) {
            Triangle triangle;
            for (int k = 0; k < 3; ++k) {
                const int v = out.outTriangles[t + k];
                float* at = triangle.data() + 12 * k;
                for (int a = 0; a < 3; ++a) {
                    at[a] = out.outVertices[v][a];
                    at[3 + a] = out.outNormals[v][a];
                }
                at[6] = out.outUV1s[v].x;
                at[7] = out.outUV1s[v].y;
                for (int a = 0; a < 4; ++a)
                    at[8 + a] = out.outColors[v][a];
            }
            surface.insert(triangle);
        }
        masks.Dispose();
        cells.Dispose();
        normals.Dispose();
        grid.Dispose();
        vertices.Dispose();
        triangles.Dispose();
        return surface;
    };
    for (int lod : {1, 2, 4})
        for (bool alteredOnly : {true, false}) {
            SCOPED_TRACE(testing::Message() << lod << " " << alteredOnly);
            const auto cells = mesh(0, lod, alteredOnly);
            EXPECT_GT(cells.size(), 100u);
            EXPECT_TRUE(mesh(1, lod, alteredOnly) == cells);
            EXPECT_TRUE(mesh(2, lod, alteredOnly) == cells);
        }
}

TEST(MarchingCubesJobTest, WeightsAndPacking) {
    EXPECT_FLOAT_EQ(MarchingCubesJob::EncodeToFloat(1, 0, 0, 0), 0.99609375f);
    EXPECT_EQ(MarchingCubesJob::EncodeToFloat(0, 0, 0, 0), 0.0f);
    const engine::Vector4 set1 = MarchingCubesJob::GetControlFor(5, 6, 1.0f / 3.0f, 1);
    EXPECT_EQ(MarchingCubesJob::GetControlFor(5, 6, 1.0f / 3.0f, 0), engine::Vector4());
    EXPECT_FLOAT_EQ(set1.y, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(set1.z, 1.0f / 3.0f);
    // The first texture wins when both are the same.
    EXPECT_FLOAT_EQ(MarchingCubesJob::GetControlFor(2, 2, 0.25f, 0).z, 0.75f);
}

}  // namespace
