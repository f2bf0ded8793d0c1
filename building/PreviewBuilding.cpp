/*
 * Registers PreviewBuilding with the engine's reflection, listing previewPrefab as its reflected
 * field.
 */
#include "building/PreviewBuilding.h"

#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(PreviewBuilding, Behaviour, previewPrefab);
