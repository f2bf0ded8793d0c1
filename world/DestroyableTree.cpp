#include "world/DestroyableTree.h"

#include <vector>

#include "engine/scene/Reflect.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"

using namespace engine;

ROLVEX_REFLECT(DestroyableTree, Behaviour, terrainIndex);

void DestroyableTree::DeclareMessages(MessageTable& t) const {
    t.On("Delete", &DestroyableTree::Delete);
}

void DestroyableTree::Delete() {
    // The tree belongs to the terrain whose colliders hold it, which need not be the
    // active one when several terrains lie side by side.
    Terrain* terrain = GetComponentInParent<Terrain>();
    TerrainData* data = terrain ? terrain->terrainData() : nullptr;
    if (!data || terrainIndex < 0 || terrainIndex >= data->treeInstanceCount()) {
        Debug::LogError("Tree collider '" + gameObject()->name() + "' (tree " +
                        std::to_string(terrainIndex) + ") has no tree on a terrain above it");
        return;
    }
    std::vector<TreeInstance> trees = data->treeInstances();
    TreeInstance gone;
    gone.widthScale = 0;
    gone.heightScale = 0;
    gone.color = {0, 0, 0, 0};
    gone.lightmapColor = {0, 0, 0, 0};
    gone.prototypeIndex = 0;
    trees[static_cast<size_t>(terrainIndex)] = gone;
    data->SetTreeInstances(std::move(trees), false);
    Destroy(gameObject());
}
