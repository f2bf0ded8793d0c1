#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/terrain/TerrainData.h"

namespace engine {
class Terrain;
}

/// Gives every tree of the terrain on this object an invisible capsule collider
/// tagged "Tree", with a marker that can remove that one tree. Trees removed in play
/// are put back into the terrain data when the game quits.
class TreeTerrain : public engine::Behaviour {
public:
    engine::Ref<engine::Terrain> terrain;
    /// The terrain data's trees as they were at start.
    std::vector<engine::TreeInstance> originalTrees;

    /// Metres: the collider's height, its centre at half of it.
    static constexpr float kColliderHeight = 10;

protected:
    void Start() override;
    void OnApplicationQuit() override;
};
