/*
 * Describes a capsule as a line segment with a radius, built in world space from local settings
 * and a pose. Setters store their value and call ShapeChanged, except that a bad direction is
 * refused first.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Debug.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/scene/Reflect.h"

namespace engine {

static const auto capsuleColliderType =
    Reflect<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Property("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter)
        .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);

using namespace physics_detail;

void CapsuleCollider::SetCenter(const Vector3& value) {
    center_ = value;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float value) {
    radius_ = value;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    height_ = value;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int value) {
    // A refused value leaves the old axis in place. BuildShape uses the direction as an index into
    // three components, so it has to stay within 0..2.
    if (value < 0 || value > 2) {
        Debug::LogError("CapsuleCollider direction must be 0 (x), 1 (y) or 2 (z), not " +
                        std::to_string(value));
        return;
    }
    direction_ = value;
    ShapeChanged();
}

void CapsuleCollider::OnCopied(const Component& source) {
    Collider::OnCopied(source);
    const auto& s = static_cast<const CapsuleCollider&>(source);
    center_ = s.center_;
    radius_ = s.radius_;
    height_ = s.height_;
    direction_ = s.direction_;
}

void CapsuleCollider::BuildShape(const Vector3& position, const Quaternion& rotation,
                                 const Vector3& scale, ColliderGeometry& out) const {
    const dmat3 r = RotationBasis(rotation);
    const dvec3 s = glm::abs(ToD(scale));
    const int a = direction_;
    // The modulo picks the two axes across the capsule: for y (1) these are z (2) and x (0).
    const double across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    const double radius = std::abs(static_cast<double>(radius_)) * across;
    // The lower limit of one radius keeps the segment from turning inside out; at that limit both
    // ends meet in the centre.
    const double halfHeight = std::max(std::abs(static_cast<double>(height_)) * s[a] * 0.5, radius);
    const dvec3 centre = ToD(position) + r * ToD(Vector3::Scale(center_, scale));
    // The caps are taken off the half height. Radius 0.5, height 2 and scale (1, 3, 2) along y
    // give radius 1, half height 3 and ends 2 m from the centre.
    const dvec3 offset = r[a] * (halfHeight - radius);
    out.kind = ColliderGeometry::Kind::Convex;
    out.core = Core::Segment(centre - offset, centre + offset, radius);
}

}  // namespace engine
