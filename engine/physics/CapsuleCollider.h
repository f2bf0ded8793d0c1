#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A capsule along one local axis (y unless `direction` says otherwise). The radius
/// is scaled by the larger of the other two world-scale components, the height by
/// the axis's own; a height below twice the radius makes a sphere.
class CapsuleCollider : public Collider {
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& value);
    /// Local radius, metres.
    float radius() const { return radius_; }
    void SetRadius(float value);
    /// Local height including both caps, metres.
    float height() const { return height_; }
    void SetHeight(float value);
    /// The capsule's axis: 0 = x, 1 = y, 2 = z.
    int direction() const { return direction_; }
    void SetDirection(int value);

protected:
    void OnCopied(const Component& source) override;
    void BuildShape(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                    physics_detail::ColliderGeometry& out) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
