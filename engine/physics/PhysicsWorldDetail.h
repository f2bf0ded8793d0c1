#pragma once

// Shared by the physics world's own source files: broadphase groups, pose
// comparisons, parent-chain tracking and the simulation shapes built from a
// collider's geometry. Nothing outside engine/physics includes this.

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace engine::physics_detail {

// Broadphase groups. Bodies without colliders never pair with anything in the
// simulation. (Triggers and colliders riding on a body aren't in Bullet's
// broadphase at all: only the query tree has them.)
inline constexpr int kQueryGroup = 1 << 6;
inline constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
inline constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
inline constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;

// Proxy boxes are padded so bodies pair with what they are about to touch.
inline constexpr double kProxyPadding = 0.02;
/// How much larger than that a collider's broadphase box is made, so that small
/// moves don't hand Bullet a new box. Metres.
inline constexpr double kProxySlack = 0.1;
// Contacts this far apart or less count as touching for the collision callbacks.
inline constexpr float kContactOffset = 0.01f;

/// Adds `item` to the end of `list` and notes its place in item.*slot.
template <class T>
void Enlist(std::vector<T*>& list, size_t T::*slot, T& item) {
    item.*slot = list.size();
    list.push_back(&item);
}

/// Takes `item` out of `list`, moving the last one into its place.
template <class T>
void Unlist(std::vector<T*>& list, size_t T::*slot, const T& item) {
    T* last = list.back();
    list[item.*slot] = last;
    last->*slot = item.*slot;
    list.pop_back();
}

inline btTransform Pose(const Vector3& p, const Quaternion& q) {
    return btTransform(Bt(q), Bt(p));
}

inline bool Same(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool Same(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool Near(const Vector3& a, const Vector3& b) {
    return (a - b).sqrMagnitude() <= 1e-12f;
}
inline bool Near(const Quaternion& a, const Quaternion& b) {
    return std::abs(Quaternion::Dot(a, b)) >= 1.0f - 1e-7f;
}

// ---- parent chains (PhysicsColliders.cpp) ----

/// Did anything up the parent chain move since the capture? `structural` tells a
/// re-parenting apart from a plain move.
bool ChainChanged(const std::vector<ChainLink>& chain, const Transform* t, bool& structural);
void CaptureChain(std::vector<ChainLink>& chain, const Transform* t);

// ---- simulation shapes (SimulationShapes.cpp) ----

/// What a simulation shape for `g` would be built from.
MirrorKey KeyOf(const ColliderGeometry& g);
/// Where Bullet's shape for `g` sits in the world.
btTransform FrameOf(const ColliderGeometry& g);
/// Bullet's shape for `g`; null where Bullet has none (a lone triangle, no geometry).
std::unique_ptr<btCollisionShape> BuildMirror(const ColliderGeometry& g);
/// Volume, for sharing a body's mass among its colliders.
double VolumeOf(const ColliderGeometry& g);

}  // namespace engine::physics_detail
