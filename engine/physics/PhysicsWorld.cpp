#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <fmt/format.h>

#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HeightFieldShape.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {
namespace {

// Broadphase groups. Query-only proxies (triggers, colliders riding on a body, and
// bodies without colliders) never pair with anything in the simulation.
constexpr int kQueryGroup = 1 << 6;
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;

// Proxy boxes are padded so bodies pair with what they are about to touch.
constexpr double kProxyPadding = 0.02;
// Contacts this far apart or less count as touching for the collision callbacks.
constexpr float kContactOffset = 0.01f;

bool worldAlive = false;

btTransform Pose(const Vector3& p, const Quaternion& q) {
    return btTransform(Bt(q), Bt(p));
}

bool Same(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool Same(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
bool Near(const Vector3& a, const Vector3& b) {
    return (a - b).sqrMagnitude() <= 1e-12f;
}
bool Near(const Quaternion& a, const Quaternion& b) {
    return std::abs(Quaternion::Dot(a, b)) >= 1.0f - 1e-7f;
}

// Did anything up the parent chain move since the capture? `structural` tells a
// re-parenting apart from a plain move.
bool ChainChanged(const std::vector<ChainLink>& chain, const Transform* t, bool& structural) {
    structural = false;
    size_t i = 0;
    bool changed = false;
    for (; t; t = t->parent(), ++i) {
        if (i >= chain.size() || chain[i].transform != t) {
            structural = true;
            return true;
        }
        const ChainLink& l = chain[i];
        if (!Same(l.position, t->localPosition()) || !Same(l.rotation, t->localRotation()) ||
            !Same(l.scale, t->localScale()))
            changed = true;
    }
    if (i != chain.size()) {
        structural = true;
        return true;
    }
    return changed;
}

void CaptureChain(std::vector<ChainLink>& chain, const Transform* t) {
    chain.clear();
    for (; t; t = t->parent())
        chain.push_back({t, t->localPosition(), t->localRotation(), t->localScale()});
}

bool FilterChildPair(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* ea = static_cast<const ColliderEntry*>(a->getUserPointer());
    const auto* eb = static_cast<const ColliderEntry*>(b->getUserPointer());
    if (!ea || !eb || !worldAlive) return true;
    return World::Get().ShouldCollide(*ea, *eb);
}

// ---- simulation shapes ----

MirrorKey KeyOf(const ColliderGeometry& g) {
    MirrorKey k;
    switch (g.kind) {
        case ColliderGeometry::Kind::None:
            break;
        case ColliderGeometry::Kind::Convex: {
            const Core& c = g.core;
            k.kind = static_cast<int>(c.kind);
            k.a = c.radius;
            if (c.kind == Core::Kind::Segment) k.b = glm::length(c.p[1] - c.p[0]);
            if (c.kind == Core::Kind::Box) k.b = c.half.x, k.c = c.half.y, k.d = c.half.z;
            if (c.kind == Core::Kind::Hull) {
                k.b = g.scale.x, k.c = g.scale.y, k.d = g.scale.z;
                k.data = c.hull;
            }
            break;
        }
        case ColliderGeometry::Kind::Mesh:
        case ColliderGeometry::Kind::HeightField:
            k.kind = 10 + static_cast<int>(g.kind);
            k.b = g.scale.x, k.c = g.scale.y, k.d = g.scale.z;
            k.data = g.kind == ColliderGeometry::Kind::Mesh ? static_cast<const void*>(g.mesh.get())
                                                            : g.field.get();
            break;
    }
    return k;
}

btTransform FrameOf(const ColliderGeometry& g) {
    if (g.kind != ColliderGeometry::Kind::Convex) return Pose(ToF(g.origin), g.rotation);
    const Core& c = g.core;
    switch (c.kind) {
        case Core::Kind::Segment: {
            const dvec3 axis = c.p[1] - c.p[0];
            const btVector3 dir =
                glm::length(axis) > 1e-12 ? Bt(glm::normalize(axis)) : btVector3(0, 1, 0);
            return btTransform(shortestArcQuat(btVector3(0, 1, 0), dir),
                               Bt((c.p[0] + c.p[1]) * 0.5));
        }
        case Core::Kind::Box: {
            const btMatrix3x3 basis(
                static_cast<btScalar>(c.axis[0].x), static_cast<btScalar>(c.axis[1].x),
                static_cast<btScalar>(c.axis[2].x), static_cast<btScalar>(c.axis[0].y),
                static_cast<btScalar>(c.axis[1].y), static_cast<btScalar>(c.axis[2].y),
                static_cast<btScalar>(c.axis[0].z), static_cast<btScalar>(c.axis[1].z),
                static_cast<btScalar>(c.axis[2].z));
            return btTransform(basis, Bt(c.p[0]));
        }
        case Core::Kind::Hull:
            return Pose(ToF(c.p[0]), g.rotation);
        default:
            return btTransform(btQuaternion::getIdentity(), Bt(c.p[0]));
    }
}

std::unique_ptr<btCollisionShape> BuildMirror(const ColliderGeometry& g) {
    switch (g.kind) {
        case ColliderGeometry::Kind::None:
            return nullptr;
        case ColliderGeometry::Kind::Convex: {
            const Core& c = g.core;
            switch (c.kind) {
                case Core::Kind::Point:
                    return std::make_unique<btSphereShape>(static_cast<btScalar>(c.radius));
                case Core::Kind::Segment:
                    return std::make_unique<btCapsuleShape>(
                        static_cast<btScalar>(c.radius),
                        static_cast<btScalar>(glm::length(c.p[1] - c.p[0])));
                case Core::Kind::Box:
                    return std::make_unique<btBoxShape>(Bt(c.half));
                case Core::Kind::Hull: {
                    std::vector<btScalar> points;
                    points.reserve(c.hull->points.size() * 3);
                    for (const dvec3& p : c.hull->points) {
                        points.push_back(static_cast<btScalar>(p.x));
                        points.push_back(static_cast<btScalar>(p.y));
                        points.push_back(static_cast<btScalar>(p.z));
                    }
                    auto hull = std::make_unique<btConvexHullShape>(
                        points.data(), static_cast<int>(c.hull->points.size()),
                        static_cast<int>(3 * sizeof(btScalar)));
                    hull->setMargin(0);
                    hull->setLocalScaling(Bt(g.scale));
                    return hull;
                }
                case Core::Kind::Triangle:
                    return nullptr;
            }
            return nullptr;
        }
        case ColliderGeometry::Kind::Mesh:
            return std::make_unique<btScaledBvhTriangleMeshShape>(g.mesh->tree.get(), Bt(g.scale));
        case ColliderGeometry::Kind::HeightField: {
            auto shape = std::make_unique<HeightFieldShape>(g.field);
            shape->setLocalScaling(Bt(g.scale));
            return shape;
        }
    }
    return nullptr;
}

// Volume, for sharing a body's mass among its colliders.
double VolumeOf(const ColliderGeometry& g) {
    if (g.kind != ColliderGeometry::Kind::Convex) {
        const dvec3 e = g.hi - g.lo;
        return e.x * e.y * e.z;
    }
    const Core& c = g.core;
    const double r = c.radius;
    switch (c.kind) {
        case Core::Kind::Point:
            return 4.0 / 3.0 * Math::PI * r * r * r;
        case Core::Kind::Segment:
            return Math::PI * r * r * (glm::length(c.p[1] - c.p[0]) + 4.0 / 3.0 * r);
        case Core::Kind::Box:
            return 8.0 * c.half.x * c.half.y * c.half.z;
        default: {
            dvec3 lo, hi;
            c.Extent(lo, hi);
            const dvec3 e = hi - lo;
            return e.x * e.y * e.z;
        }
    }
}

void DeliverTo(Collider* self, const std::function<void(Behaviour&)>& call) {
    GameObject* own = self->gameObject();
    Rigidbody* rb = self->attachedRigidbody();
    GameObject* targets[2] = {own, rb && rb->gameObject() != own ? rb->gameObject() : nullptr};
    for (GameObject* go : targets) {
        if (!go || !go->alive() || !go->activeInHierarchy()) continue;
        std::vector<Ref<Behaviour>> behaviours;
        for (Behaviour* b : go->GetComponents<Behaviour>())
            behaviours.emplace_back(b);
        for (const Ref<Behaviour>& b : behaviours) {
            if (Behaviour* live = b.get()) call(*live);
        }
    }
}

bool PairLess(const PairState& x, const PairState& y) {
    return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
}

// An event that carries nothing but the pair (triggers, and every exit).
PhysicsEvent PairEvent(const PairState& p, EventKind kind) {
    PhysicsEvent e;
    e.kind = kind;
    e.a = p.a;
    e.b = p.b;
    return e;
}

}  // namespace

// ---- World ---------------------------------------------------------------------------

World& World::Get() {
    static World world;
    return world;
}

World::World() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                          solver_.get(), config_.get());
    // Collider proxy boxes are ours; Bullet keeps only the bodies' boxes.
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->setGravity(btVector3(0, 0, 0));
    placeholder_ = std::make_unique<btSphereShape>(btScalar(0.01));
    gCompoundChildShapePairCallback = &FilterChildPair;
    gCompoundCompoundChildShapePairCallback = &FilterChildPair;
    worldAlive = true;
    Runtime::Get().AddHook(FramePhase::PhysicsStep, [] {
        if (Physics::autoSimulation) World::Get().Step(Time::fixedDeltaTime);
    });
}

World::~World() {
    worldAlive = false;
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
    // Components may outlive the world at exit: leave them nothing to unhook.
    for (BodyEntry* b : bodies_)
        RemoveBodyFromWorld(*b);
    for (ColliderEntry* e : colliders_) {
        if (e->object) dynamics_->removeCollisionObject(e->object.get());
    }
    colliders_.clear();
    bodies_.clear();
}

bool World::Alive() {
    return worldAlive;
}

// ---- settings ----

void World::ResetSettings() {
    Physics::gravity = Vector3(0.0f, -9.81f, 0.0f);
    Physics::queriesHitTriggers = true;
    Physics::autoSimulation = true;
    ignoredLayers_.reset();
    ignoredPairs_.clear();
    CleanBodyPairs();
}

void World::IgnoreLayers(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Debug::LogError(
            fmt::format("IgnoreLayerCollision: layers must be 0..31, got {} and {}", a, b));
        return;
    }
    ignoredLayers_.set(static_cast<size_t>(a * 32 + b), ignore);
    ignoredLayers_.set(static_cast<size_t>(b * 32 + a), ignore);
    CleanBodyPairs();
}

bool World::LayersIgnored(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return ignoredLayers_.test(static_cast<size_t>(a * 32 + b));
}

void World::IgnorePair(const Collider& a, const Collider& b, bool ignore) {
    const int idA = a.GetInstanceID();
    const int idB = b.GetInstanceID();
    const std::pair<int, int> key(std::min(idA, idB), std::max(idA, idB));
    if (ignore) {
        ignoredPairs_.insert(key);
    } else {
        ignoredPairs_.erase(key);
    }
    CleanBodyPairs();
}

bool World::PairIgnored(int idA, int idB) const {
    return !ignoredPairs_.empty() &&
           ignoredPairs_.count({std::min(idA, idB), std::max(idA, idB)}) > 0;
}

bool World::ShouldCollide(const ColliderEntry& a, const ColliderEntry& b) const {
    if (&a == &b) return false;
    if (a.rigidbody && a.rigidbody == b.rigidbody) return false;
    if (LayersIgnored(a.collider->gameObject()->layer(), b.collider->gameObject()->layer()))
        return false;
    return !PairIgnored(a.id, b.id);
}

void World::CleanBodyPairs() {
    // Contacts cached for pairs that may no longer collide are dropped; the next
    // step asks the filter again.
    for (BodyEntry* b : bodies_) {
        if (b->inWorld && b->body->getBroadphaseHandle()) {
            broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(
                b->body->getBroadphaseHandle(), dispatcher_.get());
        }
    }
}

// ---- colliders ----

void World::Add(Collider& c) {
    if (c.entry_) return;
    c.entry_ = std::make_unique<ColliderEntry>();
    ColliderEntry& e = *c.entry_;
    e.collider = &c;
    e.id = c.GetInstanceID();
    e.slot = colliders_.size();
    colliders_.push_back(&e);
    UpdateAttachment(e);
    Refresh(e, true);
}

void World::Remove(Collider& c) {
    if (!c.entry_) return;
    ColliderEntry& e = *c.entry_;
    DropPairsOf(e.id, pendingExits_);
    if (e.rigidbody && e.rigidbody->entry_) {
        BodyEntry& b = *e.rigidbody->entry_;
        b.shapeDirty = true;
        std::replace(b.children.begin(), b.children.end(), &e,
                     static_cast<ColliderEntry*>(nullptr));
    }
    Extract(e);
    colliders_[e.slot] = colliders_.back();
    colliders_[e.slot]->slot = e.slot;
    colliders_.pop_back();
    c.entry_.reset();
}

void World::Destroyed(Collider& c) {
    std::vector<PhysicsEvent> now;
    std::vector<PhysicsEvent> later;
    for (PhysicsEvent& e : pendingExits_) {
        (e.a.get() == &c || e.b.get() == &c ? now : later).push_back(std::move(e));
    }
    pendingExits_ = std::move(later);
    const int id = c.GetInstanceID();
    std::erase_if(ignoredPairs_, [id](const auto& p) { return p.first == id || p.second == id; });
    for (const PhysicsEvent& e : now)
        Deliver(e);
}

void World::ShapeChanged(Collider& c) {
    if (c.entry_) Refresh(*c.entry_, true);
}

void World::TriggerChanged(Collider& c) {
    if (!c.entry_) return;
    ColliderEntry& e = *c.entry_;
    if (e.rigidbody && e.rigidbody->entry_) e.rigidbody->entry_->shapeDirty = true;
    Reinsert(e);
}

void World::Insert(ColliderEntry& e) {
    e.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *e.object;
    o.setUserIndex(kColliderTag);
    o.setUserPointer(&e);
    o.setCollisionShape(placeholder_.get());
    e.simulated = !e.collider->isTrigger() && !e.rigidbody;
    e.mirrorDirty = true;
    e.mirror.reset();
    e.mirrorKey = {};
    dynamics_->addCollisionObject(&o, e.simulated ? kStaticGroup : kQueryGroup,
                                  e.simulated ? (kDynamicGroup) : 0);
    // Never simulated on its own; Bullet leaves its box alone.
    o.forceActivationState(ISLAND_SLEEPING);
}

void World::Extract(ColliderEntry& e) {
    if (!e.object) return;
    dynamics_->removeCollisionObject(e.object.get());
    e.object.reset();
    e.mirror.reset();
    e.mirrorKey = {};
    e.simulated = false;
}

void World::Reinsert(ColliderEntry& e) {
    if (!e.object) return;
    Extract(e);
    Insert(e);
    SetProxyBox(e);
}

void World::SetProxyBox(ColliderEntry& e) {
    if (!e.object || !e.object->getBroadphaseHandle()) return;
    const dvec3 pad(kProxyPadding);
    broadphase_->setAabb(e.object->getBroadphaseHandle(), Bt(e.geometry.lo - pad),
                         Bt(e.geometry.hi + pad), dispatcher_.get());
}

void World::Refresh(ColliderEntry& e, bool shapeChanged) {
    Collider& c = *e.collider;
    Transform* t = c.transform();
    CaptureChain(e.chain, t);
    c.BuildGeometry(t->position(), t->rotation(), t->lossyScale(), e.geometry);
    e.mirrorDirty = true;
    if (e.geometry.empty()) {
        Extract(e);
    } else {
        if (!e.object) Insert(e);
        SetProxyBox(e);
    }
    if (!e.rigidbody || !e.rigidbody->entry_) return;
    // A collider riding on a body changes the body's shape only when it moves
    // relative to the body (or changes itself).
    Transform* bt = e.rigidbody->transform();
    Vector3 relPosition;
    Quaternion relRotation;
    if (bt != t) {
        const Quaternion inv = Quaternion::Inverse(bt->rotation());
        relPosition = inv * (t->position() - bt->position());
        relRotation = inv * t->rotation();
    }
    const Vector3 relScale = t->lossyScale();
    if (shapeChanged || !Near(relPosition, e.relativePosition) ||
        !Near(relRotation, e.relativeRotation) || !Near(relScale, e.relativeScale)) {
        e.rigidbody->entry_->shapeDirty = true;
    }
    e.relativePosition = relPosition;
    e.relativeRotation = relRotation;
    e.relativeScale = relScale;
}

void World::UpdateAttachment(ColliderEntry& e) {
    Rigidbody* rb = e.collider->GetComponentInParent<Rigidbody>();
    if (rb && !rb->entry_) rb = nullptr;  // not awake yet, or on its way out
    if (rb == e.rigidbody) return;
    if (e.rigidbody && e.rigidbody->entry_) e.rigidbody->entry_->shapeDirty = true;
    e.rigidbody = rb;
    if (rb) rb->entry_->shapeDirty = true;
    Reinsert(e);
}

void World::RefreshMirror(ColliderEntry& e) {
    e.mirrorDirty = false;
    if (!e.object || !e.simulated) return;
    const MirrorKey key = KeyOf(e.geometry);
    if (!e.mirror || !(key == e.mirrorKey)) {
        auto shape = BuildMirror(e.geometry);
        if (!shape) return;
        shape->setUserPointer(&e);
        broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(e.object->getBroadphaseHandle(),
                                                                    dispatcher_.get());
        e.object->setCollisionShape(shape.get());
        e.mirror = std::move(shape);
        e.mirrorKey = key;
    }
    e.object->setWorldTransform(FrameOf(e.geometry));
}

// ---- rigid bodies ----

void World::Add(Rigidbody& rb) {
    if (rb.entry_) return;
    rb.entry_ = std::make_unique<BodyEntry>();
    BodyEntry& b = *rb.entry_;
    b.rigidbody = &rb;
    b.slot = bodies_.size();
    bodies_.push_back(&b);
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
    bodies_[b.slot] = bodies_.back();
    bodies_[b.slot]->slot = b.slot;
    bodies_.pop_back();
    rb.entry_.reset();
    // Its colliders become static (or join a body further up) right away.
    for (ColliderEntry* e : colliders_) {
        if (e->rigidbody == &rb) {
            e->rigidbody = nullptr;
            UpdateAttachment(*e);
            if (!e->rigidbody) Reinsert(*e);
        }
    }
}

void World::BodySettingsChanged(Rigidbody& rb) {
    if (rb.entry_) rb.entry_->shapeDirty = true;
}

void World::RemoveBodyFromWorld(BodyEntry& b) {
    if (!b.inWorld) return;
    dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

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
            masses[i] = static_cast<btScalar>(total > 0.0 ? rb.mass_ * volumes[i] / total
                                                          : rb.mass_ / children.size());
        }
        btCompoundShape measure(false);
        for (size_t i = 0; i < children.size(); ++i)
            measure.addChildShape(locals[i], shapes[i].get());
        measure.calculatePrincipalAxisTransform(masses.data(), b.principal, b.inertia);
    }
    const btTransform fromPrincipal = b.principal.inverse();
    for (size_t i = 0; i < children.size(); ++i)
        compound->addChildShape(fromPrincipal * locals[i], shapes[i].get());

    if (b.inWorld) RemoveBodyFromWorld(b);
    b.shape = std::move(compound);
    b.childShapes = std::move(shapes);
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
        body.setInterpolationWorldTransform(pose);
        if (!rb.isKinematic_) body.activate(true);
        b.knownPosition = p;
        b.knownRotation = q;
        b.knownValid = true;
    }
    const bool moving = b.movePosition || b.moveRotation;
    if (moving) {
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
        body.setLinearVelocity(body.getLinearVelocity() +
                               Bt(b.velocityChange) * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() +
                                Bt(b.angularVelocityChange) * body.getAngularFactor());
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
        b.preStepVelocity = V(b.body->getLinearVelocity());
        if (!b.movedThisStep) return;
    }
    const btTransform pose = b.body->getWorldTransform() * b.principal.inverse();
    const Vector3 p = V(pose.getOrigin());
    const Quaternion q = Q(pose.getRotation());
    if (Same(p, b.knownPosition) && Same(q, b.knownRotation)) return;
    Transform* t = rb.transform();
    t->SetPositionAndRotation(p, q);
    b.knownPosition = t->position();
    b.knownRotation = t->rotation();
}

// ---- the step ----

void World::Sync() {
    const uint64_t epoch = Transform::ChangeEpoch();
    if (epoch == syncedEpoch_ && !attachmentsDirty_) return;
    syncedEpoch_ = epoch;
    if (attachmentsDirty_) {
        attachmentsDirty_ = false;
        for (size_t i = 0; i < colliders_.size(); ++i)
            UpdateAttachment(*colliders_[i]);
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        ColliderEntry& e = *colliders_[i];
        bool structural = false;
        if (!ChainChanged(e.chain, e.collider->transform(), structural)) continue;
        if (structural) UpdateAttachment(e);
        Refresh(e, false);
    }
}

void World::Step(float dt) {
    if (stepping_) {
        Debug::LogError("The physics world was stepped from inside a physics callback; ignored");
        return;
    }
    if (!(dt > 0.0f)) return;
    stepping_ = true;
    Sync();
    for (ColliderEntry* e : colliders_) {
        if (e->simulated && e->mirrorDirty) RefreshMirror(*e);
    }
    bool anyBody = false;
    for (BodyEntry* b : bodies_) {
        PrepareBody(*b, dt);
        anyBody = anyBody || b->inWorld;
    }
    if (anyBody) dynamics_->stepSimulation(dt, 0, dt);
    for (BodyEntry* b : bodies_)
        WriteBack(*b);
    Sync();

    std::vector<PhysicsEvent> events = std::move(pendingExits_);
    pendingExits_.clear();
    GatherTriggers(events);
    GatherCollisions(events);
    for (const PhysicsEvent& e : events)
        Deliver(e);
    stepping_ = false;
}

void World::DropPairsOf(int id, std::vector<PhysicsEvent>& exits) {
    auto drop = [&](std::vector<PairState>& pairs, EventKind kind) {
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->idA == id || it->idB == id) {
                exits.push_back(PairEvent(*it, kind));
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop(triggerPairs_, EventKind::TriggerExit);
    drop(contactPairs_, EventKind::CollisionExit);
}

void World::GatherTriggers(std::vector<PhysicsEvent>& events) {
    std::vector<PairState> now;
    const dvec3 pad(1e-4);
    for (ColliderEntry* t : colliders_) {
        if (!t->object || !t->collider->isTrigger()) continue;
        const bool triggerMoves = t->rigidbody || t->collider->isCharacterController();
        VisitBox(t->geometry.lo - pad, t->geometry.hi + pad, [&](ColliderEntry& o) {
            if (&o == t) return;
            if (o.collider->isTrigger() && o.id < t->id) return;  // found from its side
            if (!triggerMoves && !o.rigidbody && !o.collider->isCharacterController()) return;
            if (o.collider->gameObject() == t->collider->gameObject()) return;
            if (!ShouldCollide(*t, o)) return;
            if (!OverlapGeometries(t->geometry, o.geometry)) return;
            const bool tFirst = t->id < o.id;
            now.push_back({tFirst ? t->id : o.id, tFirst ? o.id : t->id,
                           tFirst ? t->collider : o.collider, tFirst ? o.collider : t->collider});
        });
    }
    std::sort(now.begin(), now.end(), PairLess);
    now.erase(std::unique(now.begin(), now.end(),
                          [](const PairState& x, const PairState& y) {
                              return x.idA == y.idA && x.idB == y.idB;
                          }),
              now.end());

    auto emit = [&](const PairState& p, EventKind kind) { events.push_back(PairEvent(p, kind)); };
    // Exits, then enters, then stays.
    std::vector<const PairState*> enters, stays;
    size_t i = 0, j = 0;
    while (i < triggerPairs_.size() || j < now.size()) {
        if (j == now.size() || (i < triggerPairs_.size() && PairLess(triggerPairs_[i], now[j]))) {
            emit(triggerPairs_[i++], EventKind::TriggerExit);
        } else if (i == triggerPairs_.size() || PairLess(now[j], triggerPairs_[i])) {
            enters.push_back(&now[j++]);
        } else {
            stays.push_back(&now[j]);
            ++i, ++j;
        }
    }
    for (const PairState* p : enters)
        emit(*p, EventKind::TriggerEnter);
    for (const PairState* p : stays)
        emit(*p, EventKind::TriggerStay);
    triggerPairs_ = std::move(now);
}

Collider* World::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex() == kColliderTag)
        return static_cast<const ColliderEntry*>(object->getUserPointer())->collider;
    if (object->getUserIndex() != kBodyTag) return nullptr;
    const auto* b = static_cast<const BodyEntry*>(object->getUserPointer());
    if (b->children.empty()) return nullptr;
    const size_t index =
        childIndex >= 0 && static_cast<size_t>(childIndex) < b->children.size() ? childIndex : 0;
    const ColliderEntry* e = b->children[index];
    return e ? e->collider : nullptr;
}

void World::GatherCollisions(std::vector<PhysicsEvent>& events) {
    struct Touch {
        PairState pair;
        PhysicsEvent event;
    };
    std::vector<Touch> touches;
    auto velocityOf = [](const btCollisionObject* o) {
        if (o->getUserIndex() != kBodyTag) return Vector3::zero;
        return static_cast<const BodyEntry*>(o->getUserPointer())->preStepVelocity;
    };
    const int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        for (int k = 0; k < manifold->getNumContacts(); ++k) {
            const btManifoldPoint& pt = manifold->getContactPoint(k);
            if (pt.getDistance() > kContactOffset) continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool zeroFirst = c0->GetInstanceID() < c1->GetInstanceID();
            Collider* a = zeroFirst ? c0 : c1;
            Collider* b = zeroFirst ? c1 : c0;
            // Bullet's normal points from body 1 to body 0.
            const Vector3 normal = zeroFirst ? V(pt.m_normalWorldOnB) : -V(pt.m_normalWorldOnB);
            const Vector3 va = zeroFirst ? velocityOf(o0) : velocityOf(o1);
            const Vector3 vb = zeroFirst ? velocityOf(o1) : velocityOf(o0);
            auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) {
                return t.pair.a.get() == a && t.pair.b.get() == b;
            });
            if (it == touches.end()) {
                Touch t;
                t.pair = {a->GetInstanceID(), b->GetInstanceID(), a, b};
                t.event.a = a;
                t.event.b = b;
                t.event.relativeVelocity = vb - va;
                touches.push_back(std::move(t));
                it = touches.end() - 1;
            }
            ContactPoint cp;
            cp.point = (V(pt.getPositionWorldOnA()) + V(pt.getPositionWorldOnB())) * 0.5f;
            cp.normal = normal;
            cp.separation = pt.getDistance();
            cp.thisCollider = a;
            cp.otherCollider = b;
            it->event.contacts.push_back(std::move(cp));
            it->event.impulse += normal * pt.getAppliedImpulse();
        }
    }
    std::sort(touches.begin(), touches.end(),
              [](const Touch& x, const Touch& y) { return PairLess(x.pair, y.pair); });

    std::vector<PairState> now;
    std::vector<PhysicsEvent> enters, stays;
    size_t i = 0, j = 0;
    while (i < contactPairs_.size() || j < touches.size()) {
        if (j == touches.size() ||
            (i < contactPairs_.size() && PairLess(contactPairs_[i], touches[j].pair))) {
            events.push_back(PairEvent(contactPairs_[i], EventKind::CollisionExit));
            ++i;
        } else {
            const bool known =
                i < contactPairs_.size() && !PairLess(touches[j].pair, contactPairs_[i]);
            touches[j].event.kind = known ? EventKind::CollisionStay : EventKind::CollisionEnter;
            now.push_back(touches[j].pair);
            (known ? stays : enters).push_back(std::move(touches[j].event));
            if (known) ++i;
            ++j;
        }
    }
    for (PhysicsEvent& e : enters)
        events.push_back(std::move(e));
    for (PhysicsEvent& e : stays)
        events.push_back(std::move(e));
    contactPairs_ = std::move(now);
}

void World::Deliver(const PhysicsEvent& e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) return;
    switch (e.kind) {
        case EventKind::TriggerEnter:
        case EventKind::TriggerStay:
        case EventKind::TriggerExit: {
            auto send = [kind = e.kind](Collider* self, Collider* other) {
                DeliverTo(self, [&](Behaviour& m) {
                    if (kind == EventKind::TriggerEnter) EngineCallbacks::TriggerEnter(m, other);
                    if (kind == EventKind::TriggerStay) EngineCallbacks::TriggerStay(m, other);
                    if (kind == EventKind::TriggerExit) EngineCallbacks::TriggerExit(m, other);
                });
            };
            send(a, b);
            if (e.a.get() && e.b.get()) send(b, a);
            break;
        }
        default: {
            auto send = [kind = e.kind](Collider* self, const Collision& c) {
                DeliverTo(self, [&](Behaviour& m) {
                    if (kind == EventKind::CollisionEnter) EngineCallbacks::CollisionEnter(m, c);
                    if (kind == EventKind::CollisionStay) EngineCallbacks::CollisionStay(m, c);
                    if (kind == EventKind::CollisionExit) EngineCallbacks::CollisionExit(m, c);
                });
            };
            Collision forA;
            forA.collider = e.b;
            forA.contacts = e.contacts;
            forA.relativeVelocity = e.relativeVelocity;
            forA.impulse = e.impulse;
            send(a, forA);
            if (!e.a.get() || !e.b.get()) break;
            Collision forB;
            forB.collider = e.a;
            forB.relativeVelocity = -e.relativeVelocity;
            forB.impulse = -e.impulse;
            for (const ContactPoint& p : e.contacts) {
                ContactPoint q = p;
                q.normal = -p.normal;
                q.thisCollider = p.otherCollider;
                q.otherCollider = p.thisCollider;
                forB.contacts.push_back(std::move(q));
            }
            send(b, forB);
            break;
        }
    }
}

void World::WorldBox(dvec3& lo, dvec3& hi) const {
    btVector3 a, b;
    broadphase_->getBroadphaseAabb(a, b);
    lo = dvec3(a.x(), a.y(), a.z());
    hi = dvec3(b.x(), b.y(), b.z());
}

}  // namespace engine::physics_detail
