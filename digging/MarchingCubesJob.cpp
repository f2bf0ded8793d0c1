#include "digging/MarchingCubesJob.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {
// The edges set in a 12-bit edge mask, by nibbles (the build targets no particular
// processor, so std::popcount would be a library call).
inline int EdgeCount(int32_t edges) {
    constexpr int8_t kBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    return kBits[edges & 15] + kBits[(edges >> 4) & 15] + kBits[(edges >> 8) & 15];
}

// Three floats in the low lanes of a vector (the fourth lane zero): the mesher's
// interpolations and comparisons done for the three components at once, each lane
// rounding exactly as the one-component arithmetic would.
using Float4 = float __attribute__((vector_size(16)));

inline Float4 Load3(const Vector3& v) {
#if defined(__SSE2__)
    // Twelve bytes: a sixteen-byte load could read past the array's last vector.
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x));
    return _mm_movelh_ps(xy, _mm_load_ss(&v.z));
#else
    return Float4{v.x, v.y, v.z, 0.0f};
#endif
}

inline void Store3(Vector3& to, Float4 v) {
#if defined(__SSE2__)
    _mm_storel_pi(reinterpret_cast<__m64*>(&to.x), v);
    _mm_store_ss(&to.z, _mm_movehl_ps(v, v));
#else
    to = {v[0], v[1], v[2]};
#endif
}

// Four floats as laid out in memory.
inline Float4 Load4(const float* f) {
    Float4 v;
    std::memcpy(&v, f, sizeof v);
    return v;
}

// std::sqrt without the test for a negative argument that sets errno (the mesher's
// arguments are sums of squares).
inline float SquareRoot(float f) {
#if defined(__SSE2__)
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(f)));
#else
    return std::sqrt(f);
#endif
}

inline Float4 Splat(float f) {
    return Float4{f, f, f, f};
}

using Int4 = int32_t __attribute__((vector_size(16)));

// Utils::Normalize with one division (a mesh's normals don't need the last bit, and the
// mesher makes a dozen of them a cell), on the three low lanes.
inline Float4 UnitNormal(Float4 v) {
    const Float4 squares = v * v;
    const float length = SquareRoot(squares[0] + squares[1] + squares[2]);
    return static_cast<double>(length) < 1e-6 ? Float4{} : v * Splat(1.0f / length);
}

// The gradient at voxel i towards air, as a unit vector (zero where flat).
inline Float4 GradientNormal(const Voxel* v, int i, int sizeVox, int sizeVox2, float own) {
    return UnitNormal(Float4{v[i + sizeVox2].Value, v[i + sizeVox].Value, v[i + 1].Value, own} -
                      Splat(own));
}
}  // namespace

Vector3 MarchingCubesJob::ComputeNormalAt(int x, int y, int z, float own) const {
    const Float4 n =
        GradientNormal(voxels.data(), x * SizeVox2 + y * SizeVox + z, SizeVox, SizeVox2, own);
    return {n[0], n[1], n[2]};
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
    if (fromVoxel) {
        // GetControlFor over the sixteen layers at once: the first texture's share wins
        // where both name the same layer.
        float weights[16] = {};
        const uint32_t first = info.FirstTextureIndex(), second = info.SecondTextureIndex();
        const float lerp = info.NormalizedTextureLerp();
        if (second < 16) weights[second] = lerp;
        if (first < 16) weights[first] = 1.0f - lerp;
        auto four = [&](int k) {
            return Vector4(weights[4 * k], weights[4 * k + 1], weights[4 * k + 2],
                           weights[4 * k + 3]);
        };
        out.outColors[v] = four(0);
        out.outUV2s[v] = four(1);
        out.outUV3s[v] = four(2);
        out.outUV4s[v] = four(3);
        return;
    }
    out.outColors[v] = GetControlAt(uv, 0);
    out.outUV2s[v] = GetControlAt(uv, 1);
    out.outUV3s[v] = GetControlAt(uv, 2);
    out.outUV4s[v] = GetControlAt(uv, 3);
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

namespace {
// The corners of a cell by face: the face at the cell's z holds corners 0, 1, 4, 5 and
// the one at z + lod corners 3, 2, 7, 6, each in the order (x, y), (x + lod, y),
// (x, y + lod), (x + lod, y + lod).
constexpr int kFaceOf[8] = {0, 0, 1, 1, 0, 0, 1, 1};
constexpr int kSlotOf[8] = {0, 1, 1, 0, 2, 3, 3, 2};
// Where each corner's normal sits in RowNormals::n, as one index.
constexpr int32_t kNormalSlots[8] = {0, 1, 5, 4, 2, 3, 7, 6};

#if defined(__SSE2__)
// A cube index from the inside bits of corners 0, 3, 1, 2, 4, 7, 5 and 6 (bits 0 to 7),
// the order a cell's corners come in two at a time from its four voxel rows.
constexpr std::array<uint8_t, 256> CubeOfPairs() {
    constexpr int kCorner[8] = {0, 3, 1, 2, 4, 7, 5, 6};
    std::array<uint8_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
        for (int i = 0; i < 8; ++i)
            if (bits & (1 << i)) table[bits] = static_cast<uint8_t>(table[bits] | 1 << kCorner[i]);
    return table;
}
constexpr std::array<uint8_t, 256> kCubeOfPairs = CubeOfPairs();
#endif

// The corners each edge joins, as a mask.
constexpr std::array<uint8_t, 12> EdgeCornerMasks() {
    std::array<uint8_t, 12> masks{};
    for (int e = 0; e < 12; ++e)
        masks[e] = static_cast<uint8_t>((1 << kEdgeCorners[e][0]) | (1 << kEdgeCorners[e][1]));
    return masks;
}
constexpr std::array<uint8_t, 12> kEdgeCornerMasks = EdgeCornerMasks();

// Per lane, whether it is within 1e-5 of zero (all bits set where it is).
inline Int4 NearZeroLanes(Float4 d) {
    return (Float4)((Int4)d & 0x7FFFFFFF) < Splat(1e-5f);
}

// Utils::Cross, lane by lane.
inline Float4 Cross(Float4 l, Float4 r) {
    const Float4 lYzx = __builtin_shufflevector(l, l, 1, 2, 0, 3);
    const Float4 rYzx = __builtin_shufflevector(r, r, 1, 2, 0, 3);
    const Float4 lZxy = __builtin_shufflevector(l, l, 2, 0, 1, 3);
    const Float4 rZxy = __builtin_shufflevector(r, r, 2, 0, 1, 3);
    return lYzx * rZxy - lZxy * rYzx;
}

// Whether the triangle is left out as degenerate: two corners within 1e-5 of each other
// (Utils::Approximately) or the three on a line (Utils::AreColinear).
inline bool Degenerate(Float4 p1, Float4 p2, Float4 p3) {
    const Float4 cross = Cross(p2 - p1, p3 - p1);
#if defined(__SSE2__)
    // The four tests' lanes packed into one mask, four bits a test: degenerate when any
    // test has its three low bits set.
    const __m128i first =
        _mm_packs_epi32((__m128i)NearZeroLanes(p1 - p2), (__m128i)NearZeroLanes(p2 - p3));
    const __m128i second =
        _mm_packs_epi32((__m128i)NearZeroLanes(p1 - p3), (__m128i)NearZeroLanes(cross));
    const int bits = _mm_movemask_epi8(_mm_packs_epi16(first, second));
    return (bits & (bits >> 1) & (bits >> 2) & 0x1111) != 0;
#else
    // Utils::Approximately(a, b) for d = a - b.
    auto nearZero = [](Float4 d) {
        const Int4 near = NearZeroLanes(d);
        return near[0] && near[1] && near[2];
    };
    return nearZero(p1 - p2) || nearZero(p2 - p3) || nearZero(p1 - p3) || nearZero(cross);
#endif
}

// Bit z of `inside`: voxel z of the row is inside the solid (its value below 0); of
// `altered`: its properties are at or above the alteration threshold. count <= 64.
void RowMasks(const Voxel* v, int count, uint64_t& inside, uint64_t& altered) {
    inside = 0;
    altered = 0;
    int z = 0;
#if defined(__SSE2__)
    static_assert(sizeof(Voxel) == 8 && offsetof(Voxel, properties) == 4);
    const __m128 zero = _mm_setzero_ps();
    const __m128i alterationBits = _mm_set1_epi32(static_cast<int>(0xF0000000u));
    // The bits of four voxels, from two loads of two voxels each.
    auto four = [&](const Voxel* at, uint64_t& in, uint64_t& none) {
        const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(at));
        const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(at + 2));
        const __m128 values = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128i properties = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        in = static_cast<uint64_t>(_mm_movemask_ps(_mm_cmplt_ps(values, zero)));
        // At or above 0x10000000 is one of the top four bits set; `none` has a bit for
        // each voxel with none of them.
        const __m128i unaltered =
            _mm_cmpeq_epi32(_mm_and_si128(properties, alterationBits), _mm_setzero_si128());
        none = static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(unaltered)));
    };
    // Eight at a time, then four.
    for (; z + 8 <= count; z += 8) {
        uint64_t in0, none0, in1, none1;
        four(v + z, in0, none0);
        four(v + z + 4, in1, none1);
        inside |= (in0 | in1 << 4) << z;
        altered |= (~(none0 | none1 << 4) & 0xFF) << z;
    }
    for (; z + 4 <= count; z += 4) {
        uint64_t in, none;
        four(v + z, in, none);
        inside |= in << z;
        altered |= (~none & 0xF) << z;
    }
#endif
    for (; z < count; ++z) {
        inside |= static_cast<uint64_t>(v[z].Value < 0.0f) << z;
        altered |= static_cast<uint64_t>(v[z].properties >= Voxel::AnyAlterationThreshold) << z;
    }
}
}  // namespace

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
    RowNormals normals;
    BeginRow(normals, xi, yi);
    MeshAlone(xi, yi, zi, cubeIndex, c, normals);
}

void MarchingCubesJob::MeshAlone(int xi, int yi, int zi, int cubeIndex, const Voxel* c,
                                 RowNormals& normals) const {
    const int count = EdgeCount(edgeTable[cubeIndex]);
    int32_t triangles[15];
    const int indices = FullOutput ? MeshCell<true>(xi, yi, zi, cubeIndex, count, c, normals,
                                                    vertexCounter.Add(count) - count, triangles)
                                   : MeshCell<false>(xi, yi, zi, cubeIndex, count, c, normals,
                                                     vertexCounter.Add(count) - count, triangles);
    WriteTriangles(triangles, indices);
}

void MarchingCubesJob::WriteTriangles(const int32_t* indices, int count) const {
    if (count == 0) return;
    const int end = triangleCounter.Add(count / 3);
    if (end <= OutputCapacity) {
        std::copy_n(indices, count, out.outTriangles.data() + (end - count));
        return;
    }
    for (int i = 0, at = end - count; i < count; i += 3, at += 3) {
        if (at + 3 > OutputCapacity) return;
        out.outTriangles[at] = indices[i];
        out.outTriangles[at + 1] = indices[i + 1];
        out.outTriangles[at + 2] = indices[i + 2];
    }
}

void MarchingCubesJob::ExecuteRow(int row) const {
    const int xi = row / SizeVox, yi = row % SizeVox;
    const int limit = SizeVox - lod - 1;
    if (xi >= limit || yi >= limit) return;
    // (A remainder is a division: worth skipping at stride 1, by far the most meshed.)
    if (lod != 1 && (xi % lod != 0 || yi % lod != 0)) return;

    const Voxel* grid = voxels.data();
    const int first = xi * SizeVox2 + yi * SizeVox;
    const int slots[4] = {first, first + lod * SizeVox2, first + lod * SizeVox,
                          first + lod * SizeVox2 + lod * SizeVox};
    // The corners of the cell at zi in cube order, straight from the rows.
    auto gather = [&](int zi, Voxel* c) {
        const Voxel* s0 = grid + slots[0] + zi;
        const Voxel* s1 = grid + slots[1] + zi;
        const Voxel* s2 = grid + slots[2] + zi;
        const Voxel* s3 = grid + slots[3] + zi;
        c[0] = s0[0];
        c[1] = s1[0];
        c[2] = s1[lod];
        c[3] = s0[lod];
        c[4] = s2[0];
        c[5] = s3[0];
        c[6] = s3[lod];
        c[7] = s2[lod];
        auto in = [](const Voxel& v, int bit) { return (v.Value < 0.0f ? 1 : 0) << bit; };
        return in(c[0], 0) | in(c[1], 1) | in(c[2], 2) | in(c[3], 3) | in(c[4], 4) | in(c[5], 5) |
               in(c[6], 6) | in(c[7], 7);
    };

    if (SizeVox > 64) {
        // Rows too long for one mask: every cell is looked at on its own.
        RowNormals normals;
        BeginRow(normals, xi, yi);
        for (int zi = 0; zi < limit; zi += lod) {
            uint32_t any = 0;
            int inside = 0;
            for (int slot = 0; slot < 4; ++slot) {
                const Voxel& a = grid[slots[slot] + zi];
                const Voxel& b = grid[slots[slot] + zi + lod];
                any |= a.properties | b.properties;
                inside += (a.Value < 0.0f) + (b.Value < 0.0f);
            }
            normals.Reset();
            if (inside == 0 || inside == 8) continue;
            if (AlteredOnly && any < Voxel::AnyAlterationThreshold) continue;
            Voxel c[8];
            const int cubeIndex = gather(zi, c);
            MeshAlone(xi, yi, zi, cubeIndex, c, normals);
        }
        return;
    }

    uint64_t cells = cellMasks.IsCreated() ? cellMasks[row] : CandidateCells(row);
    // The row's cells the surface crosses, then one reservation for all their
    // vertices and, once meshed, one for all their triangles.
    int found[64];
    uint8_t cubeIndices[64];
    uint8_t counts[64];
    int cellCount = 0, vertexCount = 0;
    // A cell's cube index from its corners' values alone.
    auto cubeOf = [&](int zi) {
#if defined(__SSE2__)
        if (lod == 1) {
            // Each slot's two voxels at zi and zi + 1 in one load: corners 0 and 3, 1 and 2,
            // 4 and 7, 5 and 6.
            auto pair = [&](int slot) {
                return _mm_loadu_ps(reinterpret_cast<const float*>(grid + slots[slot] + zi));
            };
            const __m128 zero = _mm_setzero_ps();
            const __m128 low = _mm_shuffle_ps(pair(0), pair(1), _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 high = _mm_shuffle_ps(pair(2), pair(3), _MM_SHUFFLE(2, 0, 2, 0));
            return static_cast<int>(kCubeOfPairs[_mm_movemask_ps(_mm_cmplt_ps(low, zero)) |
                                                 _mm_movemask_ps(_mm_cmplt_ps(high, zero)) << 4]);
        }
#endif
        Voxel c[8];
        return gather(zi, c);
    };
    while (cells) {
        const int zi = std::countr_zero(cells);
        cells &= cells - 1;
        const int cubeIndex = cubeOf(zi);
        const int count = EdgeCount(edgeTable[cubeIndex]);
        found[cellCount] = zi;
        cubeIndices[cellCount] = static_cast<uint8_t>(cubeIndex);
        counts[cellCount++] = static_cast<uint8_t>(count);
        vertexCount += count;
    }
    if (cellCount == 0) return;
    RowNormals normals;
    normals.prepared = cornerNormals.IsCreated();
    BeginRow(normals, xi, yi);
    int v = vertexCounter.Add(vertexCount) - vertexCount;
    int32_t triangles[64 * 15];
    int indices = 0;
    int previous = -1;
    for (int i = 0; i < cellCount; ++i) {
        const int zi = found[i];
        if (zi == previous + lod)
            normals.Advance();
        else
            normals.Reset();
        previous = zi;
        Voxel c[8];
        gather(zi, c);
        indices += FullOutput ? MeshCell<true>(xi, yi, zi, cubeIndices[i], counts[i], c, normals, v,
                                               triangles + indices)
                              : MeshCell<false>(xi, yi, zi, cubeIndices[i], counts[i], c, normals,
                                                v, triangles + indices);
        v += counts[i];
    }
    WriteTriangles(triangles, indices);
}

uint64_t MarchingCubesJob::CandidateCells(int row) const {
    const int xi = row / SizeVox, yi = row % SizeVox;
    const int limit = SizeVox - lod - 1;
    if (xi >= limit || yi >= limit) return 0;
    if (lod != 1 && (xi % lod != 0 || yi % lod != 0)) return 0;
    const Voxel* grid = voxels.data();
    // Most cells have no surface. One bit per voxel of each of the four voxel rows says
    // whether it is inside the solid and whether it is altered; the cells the surface
    // crosses follow from those masks, and only they are meshed.
    // (A cell is all inside when its corners are in all four rows at z and z + lod, and
    // all outside when they are in none.)
    uint64_t insideEvery = ~uint64_t{0}, insideAny = 0, altered = 0;
    const int voxelRows[4] = {row, row + lod * SizeVox, row + lod, row + lod * SizeVox + lod};
    if (rowMasks.IsCreated()) {
        const uint64_t* masks = rowMasks.data();
        for (const int voxelRow : voxelRows) {
            insideEvery &= masks[2 * voxelRow];
            insideAny |= masks[2 * voxelRow];
            altered |= masks[2 * voxelRow + 1];
        }
    } else {
        for (const int voxelRow : voxelRows) {
            uint64_t inside = 0, alteredHere = 0;
            RowMasks(grid + voxelRow * SizeVox, SizeVox, inside, alteredHere);
            insideEvery &= inside;
            insideAny |= inside;
            altered |= alteredHere;
        }
    }
    const uint64_t insideAll = insideEvery & (insideEvery >> lod);
    const uint64_t outsideAll = ~insideAny & (~insideAny >> lod);
    // Cells start at multiples of the stride below the limit.
    uint64_t cells = limit >= 64 ? ~uint64_t{0} : (uint64_t{1} << limit) - 1;
    if (lod > 1) {
        uint64_t multiples = 0;
        for (int zi = 0; zi < limit; zi += lod)
            multiples |= uint64_t{1} << zi;
        cells &= multiples;
    }
    cells &= ~insideAll & ~outsideAll;
    // A cell counts as altered when any of its corners is (a corner's properties at or
    // above the threshold is what the OR of all eight being at or above it means).
    if (AlteredOnly) cells &= altered | (altered >> lod);

    return cells;
}

void MarchingCubesJob::PrepareCells(int row) const {
    cellMasks[row] = CandidateCells(row);
}

void MarchingCubesJob::PrepareNormals(int row) const {
    // The voxels of this row that are corners of a cell the surface crosses: the cells
    // of the four cell rows beside it, at their first and second faces.
    const int x = row / SizeVox, y = row % SizeVox;
    const uint64_t* masks = cellMasks.data();
    uint64_t cells = masks[row];
    if (x >= lod) cells |= masks[row - lod * SizeVox];
    if (y >= lod) cells |= masks[row - lod];
    if (x >= lod && y >= lod) cells |= masks[row - lod * SizeVox - lod];
    uint64_t needed = cells | (cells << lod);
    if (needed && rowMasks.IsCreated()) {
        // Of those, only the ends of an edge the surface crosses: a voxel whose six
        // neighbours at the stride are all on its side is read by no cell. (Past the row's
        // ends a voxel may count as crossed: it is then made and not read.)
        const uint64_t* inside = rowMasks.data();
        const uint64_t here = inside[2 * row];
        const uint64_t alongZ = here ^ (here >> lod);
        uint64_t crossed = alongZ | (alongZ << lod);
        if (x + lod < SizeVox) crossed |= here ^ inside[2 * (row + lod * SizeVox)];
        if (x >= lod) crossed |= here ^ inside[2 * (row - lod * SizeVox)];
        if (y + lod < SizeVox) crossed |= here ^ inside[2 * (row + lod)];
        if (y >= lod) crossed |= here ^ inside[2 * (row - lod)];
        needed &= crossed;
    }
    const Voxel* grid = voxels.data();
    for (; needed; needed &= needed - 1) {
        const int i = row * SizeVox + std::countr_zero(needed);
        Store3(cornerNormals[i], GradientNormal(grid, i, SizeVox, SizeVox2, grid[i].Value));
    }
}

void MarchingCubesJob::PrepareRow(int row) const {
    uint64_t inside = 0, altered = 0;
    RowMasks(voxels.data() + row * SizeVox, SizeVox, inside, altered);
    rowMasks[2 * row] = inside;
    rowMasks[2 * row + 1] = altered;
}

void MarchingCubesJob::CopyVertex(int from, int to) const {
    out.outVertices[to] = out.outVertices[from];
    out.outNormals[to] = out.outNormals[from];
    if (!FullOutput) return;
    out.outInfos[to] = out.outInfos[from];
    out.outUV1s[to] = out.outUV1s[from];
    out.outColors[to] = out.outColors[from];
    out.outUV2s[to] = out.outUV2s[from];
    out.outUV3s[to] = out.outUV3s[from];
    // The packed layout leaves the fourth set unwritten.
    if (materialType != TerrainMaterialType::TerrainShaderB) out.outUV4s[to] = out.outUV4s[from];
}

void MarchingCubesJob::BeginRow(RowNormals& normals, int xi, int yi) const {
    for (int k = 0; k < 8; ++k) {
        const Vector3& corner = corners[k];
        normals.unitCorners[k][0] = corner.x;
        normals.unitCorners[k][1] = corner.y;
        normals.unitCorners[k][2] = corner.z;
        normals.unitCorners[k][3] = 0.0f;
    }
    normals.origin[0] = static_cast<float>(xi);
    normals.origin[1] = static_cast<float>(yi);
    normals.origin[2] = normals.origin[3] = 0.0f;
    normals.scales[0] = scale.x;
    normals.scales[1] = scale.y;
    normals.scales[2] = scale.z;
    normals.scales[3] = 0.0f;
    if (!normals.prepared) return;
    for (int k = 0; k < 8; ++k)
        normals.cornerOffsets[k] = lod * (kCornerOffsets[k][0] * SizeVox2 +
                                          kCornerOffsets[k][1] * SizeVox + kCornerOffsets[k][2]);
    normals.normalRow = cornerNormals.data() + xi * SizeVox2 + yi * SizeVox;
}

template <bool Full>
inline int MarchingCubesJob::MeshCell(int xi, int yi, int zi, int cubeIndex, int count,
                                      const Voxel* c, RowNormals& normals, int firstVertex,
                                      int32_t* triangles) const {
    const int edges = edgeTable[cubeIndex];
    // Corner k's normal is normalBase[normalAt[k]].
    const Vector3* normalBase;
    const int32_t* normalAt;
    if (normals.prepared) {
        // At its fixed offset from the cell's first voxel; only the corners the surface's
        // edges reach are read, and PrepareNormals made exactly those.
        normalBase = normals.normalRow + zi;
        normalAt = normals.cornerOffsets;
    } else {
        // Normals only at the corners the surface's edges reach, each computed once per
        // row. (Set bits are visited by counting trailing zeros: a test per bit would be a
        // branch the processor can't guess, the pattern changing from cell to cell.)
        uint32_t needed = 0;
        for (auto m = static_cast<uint32_t>(edges); m; m &= m - 1)
            needed |= kEdgeCornerMasks[std::countr_zero(m)];
        for (uint32_t m = needed; m; m &= m - 1) {
            const int k = std::countr_zero(m);
            const int f = kFaceOf[k], slot = kSlotOf[k];
            if (!(normals.known[f] & (1 << slot))) {
                const int x = xi + lod * kCornerOffsets[k][0], y = yi + lod * kCornerOffsets[k][1],
                          z = zi + lod * kCornerOffsets[k][2];
                Store3(normals.n[f][slot],
                       GradientNormal(voxels.data(), x * SizeVox2 + y * SizeVox + z, SizeVox,
                                      SizeVox2, c[k].Value));
                normals.known[f] = static_cast<uint8_t>(normals.known[f] | (1 << slot));
            }
        }
        normalBase = &normals.n[0][0];
        normalAt = kNormalSlots;
    }

    const bool fits = firstVertex + count <= OutputCapacity;
    // The output's addresses held here: through the arrays, every store would make the
    // compiler load them again.
    Vector3* const positions = out.outVertices.data();
    Vector3* const unitNormals = out.outNormals.data();
    // Held here too: a store through the output's floats could otherwise be this one.
    const float isovalue = Isovalue;

    const Float4 origin = Load4(normals.origin) + Float4{0.0f, 0.0f, static_cast<float>(zi), 0.0f};
    const Float4 stride = Splat(static_cast<float>(lod));
    const Float4 scales = Load4(normals.scales);
    // Positions and output indices by edge; only the surface's edges are set and read.
    Float4 p[12];
    int32_t vi[12];
    // The vertex on edge e, into slot v.
    auto make = [&](int e, int v) {
        const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
        // VertexInterp of the normals and of the corners, sharing the one division.
        Float4 normal, unit;
        if (std::fabs(c[a].Value) < kEpsilon) {
            normal = Load3(normalBase[normalAt[a]]);
            unit = Load4(normals.unitCorners[a]);
        } else if (std::fabs(c[b].Value) < kEpsilon) {
            normal = Load3(normalBase[normalAt[b]]);
            unit = Load4(normals.unitCorners[b]);
        } else {
            const Float4 t = Splat((isovalue - c[a].Value) / (c[b].Value - c[a].Value));
            const Float4 na = Load3(normalBase[normalAt[a]]), ca = Load4(normals.unitCorners[a]);
            normal = na + (Load3(normalBase[normalAt[b]]) - na) * t;
            unit = ca + (Load4(normals.unitCorners[b]) - ca) * t;
        }
        p[e] = (origin + unit * stride) * scales;
        Store3(positions[v], p[e]);
        Store3(unitNormals[v], UnitNormal(normal));
        vi[e] = v;
        if constexpr (Full) {
            const Voxel& info = VertexInfo(c[a], c[b]);
            out.outInfos[v] = info.Alteration();
            ComputeUVsAndColor(v, {p[e][0], p[e][1], p[e][2]}, info);
        }
    };
    // Edge 8 or 9 into slot v: a copy of the cell before's vertex when it made one.
    auto makeOrCopy = [&](int e, int v) {
        const int from = normals.shared[e - 8];
        if (from < 0) {
            make(e, v);
            return;
        }
        if constexpr (Full) {
            CopyVertex(from, v);
        } else {
            positions[v] = positions[from];
            unitNormals[v] = unitNormals[from];
        }
        p[e] = Load3(positions[v]);
        vi[e] = v;
    };
    int v = firstVertex;
    if (fits) {
        // Edges 0 to 7, then 8 and 9 (perhaps from the cell before), then 10 and 11 (for
        // the cell after), each group in order: with every vertex fitting, none needs a
        // test of the capacity or of which edge it is.
        for (auto m = static_cast<uint32_t>(edges) & 0xFF; m; m &= m - 1)
            make(std::countr_zero(m), v++);
        for (int e = 8; e <= 9; ++e)
            if (edges & (1 << e)) makeOrCopy(e, v++);
        for (int e = 10; e <= 11; ++e)
            if (edges & (1 << e)) {
                make(e, v);
                normals.next[11 - e] = v++;
            }
    } else {
        for (auto m = static_cast<uint32_t>(edges); m; m &= m - 1) {
            const int e = std::countr_zero(m);
            // Past the capacity nothing is written (the caller reports the cut).
            if (v >= OutputCapacity) break;
            if (e == 8 || e == 9)
                makeOrCopy(e, v);
            else
                make(e, v);
            // Edges 11 and 10 go to the cell after.
            if (e >= 10) normals.next[11 - e] = v;
            ++v;
        }
    }
    if (!fits) return 0;

    // The cell's triangles without the degenerate ones: two corners within 1e-5 of each
    // other, or all three on a line (the checks of Utils::Approximately and AreColinear).
    int kept = 0;
    const int32_t* row = triTable.data() + cubeIndex * 16;
    for (int i = 0; i < 15 && row[i] != -1; i += 3) {
        const int e1 = row[i], e2 = row[i + 1], e3 = row[i + 2];
        if (Degenerate(p[e1], p[e2], p[e3])) continue;
        triangles[kept++] = vi[e1];
        triangles[kept++] = vi[e2];
        triangles[kept++] = vi[e3];
    }
    return kept;
}

}  // namespace Burrowix
