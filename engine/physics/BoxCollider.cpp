/*
 * Turns a box's local centre and size into a convex core at a given world pose. The setters store
 * a value and report it through ShapeChanged, so a collider in the physics world is told of the
 * new shape.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/physics/ColliderGeometry.h"
#include "engine/scene/Reflect.h"

namespace engine {

static const auto boxColliderType =
    Reflect<BoxCollider>("BoxCollider")
        .Base<Collider>()
        .Property("center", &BoxCollider::center, &BoxCollider::SetCenter)
        .Property("size", &BoxCollider::size, &BoxCollider::SetSize);

using namespace physics_detail;

void BoxCollider::SetCenter(const Vector3& value) {
    center_ = value;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& value) {
    size_ = value;
    ShapeChanged();
}

void BoxCollider::OnCopied(const Component& source) {
    Collider::OnCopied(source);
    const auto& s = static_cast<const BoxCollider&>(source);
    center_ = s.center_;
    size_ = s.size_;
}

void BoxCollider::BuildShape(const Vector3& position, const Quaternion& rotation,
                             const Vector3& scale, ColliderGeometry& out) const {
    const dmat3 r = RotationBasis(rotation);
    const dvec3 axes[3] = {r[0], r[1], r[2]};
    // Taking the absolute value after scaling keeps the half extents positive: size 2 with scale
    // -3 gives 3.
    const dvec3 half = glm::abs(ToD(Vector3::Scale(size_, scale))) * 0.5;
    // The sign of the scale is kept here, so a mirrored object moves its box to the other side.
    const dvec3 centre = ToD(position) + r * ToD(Vector3::Scale(center_, scale));
    out.kind = ColliderGeometry::Kind::Convex;
    out.core = Core::Box(centre, axes, half);
}

}  // namespace engine
