/*
 * Sets up the render and collision components of one level of detail and swaps meshes in and out
 * of them. Create leaves the components switched off, and PostBuild turns them on or off depending
 * on whether it was given a usable mesh. Shared pointers held by the object keep the meshes alive
 * while the components use them. The comparer at the end supplies equality and hashing for tables
 * keyed by collider.
 */
#include "digging/ChunkObject.h"

#include <fmt/format.h>

#include "digging/BurrowixSystem.h"
#include "digging/ChunkLODGroup.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/terrain/Terrain.h"

ROLVEX_REFLECT(ChunkObject, engine::Behaviour, meshRenderer, filter, meshCollider, hasCollider,
               isStatic);

engine::Mesh* ChunkObject::GetMesh() const {
    return filter ? filter->sharedMesh().get() : nullptr;
}

std::string ChunkObject::GetName(const Burrowix::Vector3i& p) {
    return fmt::format("ChunkObject_{}_{}_{}", p.x, p.y, p.z);
}

ChunkObject* ChunkObject::Create(int /*lod*/, const Burrowix::Vector3i& chunkPosition,
                                 ChunkLODGroup& group, bool hasCollider, BurrowixSystem& system,
                                 engine::Terrain* /*terrain*/,
                                 const std::vector<engine::Ref<engine::Material>>& materials,
                                 int layer) {
    engine::GameObject* go = engine::GameObject::Create(GetName(chunkPosition));
    go->SetLayer(layer);
    go->transform()->SetParent(group.transform(), false);
    go->transform()->SetLocalPosition(engine::Vector3::zero);
    go->transform()->SetLocalRotation(engine::Quaternion::identity);
    go->transform()->SetLocalScale(engine::Vector3::one);

    ChunkObject* object = go->AddComponent<ChunkObject>();
    object->SetEnabled(false);
    object->hasCollider = hasCollider;

    engine::MeshRenderer* renderer = go->AddComponent<engine::MeshRenderer>();
    // Without a terrain the renderer keeps its default lightmap values.
    if (const engine::Terrain* t = system.Terrain.get())
        renderer->lightmapScaleOffset = t->lightmapScaleOffset;
    renderer->SetSharedMaterials(materials);
    renderer->shadowCastingMode = engine::ShadowCastingMode::On;
    renderer->receiveShadows = true;
    renderer->SetEnabled(false);
    object->meshRenderer = renderer;
    object->filter = go->AddComponent<engine::MeshFilter>();
    // On a level without a collider meshCollider stays null, and PostBuild stops after the visual
    // part.
    if (hasCollider) {
        engine::MeshCollider* collider = go->AddComponent<engine::MeshCollider>();
        collider->SetCookingOptions(engine::MeshColliderCookingOptions::EnableMeshCleaning);
        // No mesh yet: nothing to collide with.
        collider->SetEnabled(false);
        object->meshCollider = collider;
    }
    return object;
}

void ChunkObject::Release(std::shared_ptr<engine::Mesh>& mesh) {
    // A static object first stores a second share in kept_, so the reset below cannot free the
    // mesh. The list grows with each replaced mesh and lasts as long as the object.
    if (isStatic && mesh) kept_.push_back(mesh);
    mesh.reset();
}

bool ChunkObject::PostBuild(std::shared_ptr<engine::Mesh> visualMesh,
                            std::shared_ptr<engine::Mesh> collisionMesh) {
    Release(visualMesh_);
    // A mesh without vertices is turned into null here, so the filter, the renderer's state and
    // the return value all agree that nothing is shown.
    if (visualMesh && visualMesh->vertexCount() == 0) visualMesh.reset();
    visualMesh_ = std::move(visualMesh);
    if (filter) filter->SetMesh(engine::Ref<engine::Mesh>(visualMesh_.get()));
    if (meshRenderer) meshRenderer->SetEnabled(visualMesh_ != nullptr);

    const bool shown = visualMesh_ != nullptr;
    // A level that does not collide ignores collisionMesh; its share is dropped when the call
    // ends.
    if (!hasCollider || !meshCollider) return shown;

    // A mesh that is both shown and collided with is held twice and freed once, when
    // neither holds it any more.
    Release(collisionMesh_);
    if (collisionMesh && collisionMesh->vertexCount() == 0) collisionMesh.reset();
    collisionMesh_ = std::move(collisionMesh);
    // The collider takes plain vertex and triangle data, not the mesh object. Its shape is set or
    // cleared before the switch below, so it is not enabled with the previous shape.
    if (collisionMesh_)
        meshCollider->SetMesh(collisionMesh_->vertices(), collisionMesh_->triangles());
    else
        meshCollider->ClearMesh();
    meshCollider->SetEnabled(collisionMesh_ != nullptr);
    return shown;
}

bool ColliderComparer::operator()(const engine::Ref<engine::Collider>& a,
                                  const engine::Ref<engine::Collider>& b) const {
    // Handles are compared by the object they point to, so two null handles match.
    return a.get() == b.get();
}

// Agrees with the equality above: the same collider gives the same id, and absent ones give 0.
// Different colliders may share a hash, since equality still tells them apart.
size_t ColliderComparer::operator()(const engine::Ref<engine::Collider>& collider) const {
    const engine::Collider* c = collider.get();
    return c ? static_cast<size_t>(c->GetInstanceID()) : 0;
}
