/*
 * Registers the merchant's fields for reflection; there is no logic here.
 */
#include "world/NpcTrading.h"

#include "engine/animation/Animator.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(NpcTrading, Behaviour, ani, saleItems);
