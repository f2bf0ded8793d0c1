#pragma once

#include <memory>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

namespace physics_detail {
struct BodyEntry;
class World;
}  // namespace physics_detail

/// How AddForce and AddTorque interpret their vector.
enum class ForceMode {
    Force = 0,           // N, applied over the next step
    Impulse = 1,         // N·s, at the next step
    VelocityChange = 4,  // m/s, at the next step, whatever the mass
    Acceleration = 5,    // m/s², over the next step, whatever the mass
};

/// Axes a rigid body may not move along or turn about (world axes). Bit flags.
enum class RigidbodyConstraints {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

enum class CollisionDetectionMode {
    Discrete = 0,
    /// Fast bodies are swept against what they would pass through in one step.
    Continuous = 1,
    ContinuousDynamic = 2,
    ContinuousSpeculative = 3,
};

/// Puts an object under the simulation. The colliders on its object and below it
/// (those without a nearer rigid body) move with it as one compound body.
///
/// Who owns the transform:
/// - a dynamic body writes its object's world position and rotation after every
///   step; a script that writes that transform teleports the body there (velocity
///   kept) at the next step;
/// - a kinematic body follows its transform: a script writing the transform
///   teleports it, MovePosition/MoveRotation move it smoothly during the next step
///   (pushing dynamic bodies on the way) and write the transform then.
/// Gravity is Physics::gravity. Drag slows by 1 / (1 + drag · step) per step.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    /// kg, > 0.
    float mass() const { return mass_; }
    void SetMass(float value);
    /// Per second; 0 = none.
    float drag() const { return drag_; }
    void SetDrag(float value);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float value);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value) { useGravity_ = value; }
    /// A kinematic body is moved by its transform or MovePosition, never by forces,
    /// contacts or gravity. May change at any time.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints value);
    CollisionDetectionMode collisionDetectionMode() const { return detectionMode_; }
    void SetCollisionDetectionMode(CollisionDetectionMode value);

    /// m/s, world. A kinematic body reports the velocity of its last move.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& value);
    /// Radians per second, world.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& value);

    /// The body's pose: its object's world position and rotation.
    Vector3 position() const;
    Quaternion rotation() const;
    /// Centre of mass, in the object's local frame and in the world.
    Vector3 centerOfMass() const;
    Vector3 worldCenterOfMass() const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// `torque` in N·m (or the matching unit of the mode), world axes.
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position,
                            ForceMode mode = ForceMode::Force);
    /// Moves the body to `position` during the next step (see the class note).
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnCopied(const Component& source) override;

private:
    friend class physics_detail::World;
    std::unique_ptr<physics_detail::BodyEntry> entry_;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    CollisionDetectionMode detectionMode_ = CollisionDetectionMode::Discrete;
    Vector3 velocity_;
    Vector3 angularVelocity_;
};

}  // namespace engine
