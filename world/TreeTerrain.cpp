/*
 * Pairs each tree of the terrain with a hidden capsule object at start, and writes the saved tree
 * list back at quit. The index in each DestroyableTree marker is what ties a capsule to its tree.
 */
#include "world/TreeTerrain.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "engine/terrain/Terrain.h"
#include "world/DestroyableTree.h"

using namespace engine;

ROLVEX_REFLECT(TreeTerrain, Behaviour, terrain);

void TreeTerrain::Start() {
    terrain = GetComponent<Terrain>();
    TerrainData* data = terrain ? terrain->terrainData() : nullptr;
    if (!data) {
        Debug::LogError("TreeTerrain on '" + gameObject()->name() +
                        "' has no terrain data on its object; its trees get no colliders");
        return;
    }
    // This must be a copy taken before play can remove any tree, since OnApplicationQuit restores
    // the terrain from it.
    originalTrees = data->treeInstances();
    Transform* ground = transform();
    for (size_t i = 0; i < originalTrees.size(); ++i) {
        GameObject* tree = GameObject::CreatePrimitive(PrimitiveType::Capsule);
        auto* capsule = tree->GetComponent<CapsuleCollider>();
        if (!capsule) capsule = tree->AddComponent<CapsuleCollider>();
        // A centre at half the height puts the capsule's foot at the tree's position: 10 m high
        // with its centre at 5, it spans 0 to 10.
        capsule->SetCenter({0, kColliderHeight / 2, 0});
        capsule->SetHeight(kColliderHeight);
        // The index counts in the list as it was at start, the same order as originalTrees.
        tree->AddComponent<DestroyableTree>()->terrainIndex = static_cast<int>(i);
        // Tree positions are fractions of the terrain's size from its corner, which
        // stands at the terrain object's position.
        tree->transform()->SetPosition(ground->position() +
                                       Vector3::Scale(originalTrees[i].position, data->size()));
        tree->SetTag("Tree");
        tree->transform()->SetParent(ground, true);
        // Only the drawing is switched off; the object stays active so that its collider still
        // works.
        if (auto* renderer = tree->GetComponent<Renderer>()) renderer->SetEnabled(false);
    }
}

void TreeTerrain::OnApplicationQuit() {
    // Without terrain data Start saved nothing, so there is nothing to put back.
    if (!terrain || !terrain->terrainData()) return;
    terrain->terrainData()->SetTreeInstances(originalTrees, false);
}
