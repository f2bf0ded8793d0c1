#include "core/BuildingItem.h"

#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(BuildingItem, UsableItem, buildingSlot, isTool, ids);
