#pragma once

#include <cstdint>

#include "digging/DiggingTypes.h"
#include "digging/Vector3i.h"
#include "digging/Voxel.h"
#include "engine/jobs/NativeArray.h"
#include "engine/math/Vector3.h"

namespace Burrowix {

/// One brush operation (dig, add, paint or reset) over every voxel of a chunk, run as
/// a parallel job. Each index reads and writes only its own voxel; the per-column hole
/// counters are shared and only ever incremented atomically.
struct VoxelModificationJob {
    /// A brush's distances at one point: depth is positive inside the brush (world
    /// units); flat is positive while the point's column is within the margin of the
    /// brush's vertical axis.
    struct Distances {
        float depth = 0;
        float flat = 0;
    };

    int32_t SizeVox = 0;
    int32_t SizeVox2 = 0;
    int32_t SizeOfMesh = 0;
    BrushType Brush = BrushType::Sphere;
    ActionType Action = ActionType::Dig;
    engine::Vector3 HeightmapScale;
    /// Relative to the chunk's origin.
    engine::Vector3 Center;
    float ConeHeight = 0;
    bool UpsideDown = false;
    float Radius = 0;
    /// Radius plus the largest component of the system's cut margin.
    float RadiusWithMargin = 0;
    float Intensity = 0;
    bool IsTargetIntensity = false;
    int32_t ChunkAltitude = 0;
    uint32_t TextureIndex = 0;
    /// Hole cells per voxel column along x and z, at least 1 each.
    Vector2i CutSize;
    /// SizeVox² terrain heights, index x·SizeVox + z.
    engine::NativeArray<float> Heights;
    engine::NativeArray<float> VerticalNormals;
    /// Read and written in place.
    engine::NativeArray<Voxel> Voxels;
    /// SizeOfMesh² counters, index z·SizeOfMesh + x.
    engine::NativeArray<int32_t> Holes;
    double coneAngle = 0;
    float upsideDownSign = 1;

    /// Derives the cone's half-angle and the upside-down sign; once, after the fields.
    void PostConstruct();
    void Execute(int index) const;

    Distances ComputeSphereDistances(const engine::Vector3& p) const;
    Distances ComputeHalfSphereDistances(const engine::Vector3& p) const;
    Distances ComputeCubeDistances(const engine::Vector3& p) const;
    Distances ComputeConeDistances(const engine::Vector3& p) const;
    Voxel ApplyDigAdd(int index, bool dig, Distances distances, float intensityWeight) const;
    Voxel ApplyPaint(int index, float distance) const;
    Voxel ApplyResetBrush(int index, int xi, int zi, const engine::Vector3& p) const;

    /// A sphere brush of `radius` at `center`, its margin column `radiusWithMargin` wide.
    static Distances SphereDistances(const engine::Vector3& p, const engine::Vector3& center,
                                     float radius, float radiusWithMargin);
    /// The class a changed voxel settles in, near or far and below or above, from t,
    /// its height above the generated surface, and the ground's vertical normal.
    static Voxel Reclassify(Voxel v, float t, float verticalNormal);
    /// Counts the hole cells around column (x, z) when the voxel lies near the surface.
    static void CountHoles(const engine::NativeArray<int32_t>& holes, const Voxel& v, int x, int z,
                           Vector2i cutSize, int sizeOfMesh);
};

}  // namespace Burrowix
