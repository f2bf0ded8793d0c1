/*
 * Supplies the default behaviour of a target: registration while enabled, and a range test for
 * subclasses to narrow.
 */
#include "building/BaseAOITarget.h"

#include "building/AOIManager.h"
#include "building/EdSettings.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(BaseAOITarget, Behaviour, inRange);

bool BaseAOITarget::calculateDuplicates() const {
    return EdSettings::instance().EdAOICalculationMethod != EdAOIMethod::PerBuilding;
}

void BaseAOITarget::HandleAOI(BaseAOIFinder* /*finder*/, bool isInRange) {
    if (calculateDuplicates()) inRange = isInRange;
}

// Ignores distance, so unless overridden a target is in range as long as one finder is registered.
bool BaseAOITarget::InZone(const Vector3& /*finderPos*/, float /*radius*/) const {
    return true;
}

void BaseAOITarget::OnEnable() {
    AOIManager::AddTarget(this);
}

void BaseAOITarget::OnDisable() {
    AOIManager::RemoveTarget(this);
}
