/*
 * Holds one chunk's voxels together with the terrain samples they depend on, and moves them
 * between terrain, memory and files. Create copies the grid settings and positions into the new
 * store and then calls Load. Load samples the terrain, then takes the voxels from their file or,
 * without a usable file and with none in memory, generates them and asks the system to persist the
 * chunk. Persist writes voxels and bounds back as raw bytes. Voxel arrays are indexed x * n * n +
 * y * n + z, and height arrays x * n + z.
 */
#include "digging/VoxelChunk.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <fmt/format.h>

#include "digging/BurrowixSystem.h"
#include "digging/BurrowixUtils.h"
#include "digging/Chunk.h"
#include "engine/base/Debug.h"
#include "engine/io/File.h"
#include "engine/jobs/JobSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/terrain/Terrain.h"

using Burrowix::Vector2i;
using Burrowix::Vector3i;
using Burrowix::Voxel;
using engine::Debug;
using engine::Vector3;

// The voxel and metadata files hold the in-memory layout of little-endian machines.
static_assert(std::endian::native == std::endian::little);

ROLVEX_REFLECT(VoxelChunk, engine::Behaviour, burrowix, sizeVox, sizeOfMesh, chunkPosition,
               voxelPosition, worldPosition);

namespace {
constexpr int kBatch = 64;

float ReadFloat(const uint8_t* p) {
    float f;
    // Copied bytewise because the floats in a metadata file start at byte 1, so p is generally not
    // aligned for a float.
    std::memcpy(&f, p, sizeof f);
    return f;
}

// Runs body(i, x, y, z) over every voxel of an n³ chunk in parallel batches, waiting
// for the end. Each batch splits its first index once and steps from there, which
// keeps integer divisions out of the per-voxel work.
template <class F>
void ForEachVoxel(int n, F body) {
    // Batches may run at the same time, so body must write only to its own index i. The bodies
    // capture raw pointers, which stay valid because Complete() waits before the caller goes on. n
    // * n * n has to fit an int, which holds up to n = 1290.
    engine::JobSystem::ParallelForBatch(n * n * n, kBatch, [=](int start, int length) {
        // With n = 4, start 27 splits into x = 27 / 16 = 1, y = 6 % 4 = 2 and z = 3. The next step
        // carries z into y and gives (1, 3, 0), which is index 28.
        int x = start / (n * n), y = (start / n) % n, z = start % n;
        for (int i = start; i < start + length; ++i) {
            body(i, x, y, z);
            if (++z == n) {
                z = 0;
                if (++y == n) {
                    y = 0;
                    ++x;
                }
            }
        }
    }).Complete();
}

void WriteFloat(std::vector<uint8_t>& out, float f) {
    uint8_t b[4];
    std::memcpy(b, &f, sizeof b);
    out.insert(out.end(), b, b + 4);
}
}  // namespace

VoxelChunk* VoxelChunk::Create(BurrowixSystem& burrowix, Chunk& chunk) {
    engine::GameObject* go = engine::GameObject::Create("VoxelChunk");
    go->transform()->SetParent(chunk.transform(), false);
    go->transform()->SetPosition(Vector3::zero);
    go->transform()->SetLocalRotation(engine::Quaternion::identity);
    go->transform()->SetLocalScale(Vector3::one);

    VoxelChunk* store = go->AddComponent<VoxelChunk>();
    // All of these must be set before Load, which builds file paths from chunkPosition, samples
    // heights at voxelPosition and finds the alphamap area from worldPosition.
    store->burrowix = &burrowix;
    store->sizeVox = burrowix.SizeVox();
    store->sizeOfMesh = burrowix.SizeOfMesh();
    store->chunkPosition = chunk.chunkPosition;
    store->voxelPosition = chunk.voxelPosition;
    store->worldPosition = chunk.worldPosition;
    // Starting bounds; Load replaces them only when both the voxel file and the metadata file can
    // be used.
    store->bounds =
        ChunkTriggerBounds(burrowix.heightmapScale, static_cast<float>(store->sizeOfMesh));
    store->Load();
    return store;
}

void VoxelChunk::Load() {
    BurrowixSystem& system = *burrowix;
    // Heights, normals and alphamaps are in neither file, so they are sampled even when the voxels
    // come from disk; RefreshVoxels needs the heights later.
    FeedHeights(system, voxelPosition, heightArray, verticalNormalArray);
    FeedAlphamaps();

    const std::string voxelPath = system.GetPathVoxelFile(chunkPosition, false);
    auto bytes = voxelPath.empty() ? std::nullopt : Burrowix::Utils::GetBytes(voxelPath);
    if (bytes && !ReadVoxelFile(sizeVox, *bytes, voxelArray)) {
        // A damaged file counts as missing: the chunk comes back from the terrain and
        // the next persist replaces the file.
        const size_t expected = sizeof(Voxel) * static_cast<size_t>(sizeVox) * sizeVox * sizeVox;
        const std::string fault =
            bytes->size() != expected
                ? fmt::format("has {} bytes instead of {}", bytes->size(), expected)
                : std::string("holds values that are not finite numbers");
        Debug::LogError(fmt::format("Voxel file '{}' {}; the chunk is generated from the terrain",
                                    voxelPath, fault));
        bytes.reset();
    }
    if (bytes) {
        const std::string metaPath = system.GetPathVoxelMetadataFile(chunkPosition, false);
        const auto meta = Burrowix::Utils::GetBytes(metaPath);
        // The voxels are already in place at this point, so missing metadata costs only the saved
        // bounds and the ones set earlier remain.
        if (!meta) {
            Debug::LogError(
                fmt::format("Could not read metadata file of chunk {}", chunkPosition.ToString()));
            return;
        }
        bool virgin = true;
        Vector3 minimum, maximum;
        if (!ReadMetadataFile(*meta, virgin, minimum, maximum)) {
            Debug::LogError(
                fmt::format("Metadata file '{}' has {} bytes instead of {}; the bounds of "
                            "chunk {} stay as they were",
                            metaPath, meta->size(), MetadataFileSize, chunkPosition.ToString()));
            return;
        }
        bounds = ChunkTriggerBounds(virgin, minimum, maximum, system.heightmapScale,
                                    static_cast<float>(sizeOfMesh));
        return;
    }
    // Voxels already in memory are kept when Load runs again without a usable file; they are
    // neither regenerated nor queued for persisting here.
    if (!voxelArray.empty()) return;
    GenerateVoxels(system, heightArray, voxelPosition.y, voxelArray);
    // Only generated voxels need this request, since loaded ones already match their file.
    system.EnsureChunkWillBePersisted(*this);
}

void VoxelChunk::FeedHeights(const BurrowixSystem& burrowix, const Vector3i& p,
                             std::vector<float>& heights, std::vector<float>& normals) {
    const int n = burrowix.SizeVox();
    const size_t columns = static_cast<size_t>(n) * n;
    // Arrays are sized only when empty, so one that is passed in filled must already have n * n
    // entries.
    if (heights.empty()) heights.resize(columns);
    if (normals.empty()) normals.resize(columns);
    const Burrowix::IHeightFeeder& feeder = *burrowix.heightFeeder;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // i runs along x and j along z, the order in which GenerateVoxels and RefreshVoxels
            // read the heights.
            const size_t index = static_cast<size_t>(i) * n + j;
            heights[index] = feeder.GetHeight(p.x + i, p.z + j);
            normals[index] = feeder.GetVerticalNormal(p.x + i, p.z + j);
        }
}

void VoxelChunk::GenerateVoxels(const BurrowixSystem& burrowix, std::span<const float> heights,
                                int altitude, std::vector<Voxel>& voxels) {
    const int n = burrowix.SizeVox();
    const int count = n * n * n;
    if (voxels.empty()) voxels.resize(static_cast<size_t>(count));
    Voxel* out = voxels.data();
    const float* h = heights.data();
    ForEachVoxel(n, [=](int i, int x, int y, int z) {
        // Height of the voxel minus height of the ground: at altitude 16, y = 2 and ground 20.5
        // the value is 18 - 20.5 = -2.5, inside the ground. Properties start at 0, which means
        // unaltered.
        out[i] = Voxel(static_cast<float>(altitude + y) - h[x * n + z]);
    });
}

void VoxelChunk::RefreshVoxels() {
    // Nothing to refresh before voxels exist. The method uses heightArray as it stands, so changed
    // terrain heights must be fed in before the call.
    if (voxelArray.empty()) return;
    const int n = sizeVox;
    assert(voxelArray.size() == static_cast<size_t>(n) * n * n &&
           heightArray.size() == static_cast<size_t>(n) * n);
    const int altitude = voxelPosition.y;
    Voxel* voxels = voxelArray.data();
    const float* h = heightArray.data();
    ForEachVoxel(n, [=](int i, int x, int y, int z) {
        Voxel& v = voxels[i];
        // The class sits in the top four bits, so this one comparison lets classes 0 and 1 follow
        // the terrain, while voxels altered near or far from the surface keep their Value. Texture
        // and wetness bits cannot affect the outcome.
        if (v.properties < Voxel::NearOrFarThreshold)
            v.Value = static_cast<float>(altitude + y) - h[x * n + z];
    });
}

void VoxelChunk::FeedAlphamaps() {
    const engine::TerrainData& data = *burrowix->Terrain->terrainData();
    const int w = data.alphamapWidth(), h = data.alphamapHeight();
    const Vector3& size = data.size();
    const Vector3& scale = burrowix->heightmapScale;
    const auto cells = static_cast<float>(sizeOfMesh);
    // The chunk's footprint as a share of the terrain size, so worldPosition has to count from the
    // terrain's corner. World z maps to the alphamap's second axis.
    const float uvMinX = worldPosition.x / size.x, uvMinY = worldPosition.z / size.z;
    const float uvMaxX = (worldPosition.x + scale.x * cells) / size.x;
    const float uvMaxY = (worldPosition.z + scale.z * cells) / size.z;
    const float ax = uvMinX * static_cast<float>(w), ay = uvMinY * static_cast<float>(h);
    const float bx = uvMaxX * static_cast<float>(w), by = uvMaxY * static_cast<float>(h);
    // One sample of margin below, three above.
    const Vector2i from{std::clamp(static_cast<int>(std::floor(ax)) - 1, 0, w),
                        std::clamp(static_cast<int>(std::floor(ay)) - 1, 0, h)};
    // The end is exclusive. On a terrain 1024 wide with 512 samples, a chunk from 128 to 160
    // covers samples 64 to 80, so from is 63, to is 83 and 20 samples are taken. At the terrain's
    // edge the clamp cuts the margin short.
    const Vector2i to{std::clamp(static_cast<int>(std::ceil(bx)) + 3, 0, w),
                      std::clamp(static_cast<int>(std::ceil(by)) + 3, 0, h)};
    int layers = 0;
    alphamapArray = burrowix->GrabAlphamaps(from, to, layers);
    alphamapArraySize = {to.x - from.x, to.y - from.y, layers};
    // Stored with the samples because clamping makes the margin vary, so the first sample's
    // position does not follow from the chunk's position by a fixed offset.
    alphamapArrayOrigin = from;
}

bool VoxelChunk::ReadVoxelFile(int sizeVox, std::span<const uint8_t> bytes,
                               std::vector<Voxel>& voxels) {
    const size_t count = static_cast<size_t>(sizeVox) * sizeVox * sizeVox;
    // The size must match exactly: a sizeVox of 4 needs 64 * 8 = 512 bytes. Checking first also
    // keeps the loop below within the buffer.
    if (bytes.size() != count * sizeof(Voxel)) return false;
    // The game writes only finite values; anything else is a damaged file.
    for (size_t i = 0; i < count; ++i) {
        float value;
        std::memcpy(&value, bytes.data() + i * sizeof(Voxel) + offsetof(Voxel, Value),
                    sizeof value);
        if (!std::isfinite(value)) return false;
    }
    // The output is touched only after every value has passed, so a rejected file leaves the
    // caller's voxels as they were.
    if (voxels.size() != count) voxels.assign(count, Voxel{});
    std::memcpy(voxels.data(), bytes.data(), bytes.size());
    return true;
}

std::vector<uint8_t> VoxelChunk::EncodeVoxelFile(std::span<const Voxel> voxels) {
    std::vector<uint8_t> out(voxels.size_bytes());
    // An empty span may have a null pointer, which memcpy must not receive even for zero bytes.
    if (!voxels.empty()) std::memcpy(out.data(), voxels.data(), out.size());
    return out;
}

std::vector<uint8_t> VoxelChunk::EncodeMetadataFile(const ChunkTriggerBounds& b) {
    std::vector<uint8_t> out;
    out.reserve(MetadataFileSize);
    // One flag byte followed by six floats makes 1 + 6 * 4 = 25 bytes. ReadMetadataFile reads them
    // at fixed offsets, so the order here and there must change together.
    out.push_back(b.IsVirgin() ? 1 : 0);
    for (float f : {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z})
        WriteFloat(out, f);
    return out;
}

bool VoxelChunk::ReadMetadataFile(std::span<const uint8_t> bytes, bool& virgin, Vector3& minimum,
                                  Vector3& maximum) {
    if (bytes.size() != MetadataFileSize) return false;
    const uint8_t* p = bytes.data();
    // Any non-zero byte counts as virgin, although the encoder writes only 0 or 1.
    virgin = p[0] != 0;
    minimum = {ReadFloat(p + 1), ReadFloat(p + 5), ReadFloat(p + 9)};
    maximum = {ReadFloat(p + 13), ReadFloat(p + 17), ReadFloat(p + 21)};
    return true;
}

bool VoxelChunk::Persist() {
    if (voxelArray.empty()) {
        Debug::LogError("Voxel array should not be null in saving");
        return false;
    }
    const BurrowixSystem& system = *burrowix;
    const std::string voxelPath = system.GetPathVoxelFile(chunkPosition, true);
    const std::string metaPath = system.GetPathVoxelMetadataFile(chunkPosition, true);
    std::string error;
    // The conditions run in order and stop at the first failure, so metadata is written only after
    // the voxel file succeeded. A false result can therefore leave a new voxel file beside the
    // previous metadata. With an empty path nothing is written and the logged error text is empty.
    if (voxelPath.empty() ||
        !engine::File::WriteAllBytes(voxelPath, EncodeVoxelFile(voxelArray), &error) ||
        !engine::File::WriteAllBytes(metaPath, EncodeMetadataFile(bounds), &error)) {
        Debug::LogError(
            fmt::format("Could not save chunk {}: {}", chunkPosition.ToString(), error));
        return false;
    }
    return true;
}

bool VoxelChunk::HasAlteredVoxels() const {
    return std::any_of(voxelArray.begin(), voxelArray.end(), [](const Voxel& v) {
        // Class 1 starts at 0x10000000, and all lower fields together reach at most 0x0FFFFFFF, so
        // painted textures or wetness alone do not count. The search ends at the first match, and
        // an empty array gives false.
        return v.properties >= Voxel::AnyAlterationThreshold;
    });
}
