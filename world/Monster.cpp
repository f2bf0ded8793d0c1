#include "world/Monster.h"

#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(Monster, MonoBehaviour);
