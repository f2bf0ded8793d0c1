#pragma once

namespace engine {

/// How navigation data is built for one kind of agent. Lengths are metres, angles
/// degrees.
struct NavMeshBuildSettings {
    int agentTypeID = 0;
    /// How far the walkable surface keeps from walls.
    float agentRadius = 0.5f;
    /// Least free height above the walkable surface.
    float agentHeight = 2.0f;
    /// Steepest walkable slope (0..60).
    float agentSlope = 45.0f;
    /// Highest step the agent walks up.
    float agentClimb = 0.75f;
    /// Walkable islands smaller than this many square metres are dropped.
    float minRegionArea = 2.0f;
    /// Without an override the voxel size is agentRadius / 3.
    bool overrideVoxelSize = false;
    float voxelSize = 0.1666667f;
    /// Without an override a tile is 256 voxels across.
    bool overrideTileSize = false;
    /// Voxels per tile edge (16..1024).
    int tileSize = 256;
    /// Keep a finer height mesh so queries report heights closer to the source geometry.
    bool buildHeightMesh = false;

    /// The voxel size actually used (metres).
    float EffectiveVoxelSize() const { return overrideVoxelSize ? voxelSize : agentRadius / 3.0f; }
    /// The tile size actually used (voxels).
    int EffectiveTileSize() const { return overrideTileSize ? tileSize : 256; }
};

}  // namespace engine
