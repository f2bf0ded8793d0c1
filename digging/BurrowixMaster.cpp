/*
 * Builds the editing-time data paths one folder at a time, each function adding its folder to the
 * path before it, and lists the shared digging settings for reflection.
 */
#include "digging/BurrowixMaster.h"

#include "engine/io/Path.h"
#include "engine/scene/Reflection.h"

ROLVEX_REFLECT(BurrowixMaster, engine::Behaviour, chunkSize, createLODs,
               screenRelativeTransitionHeightLod0, screenRelativeTransitionHeightLod1,
               colliderLodIndex, resolutionMult, layer, enableOcclusionCulling,
               showUnderlyingObjects, sceneDataFolder);

std::string BurrowixMaster::ParentPath() {
    return engine::Path::Combine("Assets", ParentFolder);
}

std::string BurrowixMaster::ScenesBasePath() {
    return engine::Path::Combine(ParentPath(), ScenesBaseFolder);
}

// Not static like the others, because sceneDataFolder belongs to the instance.
std::string BurrowixMaster::SceneDataPath() const {
    return engine::Path::Combine(ScenesBasePath(), sceneDataFolder);
}
