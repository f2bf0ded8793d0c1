#include "player/IKHandling.h"

#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(IKHandling, Behaviour, lookAtBodyWeightActive);
