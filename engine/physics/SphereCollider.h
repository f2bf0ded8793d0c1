#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A sphere. The radius is scaled by the largest component of the world scale.
class SphereCollider : public Collider {
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& value);
    /// Local radius, metres; negative counts as positive.
    float radius() const { return radius_; }
    void SetRadius(float value);

protected:
    void OnCopied(const Component& source) override;
    void BuildShape(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                    physics_detail::ColliderGeometry& out) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

}  // namespace engine
