/*
 * Registers Hunger's recovery rate and maximum with reflection, on top of Energy.
 */
#include "core/Hunger.h"

#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(Hunger, Energy, _recoveryPerTick, baseHunger);
