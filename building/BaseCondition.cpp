/*
 * Gives a condition its part: one already assigned stays, otherwise a parent BaseBuilding is
 * taken.
 */
#include "building/BaseCondition.h"

#include "building/BaseBuilding.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(BaseCondition, Behaviour, rootBuilding);

void BaseCondition::Awake() {
    if (!rootBuilding) rootBuilding = GetComponentInParent<BaseBuilding>(true);
}
