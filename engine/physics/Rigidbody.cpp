/*
 * Holds a body's settings and passes them on to the physics world. While entry_ is null the
 * component works from its own fields and the transform. With an entry, velocities and sleep go
 * straight to the Bullet body, changes of mass, constraints and modes are announced through
 * BodySettingsChanged, and forces and move targets are only noted in the entry. Awake adds the
 * body to the world; OnDestroy, or the destructor if an entry is left, takes it out.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/base/Debug.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

ROLVEX_REFLECT_ENUM(RigidbodyConstraints, None, FreezePositionX, FreezePositionY, FreezePositionZ,
                    FreezeRotationX, FreezeRotationY, FreezeRotationZ, FreezePosition,
                    FreezeRotation, FreezeAll);
ROLVEX_REFLECT_ENUM(CollisionDetectionMode, Discrete, Continuous, ContinuousDynamic,
                    ContinuousSpeculative);
ROLVEX_REFLECT_ENUM(ForceMode, Force, Impulse, VelocityChange, Acceleration);
static const auto rigidbodyType =
    Reflect<Rigidbody>("Rigidbody")
        .Base<Component>()
        .Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
        .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag)
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag)
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
        .Property("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints)
        .Property("collisionDetectionMode", &Rigidbody::collisionDetectionMode,
                  &Rigidbody::SetCollisionDetectionMode);

using physics_detail::Bt;
using physics_detail::Finite;
using physics_detail::V;
using physics_detail::World;

// Defined here rather than in the header, which only declares BodyEntry: unique_ptr needs the
// complete type to delete it.
Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // Alive is asked first, so a component destroyed after the world doesn't reach for it.
    if (entry_ && World::Alive()) World::Get().Remove(*this);
}

void Rigidbody::Awake() {
    World::Get().Add(*this);
}

void Rigidbody::OnDestroy() {
    World::Get().Remove(*this);
}

// Writes the fields directly, so the world is not told. The velocities come through the source's
// getters because its fields may be out of date while a Bullet body is moving.
void Rigidbody::OnCopied(const Component& source) {
    const auto& s = static_cast<const Rigidbody&>(source);
    mass_ = s.mass_;
    drag_ = s.drag_;
    angularDrag_ = s.angularDrag_;
    useGravity_ = s.useGravity_;
    isKinematic_ = s.isKinematic_;
    constraints_ = s.constraints_;
    detectionMode_ = s.detectionMode_;
    velocity_ = s.velocity();
    angularVelocity_ = s.angularVelocity();
}

void Rigidbody::SetMass(float value) {
    // A negated comparison refuses NaN too, since NaN > 0 is false; isfinite then stops infinity.
    // The old mass stays.
    if (!(value > 0.0f) || !std::isfinite(value)) {
        Debug::LogWarning("Rigidbody mass must be a positive number; " + std::to_string(value) +
                          " is ignored");
        return;
    }
    mass_ = value;
    if (entry_) World::Get().BodySettingsChanged(*this);
}

void Rigidbody::SetDrag(float value) {
    drag_ = std::max(value, 0.0f);
}

void Rigidbody::SetAngularDrag(float value) {
    angularDrag_ = std::max(value, 0.0f);
}

void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic_ == value) return;
    if (entry_ && !value) {
        // Keep the motion the kinematic body had.
        velocity_ = V(entry_->body->getLinearVelocity());
    }
    // Set before the call below, which gets only this object and so must find the new value in it.
    isKinematic_ = value;
    if (entry_) World::Get().BodySettingsChanged(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints value) {
    constraints_ = value;
    if (entry_) World::Get().BodySettingsChanged(*this);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode value) {
    detectionMode_ = value;
    if (entry_) World::Get().BodySettingsChanged(*this);
}

Vector3 Rigidbody::velocity() const {
    return entry_ ? V(entry_->body->getLinearVelocity()) : velocity_;
}

// A vector that isn't finite is dropped silently. On a kinematic body with an entry the value is
// only stored: Bullet's velocity, which velocity() reports, stays as it was. A zero velocity is
// applied without waking the body, so stopping a sleeping one leaves it asleep.
void Rigidbody::SetVelocity(const Vector3& value) {
    if (!Finite(value)) return;
    velocity_ = value;
    if (!entry_ || isKinematic_) return;
    entry_->body->setLinearVelocity(Bt(value));
    if (value.sqrMagnitude() > 0.0f) entry_->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return entry_ ? V(entry_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& value) {
    if (!Finite(value)) return;
    angularVelocity_ = value;
    if (!entry_ || isKinematic_) return;
    entry_->body->setAngularVelocity(Bt(value));
    if (value.sqrMagnitude() > 0.0f) entry_->body->activate(true);
}

Vector3 Rigidbody::position() const {
    return transform()->position();
}

Quaternion Rigidbody::rotation() const {
    return transform()->rotation();
}

Vector3 Rigidbody::centerOfMass() const {
    return entry_ ? V(entry_->principal.getOrigin()) : Vector3::zero;
}

Vector3 Rigidbody::worldCenterOfMass() const {
    return transform()->position() + transform()->rotation() * centerOfMass();
}

// Adds to sums kept in the entry, so repeated calls pile up rather than replace each other.
// Without an entry, on a kinematic body or for a vector that isn't finite, the call does nothing.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!entry_ || isKinematic_ || !Finite(force)) return;
    physics_detail::BodyEntry& b = *entry_;
    switch (mode) {
        case ForceMode::Force:
            b.force += force;
            break;
        case ForceMode::Acceleration:
            // Uses the mass at the time of the call: 3 m/s² on 2 kg is noted as 6 N, and a later
            // SetMass doesn't change that.
            b.force += force * mass_;
            break;
        case ForceMode::Impulse:
            b.impulse += force;
            break;
        case ForceMode::VelocityChange:
            b.velocityChange += force;
            break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    AddForce(transform()->rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!entry_ || isKinematic_ || !Finite(torque)) return;
    physics_detail::BodyEntry& b = *entry_;
    switch (mode) {
        case ForceMode::Force:
            b.torque += torque;
            break;
        case ForceMode::Acceleration: {
            // Scale by the inertia about the body's principal axes.
            const btMatrix3x3 r = entry_->body->getWorldTransform().getBasis();
            // In Bullet a vector times a matrix multiplies by the transpose, which for a rotation
            // takes the world vector into the body's axes. There each component is scaled by its
            // own inertia before r turns it back: with r the identity and inertia (2, 1, 1), (3,
            // 0, 0) becomes (6, 0, 0).
            const btVector3 local = Bt(torque) * r;
            b.torque += V(r * (local * entry_->inertia));
            break;
        }
        case ForceMode::Impulse:
            b.angularImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            b.angularVelocityChange += torque;
            break;
    }
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (!entry_ || isKinematic_ || !Finite(force) || !Finite(position)) return;
    AddForce(force, mode);
    const Vector3 arm = position - worldCenterOfMass();
    const Vector3 turn = Vector3::Cross(arm, force);
    switch (mode) {
        case ForceMode::Force:
            entry_->torque += turn;
            break;
        case ForceMode::Impulse:
            entry_->angularImpulse += turn;
            break;
        case ForceMode::Acceleration:
            // turn was made from an acceleration here, so the mass makes it a real torque.
            // AddTorque in this mode would scale by the inertia instead.
            entry_->torque += turn * mass_;
            break;
        case ForceMode::VelocityChange:
            // The turning part of a velocity change is noted as an impulse: arm (1, 0, 0) with
            // change (0, 3, 0) gives turn (0, 0, 3), and mass 2 makes that (0, 0, 6).
            entry_->angularImpulse += turn * mass_;
            break;
    }
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (!Finite(position)) return;
    if (!entry_) {
        transform()->SetPosition(position);
        return;
    }
    entry_->movePosition = position;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!entry_) {
        transform()->SetRotation(rotation);
        return;
    }
    entry_->moveRotation = Quaternion::Normalize(rotation);
}

void Rigidbody::Sleep() {
    if (!entry_ || isKinematic_) return;
    // Cleared so that the body doesn't resume its old motion when it is woken.
    entry_->body->setLinearVelocity(btVector3(0, 0, 0));
    entry_->body->setAngularVelocity(btVector3(0, 0, 0));
    entry_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    // true forces the activation, which Bullet otherwise skips for kinematic and static bodies.
    if (entry_) entry_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return entry_ && entry_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
