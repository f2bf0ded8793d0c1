/*
 * Reduces a sphere to a point core with a radius around it, which BuildShape works out from the
 * local centre and radius; both setters store their value and then call ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/ColliderGeometry.h"
#include "engine/scene/Reflect.h"

namespace engine {

static const auto sphereColliderType =
    Reflect<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Property("center", &SphereCollider::center, &SphereCollider::SetCenter)
        .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);

using namespace physics_detail;

void SphereCollider::SetCenter(const Vector3& value) {
    center_ = value;
    ShapeChanged();
}

void SphereCollider::SetRadius(float value) {
    radius_ = value;
    ShapeChanged();
}

void SphereCollider::OnCopied(const Component& source) {
    Collider::OnCopied(source);
    const auto& s = static_cast<const SphereCollider&>(source);
    center_ = s.center_;
    radius_ = s.radius_;
}

void SphereCollider::BuildShape(const Vector3& position, const Quaternion& rotation,
                                const Vector3& scale, ColliderGeometry& out) const {
    // The largest absolute scale keeps the shape round: (2, 1, -3) gives s = 3, so a radius of 0.5
    // becomes 1.5.
    const double s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    // The centre is scaled per axis, signs included, before it is rotated and moved.
    const dvec3 centre =
        ToD(position) + RotationBasis(rotation) * ToD(Vector3::Scale(center_, scale));
    out.kind = ColliderGeometry::Kind::Convex;
    out.core = Core::Point(centre, std::abs(static_cast<double>(radius_)) * s);
}

}  // namespace engine
