#include "core/DamageArea.h"

#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(DamageArea, Behaviour, multiplier);
