#include "core/Projectile.h"

#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(Projectile, MonoBehaviour, damage, caster, doesntMove);
