#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "digging/Vector3i.h"
#include "engine/scene/Behaviour.h"

class BurrowixSystem;
class ChunkLODGroup;
namespace engine {
class Collider;
class Material;
class Mesh;
class MeshCollider;
class MeshFilter;
class MeshRenderer;
class Terrain;
}  // namespace engine

/// One level of detail of a chunk: a mesh renderer and, on the level the scene picks,
/// the mesh collider the player walks on. Has no per-frame work, so it stays disabled.
///
/// The meshes it is given are shared with the chunk that built them; the object keeps
/// the shown and the collision mesh alive until the next PostBuild replaces them.
class ChunkObject : public engine::Behaviour {
public:
    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Ref<engine::MeshFilter> filter;
    /// Present only when hasCollider.
    engine::Ref<engine::MeshCollider> meshCollider;
    bool hasCollider = false;
    /// A static object's meshes belong to the scene: replacing them keeps them alive.
    bool isStatic = false;

    /// The mesh shown now, or null.
    engine::Mesh* GetMesh() const;
    /// The mesh the collider was built from, or null.
    engine::Mesh* CollisionMesh() const { return collisionMesh_.get(); }

    /// "ChunkObject_x_y_z" (every level of a chunk bears the same name).
    static std::string GetName(const Burrowix::Vector3i& chunkPosition);
    /// A new object under the group, with its renderer (disabled until it gets a mesh),
    /// filter and, with hasCollider, collider. lod and terrain are not used: the stride
    /// follows from the object's place in the group, and the lightmap values come from
    /// the system's terrain.
    static ChunkObject* Create(int lod, const Burrowix::Vector3i& chunkPosition,
                               ChunkLODGroup& group, bool hasCollider, BurrowixSystem& system,
                               engine::Terrain* terrain,
                               const std::vector<engine::Ref<engine::Material>>& materials,
                               int layer);

    /// Shows visualMesh and collides with collisionMesh; a null or vertex-less mesh
    /// means none, and switches the renderer (or the collider) off. The meshes replaced
    /// are released unless the object is static. True when a visual mesh is shown.
    bool PostBuild(std::shared_ptr<engine::Mesh> visualMesh,
                   std::shared_ptr<engine::Mesh> collisionMesh);

private:
    void Release(std::shared_ptr<engine::Mesh>& mesh);

    std::shared_ptr<engine::Mesh> visualMesh_;
    std::shared_ptr<engine::Mesh> collisionMesh_;
    /// Replaced meshes of a static object.
    std::vector<std::shared_ptr<engine::Mesh>> kept_;
};

/// Equality of collider handles for tables keyed by collider: two absent colliders are
/// equal, an absent and a present one are not, otherwise the same object is.
struct ColliderComparer {
    bool operator()(const engine::Ref<engine::Collider>& a,
                    const engine::Ref<engine::Collider>& b) const;
    /// The collider's instance id; 0 when absent.
    size_t operator()(const engine::Ref<engine::Collider>& collider) const;
};
