#include "digging/VoxelModificationJob.h"

#include <algorithm>
#include <cmath>

#include "digging/NativeCollectionsUtils.h"

namespace Burrowix {

using engine::Vector3;

void VoxelModificationJob::PostConstruct() {
    coneAngle = ConeHeight > 0.1f ? std::atan(static_cast<double>(Radius) / ConeHeight) : 0.0;
    upsideDownSign = UpsideDown ? -1.0f : 1.0f;
}

VoxelModificationJob::Distances VoxelModificationJob::SphereDistances(const Vector3& p,
                                                                      const Vector3& center,
                                                                      float radius,
                                                                      float radiusWithMargin) {
    const Vector3 d = p - center;
    return {radius - d.magnitude(), radiusWithMargin - std::sqrt(d.x * d.x + d.z * d.z)};
}

VoxelModificationJob::Distances VoxelModificationJob::ComputeSphereDistances(
    const Vector3& p) const {
    return SphereDistances(p, Center, Radius, RadiusWithMargin);
}

VoxelModificationJob::Distances VoxelModificationJob::ComputeHalfSphereDistances(
    const Vector3& p) const {
    Distances sphere = ComputeSphereDistances(p);
    sphere.depth = std::min(sphere.depth, p.y - Center.y);
    return sphere;
}

VoxelModificationJob::Distances VoxelModificationJob::ComputeCubeDistances(const Vector3& p) const {
    const Vector3 d = p - Center;
    return {std::min({Radius - std::fabs(d.x), Radius - std::fabs(d.y), Radius - std::fabs(d.z)}),
            std::min(RadiusWithMargin - std::fabs(d.x), RadiusWithMargin - std::fabs(d.z))};
}

VoxelModificationJob::Distances VoxelModificationJob::ComputeConeDistances(const Vector3& p) const {
    const float s = upsideDownSign;
    const Vector3 apex = Center + Vector3(0, s * 0.95f * ConeHeight, 0);
    const Vector3 q = p - apex;
    const double length = q.magnitude();
    const double rho = std::sqrt(static_cast<double>(q.x) * q.x + static_cast<double>(q.z) * q.z);
    // At the apex itself the angle is undefined: count it as on the axis.
    const double alpha = length > 0 ? std::asin(std::min(1.0, rho / length)) : 0.0;
    const double off = alpha - coneAngle;
    const double sign = off > 0 ? 1.0 : off < 0 ? -1.0 : 0.0;
    const double mantle = -length * std::sin(std::fabs(off)) * sign;
    const double depth = std::min(
        {mantle, static_cast<double>(ConeHeight + s * q.y), static_cast<double>(-(s * q.y))});
    return {static_cast<float>(depth), RadiusWithMargin - static_cast<float>(rho)};
}

Voxel VoxelModificationJob::ApplyDigAdd(int index, bool dig, Distances distances,
                                        float intensityWeight) const {
    Voxel v = Voxels[index];
    const float k = distances.depth * (Intensity * intensityWeight);
    v.Value = dig ? std::max(v.Value, v.Value + k) : std::min(v.Value, v.Value - k);
    if (distances.depth >= 0) {
        v.SetAlteration(Voxel::FarAboveSurface);
        v.AddTexture(TextureIndex, 1.0f);
    } else if (distances.flat > 0 && v.Alteration() == Voxel::Unaltered) {
        v.SetAlteration(Voxel::OnSurface);
    }
    return v;
}

Voxel VoxelModificationJob::ApplyPaint(int index, float distance) const {
    Voxel v = Voxels[index];
    if (distance < 0) return v;
    const float base = [&] {
        if (IsTargetIntensity) return 0.0f;
        switch (TextureIndex) {
            case 28:
                return v.NormalizedWetnessWeight();
            case 29:
                return v.NormalizedPuddlesWeight();
            case 30:
                return v.NormalizedStreamsWeight();
            case 31:
                return v.NormalizedLavaWeight();
            default:
                return 0.0f;
        }
    }();
    if (TextureIndex < 28) {
        if (IsTargetIntensity)
            v.SetTexture(TextureIndex, Intensity);
        else
            v.AddTexture(TextureIndex, Intensity);
    } else if (TextureIndex == 28) {
        v.SetNormalizedWetnessWeight(base + Intensity);
    } else if (TextureIndex == 29) {
        v.SetNormalizedPuddlesWeight(base + Intensity);
    } else if (TextureIndex == 30) {
        v.SetNormalizedStreamsWeight(base + Intensity);
    } else if (TextureIndex == 31) {
        v.SetNormalizedLavaWeight(base + Intensity);
    }
    return v;
}

Voxel VoxelModificationJob::ApplyResetBrush(int index, int xi, int zi, const Vector3& p) const {
    const float dx = p.x - Center.x, dz = p.z - Center.z;
    const float r = std::sqrt(dx * dx + dz * dz);
    Voxel v = Voxels[index];
    if (r > RadiusWithMargin) return v;
    if (v.Alteration() != Voxel::Unaltered && r >= Radius) {
        v.SetAlteration(Voxel::OnSurface);
    } else {
        v.SetAlteration(Voxel::Unaltered);
        if (xi >= 0 && xi < SizeOfMesh && zi >= 0 && zi < SizeOfMesh)
            NativeCollections::Utils::IncrementAt(Holes, zi * SizeOfMesh + xi);
    }
    v.Value = p.y + static_cast<float>(ChunkAltitude) - Heights[xi * SizeVox + zi];
    return v;
}

Voxel VoxelModificationJob::Reclassify(Voxel v, float t, float verticalNormal) {
    if (v.Alteration() == Voxel::Unaltered) return v;
    uint32_t cls = v.Alteration();
    // Steep ground (a small vertical normal) widens the band counted as near.
    if ((cls == Voxel::FarBelowSurface || cls == Voxel::FarAboveSurface) &&
        std::fabs(t) <= 1.0f / std::max(verticalNormal, 0.001f) + 0.5f)
        cls = Voxel::NearAboveSurface;
    if (t < v.Value) {
        if (cls == Voxel::NearAboveSurface) cls = Voxel::NearBelowSurface;
        if (cls == Voxel::FarAboveSurface) cls = Voxel::FarBelowSurface;
    } else {
        if (cls == Voxel::NearBelowSurface) cls = Voxel::NearAboveSurface;
        if (cls == Voxel::FarBelowSurface) cls = Voxel::FarAboveSurface;
    }
    v.SetAlteration(cls);
    return v;
}

void VoxelModificationJob::CountHoles(const engine::NativeArray<int32_t>& holes, const Voxel& v,
                                      int x, int z, Vector2i cutSize, int sizeOfMesh) {
    if (v.Alteration() != Voxel::NearBelowSurface && v.Alteration() != Voxel::NearAboveSurface)
        return;
    for (int dz = -cutSize.y; dz < cutSize.y; ++dz) {
        const int cz = z + dz;
        if (cz < 0 || cz >= sizeOfMesh) continue;
        for (int dx = -cutSize.x; dx < cutSize.x; ++dx) {
            const int cx = x + dx;
            if (cx >= 0 && cx < sizeOfMesh)
                NativeCollections::Utils::IncrementAt(holes, cz * sizeOfMesh + cx);
        }
    }
}

void VoxelModificationJob::Execute(int index) const {
    if (static_cast<int32_t>(Brush) < 0 || static_cast<int32_t>(Brush) > 3) return;
    const int x = index / SizeVox2, y = (index % SizeVox2) / SizeVox, z = index % SizeVox;
    const Vector3 p{HeightmapScale.x * static_cast<float>(x), static_cast<float>(y),
                    HeightmapScale.z * static_cast<float>(z)};
    const int column = x * SizeVox + z;
    const float t = static_cast<float>(y) + static_cast<float>(ChunkAltitude) - Heights[column];
    Distances distances;
    switch (Brush) {
        case BrushType::Sphere:
            distances = ComputeSphereDistances(p);
            break;
        case BrushType::HalfSphere:
            distances = ComputeHalfSphereDistances(p);
            break;
        case BrushType::RoundedCube:
            distances = ComputeCubeDistances(p);
            break;
        case BrushType::Stalagmite:
            distances = ComputeConeDistances(p);
            break;
    }

    Voxel v;
    switch (Action) {
        case ActionType::Dig:
        case ActionType::Add:
            v = ApplyDigAdd(index, Action == ActionType::Dig, distances,
                            std::max(1.0f, 0.75f * std::fabs(t)));
            break;
        case ActionType::Paint:
            v = ApplyPaint(index, distances.depth);
            break;
        case ActionType::Reset:
            v = ApplyResetBrush(index, x, z, p);
            break;
        default:
            return;
    }

    v = Reclassify(v, t, VerticalNormals[column]);
    if (Action != ActionType::Reset) CountHoles(Holes, v, x, z, CutSize, SizeOfMesh);
    Voxels[index] = v;
}

}  // namespace Burrowix
