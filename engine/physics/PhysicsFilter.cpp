/*
 * Decides whether two collider entries may collide and holds the settings behind that answer. The
 * layer setter writes both orders of a pair into a 32 by 32 bit matrix, and the pair setter stores
 * instance ids smaller first, so a lookup gives the same answer whichever way round its arguments
 * come. Each setter ends in CleanBodyPairs, since Bullet would otherwise go on using pairs it
 * cached under the old rules.
 */
#include "engine/physics/PhysicsWorldDetail.h"

// Which colliders may touch: the layer collision matrix, ignored pairs, and
// colliders of one body never touching each other.

#include <algorithm>

#include <fmt/format.h>

#include "engine/base/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"

namespace engine::physics_detail {

void World::ResetSettings() {
    Physics::gravity = Vector3(0.0f, -9.81f, 0.0f);
    Physics::queriesHitTriggers = true;
    Physics::autoSimulation = true;
    ignoredLayers_.reset();
    ignoredPairs_.clear();
    CleanBodyPairs();
}

void World::IgnoreLayers(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Debug::LogError(
            fmt::format("IgnoreLayerCollision: layers must be 0..31, got {} and {}", a, b));
        return;
    }
    // Layers 3 and 5 set bits 101 and 163, so LayersIgnored needs to test only one bit.
    ignoredLayers_.set(static_cast<size_t>(a * 32 + b), ignore);
    ignoredLayers_.set(static_cast<size_t>(b * 32 + a), ignore);
    CleanBodyPairs();
}

bool World::LayersIgnored(int a, int b) const {
    // Layers out of range count as not ignored; without this check the index could pass 1023,
    // where bitset::test throws.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return ignoredLayers_.test(static_cast<size_t>(a * 32 + b));
}

void World::IgnorePair(const Collider& a, const Collider& b, bool ignore) {
    const int idA = a.GetInstanceID();
    const int idB = b.GetInstanceID();
    const std::pair<int, int> key(std::min(idA, idB), std::max(idA, idB));
    if (ignore) {
        ignoredPairs_.insert(key);
    } else {
        ignoredPairs_.erase(key);
    }
    CleanBodyPairs();
}

bool World::PairIgnored(int idA, int idB) const {
    return !ignoredPairs_.empty() &&
           ignoredPairs_.count({std::min(idA, idB), std::max(idA, idB)}) > 0;
}

bool World::ShouldCollide(const ColliderEntry& a, const ColliderEntry& b) const {
    if (&a == &b) return false;
    // Colliders without a rigid body both hold null, which must not count as sharing one.
    if (a.rigidbody && a.rigidbody == b.rigidbody) return false;
    if (LayersIgnored(a.collider->gameObject()->layer(), b.collider->gameObject()->layer()))
        return false;
    return !PairIgnored(a.id, b.id);
}

void World::CleanBodyPairs() {
    // Contacts cached for pairs that may no longer collide are dropped; the next
    // step asks the filter again.
    for (BodyEntry* b : bodies_) {
        if (b->inWorld && b->body->getBroadphaseHandle()) {
            broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(
                b->body->getBroadphaseHandle(), dispatcher_.get());
        }
    }
}

}  // namespace engine::physics_detail
