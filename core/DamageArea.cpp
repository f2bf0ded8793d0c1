/*
 * Lists the multiplier for reflection; this component has no run-time logic here.
 */
#include "core/DamageArea.h"

#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(DamageArea, Behaviour, multiplier);
