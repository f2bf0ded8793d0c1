#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A box; exact faces, edges and corners (no rounding margin).
class BoxCollider : public Collider {
public:
    /// Local offset of the box's centre from the object.
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& value);
    /// Full local size; negative components count as positive.
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& value);

protected:
    void OnCopied(const Component& source) override;
    void BuildShape(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                    physics_detail::ColliderGeometry& out) const override;

private:
    Vector3 center_;
    Vector3 size_ = Vector3::one;
};

}  // namespace engine
