#pragma once

#include <cstdint>
#include <vector>

#include "digging/Vector3i.h"

namespace Burrowix {

/// What a brush does to the voxels it reaches.
enum class ActionType : int32_t {
    Dig = 0,
    Add = 1,
    Paint = 2,
    Reset = 3,
    Smooth = 4,
    BETA_Sharpen = 5
};

/// The shape of a brush.
enum class BrushType : int32_t { Sphere = 0, HalfSphere = 1, RoundedCube = 2, Stalagmite = 3 };

/// Which texture-coordinate and colour layout the chunk meshes carry.
enum class TerrainMaterialType : int32_t {
    Standard = 0,
    RenderPipelineA = 1,
    RenderPipelineB = 2,
    RenderPipelineC = 3,
    TerrainShaderA = 4,
    TerrainShaderB = 5,
};

/// One saved version of an edited terrain's chunks. Belongs to the editing history;
/// the game never makes one.
struct VersionInfo {
    int64_t Version = 0;
    std::vector<Vector3i> AliveChunks;
};

}  // namespace Burrowix
