#pragma once

#include <memory>

#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;
struct RaycastHit;

namespace physics_detail {
struct ColliderEntry;
struct ColliderGeometry;
class World;
}  // namespace physics_detail

/// Base of the shapes that take part in queries, triggers and the simulation.
///
/// A collider is in the physics world while it is enabled and its object is active
/// in the hierarchy. Its shape sits at its object's world position and rotation and
/// is scaled by the object's world scale; the layer is the object's. A collider
/// moves with the nearest rigid body on its object or above it (attachedRigidbody);
/// without one it is static.
class Collider : public SwitchableComponent {
public:
    ~Collider() override;

    /// A trigger reports overlaps through OnTrigger* instead of blocking bodies.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);

    /// The rigid body this collider moves with, or null.
    Rigidbody* attachedRigidbody() const;

    /// Marks the body of a character controller: it pairs with triggers the way a
    /// collider on a rigid body does. The game's capsule controller sets it.
    bool isCharacterController() const { return characterController_; }
    void SetCharacterController(bool value) { characterController_ = value; }

    /// World box of the shape at the object's current pose (a zero box at the
    /// object's position while the collider has no shape).
    Bounds bounds() const;
    /// The point of this collider nearest to `position`; `position` itself inside.
    Vector3 ClosestPoint(const Vector3& position) const;
    /// The point of bounds() nearest to `position`.
    Vector3 ClosestPointOnBounds(const Vector3& position) const;
    /// A ray against this collider alone, whatever its layer, trigger flag or
    /// enabled state.
    bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const;

    /// The shape of this collider for an object at the given world pose and scale.
    /// For the physics world and queries at other poses.
    void BuildGeometry(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                       physics_detail::ColliderGeometry& out) const;

protected:
    Collider();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCopied(const Component& source) override;

    virtual void BuildShape(const Vector3& position, const Quaternion& rotation,
                            const Vector3& scale, physics_detail::ColliderGeometry& out) const = 0;
    /// Subclasses call this whenever their shape settings change.
    void ShapeChanged();

private:
    friend class physics_detail::World;
    std::unique_ptr<physics_detail::ColliderEntry> entry_;  // while in the world
    bool isTrigger_ = false;
    bool characterController_ = false;
};

}  // namespace engine
