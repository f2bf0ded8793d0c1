#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "digging/BurrowixUtils.h"
#include "digging/HeightFeeder.h"
#include "digging/Vector3i.h"
#include "digging/Voxel.h"
#include "engine/math/Vector3.h"

using namespace Burrowix;
using engine::Vector3;

TEST(VoxelTest, IsEightBytesOfValueThenProperties) {
    const Voxel v(-1.5f, 0xA1234567u);
    unsigned char bytes[8];
    std::memcpy(bytes, &v, 8);
    const unsigned char expected[8] = {0x00, 0x00, 0xC0, 0xBF, 0x67, 0x45, 0x23, 0xA1};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 8));
    EXPECT_EQ(Voxel(2.0f).properties, 0u);
}

TEST(VoxelTest, RawFieldsMaskTheirWidthAndLeaveTheOthers) {
    struct Case {
        void (Voxel::*set)(uint32_t);
        uint32_t (Voxel::*get)() const;
        int shift, bits;
    };
    const Case cases[] = {
        {&Voxel::SetFirstTextureIndex, &Voxel::FirstTextureIndex, 0, 5},
        {&Voxel::SetSecondTextureIndex, &Voxel::SecondTextureIndex, 5, 5},
        {&Voxel::SetTextureLerp, &Voxel::TextureLerp, 10, 6},
        {&Voxel::SetWetnessWeight, &Voxel::WetnessWeight, 16, 3},
        {&Voxel::SetPuddlesWeight, &Voxel::PuddlesWeight, 19, 3},
        {&Voxel::SetStreamsWeight, &Voxel::StreamsWeight, 22, 3},
        {&Voxel::SetLavaWeight, &Voxel::LavaWeight, 25, 3},
        {&Voxel::SetAlteration, &Voxel::Alteration, 28, 4},
    };
    for (const Case& c : cases) {
        const uint32_t mask = ((1u << c.bits) - 1u) << c.shift;
        Voxel v(0.0f, 0xFFFFFFFFu);
        (v.*c.set)(0);
        EXPECT_EQ(v.properties, ~mask) << c.shift;
        Voxel w;
        (w.*c.set)(0xFFFFFFFFu);
        EXPECT_EQ(w.properties, mask) << c.shift;
        EXPECT_EQ((w.*c.get)(), (1u << c.bits) - 1u);
    }
    Voxel v;
    v.SetWetnessWeight(9);  // 9 masked to 3 bits
    EXPECT_EQ(v.WetnessWeight(), 1u);
    EXPECT_EQ(v.properties, 1u << 16);
}

TEST(VoxelTest, NormalisedWritesClampAndTruncate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float written;
        uint32_t lerp, weight;
    };
    const Case cases[] = {{0.5f, 31, 3}, {1.7f, 63, 7},   {nan, 63, 7}, {-0.2f, 0, 0},
                          {1.0f, 63, 7}, {0.999f, 62, 6}, {0.0f, 0, 0}};
    for (const Case& c : cases) {
        Voxel v;
        v.SetNormalizedTextureLerp(c.written);
        v.SetNormalizedLavaWeight(c.written);
        EXPECT_EQ(v.TextureLerp(), c.lerp) << c.written;
        EXPECT_EQ(v.LavaWeight(), c.weight) << c.written;
    }
    Voxel v;
    v.SetNormalizedTextureLerp(0.5f);
    EXPECT_FLOAT_EQ(v.NormalizedTextureLerp(), 31.0f / 63.0f);
}

TEST(VoxelTest, AlterationClassesFollowTheTopBits) {
    EXPECT_FALSE(Voxel(0, 0x10000000u).IsAlteredFarOrNearSurface());
    EXPECT_TRUE(Voxel(0, 0x20000000u).IsAlteredFarOrNearSurface());
    EXPECT_FALSE(Voxel(0, 0x20000000u).IsAlteredFarSurface());
    EXPECT_TRUE(Voxel(0, 0x20000000u).IsAlteredNearBelowSurface());
    EXPECT_TRUE(Voxel(0, 0x30000000u).IsAlteredNearAboveSurface());
    EXPECT_TRUE(Voxel(0, 0x40000000u).IsAlteredFarSurface());
    EXPECT_TRUE(Voxel(-0.01f).IsInside());
    EXPECT_FALSE(Voxel(0.0f).IsInside());
}

TEST(VoxelTest, TexturesBlendIntoTheSmallerShare) {
    Voxel v;
    v.SetFirstTextureIndex(2);
    v.SetSecondTextureIndex(3);
    v.SetTextureLerp(32);  // ≈ 0.508: the first texture has the smaller share
    v.AddTexture(7, 0.25f);
    EXPECT_EQ(v.FirstTextureIndex(), 7u);
    EXPECT_EQ(v.SecondTextureIndex(), 3u);
    EXPECT_EQ(v.TextureLerp(), 47u);  // 1 - 0.25

    v.SetFirstTextureIndex(2);
    v.SetTextureLerp(31);  // ≈ 0.492: the second has the smaller share
    v.AddTexture(7, 0.25f);
    EXPECT_EQ(v.FirstTextureIndex(), 2u);
    EXPECT_EQ(v.SecondTextureIndex(), 7u);
    EXPECT_EQ(v.TextureLerp(), 15u);

    v.AddTexture(2, 1.0f);  // towards the first texture, stopping at 0
    EXPECT_EQ(v.TextureLerp(), 0u);
    v.AddTexture(7, 0.5f);
    EXPECT_EQ(v.TextureLerp(), 31u);

    v.SetTexture(2, 0.8f);  // the first texture's share: blend 1 - 0.8
    EXPECT_EQ(v.TextureLerp(), 12u);
    EXPECT_FLOAT_EQ(1.0f - v.NormalizedTextureLerp(), 51.0f / 63.0f);
    v.SetTexture(7, 0.8f);
    EXPECT_EQ(v.TextureLerp(), 50u);
}

TEST(Vector3iTest, ArithmeticTruncatesTowardZero) {
    EXPECT_EQ(Vector3i(-0.7f, 1.9f, 2.5f), Vector3i(0, 1, 2));
    EXPECT_EQ(Vector3i(-2.9, -0.1, 7.99), Vector3i(-2, 0, 7));
    EXPECT_EQ(Vector3i(-5, 7, 9) / 2, Vector3i(-2, 3, 4));
    EXPECT_EQ(Vector3i(1, 2, 3) * 3, Vector3i(3, 6, 9));
    EXPECT_EQ(-Vector3i(1, -2, 3), Vector3i(-1, 2, -3));
    const Vector3 f = Vector3i(1, 2, 3) * 0.5f;
    EXPECT_EQ(f, Vector3(0.5f, 1.0f, 1.5f));
    EXPECT_EQ(Vector3i::DistanceSquared({1, 2, 3}, {4, 6, 3}), 25);
    EXPECT_EQ(Vector3i(1, 2, 3).FlatDistanceSquared({4, 9, 7}), 25);
    EXPECT_FLOAT_EQ(Vector3i::Distance({0, 0, 0}, {3, 4, 0}), 5.0f);
    EXPECT_TRUE(Vector3i(1, 2, 3) < Vector3i(2, 3, 4));
    EXPECT_FALSE(Vector3i(1, 2, 3) < Vector3i(2, 2, 4));  // every axis must hold
    EXPECT_TRUE(Vector3i(1, 2, 3) <= Vector3i(1, 2, 3));
    EXPECT_TRUE(Vector3i(3, -1, 2).IsInCubeArea({1, 1, 1}, 2));
    EXPECT_FALSE(Vector3i(4, 1, 1).IsInCubeArea({1, 1, 1}, 2));
    EXPECT_TRUE(Vector3i::AreNeighbours({1, 1, 1}, {1, 1, 1}));
    EXPECT_FALSE(Vector3i::AreNeighbours({0, 0, 0}, {2, 0, 0}));
    EXPECT_TRUE(Vector3i::AreNeighbours({0, 0, 0}, {-1, 1, -1}));
}

TEST(Vector3iTest, HashTextAndIndexer) {
    EXPECT_EQ(Vector3i(5, 3, -9).GetHashCode(), 5 ^ (3 << 2) ^ (-9 >> 2));
    EXPECT_EQ(Vector3i(5, 3, -9).GetHashCode(), 5 ^ 12 ^ -3);
    EXPECT_EQ(Vector3iComparer::GetHashCode({5, 3, -9}), Vector3i(5, 3, -9).GetHashCode());
    EXPECT_EQ(Vector2i(5, -3).GetHashCode(), 5 ^ -12);
    EXPECT_EQ(Vector3i(1, -2, 3).ToString(), "Vector3i(1 -2 3)");
    EXPECT_EQ(Vector2i(-4, 0).ToString(), "Vector2i(-4 0)");

    Vector3i v(1, 2, 3);
    v[1] = 7;
    EXPECT_EQ(v[1], 7);
    try {
        v[3] = 0;
        FAIL() << "index 3 accepted";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "There is no value at 3 index.");
    }
    EXPECT_THROW((void)std::as_const(v)[-1], std::out_of_range);
}

TEST(Vector3iTest, DirectionTablesKeepTheirOrder) {
    EXPECT_EQ(Vector3i::directions[0], Vector3i::left);
    EXPECT_EQ(Vector3i::directions[5], Vector3i::up);
    EXPECT_EQ(Vector3i::allDirections[6], Vector3i::forward_right);
    EXPECT_EQ(Vector3i::allDirections[17], Vector3i::down_left);
    EXPECT_EQ(Vector3i::allDirections[18], Vector3i::forward_right_up);
    EXPECT_EQ(Vector3i::allDirections[25], Vector3i::back_left_down);
    EXPECT_EQ(Vector3i::allDirectionsOrdered[0], Vector3i::forward_right_up);
    EXPECT_EQ(Vector3i::allDirectionsOrdered[8], Vector3i::forward_right);
    EXPECT_EQ(Vector3i::allDirectionsOrdered[20], Vector3i::left);
    EXPECT_EQ(Vector3i::planeDirections[7], Vector3i::back_left);
    EXPECT_EQ(Vector3i::planeDirectionsStraightDown[2], Vector3i::back_down);
    // Every neighbour exactly once, each the sum of its named parts.
    for (size_t i = 0; i < 26; ++i) {
        const Vector3i d = Vector3i::allDirections[i];
        EXPECT_EQ(Vector3i::IndexOfDirection(d), static_cast<int>(i));
        EXPECT_NE(d, Vector3i::zero);
        EXPECT_TRUE(Vector3i::AreNeighbours(Vector3i::zero, d));
    }
    EXPECT_EQ(Vector3i::IndexOfDirection(Vector3i::two), -1);
    EXPECT_EQ(Vector3i::back_right_down, Vector3i::back + Vector3i::right + Vector3i::down);
}

TEST(BurrowixUtilsTest, ComparisonsAndInterpolation) {
    EXPECT_FALSE(Utils::Approximately(Vector3(1, 2, 3), Vector3(1, 2, 3.00002f)));
    EXPECT_TRUE(Utils::Approximately(Vector3(1, 2, 3), Vector3(1, 2, 3.000005f)));
    EXPECT_TRUE(Utils::Approximately(glm::vec3(0.5f), glm::vec3(0.5f)));
    EXPECT_FALSE(Utils::Approximately(engine::Color(0, 0, 0, 1), engine::Color(0, 0, 0, 0.9f)));
    EXPECT_EQ(Utils::Normalize({1e-7f, 0, 0}), Vector3::zero);
    EXPECT_EQ(Utils::Normalize({0, 3, 4}), Vector3(0, 0.6f, 0.8f));
    EXPECT_TRUE(Utils::AreColinear({0, 0, 0}, {1, 1, 1}, {2, 2, 2}));
    EXPECT_FALSE(Utils::AreColinear({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_EQ(Utils::Cross({1, 0, 0}, {0, 1, 0}), Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(Utils::BilinearInterpolate(1, 2, 3, 4, 0.5f, 0.5f), 2.5f);
    EXPECT_FLOAT_EQ(Utils::BilinearInterpolate(1, 2, 3, 4, 0, 1), 2.0f);
    EXPECT_EQ(Utils::TriangleInterpolate({0, 0}, {4, 0}, {0, 4}, {1, 1}),
              Vector3(0.5f, 0.25f, 0.25f));
    EXPECT_EQ(Utils::TriangleInterpolate({0, 0}, {1, 1}, {2, 2}, {1, 0}), Vector3(-1, -1, -1));
    EXPECT_EQ(Utils::Min({3, 1}, {0, 5}, {2, -2}), Vector2i(0, -2));
    EXPECT_EQ(Utils::Max({3, 1}, {0, 5}, {2, -2}), Vector2i(3, 5));
}

TEST(LoadTypeTest, EqualityHashAndText) {
    EXPECT_EQ(LoadType({true, false, false}), LoadType::Minimal_and_LoadVoxels);
    EXPECT_EQ(LoadType({true, false, false}).GetHashCode(),
              LoadType::Minimal_and_LoadVoxels.GetHashCode());
    EXPECT_NE(LoadType::Minimal, LoadType::Minimal_and_LoadVoxels);
    EXPECT_EQ(
        LoadType::Minimal_and_LoadVoxels_and_SyncVoxelsWithTerrain_and_RebuildMeshes.GetHashCode(),
        ((1 * 397) ^ 1) * 397 ^ 1);
    EXPECT_EQ(LoadType::Minimal_and_LoadVoxels_and_RebuildMeshes.ToString(),
              "LoadType(loadVoxels=True, rebuildMeshes=True, syncVoxelsWithTerrain=False)");
}
