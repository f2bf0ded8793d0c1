#include "player/PlayerMountUsage.h"

#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(PlayerMountUsage, MonoBehaviour, mount);
