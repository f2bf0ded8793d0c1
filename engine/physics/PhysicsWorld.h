#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/Collision.h"
#include "engine/physics/QueryTree.h"
#include "engine/scene/Object.h"
#include "engine/scene/TransformChangeList.h"

namespace engine {
class Collider;
class Rigidbody;
class Transform;
struct RaycastHit;
}  // namespace engine

namespace engine::physics_detail {

/// One transform of a collider's parent chain as it was at the last sync.
struct ChainLink {
    const Transform* transform;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

/// What a simulation shape was built from; equal keys need only a new pose.
struct MirrorKey {
    int kind = -1;
    double a = 0, b = 0, c = 0, d = 0;
    const void* data = nullptr;
    bool operator==(const MirrorKey&) const = default;
};

struct BodyEntry;

/// A collider's place in the world.
struct ColliderEntry {
    Collider* collider = nullptr;
    /// Its place among the world's movers while the query tree still has its old
    /// box; the queries then look for it there, not in the tree. Beside `collider`,
    /// which the queries read first.
    size_t moverSlot = kNotMoving;
    static constexpr size_t kNotMoving = ~size_t(0);
    int id = 0;
    /// The collider's trigger flag and its object's layer, kept here for the queries'
    /// filter so that a collider they pass by costs them no look at its object. The
    /// layer is read again after any object's layer changes.
    bool trigger = false;
    int Layer(uint64_t layerEpoch) const {
        if (layerEpoch_ != layerEpoch) ReadLayer(layerEpoch);
        return layer_;
    }
    /// Its place among the world's triggers while it is one and listed.
    size_t triggerSlot = kNotATrigger;
    static constexpr size_t kNotATrigger = ~size_t(0);
    /// The static simulation shape is out of date: the entry waits in the world's
    /// list of shapes to rebuild.
    bool mirrorQueued = false;
    size_t slot = 0;
    ColliderGeometry geometry;
    std::vector<ChainLink> chain;
    /// The sync that last looked at this entry.
    uint64_t syncPass = 0;
    /// In the world: the geometry isn't empty.
    bool listed = false;
    /// Its leaf in the query tree, once it has a proxy box.
    int leaf = QueryTree::kNone;
    /// For a static solid collider, the fixed object bodies collide with.
    std::unique_ptr<btCollisionObject> object;
    /// The collider's broadphase box, a little larger than the collider; valid while
    /// it has a leaf. The query tree (and Bullet, for the fixed object) has it too
    /// unless the collider is a mover.
    dvec3 proxyLo{0.0};
    dvec3 proxyHi{0.0};
    bool simulated = false;
    /// attachedRigidbody, cached.
    Rigidbody* rigidbody = nullptr;
    /// Pose relative to the rigid body's object when the body's shape was built.
    Vector3 relativePosition;
    Quaternion relativeRotation;
    Vector3 relativeScale;
    /// The static simulation shape (when simulated).
    std::unique_ptr<btCollisionShape> mirror;
    MirrorKey mirrorKey;

private:
    void ReadLayer(uint64_t layerEpoch) const;
    mutable int layer_ = 0;
    mutable uint64_t layerEpoch_ = ~uint64_t(0);
};

/// A rigid body's place in the world.
struct BodyEntry {
    Rigidbody* rigidbody = nullptr;
    size_t slot = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;  // compound, or the placeholder's stand-in
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    /// Compound child i belongs to children[i].
    std::vector<ColliderEntry*> children;
    /// The centre-of-mass frame in the object's frame.
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia{1, 1, 1};
    bool hasShape = false;
    /// The object's pose as we last wrote or saw it; anything else is a teleport.
    Vector3 knownPosition;
    Quaternion knownRotation;
    bool knownValid = false;
    bool shapeDirty = true;
    bool inWorld = false;
    bool inWorldKinematic = false;
    // Commands for the next step.
    Vector3 force, torque, impulse, angularImpulse, velocityChange, angularVelocityChange;
    std::optional<Vector3> movePosition;
    std::optional<Quaternion> moveRotation;
    bool movedThisStep = false;
    Vector3 preStepVelocity;
};

enum class EventKind : uint8_t {
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    CollisionEnter,
    CollisionStay,
    CollisionExit
};

/// A callback waiting to be delivered to both sides of a pair.
struct PhysicsEvent {
    EventKind kind = EventKind::TriggerEnter;
    Ref<Collider> a;
    Ref<Collider> b;
    /// Collisions, from a's side (normals towards a).
    std::vector<ContactPoint> contacts;
    /// b's velocity minus a's.
    Vector3 relativeVelocity;
    /// Applied to a.
    Vector3 impulse;
};

struct PairState {
    int idA = 0;
    int idB = 0;
    Ref<Collider> a;
    Ref<Collider> b;
};

inline constexpr int kColliderTag = 0x436F6C;
inline constexpr int kBodyTag = 0x426F64;

inline btVector3 Bt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline btVector3 Bt(const dvec3& v) {
    return {static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z)};
}
inline btQuaternion Bt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vector3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quaternion Q(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

/// A ray or cast's hit on `collider`, as queries report it.
RaycastHit MakeHit(Collider* collider, const GeometryHit& hit);

/// The one physics world behind Physics, colliders and rigid bodies.
class World {
public:
    static World& Get();
    /// False once the world is gone at exit (components may outlive it).
    static bool Alive();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- settings ----
    void ResetSettings();
    void IgnoreLayers(int a, int b, bool ignore);
    bool LayersIgnored(int a, int b) const;
    void IgnorePair(const Collider& a, const Collider& b, bool ignore);
    bool PairIgnored(int idA, int idB) const;
    /// Layers, the ignore list and "not parts of one body".
    bool ShouldCollide(const ColliderEntry& a, const ColliderEntry& b) const;

    // ---- membership ----
    void Add(Collider& c);
    void Remove(Collider& c);
    /// Exits still waiting for this collider are delivered now, while it exists.
    void Destroyed(Collider& c);
    void ShapeChanged(Collider& c);
    void TriggerChanged(Collider& c);
    void Add(Rigidbody& rb);
    void Remove(Rigidbody& rb);
    void BodySettingsChanged(Rigidbody& rb);
    void AttachmentsChanged() { attachmentsDirty_ = true; }

    /// Brings moved transforms in; cheap when nothing moved.
    void Sync();
    void Step(float dt);

    /// Calls f(entry) for colliders whose boxes meet a box of half size `half`
    /// swept from `from` to `to`.
    template <class F>
    void VisitSwept(const dvec3& from, const dvec3& to, const dvec3& half, F&& f) const;
    template <class F>
    void VisitBox(const dvec3& lo, const dvec3& hi, F&& f) const;

    bool stepping() const { return stepping_; }
    /// The box around every proxy.
    void WorldBox(dvec3& lo, dvec3& hi) const;

private:
    World();

    /// Colliders of `t` and everything below it, once per sync, into syncScratch_.
    void CollectColliders(Transform* t);
    void Insert(ColliderEntry& e);
    void Extract(ColliderEntry& e);
    /// Out of the broadphase and back in, for a new trigger flag or body.
    void Reinsert(ColliderEntry& e);
    void Refresh(ColliderEntry& e, bool shapeChanged);
    void UpdateAttachment(ColliderEntry& e);
    void SetProxyBox(ColliderEntry& e);
    /// The query tree (and Bullet) get the movers' boxes when they are many, and
    /// before a step.
    void AddMover(ColliderEntry& e);
    void DropMover(ColliderEntry& e);
    void FlushMovers();
    /// The query tree's box for `e`, and Bullet's for its fixed object, become its
    /// proxy box.
    void PassBox(ColliderEntry& e);
    void RefreshMirror(ColliderEntry& e);
    /// Marks the static shape out of date; only simulated colliders have one.
    void MirrorChanged(ColliderEntry& e);
    void PrepareBody(BodyEntry& b, float dt);
    void RebuildBodyShape(BodyEntry& b);
    void PlaceBody(BodyEntry& b);
    void RemoveBodyFromWorld(BodyEntry& b);
    void WriteBack(BodyEntry& b);
    void CleanBodyPairs();
    void DropPairsOf(int id, std::vector<PhysicsEvent>& exits);
    void GatherCollisions(std::vector<PhysicsEvent>& events);
    void GatherTriggers(std::vector<PhysicsEvent>& events);
    void Deliver(const PhysicsEvent& e);
    Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<btSphereShape> placeholder_;

    std::vector<ColliderEntry*> colliders_;
    /// The colliders' boxes, for the queries. Bullet's broadphase holds only what the
    /// simulation pairs: bodies and fixed objects.
    QueryTree tree_;
    /// Colliders whose box changed since the tree last had it. A move costs the tree
    /// nothing until there are this many of them or the world steps, and a query looks
    /// through at most this many besides the tree.
    std::vector<ColliderEntry*> movers_;
    static constexpr size_t kMostMovers = 2;
    std::vector<BodyEntry*> bodies_;
    /// Listed triggers, for the step's search for what touches them.
    std::vector<ColliderEntry*> triggers_;
    /// Simulated colliders whose static shape is out of date.
    std::vector<ColliderEntry*> mirrorsDue_;
    std::vector<PairState> triggerPairs_;  // sorted by ids
    std::vector<PairState> contactPairs_;  // sorted by ids
    std::vector<PhysicsEvent> pendingExits_;

    std::bitset<32 * 32> ignoredLayers_;
    std::set<std::pair<int, int>> ignoredPairs_;
    std::set<int> warnedConcave_;
    uint64_t syncedEpoch_ = ~uint64_t(0);
    /// Transforms moved since the last sync: a sync looks only at the colliders on
    /// and below them, so a query after k moves costs O(k), not O(colliders).
    TransformChangeList changes_;
    std::vector<Transform*> changedScratch_;
    std::vector<Transform*> walkScratch_;
    std::vector<ColliderEntry*> syncScratch_;
    uint64_t syncPass_ = 0;
    bool attachmentsDirty_ = false;
    bool stepping_ = false;
};

// ---- templates ---------------------------------------------------------------------

template <class F>
void World::VisitSwept(const dvec3& from, const dvec3& to, const dvec3& half, F&& f) const {
    const dvec3 path = to - from;
    const double length = glm::length(path);
    // A short sweep is little more than its shape's box: one box query over the whole
    // sweep visits hardly more leaves and costs less than walking the tree as a ray.
    // So is a ray of a few metres, such as a controller's probe of what it hit. A sweep
    // along one axis (a probe straight down) fills its box exactly.
    const int axes = (path.x != 0.0) + (path.y != 0.0) + (path.z != 0.0);
    if (axes <= 1 || length <= std::max(glm::length(half), 4.0)) {
        VisitBox(glm::min(from, to) - half, glm::max(from, to) + half, f);
        return;
    }
    tree_.VisitSwept(from, path, half, [&](ColliderEntry* e) {
        if (e->moverSlot == ColliderEntry::kNotMoving) f(*e);
    });
    for (ColliderEntry* m : movers_) {
        double t0 = 0.0, t1 = 1.0;
        if (SlabRange(from, path, m->proxyLo - half, m->proxyHi + half, t0, t1)) f(*m);
    }
}

template <class F>
void World::VisitBox(const dvec3& lo, const dvec3& hi, F&& f) const {
    tree_.VisitBox(lo, hi, [&](ColliderEntry* e) {
        if (e->moverSlot == ColliderEntry::kNotMoving) f(*e);
    });
    for (ColliderEntry* m : movers_) {
        if (glm::all(glm::lessThanEqual(m->proxyLo, hi)) &&
            glm::all(glm::lessThanEqual(lo, m->proxyHi)))
            f(*m);
    }
}

}  // namespace engine::physics_detail
