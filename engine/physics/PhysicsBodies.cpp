/*
 * Each Rigidbody owns a BodyEntry holding its btRigidBody, and changes to settings or colliders
 * only mark the entry's shape dirty. PrepareBody does the deferred work for a step: it rebuilds
 * the compound, puts the body into Bullet's world, takes over the Transform's pose and spends the
 * queued forces. WriteBack later copies the simulated pose to the Transform and remembers it, so
 * the next PrepareBody can tell a script's write from the simulation's own. Bullet's body frame
 * sits at the centre of mass, and b.principal converts between it and the object's frame.
 */
#include "engine/physics/PhysicsWorldDetail.h"

// Rigid bodies in the simulation: their compound shapes and mass, placement in
// Bullet's world, the commands of a step, and writing the result back.

#include <algorithm>

#include <fmt/format.h>

#include "engine/base/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {

// The body isn't in Bullet's world yet: it holds the placeholder until PrepareBody finds the shape
// dirty, builds it and places the body.
void World::Add(Rigidbody& rb) {
    if (rb.entry_) return;
    rb.entry_ = std::make_unique<BodyEntry>();
    BodyEntry& b = *rb.entry_;
    b.rigidbody = &rb;
    Enlist(bodies_, &BodyEntry::slot, b);
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, placeholder_.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kBodyTag);
    b.body->setUserPointer(&b);
    b.body->setLinearVelocity(Bt(rb.velocity_));
    b.body->setAngularVelocity(Bt(rb.angularVelocity_));
    b.shapeDirty = true;
    attachmentsDirty_ = true;
}

void World::Remove(Rigidbody& rb) {
    if (!rb.entry_) return;
    BodyEntry& b = *rb.entry_;
    rb.velocity_ = V(b.body->getLinearVelocity());
    rb.angularVelocity_ = V(b.body->getAngularVelocity());
    RemoveBodyFromWorld(b);
    Unlist(bodies_, &BodyEntry::slot, b);
    // Must come before the loop: UpdateAttachment ignores a Rigidbody without an entry, and would
    // otherwise attach the colliders to this one again.
    rb.entry_.reset();
    // Its colliders become static (or join a body further up) right away.
    for (ColliderEntry* e : colliders_) {
        if (e->rigidbody == &rb) {
            e->rigidbody = nullptr;
            UpdateAttachment(*e);
            // With the pointer already null, UpdateAttachment returns early if it finds no other
            // body, so the collider is made static here; if it finds one, it has reinserted the
            // collider itself.
            if (!e->rigidbody) Reinsert(*e);
        }
    }
}

void World::BodySettingsChanged(Rigidbody& rb) {
    // Mass and constraints reach Bullet in PlaceBody, and a rebuild leads there by taking the body
    // out of the world.
    if (rb.entry_) rb.entry_->shapeDirty = true;
}

void World::RemoveBodyFromWorld(BodyEntry& b) {
    if (!b.inWorld) return;
    dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Gathers the solid colliders attached to the body, splits the mass among them by volume and
// shifts them so that the compound's origin is the centre of mass. Leaves the body out of the
// world, so PlaceBody has to follow.
void World::RebuildBodyShape(BodyEntry& b) {
    Rigidbody& rb = *b.rigidbody;
    const bool kinematic = rb.isKinematic_;
    Transform* t = rb.transform();
    const btTransform objectPose = Pose(t->position(), t->rotation());
    const btTransform toObject = objectPose.inverse();

    std::vector<ColliderEntry*> children;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<btTransform> locals;
    std::vector<double> volumes;
    for (ColliderEntry* e : colliders_) {
        if (e->rigidbody != &rb || e->collider->isTrigger() || e->geometry.empty()) continue;
        if (e->geometry.concave() && !kinematic) {
            if (warnedConcave_.insert(e->id).second) {
                Debug::LogWarning(fmt::format(
                    "{}: a mesh or terrain collider doesn't move with a dynamic rigid body; "
                    "make the mesh convex or the body kinematic",
                    e->collider->gameObject()->name()));
            }
            continue;
        }
        auto shape = BuildMirror(e->geometry);
        if (!shape) continue;
        shape->setUserPointer(e);
        locals.push_back(toObject * FrameOf(e->geometry));
        volumes.push_back(std::max(VolumeOf(e->geometry), 0.0));
        shapes.push_back(std::move(shape));
        children.push_back(e);
    }

    b.principal.setIdentity();
    b.inertia = btVector3(1, 1, 1) * rb.mass_;
    b.hasShape = !children.empty();
    auto compound = std::make_unique<btCompoundShape>(children.size() > 8);
    if (b.hasShape && !kinematic) {
        double total = 0.0;
        for (double v : volumes)
            total += v;
        std::vector<btScalar> masses(children.size());
        for (size_t i = 0; i < children.size(); ++i) {
            // A mass of 6 over volumes 1 and 2 gives 2 and 4; if neither has volume, each gets 3.
            masses[i] = static_cast<btScalar>(total > 0.0 ? rb.mass_ * volumes[i] / total
                                                          : rb.mass_ / children.size());
        }
        btCompoundShape measure(false);
        for (size_t i = 0; i < children.size(); ++i)
            measure.addChildShape(locals[i], shapes[i].get());
        measure.calculatePrincipalAxisTransform(masses.data(), b.principal, b.inertia);
    }
    // A lone sphere at (0, 1, 0) gives a principal origin of (0, 1, 0), so the child lands on the
    // compound's origin and the body's pose carries the offset.
    const btTransform fromPrincipal = b.principal.inverse();
    for (size_t i = 0; i < children.size(); ++i)
        compound->addChildShape(fromPrincipal * locals[i], shapes[i].get());

    // Bullet still uses the old shape while the body is in its world, so the body leaves before
    // that shape is destroyed.
    if (b.inWorld) RemoveBodyFromWorld(b);
    b.shape = std::move(compound);
    b.childShapes = std::move(shapes);
    // Kept in the same order as the compound's children, since ColliderOf looks colliders up by
    // child index.
    b.children = std::move(children);
    b.shapeDirty = false;
}

void World::PlaceBody(BodyEntry& b) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    RemoveBodyFromWorld(b);
    body.setCollisionShape(b.hasShape ? b.shape.get() : placeholder_.get());
    const bool kinematic = rb.isKinematic_;
    int group;
    int mask;
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        group = kKinematicGroup;
        mask = kDynamicGroup;
    } else {
        // Bullet treats zero mass as immovable, so a dynamic body gets at least a tiny one.
        body.setMassProps(std::max(rb.mass_, 1e-7f), b.inertia);
        flags &= ~btCollisionObject::CF_STATIC_OBJECT;
        group = kDynamicGroup;
        mask = kDynamicGroup | kStaticGroup | kKinematicGroup;
    }
    if (!b.hasShape) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        group = kQueryGroup;
        mask = 0;
    }
    body.setCollisionFlags(flags);
    // Keeps addRigidBody from setting the world's gravity; PrepareBody sets gravity per body and
    // applies drag in place of Bullet's damping.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setDamping(0, 0);
    const RigidbodyConstraints c = rb.constraints_;
    using RC = RigidbodyConstraints;
    body.setLinearFactor(btVector3(HasFlag(c, RC::FreezePositionX) ? 0 : 1,
                                   HasFlag(c, RC::FreezePositionY) ? 0 : 1,
                                   HasFlag(c, RC::FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3(HasFlag(c, RC::FreezeRotationX) ? 0 : 1,
                                    HasFlag(c, RC::FreezeRotationY) ? 0 : 1,
                                    HasFlag(c, RC::FreezeRotationZ) ? 0 : 1));
    if (rb.detectionMode_ != CollisionDetectionMode::Discrete && b.hasShape) {
        btVector3 centre;
        btScalar radius;
        b.shape->getBoundingSphere(centre, radius);
        // A bounding radius of 2 turns on continuous collision for moves beyond 1 per step, with a
        // swept sphere of 0.8.
        body.setCcdMotionThreshold(radius * btScalar(0.5));
        body.setCcdSweptSphereRadius(radius * btScalar(0.4));
    } else {
        body.setCcdMotionThreshold(0);
    }
    body.updateInertiaTensor();
    dynamics_->addRigidBody(&body, group, mask);
    if (kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Forced, because setActivationState won't leave DISABLE_DEACTIVATION once the body has
        // been kinematic.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    b.inWorld = true;
    b.inWorldKinematic = kinematic;
    b.knownValid = false;  // place it at its object at once
}

void World::PrepareBody(BodyEntry& b, float dt) {
    Rigidbody& rb = *b.rigidbody;
    if (!rb.gameObject()->activeInHierarchy()) {
        RemoveBodyFromWorld(b);
        return;
    }
    if (b.shapeDirty) RebuildBodyShape(b);
    if (!b.inWorld || b.inWorldKinematic != rb.isKinematic_) PlaceBody(b);

    btRigidBody& body = *b.body;
    Transform* t = rb.transform();
    const Vector3 p = t->position();
    const Quaternion q = t->rotation();
    if (!b.knownValid || !Same(p, b.knownPosition) || !Same(q, b.knownRotation)) {
        // Written by a script (or just placed): the body jumps there.
        const btTransform pose = Pose(p, q) * b.principal;
        body.setWorldTransform(pose);
        // Bullet derives a kinematic body's velocity from the gap between these two transforms, so
        // setting both makes a jump without velocity.
        body.setInterpolationWorldTransform(pose);
        if (!rb.isKinematic_) body.activate(true);
        b.knownPosition = p;
        b.knownRotation = q;
        b.knownValid = true;
    }
    const bool moving = b.movePosition || b.moveRotation;
    if (moving) {
        // The half not commanded keeps the Transform's value. The known pose stays as it was, so
        // WriteBack sees the move as a change and writes it.
        const btTransform target =
            Pose(b.movePosition.value_or(p), b.moveRotation.value_or(q)) * b.principal;
        body.setWorldTransform(target);
        // A kinematic body gets the velocity of the move and pushes what it meets.
        if (!rb.isKinematic_) {
            body.setInterpolationWorldTransform(target);
            body.activate(true);
        }
    }
    if (!rb.isKinematic_) {
        body.setGravity(rb.useGravity_ ? Bt(Physics::gravity) : btVector3(0, 0, 0));
        const bool commanded =
            b.force.sqrMagnitude() > 0 || b.torque.sqrMagnitude() > 0 ||
            b.impulse.sqrMagnitude() > 0 || b.angularImpulse.sqrMagnitude() > 0 ||
            b.velocityChange.sqrMagnitude() > 0 || b.angularVelocityChange.sqrMagnitude() > 0;
        if (commanded) body.activate(true);
        body.applyCentralImpulse(Bt(b.impulse));
        body.applyTorqueImpulse(Bt(b.angularImpulse));
        // setLinearVelocity doesn't apply the freeze factors as the impulse calls do, so they are
        // multiplied in here.
        body.setLinearVelocity(body.getLinearVelocity() +
                               Bt(b.velocityChange) * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() +
                                Bt(b.angularVelocityChange) * body.getAngularFactor());
        // Dividing can't reverse the motion however large the drag: with drag 2 and dt 0.02, a
        // speed of 10.4 becomes 10.
        body.setLinearVelocity(body.getLinearVelocity() / (1 + dt * std::max(rb.drag_, 0.0f)));
        body.setAngularVelocity(body.getAngularVelocity() /
                                (1 + dt * std::max(rb.angularDrag_, 0.0f)));
        body.applyCentralForce(Bt(b.force));
        body.applyTorque(Bt(b.torque));
    }
    b.preStepVelocity = V(body.getLinearVelocity());
    b.force = b.torque = b.impulse = b.angularImpulse = Vector3::zero;
    b.velocityChange = b.angularVelocityChange = Vector3::zero;
    b.movedThisStep = moving;
    b.movePosition.reset();
    b.moveRotation.reset();
}

void World::WriteBack(BodyEntry& b) {
    if (!b.inWorld) return;
    Rigidbody& rb = *b.rigidbody;
    if (rb.isKinematic_) {
        // A kinematic body's velocity is known only once Bullet has derived it from the move, so
        // this replaces the value from PrepareBody.
        b.preStepVelocity = V(b.body->getLinearVelocity());
        if (!b.movedThisStep) return;
    }
    const btTransform pose = b.body->getWorldTransform() * b.principal.inverse();
    const Vector3 p = V(pose.getOrigin());
    const Quaternion q = Q(pose.getRotation());
    if (Same(p, b.knownPosition) && Same(q, b.knownRotation)) return;
    Transform* t = rb.transform();
    t->SetPositionAndRotation(p, q);
    // Read back instead of keeping p and q: rounding in the Transform could make them differ, and
    // PrepareBody would take that for a script's write.
    b.knownPosition = t->position();
    b.knownRotation = t->rotation();
}

}  // namespace engine::physics_detail
