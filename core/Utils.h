#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
class GameObject;
class Collider;
struct RaycastHit;
}  // namespace engine

namespace RolvexUtils {

/// Shared helpers: casts that ignore the caster, input tests, navigation-mesh
/// points, duration text. Main thread only.
class Utils {
public:
    /// Scratch space of the casts that ignore an object: transform → original layer.
    static inline std::unordered_map<engine::Transform*, int> castBackups;

    static bool AnyKeyUp(const std::vector<engine::KeyCode>& keys);
    static bool AnyKeyDown(const std::vector<engine::KeyCode>& keys);
    static bool AnyKeyPressed(const std::vector<engine::KeyCode>& keys);
    /// Pixels, edges included.
    static bool IsPointInScreen(const engine::Vector2& point);

    /// Duration text: " 1m 30s", " 1.5s", "0s", "1d 2h" (tenths cut, not rounded).
    static std::string PrettySeconds(float seconds);
    /// The sign of the raw "Mouse ScrollWheel" axis: -1, 0 or 1.
    static float GetAxisRawScrollUniversal();
    /// With exactly two touches, how much their distance grew this frame in pixels.
    static float GetPinch();
    static float GetZoomUniversal();

    /// The rotation with its pitch clamped to [min, max] degrees (not normalised).
    static engine::Quaternion ClampRotationAroundXAxis(engine::Quaternion q, float min, float max);

    /// 0 when the bounding boxes meet; else the distance between a's point nearest
    /// b and b's point nearest a.
    static float ClosestDistance(const engine::Collider* a, const engine::Collider* b);

    // Casts that cannot hit `ignore` or anything below it (inactive children too):
    // those objects sit on the "Ignore Raycast" layer for the cast.
    static bool RaycastWithout(const engine::Vector3& origin, const engine::Vector3& direction,
                               engine::RaycastHit& hit, float maxDistance,
                               engine::GameObject* ignore, int layerMask);
    static bool LinecastWithout(const engine::Vector3& start, const engine::Vector3& end,
                                engine::RaycastHit& hit, engine::GameObject* ignore, int layerMask);
    static bool SphereCastWithout(const engine::Vector3& origin, float sphereRadius,
                                  const engine::Vector3& direction, engine::RaycastHit& hit,
                                  float maxDistance, engine::GameObject* ignore, int layerMask);

    /// One tap of a double-tap test on a tap counter and the time of the first tap (game
    /// seconds); `countTap` false leaves the counter as it is. True on a second tap
    /// less than `delay` after the first; a count above 2, or a first tap more than
    /// 1 s ago, starts over.
    static bool DoubleTap(float& clicked, float& clicktime, float delay, bool countTap);

    /// A container's opening tap: the pointer is over it (`isOver`), this release
    /// completes a double tap (`doubleTap` is asked only then), no window is under
    /// the pointer, and the local player stands closer than `reach` metres.
    template <class DoubleTap>
    static bool OpensByDoubleTap(bool isOver, DoubleTap&& doubleTap, const engine::Transform* at,
                                 float reach) {
        return isOver && doubleTap() && !IsCursorOverUserInterface() && PlayerCloserThan(at, reach);
    }
    /// The local player exists and stands closer than `reach` metres to `at`.
    static bool PlayerCloserThan(const engine::Transform* at, float reach);

    /// The mouse or a touch is over a UI element, or an immediate-mode control is held.
    static bool IsCursorOverUserInterface();

    /// A navigation-mesh point near `position` (within 2 × radiusMultiplier of a
    /// random point of that circle), or `position` when there is none.
    static engine::Vector3 RandomUnitCircleOnNavMesh(const engine::Vector3& position,
                                                     float radiusMultiplier);
    /// As above, but reachable from `position` in a straight line on the mesh; after
    /// `solverAttempts` misses, `position`.
    static engine::Vector3 ReachableRandomUnitCircleOnNavMesh(const engine::Vector3& position,
                                                              float radiusMultiplier,
                                                              int solverAttempts);
    /// Whether `other` can be reached from `origin` within `maxDistance` by one of a
    /// few unobstructed lines between their middles, tops and bottoms.
    static bool IsReachableVertically(const engine::Collider* origin, const engine::Collider* other,
                                      float maxDistance);

private:
    template <class Cast>
    static bool CastWithout(engine::GameObject* ignore, Cast cast);
};

}  // namespace RolvexUtils
