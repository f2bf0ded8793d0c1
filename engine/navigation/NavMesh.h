#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/scene/Object.h"

namespace engine {

class NavMeshData;

/// Where a navigation query ended.
struct NavMeshHit {
    Vector3 position;
    /// Raycast: the normal of the edge that stopped the ray; zero otherwise.
    Vector3 normal;
    /// From the query's start to `position`, metres.
    float distance = 0.0f;
    /// Area bit of the polygon at `position` (1 << area).
    int mask = 0;
    /// SamplePosition: a point was found. Raycast: the ray was stopped.
    bool hit = false;
};

enum class NavMeshPathStatus {
    PathComplete = 0,
    /// The target can't be reached; the path ends at the nearest reachable point.
    PathPartial = 1,
    PathInvalid = 2,
};

/// A path as its corners, from the start to the end point.
class NavMeshPath {
public:
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<Vector3> corners;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
    /// Copies as many corners as fit; returns how many were copied.
    int GetCornersNonAlloc(std::span<Vector3> results) const;
};

/// Navigation data added to the navigation system; queries and agents see it until
/// it is removed.
class NavMeshDataInstance {
public:
    NavMeshDataInstance() = default;
    /// Still added.
    bool valid() const;
    void Remove();
    /// Whoever added it (a surface), for bookkeeping only.
    Object* owner() const;
    void SetOwner(Object* owner);

private:
    friend class NavMesh;
    explicit NavMeshDataInstance(int id) : id_(id) {}
    int id_ = 0;
};

/// Queries over every navigation data added to the system, and its settings.
/// Positions are world space. Query points are matched to the surface within
/// kQueryExtents (half sizes, metres) unless a query says otherwise.
class NavMesh {
public:
    static constexpr int AllAreas = -1;
    static constexpr Vector3 kQueryExtents{1.0f, 2.0f, 1.0f};

    /// Path-finding search steps shared by all agents in one frame; agents whose path
    /// doesn't fit wait (pathPending) for later frames.
    static inline int pathfindingIterationsPerFrame = 100;

    /// The nearest surface point within maxDistance of sourcePosition on the given
    /// areas. Never reports a point farther away than maxDistance.
    static bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance,
                               int areaMask);
    /// Walks the surface in a straight line (seen from above) from the source's surface
    /// point towards the target. True, with where it stopped, when an edge of the
    /// surface or an excluded area is in the way; false when the target is reached.
    /// A source off the surface counts as stopped at once.
    static bool Raycast(const Vector3& sourcePosition, const Vector3& targetPosition,
                        NavMeshHit& hit, int areaMask);
    /// Shortest path over the given areas. True for a complete or a partial path.
    static bool CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition,
                              int areaMask, NavMeshPath& path);

    static NavMeshDataInstance AddNavMeshData(std::shared_ptr<NavMeshData> data);
    static void RemoveNavMeshData(NavMeshDataInstance& instance);
    /// Removes every added data (test fixtures, scene teardown).
    static void RemoveAllNavMeshData();

    /// 0 "Walkable", 1 "Not Walkable", 2 "Jump"; -1 for another name.
    static int GetAreaFromName(std::string_view name);
    /// Cost multiplier of walking an area (at least 1); "Jump" costs 2 by default.
    static void SetAreaCost(int areaIndex, float cost);
    static float GetAreaCost(int areaIndex);

    /// The build settings of an agent type (the defaults until SetSettings).
    static NavMeshBuildSettings GetSettingsByID(int agentTypeID);
    static void SetSettings(const NavMeshBuildSettings& settings);
};

}  // namespace engine
