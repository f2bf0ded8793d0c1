/*
 * Pins down the bytes of the voxel, metadata and hole map files, then follows chunks through
 * generating, saving and loading. The format tests call the encoders and decoders directly with
 * hand-written bytes. The VoxelChunkTest cases go through the system: files placed in a folder
 * before Start are read by it, chunks made from the terrain wait in chunksToPersist, and
 * PersistAtRuntime writes them out. The last cases cover how stored voxels follow a changed
 * terrain and which part of the alphamap a chunk copies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "digging/Chunk.h"
#include "digging/TerrainCutter.h"
#include "digging/VoxelChunk.h"
#include "digging/tests/DiggingFixture.h"
#include "engine/io/File.h"

using namespace Burrowix;
using digging_test::DiggingFixture;
using engine::File;
using engine::Vector3;

namespace {

using Bytes = std::vector<uint8_t>;

// Two voxels per edge: 8 voxels, x slowest, z fastest. Voxel i holds the value i - 0.5
// and the properties 0x30000000 + i (class 3, first texture i).
std::vector<Voxel> SmallVoxels() {
    std::vector<Voxel> voxels;
    for (int i = 0; i < 8; ++i)
        voxels.emplace_back(static_cast<float>(i) - 0.5f, 0x30000000u + i);
    return voxels;
}

// The same, as hand-written file bytes: float then uint32, both little-endian.
Bytes SmallVoxelFile() {
    // Written out by hand so that reader and writer are each checked against a fixed layout, not
    // just against each other. The first entry is 0xBF000000, which is -0.5, and the last
    // 0x40D00000, which is 6.5.
    const uint8_t values[8][4] = {{0x00, 0x00, 0x00, 0xBF}, {0x00, 0x00, 0x00, 0x3F},
                                  {0x00, 0x00, 0xC0, 0x3F}, {0x00, 0x00, 0x20, 0x40},
                                  {0x00, 0x00, 0x60, 0x40}, {0x00, 0x00, 0x90, 0x40},
                                  {0x00, 0x00, 0xB0, 0x40}, {0x00, 0x00, 0xD0, 0x40}};
    Bytes bytes;
    for (int i = 0; i < 8; ++i) {
        bytes.insert(bytes.end(), values[i], values[i] + 4);
        // The low byte comes first, so 0x30000000 + i is stored as i, 0, 0, 0x30. With the float
        // before it, a voxel takes 8 bytes and the file 64.
        bytes.insert(bytes.end(), {static_cast<uint8_t>(i), 0x00, 0x00, 0x30});
    }
    return bytes;
}

// Not virgin, minimum (1, 2, 3), maximum (4, 5, 6.5).
const Bytes kMetadata = {0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40,
                         0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00,
                         0x00, 0xA0, 0x40, 0x00, 0x00, 0xD0, 0x40};

}  // namespace

TEST(VoxelFileFormatTest, VoxelFileIsTheRawArray) {
    std::vector<Voxel> read;
    // The edge length is passed in because the file has no header; 2 * 2 * 2 voxels of 8 bytes
    // must match its size exactly.
    ASSERT_TRUE(VoxelChunk::ReadVoxelFile(2, SmallVoxelFile(), read));
    EXPECT_EQ(read, SmallVoxels());
    EXPECT_EQ(VoxelChunk::EncodeVoxelFile(SmallVoxels()), SmallVoxelFile());

    // Any other length is refused and leaves the array alone (no zero-filled array).
    for (size_t length : {0u, 7u, 63u, 65u, 72u, 128u}) {
        Bytes bytes = SmallVoxelFile();
        // Covers an empty file, one byte too few or too many, one whole voxel too many (72) and
        // twice the size (128).
        bytes.resize(length, 0x11);
        std::vector<Voxel> untouched;
        EXPECT_FALSE(VoxelChunk::ReadVoxelFile(2, bytes, untouched)) << length;
        EXPECT_TRUE(untouched.empty()) << length;
    }
    // So is a value the game never writes.
    for (float value : {std::nanf(""), INFINITY, -INFINITY}) {
        Bytes bytes = SmallVoxelFile();
        // Overwrites only the float of voxel 3, at bytes 24 to 27. The length stays right, so the
        // refusal must come from looking at the value.
        std::memcpy(bytes.data() + 3 * sizeof(Voxel), &value, sizeof value);
        std::vector<Voxel> untouched;
        EXPECT_FALSE(VoxelChunk::ReadVoxelFile(2, bytes, untouched)) << value;
        EXPECT_TRUE(untouched.empty()) << value;
    }
}

TEST(VoxelFileFormatTest, MetadataIsFlagThenSixFloats) {
    // Starts as true so that the false expected below must have been read from the file.
    bool virgin = true;
    Vector3 minimum, maximum;
    ASSERT_TRUE(VoxelChunk::ReadMetadataFile(kMetadata, virgin, minimum, maximum));
    EXPECT_FALSE(virgin);
    EXPECT_EQ(minimum, Vector3(1, 2, 3));
    EXPECT_EQ(maximum, Vector3(4, 5, 6.5f));
    const ChunkTriggerBounds bounds(virgin, minimum, maximum, {1, 1, 1}, 32);
    // 25 bytes: one for the flag and 4 for each of the six floats, minimum corner first.
    EXPECT_EQ(VoxelChunk::EncodeMetadataFile(bounds), kMetadata);

    // A virgin record keeps its stored corners.
    Bytes virginBytes = kMetadata;
    // Only the flag byte differs; the corners are written even though the bounds count as virgin.
    virginBytes[0] = 1;
    const ChunkTriggerBounds fresh(true, minimum, maximum, {1, 1, 1}, 32);
    EXPECT_EQ(VoxelChunk::EncodeMetadataFile(fresh), virginBytes);

    // Nothing, and one byte either side of the 25 that are accepted.
    for (size_t length : {0u, 24u, 26u}) {
        Bytes bytes = kMetadata;
        bytes.resize(length);
        EXPECT_FALSE(VoxelChunk::ReadMetadataFile(bytes, virgin, minimum, maximum)) << length;
    }
}

TEST(VoxelFileFormatTest, HoleMapIsOneByteACellColumnMajor) {
    // 3 × 3 cells, all surface but column 2 row 0 and column 0 row 1.
    const Bytes file = {1, 0, 1, 1, 1, 1, 0, 1, 1};
    // The file runs through x slowest, while the array is indexed (z, x). Byte 6 is 2 * 3 + 0, so
    // column 2, row 0 becomes holes(0, 2), and byte 1 becomes holes(1, 0).
    const auto holes = TerrainCutter20193::DecodeHoleMap(file, 3);
    ASSERT_TRUE(holes);
    EXPECT_FALSE((*holes)(0, 2));
    EXPECT_FALSE((*holes)(1, 0));
    EXPECT_TRUE((*holes)(0, 1));
    EXPECT_EQ(TerrainCutter20193::EncodeHoleMap(*holes), file);
    // Any non-zero byte reads as surface.
    EXPECT_TRUE((*TerrainCutter20193::DecodeHoleMap(Bytes{7, 0, 1, 1}, 2))(0, 0));
    // Three cells per side need exactly 9 bytes; 8 and 10 both give no map.
    EXPECT_FALSE(TerrainCutter20193::DecodeHoleMap(Bytes(8, 1), 3));
    EXPECT_FALSE(TerrainCutter20193::DecodeHoleMap(Bytes(10, 1), 3));
}

class VoxelChunkTest : public DiggingFixture {
protected:
    /// The path of a chunk's file in a folder.
    static std::string FileOf(const std::string& folder, const Vector3i& p, const char* extension) {
        return folder + "/" + Chunk::GetName(p) + "." + extension;
    }
    /// A full chunk file whose every voxel holds `value`.
    Bytes UniformVoxelFile(float value) const {
        // The edge length comes from the master's settings, since a file of any other size would
        // be refused on load.
        const int n = master->SizeVox();
        return VoxelChunk::EncodeVoxelFile(
            std::vector<Voxel>(static_cast<size_t>(n) * n * n, Voxel(value)));
    }
    // True while the store is still queued for writing, so it turns false once a save has gone
    // through. Stores are compared by address, not by content.
    bool Persisted(const VoxelChunk* store) const {
        for (const auto& ref : system->chunksToPersist)
            if (ref.get() == store) return true;
        return false;
    }
};

TEST_F(VoxelChunkTest, AChunkWithoutFilesIsGeneratedAndWaitsToBePersisted) {
    MakeTerrain();
    Start();
    Chunk* chunk = nullptr;
    // False does not mean failure here: the chunk was not there before, and the pointer is set all
    // the same.
    EXPECT_FALSE(system->GetOrCreateChunk({1, -1, 2}, chunk));
    const VoxelChunk* store = chunk->GetVoxelChunk();
    ASSERT_TRUE(store && store->IsLoaded());
    // Chunks stand 32 voxels apart but hold 34 per edge, so neighbours overlap by two layers.
    EXPECT_EQ(store->voxelPosition, Vector3i(32, -32, 64));
    const int n = store->sizeVox;
    for (const auto& [x, y, z] :
         {std::array{0, 0, 0}, std::array{33, 33, 33}, std::array{5, 20, 7}}) {
        const Voxel& v = store->voxelArray[static_cast<size_t>(x * n * n + y * n + z)];
        // A generated value is the voxel's altitude minus the terrain height in its column, thus
        // negative below ground. For y = 20 in this chunk the altitude is -12.
        EXPECT_FLOAT_EQ(v.Value, static_cast<float>(-32 + y) - HeightAt(32 + x, 64 + z));
        EXPECT_EQ(v.properties, 0u);
    }
    EXPECT_TRUE(Persisted(store));
    EXPECT_FALSE(store->HasAlteredVoxels());
}

TEST_F(VoxelChunkTest, PersistThenReloadRestoresVoxelsAndBounds) {
    MakeTerrain();
    Start();
    Chunk* chunk = nullptr;
    system->GetOrCreateChunk({2, 0, 1}, chunk);
    VoxelChunk* store = chunk->GetVoxelChunk();
    // Index 100 is x 0, y 2, z 32, as 2 * 34 + 32 = 100. The properties give class 2 and first
    // texture 5, which makes the voxel an altered one.
    store->voxelArray[100] = Voxel(3.25f, 0x20000005u);
    // The first point added to virgin bounds becomes the minimum, and the maximum lies one unit
    // further on each axis: (4, 5, 6) to (5, 6, 7), as the metadata bytes below show.
    store->bounds.ExtendIfNeeded({4, 5, 6});
    ASSERT_TRUE(system->PersistAtRuntime());
    EXPECT_TRUE(system->chunksToPersist.empty());

    const std::string folder = PersistentFolder();
    const auto voxels = File::ReadAllBytes(FileOf(folder, {2, 0, 1}, "vox3"));
    const auto meta = File::ReadAllBytes(FileOf(folder, {2, 0, 1}, "vom"));
    ASSERT_TRUE(voxels && meta);
    // 34 * 34 * 34 = 39304 voxels of 8 bytes each.
    EXPECT_EQ(voxels->size(), 314432u);
    EXPECT_EQ(*voxels, VoxelChunk::EncodeVoxelFile(store->voxelArray));
    EXPECT_EQ(*meta,
              (Bytes{0x00, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0xC0, 0x40,
                     0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0xC0, 0x40, 0x00, 0x00, 0xE0, 0x40}));
    // The hole map is saved along with the voxels even though nothing was cut.
    EXPECT_TRUE(File::Exists(folder + "/TransparencyMap.asset"));

    // A new start finds the chunk in the persistent folder.
    Restart();
    MakeTerrain();
    Start();
    // GetChunk is used because GetOrCreateChunk would generate a missing chunk and hide a failed
    // load.
    ASSERT_TRUE(system->GetChunk({2, 0, 1}, chunk));
    EXPECT_EQ(system->chunks.size(), 1u);
    // Fetched again, since the earlier pointer belongs to the system from before the restart.
    store = chunk->GetVoxelChunk();
    EXPECT_EQ(store->voxelArray[100], Voxel(3.25f, 0x20000005u));
    EXPECT_FALSE(store->bounds.IsVirgin());
    EXPECT_EQ(store->bounds.Min(), Vector3(4, 5, 6));
    EXPECT_TRUE(store->HasAlteredVoxels());
    EXPECT_FALSE(Persisted(store));  // read from a file, nothing new to write
}

TEST_F(VoxelChunkTest, PersistentFilesShadowPackagedOnes) {
    MakeTerrain();
    const std::string persistentFolder = PersistentFolder(), packagedFolder = PackagedFolder();
    // Chunk (1, 0, 1): voxels in both folders, metadata only in the packaged one.
    ASSERT_TRUE(
        File::WriteAllBytes(FileOf(packagedFolder, {1, 0, 1}, "vox3"), UniformVoxelFile(-7)));
    ASSERT_TRUE(File::WriteAllBytes(FileOf(packagedFolder, {1, 0, 1}, "vom"), kMetadata));
    ASSERT_TRUE(
        File::WriteAllBytes(FileOf(persistentFolder, {1, 0, 1}, "vox3"), UniformVoxelFile(9)));
    // Chunk (2, 0, 2): packaged only, with its metadata.
    ASSERT_TRUE(
        File::WriteAllBytes(FileOf(packagedFolder, {2, 0, 2}, "vox3"), UniformVoxelFile(-3)));
    ASSERT_TRUE(File::WriteAllBytes(FileOf(packagedFolder, {2, 0, 2}, "vom"), kMetadata));
    // The packaged chunks are found through this list, so it has to be filled before Start, just
    // like the folders.
    system->chunksInStreamingAssets = {{1, 0, 1}, {2, 0, 2}};

    engine::LogCapture log;
    Start();
    EXPECT_EQ(system->chunks.size(), 2u);
    Chunk* chunk = nullptr;
    ASSERT_TRUE(system->GetChunk({1, 0, 1}, chunk));
    // The persistent 9 wins over the packaged -7.
    EXPECT_EQ(chunk->GetVoxelChunk()->voxelArray[0].Value, 9.0f);
    EXPECT_TRUE(log.Contains("Could not read metadata file of chunk Vector3i(1 0 1)"));
    // The packaged metadata is not borrowed for voxels that came from the persistent folder; the
    // bounds stay virgin and a message is logged.
    EXPECT_TRUE(chunk->GetVoxelChunk()->bounds.IsVirgin());
    ASSERT_TRUE(system->GetChunk({2, 0, 2}, chunk));
    EXPECT_EQ(chunk->GetVoxelChunk()->voxelArray[0].Value, -3.0f);
    EXPECT_EQ(chunk->GetVoxelChunk()->bounds.Max(), Vector3(4, 5, 6.5f));
    // The count is the length of the list, so it includes the chunk whose persistent file was used
    // instead.
    EXPECT_TRUE(log.Contains("Burrowix will now load 2 chunks from StreamingAssets folder"));
    EXPECT_TRUE(system->chunksToPersist.empty());
}

TEST_F(VoxelChunkTest, ADamagedVoxelFileIsRegeneratedAndReplaced) {
    Bytes truncated = UniformVoxelFile(5);
    // Drops exactly one voxel, so the file still holds whole voxels and only the total of 314432
    // bytes gives it away.
    truncated.resize(truncated.size() - 8);
    Bytes notFinite = UniformVoxelFile(5);
    const float nan = std::nanf("");
    // The length is right this time, and a single value deep in the file is not a number.
    std::memcpy(notFinite.data() + 77 * sizeof(Voxel), &nan, sizeof nan);
    const struct {
        Bytes file;
        const char* message;
    } cases[] = {{truncated, "has 314424 bytes instead of 314432"},
                 {notFinite, "holds values that are not finite numbers"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Restart();
        MakeTerrain();
        const std::string path = FileOf(PersistentFolder(), {0, 0, 0}, "vox3");
        // Persistent files outlive a restart, so the second pass finds the file repaired by the
        // first and must damage it anew.
        ASSERT_TRUE(File::WriteAllBytes(path, c.file));

        engine::LogCapture log;
        Start();
        EXPECT_TRUE(log.Contains(c.message));
        Chunk* chunk = nullptr;
        ASSERT_TRUE(system->GetChunk({0, 0, 0}, chunk));
        const VoxelChunk* store = chunk->GetVoxelChunk();
        // Voxel 0 lies at altitude 0, so a generated value is minus the terrain height, whereas
        // the damaged files hold 5 there.
        EXPECT_FLOAT_EQ(store->voxelArray[0].Value, -HeightAt(0, 0));  // from the terrain
        EXPECT_TRUE(Persisted(store));

        // Being queued is what gets the damaged file replaced on the next save.
        ASSERT_TRUE(system->PersistAtRuntime());
        EXPECT_EQ(*File::ReadAllBytes(path), VoxelChunk::EncodeVoxelFile(store->voxelArray));
    }
}

TEST_F(VoxelChunkTest, PersistWithoutVoxelsWritesNothing) {
    MakeTerrain();
    Start();
    Chunk* chunk = nullptr;
    system->GetOrCreateChunk({0, 0, 0}, chunk);
    VoxelChunk* store = chunk->GetVoxelChunk();
    // The new chunk is already queued for writing, so the save reaches it and finds no voxels.
    store->voxelArray.clear();
    engine::LogCapture log;
    EXPECT_FALSE(system->PersistAtRuntime());
    EXPECT_TRUE(log.Contains("Voxel array should not be null in saving"));
    EXPECT_FALSE(File::Exists(FileOf(PersistentFolder(), {0, 0, 0}, "vox3")));
    EXPECT_FALSE(system->chunksToPersist.empty());  // kept for the next try
}

TEST_F(VoxelChunkTest, RefreshFollowsTheTerrainOnlyWhereUnaltered) {
    MakeTerrain();
    Start();
    Chunk* chunk = nullptr;
    system->GetOrCreateChunk({0, 0, 0}, chunk);
    VoxelChunk* store = chunk->GetVoxelChunk();
    const int n = store->sizeVox;
    // The voxel at height y in column x 3, z 4, the same column whose terrain height is changed
    // below.
    auto at = [&](int y) -> Voxel& {
        return store->voxelArray[static_cast<size_t>(3 * n * n + y * n + 4)];
    };
    at(10).SetAlteration(Voxel::OnSurface);
    at(11).SetAlteration(Voxel::NearBelowSurface);
    at(12).SetAlteration(Voxel::FarAboveSurface);
    // Copied before the terrain moves, because at() returns references into the live array. Voxel
    // 9 keeps its unaltered class.
    const float before[] = {at(9).Value, at(10).Value, at(11).Value, at(12).Value};
    EXPECT_TRUE(store->HasAlteredVoxels());

    // Raises the ground by two units; the division by 100 turns world height into the normalized
    // height the terrain stores.
    data->SetHeights(3, 4, engine::Array2D<float>(1, 1, (HeightAt(3, 4) + 2.0f) / 100.0f));
    chunk->LoadVoxels(true);
    // Value is altitude minus ground height, so ground raised by 2 lowers it by 2. OnSurface
    // voxels follow the terrain like unaltered ones, while the two higher classes keep their
    // values exactly.
    EXPECT_NEAR(at(9).Value, before[0] - 2.0f, 1e-4f);
    EXPECT_NEAR(at(10).Value, before[1] - 2.0f, 1e-4f);
    EXPECT_EQ(at(11).Value, before[2]);
    EXPECT_EQ(at(12).Value, before[3]);
}

TEST_F(VoxelChunkTest, AlphamapWindowIsClampedAtTheTerrainEdges) {
    MakeTerrain(129, 128.0f);
    data->SetTerrainLayers({engine::TerrainLayer{}, engine::TerrainLayer{}});
    data->SetAlphamapResolution(64);  // half a texel per world unit
    engine::Array3D<float> maps(64, 64, 2);
    // Each texel of layer 1 gets a value that tells x from z: texel (50, 40) holds 0.504, while a
    // swapped read would give 0.405.
    for (int z = 0; z < 64; ++z)
        for (int x = 0; x < 64; ++x)
            maps(z, x, 1) = static_cast<float>(x * 100 + z) / 10000.0f;
    data->SetAlphamaps(0, 0, maps);
    Start();
    Chunk* chunk = nullptr;
    system->GetOrCreateChunk({0, 0, 0}, chunk);
    const VoxelChunk* first = chunk->GetVoxelChunk();
    // 32 units = 16 texels; one below (clamped to 0), three above.
    EXPECT_EQ(first->alphamapArrayOrigin, Vector2i(0, 0));
    EXPECT_EQ(first->alphamapArraySize, Vector3i(19, 19, 2));
    system->GetOrCreateChunk({3, 0, 2}, chunk);
    const VoxelChunk* last = chunk->GetVoxelChunk();
    // The chunk starts at units 96 and 64, which are texels 48 and 32, less one each. In x the
    // window would end at 48 + 16 + 3 = 67 but is cut at 64, leaving 64 - 47 = 17 columns; in z it
    // ends at 51, inside the map, leaving all 20 rows.
    EXPECT_EQ(last->alphamapArrayOrigin, Vector2i(47, 31));
    EXPECT_EQ(last->alphamapArraySize, Vector3i(17, 20, 2));
    // Column x, row z, layer k at ((x - from.x)·height + (z - from.y))·layers + k.
    const size_t index = (static_cast<size_t>(50 - 47) * 20 + (40 - 31)) * 2 + 1;
    EXPECT_FLOAT_EQ(last->alphamapArray[index], (50 * 100 + 40) / 10000.0f);
}
