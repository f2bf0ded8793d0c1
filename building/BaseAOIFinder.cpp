/*
 * Registers the finder while it is enabled and requests an evaluation once it has moved far
 * enough.
 */
#include "building/BaseAOIFinder.h"

#include "building/AOIManager.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(BaseAOIFinder, Behaviour, radius);

void BaseAOIFinder::OnEnable() {
    AOIManager::AddFinder(this);
}

void BaseAOIFinder::OnDisable() {
    AOIManager::RemoveFinder(this);
}

void BaseAOIFinder::Update() {
    UpdateAOI();
}

void BaseAOIFinder::UpdateAOI() {
    const Vector3 at = transform()->position();
    // Small moves add up: in straight steps of 0.5, the fifth triggers.
    if (Vector3::Distance(at, oldPos) > 2) {
        AOIManager::UpdateAOI(this);
        oldPos = at;
    }
}
