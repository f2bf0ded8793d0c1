#include "digging/MarchingCubesJob.h"

#include <algorithm>
#include <cmath>

#include "digging/BurrowixUtils.h"

namespace Burrowix {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {
constexpr float kEpsilon = 0.00001f;
constexpr int kCornerOffsets[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                      {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
constexpr int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
}  // namespace

MarchingCubesJob::MarchingCubesJob(
    engine::NativeArray<int32_t> edgeTable_, engine::NativeArray<int32_t> triTable_,
    engine::NativeArray<Vector3> corners_, NativeCounter::Concurrent vertexCounter_,
    NativeCounter::Concurrent triangleCounter_, engine::NativeArray<Voxel> voxels_,
    engine::NativeArray<float> alphamaps_, Out out_, Vector3 scale_, Vector2 uvScale_,
    Vector3 chunkWorldPosition_, int32_t lod_, Vector2i alphamapOrigin_, Vector2i alphamapsSize_,
    Vector3i localAlphamapsSize_, TerrainMaterialType materialType_)
    : edgeTable(edgeTable_),
      triTable(triTable_),
      corners(corners_),
      voxels(voxels_),
      alphamaps(alphamaps_),
      alphamapsSize(alphamapsSize_),
      localAlphamapsSize(localAlphamapsSize_),
      vertexCounter(vertexCounter_),
      triangleCounter(triangleCounter_),
      out(out_),
      chunkWorldPosition(chunkWorldPosition_),
      scale(scale_),
      uvScale(uvScale_),
      alphamapOrigin(alphamapOrigin_),
      lod(lod_),
      materialType(materialType_) {}

Vector3 MarchingCubesJob::VertexInterp(const Vector3& p1, const Vector3& p2, const Voxel& vA,
                                       const Voxel& vB) const {
    if (std::fabs(vA.Value) < kEpsilon) return p1;
    if (std::fabs(vB.Value) < kEpsilon) return p2;
    const float t = (Isovalue - vA.Value) / (vB.Value - vA.Value);
    return p1 + (p2 - p1) * t;
}

const Voxel& MarchingCubesJob::VertexInfo(const Voxel& vA, const Voxel& vB) {
    const uint32_t a = vA.Alteration(), b = vB.Alteration();
    if (a != b) return a > b ? vA : vB;
    return std::fabs(vA.Value) < std::fabs(vB.Value) ? vA : vB;
}

Vector3 MarchingCubesJob::ComputeNormalAt(int x, int y, int z, float own) const {
    const Voxel* v = voxels.data();
    const int i = x * SizeVox2 + y * SizeVox + z;
    return Utils::Normalize(
        {v[i + SizeVox2].Value - own, v[i + SizeVox].Value - own, v[i + 1].Value - own});
}

Vector4 MarchingCubesJob::GetControlFor(uint32_t first, uint32_t second, float lerp, int k) {
    float c[4];
    for (int i = 0; i < 4; ++i) {
        const auto layer = static_cast<uint32_t>(4 * k + i);
        c[i] = layer == first ? 1.0f - lerp : layer == second ? lerp : 0.0f;
    }
    return {c[0], c[1], c[2], c[3]};
}

Vector4 MarchingCubesJob::GetControlAt(const Vector2& uv, int k) const {
    const int width = localAlphamapsSize.x, height = localAlphamapsSize.y;
    const int layers = localAlphamapsSize.z;
    // A window too small to interpolate in (or a terrain without layers) has no weights.
    if (width < 2 || height < 2 || layers <= 0 || alphamapsSize.x < 2 || alphamapsSize.y < 2 ||
        alphamaps.Length() < width * height * layers)
        return {};
    const float px = uv.x * static_cast<float>(alphamapsSize.x - 1);
    const float pz = uv.y * static_cast<float>(alphamapsSize.y - 1);
    const int ix = std::clamp(static_cast<int>(std::floor(px)), 0, alphamapsSize.x - 2);
    const int iz = std::clamp(static_cast<int>(std::floor(pz)), 0, alphamapsSize.y - 2);
    const float fx = px - static_cast<float>(ix), fz = pz - static_cast<float>(iz);
    const int lx = std::clamp(ix - alphamapOrigin.x, 0, width - 2);
    const int lz = std::clamp(iz - alphamapOrigin.y, 0, height - 2);
    const float* a = alphamaps.data();
    auto at = [&](int x, int z, int layer) { return a[(x * height + z) * layers + layer]; };
    float c[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const int layer = 4 * k + i;
        if (layer >= layers) break;
        c[i] = (1 - fz) * ((1 - fx) * at(lx, lz, layer) + fx * at(lx + 1, lz, layer)) +
               fz * ((1 - fx) * at(lx, lz + 1, layer) + fx * at(lx + 1, lz + 1, layer));
    }
    return {c[0], c[1], c[2], c[3]};
}

float MarchingCubesJob::EncodeToFloat(float x, float y, float z, float w) {
    // Weights outside 0..1 (or NaN) would make the byte conversion undefined.
    auto byte = [](float f) -> uint32_t {
        const float scaled = f * 255.0f;
        if (!(scaled > 0.0f)) return 0;
        return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
    };
    const uint32_t packed = (byte(x) << 24) | (byte(y) << 16) | (byte(z) << 8) | byte(w);
    return static_cast<float>(static_cast<double>(packed)) * 0x1p-32f;
}

Vector4 MarchingCubesJob::Control(const Vector2& uv, const Voxel& info, bool fromVoxel,
                                  int k) const {
    return fromVoxel ? GetControlFor(info.FirstTextureIndex(), info.SecondTextureIndex(),
                                     info.NormalizedTextureLerp(), k)
                     : GetControlAt(uv, k);
}

void MarchingCubesJob::ComputeUVsAndColor(int v, const Vector3& p, const Voxel& info) const {
    const Vector2 uv{(p.x + chunkWorldPosition.x) * uvScale.x,
                     (p.z + chunkWorldPosition.z) * uvScale.y};
    out.outUV1s[v] = uv;
    const bool fromVoxel =
        info.Alteration() != Voxel::Unaltered && info.Alteration() != Voxel::OnSurface;
    if (materialType == TerrainMaterialType::TerrainShaderB) {
        ComputeUVsAndColorPacked(v, uv, info, fromVoxel);
        return;
    }
    out.outColors[v] = Control(uv, info, fromVoxel, 0);
    out.outUV2s[v] = Control(uv, info, fromVoxel, 1);
    out.outUV3s[v] = Control(uv, info, fromVoxel, 2);
    out.outUV4s[v] = Control(uv, info, fromVoxel, 3);
}

void MarchingCubesJob::ComputeUVsAndColorPacked(int v, const Vector2& uv, const Voxel& info,
                                                bool fromVoxel) const {
    float e[8];
    for (int k = 0; k < 7; ++k)
        e[k] = EncodeToFloat(Control(uv, info, fromVoxel, k));
    e[7] = fromVoxel ? EncodeToFloat(info.NormalizedWetnessWeight(), info.NormalizedPuddlesWeight(),
                                     info.NormalizedStreamsWeight(), info.NormalizedLavaWeight())
                     : EncodeToFloat(Control(uv, info, false, 7));
    out.outColors[v] = Vector4(e[0], e[1], e[2], e[3]);
    out.outUV2s[v] = Vector4(0, 0, e[4], e[5]);
    out.outUV3s[v] = Vector4(0, 0, e[6], e[7]);
}

void MarchingCubesJob::Execute(int index) const {
    const int r = index % SizeVox2;
    const int zi = r % SizeVox, xi = index / SizeVox2, yi = r / SizeVox;
    const int limit = SizeVox - lod - 1;
    if (zi >= limit || xi >= limit || yi >= limit) return;
    if (xi % lod != 0 || yi % lod != 0 || zi % lod != 0) return;

    // The eight corners, by their offsets from the cell's first voxel.
    const Voxel* grid = voxels.data();
    const int stepX = lod * SizeVox2, stepY = lod * SizeVox, stepZ = lod;
    const int offsets[8] = {0,     stepX,         stepX + stepZ,         stepZ,
                            stepY, stepX + stepY, stepX + stepY + stepZ, stepY + stepZ};
    Voxel c[8];
    for (int k = 0; k < 8; ++k)
        c[k] = grid[index + offsets[k]];

    if (AlteredOnly) {
        uint32_t any = 0;
        for (const Voxel& v : c)
            any |= v.properties;
        if (any < Voxel::AnyAlterationThreshold) return;
    }
    int cubeIndex = 0;
    for (int k = 0; k < 8; ++k)
        if (c[k].Value < 0.0f) cubeIndex |= 1 << k;
    if (cubeIndex == 0 || cubeIndex == 255) return;

    const int edges = edgeTable[cubeIndex];
    WorkNorm norms;
    for (int k = 0; k < 8; ++k)
        norms.N[k] =
            ComputeNormalAt(xi + lod * kCornerOffsets[k][0], yi + lod * kCornerOffsets[k][1],
                            zi + lod * kCornerOffsets[k][2], c[k].Value);

    const Vector3 cell{static_cast<float>(xi), static_cast<float>(yi), static_cast<float>(zi)};
    const auto stride = static_cast<float>(lod);
    WorkVert verts{};
    WorkVertIndices indices;
    for (int e = 0; e < 12; ++e) {
        if (!(edges & (1 << e))) continue;
        const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
        const Vector3 normal = VertexInterp(norms.N[a], norms.N[b], c[a], c[b]);
        const Vector3 unit = VertexInterp(corners[a], corners[b], c[a], c[b]);
        const Vector3 position = Vector3::Scale(cell + unit * stride, scale);
        const int v = vertexCounter.Increment() - 1;
        // No room left: the rest of the chunk is dropped (the caller reports it).
        if (v >= OutputCapacity) return;
        out.outVertices[v] = position;
        out.outNormals[v] = Utils::Normalize(normal);
        verts.V[e] = position;
        indices.Vi[e] = v;
        if (FullOutput) {
            const Voxel& info = VertexInfo(c[a], c[b]);
            out.outInfos[v] = info.Alteration();
            ComputeUVsAndColor(v, position, info);
        }
    }

    const int32_t* row = triTable.data() + cubeIndex * 16;
    for (int i = 0; i < 15 && row[i] != -1; i += 3) {
        const Vector3 &p1 = verts.V[row[i]], &p2 = verts.V[row[i + 1]], &p3 = verts.V[row[i + 2]];
        if (Utils::Approximately(p1, p2) || Utils::Approximately(p2, p3) ||
            Utils::Approximately(p1, p3))
            continue;
        if (Utils::AreColinear(p1, p2, p3)) continue;
        const int t = triangleCounter.Increment();
        if (t > OutputCapacity) return;
        out.outTriangles[t - 3] = indices.Vi[row[i]];
        out.outTriangles[t - 2] = indices.Vi[row[i + 1]];
        out.outTriangles[t - 1] = indices.Vi[row[i + 2]];
    }
}

}  // namespace Burrowix
