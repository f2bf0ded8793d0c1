#pragma once

#include <memory>
#include <string>
#include <vector>

#include "digging/Vector3i.h"
#include "engine/scene/Behaviour.h"

class BurrowixSystem;
class Chunk;
class ChunkObject;
namespace engine {
class LODGroup;
class Material;
class Mesh;
class Terrain;
}  // namespace engine

/// The levels of detail of one chunk: one ChunkObject per level, level 0 first, and
/// the engine's LOD group that switches between them (absent with one level).
class ChunkLODGroup : public engine::Behaviour {
public:
    /// Levels when the scene asks for them.
    static constexpr int LodLevels = 3;

    /// Absent when the scene has levels of detail off.
    engine::Ref<engine::LODGroup> lodGroup;
    std::vector<engine::Ref<ChunkObject>> chunks;

    int LODCount() const { return static_cast<int>(chunks.size()); }
    /// The meshing stride of level i: 1, 2, 4.
    static int IndexToLod(int i) { return 1 << i; }

    /// "ChunkLODGroup_x_y_z".
    static std::string GetName(const Burrowix::Vector3i& chunkPosition);
    /// A new group under the chunk with one level (which collides) when the system has
    /// levels of detail off, else three, of which the system's collider level collides
    /// (none when that index is not a level).
    static ChunkLODGroup* Create(const Burrowix::Vector3i& chunkPosition, Chunk& chunk,
                                 BurrowixSystem& system, engine::Terrain* terrain,
                                 const std::vector<engine::Ref<engine::Material>>& materials,
                                 int layer);

    /// Hands level lodIndex its new meshes (see ChunkObject::PostBuild); true when the
    /// level shows a mesh. lodIndex must be below LODCount.
    bool PostBuild(int lodIndex, std::shared_ptr<engine::Mesh> visualMesh,
                   std::shared_ptr<engine::Mesh> collisionMesh);
    /// Level 0's current mesh, or null.
    engine::Mesh* GetMeshForNavigation() const;
};
