#pragma once

#include <span>
#include <vector>

#include "engine/math/Math.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Object.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

/// How a query treats trigger colliders. The values are those the game's data uses.
enum class QueryTriggerInteraction {
    UseGlobal = 0,  // follow Physics::queriesHitTriggers
    Ignore = 1,
    Collide = 2,
};

/// One hit of a ray or shape cast.
struct RaycastHit {
    /// On the surface that was hit. For casts, where the shape touched it.
    Vector3 point;
    /// Unit, pointing away from the surface (towards the ray or the cast shape).
    Vector3 normal;
    /// Metres from the origin along the direction (the cast shape's travel for casts).
    float distance = 0.0f;
    /// Mesh colliders: the triangle's number in the mesh; height fields: 2 × cell
    /// index + half; -1 for other shapes.
    int triangleIndex = -1;
    Ref<Collider> collider;

    Rigidbody* rigidbody() const;
    /// The rigid body's transform when the collider has one, else the collider's.
    Transform* transform() const;
};

/// A capsule swept along one path at two radii in one pass through the world, for a
/// character controller that sweeps its capsule and the same capsule grown by its skin.
struct CapsuleSweep {
    /// The capsule's sphere centres.
    Vector3 point1, point2;
    /// Sweeps a sphere at point1 instead, as SphereCastNonAlloc does (point2 unused).
    bool sphere = false;
    float radius = 0.0f;
    /// At least `radius`.
    float grownRadius = 0.0f;
    Vector3 direction;
    /// How far each radius is cast.
    float maxDistance = Math::Infinity;
    float grownMaxDistance = Math::Infinity;
    /// Hits beyond this many metres are dropped without being searched for: the same
    /// hits as a cast of maxDistance with the farther ones thrown away afterwards.
    float keepWithin = Math::Infinity;
    int layerMask = LayerMask::kDefaultRaycastLayers;
    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
    /// Left out and never tested (the controller's own collider); may be null.
    const Collider* ignore = nullptr;
};

/// What a CapsuleSweep found.
struct CapsuleSweepCounts {
    /// Hits written for `radius` and for `grownRadius`.
    int hits = 0;
    int grownHits = 0;
    /// The grown capsule started inside a collider (which its cast skips, as casts do).
    bool grownStartsInside = false;
};

/// The physics world: settings, the layer collision matrix and the queries.
///
/// There is one world for every open scene, so queries see the colliders of all of
/// them (the player lives in the keep-alive scene, the ground in a world scene).
/// Queries first bring moved transforms into the world; a collider's shape follows
/// its object's world pose and world scale.
///
/// Colliders are solids except mesh colliders and height fields, which are
/// two-sided surfaces. A ray starting inside a solid collider misses it; a cast
/// skips a solid collider its shape overlaps at the start (for a surface, only the
/// triangles it overlaps). "Overlapping" means sinking deeper than 0.01 mm: shapes
/// that just touch don't overlap, and a cast that starts touching a surface and
/// moves into it hits it at distance 0. Casts and checks without a mask leave out
/// the "Ignore Raycast" layer; overlaps without one see every layer.
///
/// The simulation runs in the frame loop's physics step, once per fixed step of
/// Time::fixedDeltaTime, followed by the trigger and collision callbacks:
/// - a trigger pairs with a collider only when one of the two rides on a rigid body
///   (kinematic counts) or is marked as a character controller; two static ones
///   never pair, nor colliders of one object or one body, nor layers or pairs set
///   to ignore each other;
/// - collisions come from the simulation's contacts, so one side is a dynamic body;
/// - Enter on the first step of an overlap or contact, Stay on every later step,
///   Exit on the first step without it. A collider that is disabled or whose object
///   is deactivated raises Exit at the next step; one that is destroyed raises it
///   as it goes, while it still exists. Exits come first, then enters, then stays;
///   trigger callbacks before collision callbacks;
/// - each side's callback goes to every Behaviour, enabled or not, of the
///   collider's object and of its rigid body's object, while that object is active.
///   An exception escaping one is logged and the rest still run; a callback may
///   destroy colliders (the pairs they were in end with Exit).
class Physics {
public:
    /// m/s². Default (0, -9.81, 0).
    static inline Vector3 gravity{0.0f, -9.81f, 0.0f};
    /// Whether queries with QueryTriggerInteraction::UseGlobal report triggers.
    static inline bool queriesHitTriggers = true;
    /// The frame loop steps the world; when false, only Simulate does.
    static inline bool autoSimulation = true;

    static constexpr int kAllLayers = LayerMask::kAll;
    static constexpr int kDefaultRaycastLayers = LayerMask::kDefaultRaycastLayers;

    /// Back to the start-up settings, collision matrix and ignore list (tests, runner).
    static void ResetSettings();

    // ---- what collides with what (triggers and the simulation; queries ignore it) ----
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static void IgnoreCollision(Collider* collider1, Collider* collider2, bool ignore = true);
    static bool GetIgnoreCollision(Collider* collider1, Collider* collider2);

    /// Brings transform changes into the world now (queries do it by themselves).
    static void SyncTransforms();
    /// One simulation step of `step` seconds, then the trigger and collision callbacks.
    static void Simulate(float step);

    // ---- rays ----
    static bool Raycast(const Vector3& origin, const Vector3& direction,
                        float maxDistance = Math::Infinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                        float maxDistance = Math::Infinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = Math::Infinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance = Math::Infinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// One hit per collider, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = Math::Infinity,
        int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = Math::Infinity, int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The nearest hits (one per collider, nearest first) that fit in `results`;
    /// returns how many were written. Slots past that are left as they were.
    static int RaycastNonAlloc(
        const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
        float maxDistance = Math::Infinity, int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int RaycastNonAlloc(
        const Ray& ray, std::span<RaycastHit> results, float maxDistance = Math::Infinity,
        int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// As above, leaving `ignore` (may be null) out untested.
    static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction,
                               std::span<RaycastHit> results, float maxDistance, int layerMask,
                               QueryTriggerInteraction triggers, const Collider* ignore);
    /// A ray from start to end.
    static bool Linecast(const Vector3& start, const Vector3& end,
                         int layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hitInfo,
                         int layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // ---- sphere casts ----
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                           RaycastHit& hitInfo, float maxDistance = Math::Infinity,
                           int layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, float maxDistance = Math::Infinity,
                           int layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo,
                           float maxDistance = Math::Infinity,
                           int layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(
        const Vector3& origin, float radius, const Vector3& direction,
        float maxDistance = Math::Infinity, int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(
        const Ray& ray, float radius, float maxDistance = Math::Infinity,
        int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int SphereCastNonAlloc(
        const Vector3& origin, float radius, const Vector3& direction,
        std::span<RaycastHit> results, float maxDistance = Math::Infinity,
        int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int SphereCastNonAlloc(
        const Ray& ray, float radius, std::span<RaycastHit> results,
        float maxDistance = Math::Infinity, int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// As above, leaving `ignore` (may be null) out untested, and dropping hits beyond
    /// `keepWithin` metres without searching for them: the same hits as a cast of
    /// maxDistance with the farther ones thrown away afterwards.
    static int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                  std::span<RaycastHit> results, float maxDistance, int layerMask,
                                  QueryTriggerInteraction triggers, const Collider* ignore,
                                  float keepWithin = Math::Infinity);

    // ---- capsule casts: the capsule between two sphere centres ----
    static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius,
                            const Vector3& direction, float maxDistance = Math::Infinity,
                            int layerMask = kDefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius,
                            const Vector3& direction, RaycastHit& hitInfo,
                            float maxDistance = Math::Infinity,
                            int layerMask = kDefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> CapsuleCastAll(
        const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
        float maxDistance = Math::Infinity, int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int CapsuleCastNonAlloc(
        const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
        std::span<RaycastHit> results, float maxDistance = Math::Infinity,
        int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Both radii of `sweep` at once: `hits` and `grownHits` get what CapsuleCastNonAlloc
    /// (SphereCastNonAlloc for a sphere) gives for `radius` and for `grownRadius`.
    static CapsuleSweepCounts CapsuleCastNonAlloc(const CapsuleSweep& sweep,
                                                  std::span<RaycastHit> hits,
                                                  std::span<RaycastHit> grownHits);

    // ---- overlaps: distinct colliders, in creation order ----
    static std::vector<Ref<Collider>> OverlapSphere(
        const Vector3& position, float radius, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Writes up to results.size() colliders and returns how many; slots past that
    /// are left as they were.
    static int OverlapSphereNonAlloc(
        const Vector3& position, float radius, std::span<Ref<Collider>> results,
        int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Ref<Collider>> OverlapCapsule(
        const Vector3& point0, const Vector3& point1, float radius, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int OverlapCapsuleNonAlloc(
        const Vector3& point0, const Vector3& point1, float radius,
        std::span<Ref<Collider>> results, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// As above, leaving `ignore` (may be null) out untested.
    static int OverlapCapsuleNonAlloc(const Vector3& point0, const Vector3& point1, float radius,
                                      std::span<Ref<Collider>> results, int layerMask,
                                      QueryTriggerInteraction triggers, const Collider* ignore);
    static std::vector<Ref<Collider>> OverlapBox(
        const Vector3& center, const Vector3& halfExtents,
        const Quaternion& orientation = Quaternion::identity, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int OverlapBoxNonAlloc(
        const Vector3& center, const Vector3& halfExtents, std::span<Ref<Collider>> results,
        const Quaternion& orientation = Quaternion::identity, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& position, float radius,
                            int layerMask = kDefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckCapsule(const Vector3& start, const Vector3& end, float radius,
                             int layerMask = kDefaultRaycastLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckBox(const Vector3& center, const Vector3& halfExtents,
                         const Quaternion& orientation = Quaternion::identity,
                         int layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// The shortest move (direction, unit; distance, metres) that takes collider A,
    /// placed at positionA/rotationA, out of collider B placed at positionB/rotationB.
    /// Each collider keeps its own centre, size and world scale; enabled flags,
    /// layers and triggers don't matter. Against a mesh or height field it is one
    /// move out of all its triangles. False (zero direction and distance) when they
    /// don't overlap, when either has no shape or when both are concave.
    static bool ComputePenetration(Collider* colliderA, const Vector3& positionA,
                                   const Quaternion& rotationA, Collider* colliderB,
                                   const Vector3& positionB, const Quaternion& rotationB,
                                   Vector3& direction, float& distance);
    /// The point of the collider, placed at position/rotation, nearest to `point`
    /// (`point` itself when it is inside).
    static Vector3 ClosestPoint(const Vector3& point, Collider* collider, const Vector3& position,
                                const Quaternion& rotation);
};

}  // namespace engine
