#pragma once

#include <string>
#include <string_view>

#include "engine/scene/Behaviour.h"

/// The digging settings shared by every terrain's digging system and every chunk of
/// the scene. Every field is set in the scene.
class BurrowixMaster : public engine::Behaviour {
public:
    static constexpr std::string_view ParentFolder = "BurrowixData";
    static constexpr std::string_view ScenesBaseFolder = "Scenes";

    /// Chunks span chunkSize - 1 cells and store chunkSize + 1 voxels per edge.
    int chunkSize = 33;
    bool createLODs = true;
    float screenRelativeTransitionHeightLod0 = 0.1f;
    float screenRelativeTransitionHeightLod1 = 0.05f;
    /// Which level's mesh also serves as the collider.
    int colliderLodIndex = 0;
    /// Voxel columns per heightmap step along x and z (at least 1).
    int resolutionMult = 1;
    /// Layer of every digging system object and chunk object (0..31).
    int layer = 0;
    bool enableOcclusionCulling = false;
    bool showUnderlyingObjects = false;
    /// This scene's folder under the editing-time data folder.
    std::string sceneDataFolder;

    int ChunkSize() const { return chunkSize; }
    bool CreateLODs() const { return createLODs; }
    float ScreenRelativeTransitionHeightLod0() const { return screenRelativeTransitionHeightLod0; }
    float ScreenRelativeTransitionHeightLod1() const { return screenRelativeTransitionHeightLod1; }
    int ColliderLodIndex() const { return colliderLodIndex; }
    int ResolutionMult() const { return resolutionMult; }
    int Layer() const { return layer; }
    bool EnableOcclusionCulling() const { return enableOcclusionCulling; }
    bool ShowUnderlyingObjects() const { return showUnderlyingObjects; }
    const std::string& SceneDataFolder() const { return sceneDataFolder; }
    /// Cells per chunk edge.
    int SizeOfMesh() const { return chunkSize - 1; }
    /// Voxels per chunk edge.
    int SizeVox() const { return chunkSize + 1; }

    /// The editing-time data folders ("Assets/BurrowixData/Scenes/<sceneDataFolder>");
    /// the game's own data lives under the persistent data folder.
    static std::string ParentPath();
    static std::string ScenesBasePath();
    std::string SceneDataPath() const;
};
