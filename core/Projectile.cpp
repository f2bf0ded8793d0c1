#include "core/Projectile.h"

#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(Projectile, Behaviour, damage, caster, doesntMove);
