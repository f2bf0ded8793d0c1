#include "player/IKHandling.h"

#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(IKHandling, Behaviour, lookAtBodyWeightActive);
