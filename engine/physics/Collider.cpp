/*
 * Links a collider component to the physics world and answers shape queries about it. Enabling
 * adds it to the world and disabling removes it; entry_ is set while it is there, and changes are
 * passed on only then. Queries use the world's geometry after a Sync, or build a temporary one
 * from the transform when there is no entry, so they also work on a disabled collider.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

static const auto colliderType =
    Reflect<Collider>("Collider")
        .Base<SwitchableComponent>()
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);

using physics_detail::ColliderGeometry;
using physics_detail::World;

Collider::Collider() = default;

Collider::~Collider() {
    // The collider may outlive the world, so Alive is asked before the world is touched.
    if (entry_ && World::Alive()) World::Get().Remove(*this);
}

void Collider::OnEnable() {
    World::Get().Add(*this);
}

void Collider::OnDisable() {
    if (entry_) World::Get().Remove(*this);
}

void Collider::OnDestroy() {
    World::Get().Destroyed(*this);
}

// Settings alone are copied. The entry belongs to the source's place in the world, and a copy gets
// its own when it is enabled.
void Collider::OnCopied(const Component& source) {
    const auto& s = static_cast<const Collider&>(source);
    isTrigger_ = s.isTrigger_;
    characterController_ = s.characterController_;
}

void Collider::SetIsTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    if (entry_) World::Get().TriggerChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (entry_) {
        World::Get().Sync();
        // The entry is tested again in case Sync has cleared it; the search up the hierarchy then
        // gives the answer.
        if (entry_) return entry_->rigidbody;
    }
    return GetComponentInParent<Rigidbody>();
}

void Collider::BuildGeometry(const Vector3& position, const Quaternion& rotation,
                             const Vector3& scale, ColliderGeometry& out) const {
    // Starts from an empty shape so that nothing is left over from an earlier use of out. Bounds
    // are computed only if BuildShape produced something.
    out = ColliderGeometry();
    BuildShape(position, rotation, scale, out);
    if (!out.empty()) out.ComputeBounds();
}

void Collider::ShapeChanged() {
    if (entry_) World::Get().ShapeChanged(*this);
}

namespace {

// The collider's shape where its object stands now.
const ColliderGeometry& CurrentGeometry(const Collider& c,
                                        const std::unique_ptr<physics_detail::ColliderEntry>& entry,
                                        ColliderGeometry& scratch) {
    // The entry is passed as a reference to the pointer so that the second test sees its state
    // after Sync. The result refers either to the entry or to scratch, so the caller must keep
    // scratch alive while using it.
    if (entry) {
        World::Get().Sync();
        if (entry) return entry->geometry;
    }
    const Transform* t = c.transform();
    c.BuildGeometry(t->position(), t->rotation(), t->lossyScale(), scratch);
    return scratch;
}

}  // namespace

Bounds Collider::bounds() const {
    ColliderGeometry scratch;
    const ColliderGeometry& g = CurrentGeometry(*this, entry_, scratch);
    if (g.empty()) return Bounds(transform()->position(), Vector3::zero);
    Bounds b;
    b.SetMinMax(physics_detail::ToF(g.lo), physics_detail::ToF(g.hi));
    return b;
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
    ColliderGeometry scratch;
    const ColliderGeometry& g = CurrentGeometry(*this, entry_, scratch);
    // With no shape there is no nearest point, and the query point comes back unchanged.
    if (g.empty()) return position;
    return physics_detail::ToF(ClosestPointOnGeometry(g, physics_detail::ToD(position)));
}

Vector3 Collider::ClosestPointOnBounds(const Vector3& position) const {
    return bounds().ClosestPoint(position);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const {
    // Written as a negated comparison so that a NaN distance is refused along with negative ones.
    // A zero direction is refused because it cannot be normalised.
    if (!(maxDistance >= 0.0f) || ray.direction.sqrMagnitude() == 0.0f) return false;
    ColliderGeometry scratch;
    const ColliderGeometry& g = CurrentGeometry(*this, entry_, scratch);
    physics_detail::GeometryHit h;
    // A unit direction makes maxDistance count in world units, whatever the length of the ray's
    // own direction.
    const physics_detail::dvec3 dir = glm::normalize(physics_detail::ToD(ray.direction));
    // On a miss hitInfo keeps what the caller had in it.
    if (!RaycastGeometry(g, physics_detail::ToD(ray.origin), dir, maxDistance, h)) return false;
    hitInfo = physics_detail::MakeHit(const_cast<Collider*>(this), h);
    return true;
}

}  // namespace engine
