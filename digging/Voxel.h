#pragma once

#include <cstdint>
#include <type_traits>

namespace Burrowix {

/// One voxel: 8 bytes, the same in memory, in job buffers and in voxel files.
/// `Value` is the height above the generated terrain surface in voxel units
/// (negative: inside the ground). `properties` packs, from bit 0: first texture (5
/// bits), second texture (5), texture blend (6), wetness, puddles, streams and lava
/// weights (3 each), and the alteration class (top 4 bits).
struct Voxel {
    float Value = 0.0f;
    uint32_t properties = 0;

    // Alteration classes (bits 28..31).
    static constexpr uint32_t Unaltered = 0;
    static constexpr uint32_t OnSurface = 1;
    static constexpr uint32_t NearBelowSurface = 2;
    static constexpr uint32_t NearAboveSurface = 3;
    static constexpr uint32_t FarBelowSurface = 4;
    static constexpr uint32_t FarAboveSurface = 5;

    // Thresholds on the whole properties word: the class sits in the top bits, so a
    // class range is one unsigned comparison.
    static constexpr uint32_t AnyAlterationThreshold = 0x10000000u;
    static constexpr uint32_t NearOrFarThreshold = 0x20000000u;
    static constexpr uint32_t FarThreshold = 0x40000000u;

    constexpr Voxel() = default;
    /// properties 0.
    constexpr explicit Voxel(float value) : Value(value) {}
    constexpr Voxel(float value, uint32_t props) : Value(value), properties(props) {}

    uint32_t FirstTextureIndex() const { return Get(0, 5); }
    void SetFirstTextureIndex(uint32_t v) { Set(0, 5, v); }
    uint32_t SecondTextureIndex() const { return Get(5, 5); }
    void SetSecondTextureIndex(uint32_t v) { Set(5, 5, v); }
    uint32_t TextureLerp() const { return Get(10, 6); }
    void SetTextureLerp(uint32_t v) { Set(10, 6, v); }
    uint32_t WetnessWeight() const { return Get(16, 3); }
    void SetWetnessWeight(uint32_t v) { Set(16, 3, v); }
    uint32_t PuddlesWeight() const { return Get(19, 3); }
    void SetPuddlesWeight(uint32_t v) { Set(19, 3, v); }
    uint32_t StreamsWeight() const { return Get(22, 3); }
    void SetStreamsWeight(uint32_t v) { Set(22, 3, v); }
    uint32_t LavaWeight() const { return Get(25, 3); }
    void SetLavaWeight(uint32_t v) { Set(25, 3, v); }
    uint32_t Alteration() const { return Get(28, 4); }
    void SetAlteration(uint32_t v) { Set(28, 4, v); }

    /// 0 = only the first texture, 1 = only the second. Writes clamp to 0..1 (NaN
    /// counts as 1) and truncate, so only exactly 1 stores the maximum.
    float NormalizedTextureLerp() const { return static_cast<float>(TextureLerp()) / 63.0f; }
    void SetNormalizedTextureLerp(float v) { SetTextureLerp(Quantize(v, 63.0f)); }
    float NormalizedWetnessWeight() const { return static_cast<float>(WetnessWeight()) / 7.0f; }
    void SetNormalizedWetnessWeight(float v) { SetWetnessWeight(Quantize(v, 7.0f)); }
    float NormalizedPuddlesWeight() const { return static_cast<float>(PuddlesWeight()) / 7.0f; }
    void SetNormalizedPuddlesWeight(float v) { SetPuddlesWeight(Quantize(v, 7.0f)); }
    float NormalizedStreamsWeight() const { return static_cast<float>(StreamsWeight()) / 7.0f; }
    void SetNormalizedStreamsWeight(float v) { SetStreamsWeight(Quantize(v, 7.0f)); }
    float NormalizedLavaWeight() const { return static_cast<float>(LavaWeight()) / 7.0f; }
    void SetNormalizedLavaWeight(float v) { SetLavaWeight(Quantize(v, 7.0f)); }

    bool IsInside() const { return Value < 0.0f; }
    bool IsAlteredNearBelowSurface() const { return Alteration() == NearBelowSurface; }
    bool IsAlteredNearAboveSurface() const { return Alteration() == NearAboveSurface; }
    bool IsAlteredFarOrNearSurface() const { return Alteration() >= NearBelowSurface; }
    bool IsAlteredFarSurface() const { return Alteration() >= FarBelowSurface; }

    /// Blends a texture in by `intensity` (0..1): a texture already present moves the
    /// blend towards itself; a new one replaces the texture with the smaller share.
    /// Indices 0..27 are terrain layers; 28..31 belong to the paint weights.
    void AddTexture(uint32_t textureIndex, float intensity);
    /// Sets the texture's share to `intensity`, replacing the smaller share when the
    /// texture is new.
    void SetTexture(uint32_t textureIndex, float intensity);

    friend constexpr bool operator==(const Voxel&, const Voxel&) = default;

private:
    uint32_t Get(int shift, int bits) const { return (properties >> shift) & Mask(bits); }
    void Set(int shift, int bits, uint32_t v) {
        properties = (properties & ~(Mask(bits) << shift)) | ((v & Mask(bits)) << shift);
    }
    static constexpr uint32_t Mask(int bits) { return (1u << bits) - 1u; }
    static uint32_t Quantize(float v, float scale);
    void ReplaceSmallerShare(uint32_t textureIndex, float intensity);
};

static_assert(sizeof(Voxel) == 8 && std::is_trivially_copyable_v<Voxel>,
              "voxel arrays are copied as raw memory to job buffers and files");

}  // namespace Burrowix
