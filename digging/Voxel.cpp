/*
 * Maintains a voxel's two-texture blend: a texture already in a slot moves the blend, and a third
 * one takes over the slot with the smaller share.
 */
#include "digging/Voxel.h"

#include <cmath>

namespace Burrowix {

uint32_t Voxel::Quantize(float v, float scale) {
    if (v > 1.0f || std::isnan(v)) v = 1.0f;
    v = v < 0.0f ? 0.0f : v * scale;
    // Truncates: 0.5 at scale 63 is 31.5, stored as 31.
    return static_cast<uint32_t>(v);
}

void Voxel::ReplaceSmallerShare(uint32_t textureIndex, float intensity) {
    // The blend is the second texture's share, so a new first texture stores the complement:
    // intensity 0.25 becomes 0.75.
    if (NormalizedTextureLerp() < 0.5f) {
        SetSecondTextureIndex(textureIndex);
        SetNormalizedTextureLerp(intensity);
    } else {
        SetFirstTextureIndex(textureIndex);
        SetNormalizedTextureLerp(1.0f - intensity);
    }
}

void Voxel::AddTexture(uint32_t textureIndex, float intensity) {
    const float t = NormalizedTextureLerp();
    if (textureIndex == FirstTextureIndex())
        SetNormalizedTextureLerp(t - intensity);
    else if (textureIndex == SecondTextureIndex())
        SetNormalizedTextureLerp(t + intensity);
    else
        ReplaceSmallerShare(textureIndex, intensity);
}

void Voxel::SetTexture(uint32_t textureIndex, float intensity) {
    if (textureIndex == FirstTextureIndex())
        SetNormalizedTextureLerp(1.0f - intensity);
    else if (textureIndex == SecondTextureIndex())
        SetNormalizedTextureLerp(intensity);
    else
        ReplaceSmallerShare(textureIndex, intensity);
}

}  // namespace Burrowix
