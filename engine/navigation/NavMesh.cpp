/*
 * Answers navigation queries in world space by running Detour on the data instances that
 * NavMeshSystem holds. A query builds a filter from the area mask, matches its points to a
 * surface, works in that instance's local frame and converts the result back to world space.
 * Instances are referred to by id, so a handle can outlive its data and find out by lookup. Area
 * costs live in the system and agent build settings in a table here; a reset hook puts both back
 * to their defaults and removes all data.
 */
#include "engine/navigation/NavMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/scene/Runtime.h"

namespace engine {

using detail::NavInstance;
using detail::NavMeshSystem;
using detail::SurfacePoint;

namespace {

constexpr int kMaxPathPolys = 4096;
constexpr int kMaxCorners = 2048;

Vector3 V(const float* p) {
    return {p[0], p[1], p[2]};
}

// Turns a polygon's area into its mask bit, so area 2 gives 4. A failed lookup gives 0, which
// matches no area.
int AreaMaskOf(const NavInstance& inst, dtPolyRef ref) {
    unsigned char area = 0;
    if (dtStatusFailed(inst.mesh->getPolyArea(ref, &area))) return 0;
    return 1 << area;
}

// Built on first use, so it is ready even when another static initializer asks for it. The
// reference lets SetSettings and the reset hook edit the table in place.
std::vector<NavMeshBuildSettings>& AgentSettings() {
    static std::vector<NavMeshBuildSettings> settings{NavMeshBuildSettings{}};
    return settings;
}

}  // namespace

int NavMeshPath::GetCornersNonAlloc(std::span<Vector3> results) const {
    size_t n = std::min(results.size(), corners.size());
    std::copy_n(corners.begin(), n, results.begin());
    return static_cast<int>(n);
}

// ---- data instances --------------------------------------------------------------

bool NavMeshDataInstance::valid() const {
    // A copy of this handle may still carry the id of data removed through another copy, so a
    // nonzero id alone proves nothing and the system is asked.
    return id_ != 0 && NavMeshSystem::Get().Find(id_) != nullptr;
}

void NavMeshDataInstance::Remove() {
    if (id_ != 0) NavMeshSystem::Get().Remove(id_);
    // Clearing the id makes a second Remove do nothing. Other copies keep the old id and rely on
    // the lookup.
    id_ = 0;
}

Object* NavMeshDataInstance::owner() const {
    NavInstance* inst = id_ ? NavMeshSystem::Get().Find(id_) : nullptr;
    return inst ? inst->owner.get() : nullptr;
}

void NavMeshDataInstance::SetOwner(Object* owner) {
    if (NavInstance* inst = id_ ? NavMeshSystem::Get().Find(id_) : nullptr) inst->owner = owner;
}

NavMeshDataInstance NavMesh::AddNavMeshData(std::shared_ptr<NavMeshData> data) {
    return NavMeshDataInstance(NavMeshSystem::Get().Add(std::move(data)));
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance& instance) {
    instance.Remove();
}

void NavMesh::RemoveAllNavMeshData() {
    NavMeshSystem::Get().RemoveAll();
}

// ---- queries ---------------------------------------------------------------------

bool NavMesh::SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance,
                             int areaMask) {
    // Filled in before the first early return, so a failed search leaves an infinite position and
    // distance rather than values from an earlier query.
    hit = {};
    hit.position = Vector3::positiveInfinity;
    hit.distance = Math::Infinity;
    // Written as a negation so that NaN is turned away along with negative distances.
    if (!(maxDistance >= 0.0f)) return false;
    NavMeshSystem& system = NavMeshSystem::Get();
    dtQueryFilter filter;
    system.MakeFilter(areaMask, filter);
    SurfacePoint p;
    Vector3 extents{maxDistance, maxDistance, maxDistance};
    // The box alone isn't enough of a limit: with maxDistance 1 its corners are 1.73 away. The
    // distance is therefore passed as well.
    if (!system.Nearest(sourcePosition, extents, maxDistance, filter, -1, p)) return false;
    hit.position = p.instance->data->LocalToWorld(p.local);
    hit.distance = p.distance;
    hit.mask = AreaMaskOf(*p.instance, p.ref);
    hit.hit = true;
    return true;
}

bool NavMesh::Raycast(const Vector3& sourcePosition, const Vector3& targetPosition, NavMeshHit& hit,
                      int areaMask) {
    hit = {};
    NavMeshSystem& system = NavMeshSystem::Get();
    dtQueryFilter filter;
    system.MakeFilter(areaMask, filter);
    SurfacePoint start;
    if (!system.Nearest(sourcePosition, kQueryExtents, Math::Infinity, filter, -1, start)) {
        hit.position = sourcePosition;
        hit.hit = true;
        return true;
    }
    NavInstance& inst = *start.instance;
    const NavMeshData& data = *inst.data;
    // An infinite or NaN target would spoil the local coordinates given to Detour, so the ray
    // counts as stopped at its start point.
    if (!std::isfinite(targetPosition.x) || !std::isfinite(targetPosition.y) ||
        !std::isfinite(targetPosition.z)) {
        hit.position = data.LocalToWorld(start.local);
        hit.hit = true;
        return true;
    }
    Vector3 end = data.WorldToLocal(targetPosition);

    // Receives the polygons the ray crosses. The last of them supplies the height and the area of
    // the end point.
    std::vector<dtPolyRef> visited(kMaxPathPolys);
    dtRaycastHit rh{};
    rh.path = visited.data();
    rh.maxPath = kMaxPathPolys;
    dtStatus st = inst.query->raycast(start.ref, &start.local.x, &end.x, &filter, 0, &rh, 0);
    Vector3 startWorld = data.LocalToWorld(start.local);
    if (dtStatusFailed(st)) {
        hit.position = startWorld;
        hit.hit = true;
        return true;
    }
    // Detour leaves t at FLT_MAX when the ray gets to its end. Otherwise t is the fraction
    // covered: 0.25 on an 8 metre ray stops 2 metres along.
    const bool blocked = rh.t != FLT_MAX;
    const float t = blocked ? rh.t : 1.0f;
    Vector3 p = start.local + (end - start.local) * t;
    dtPolyRef last = rh.pathCount > 0 ? rh.path[rh.pathCount - 1] : start.ref;
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
        // The walk went on past what the buffer kept; find the polygon it ended on.
        SurfacePoint endPoint;
        if (system.NearestOn(inst, data.LocalToWorld(p), kQueryExtents, Math::Infinity, filter,
                             endPoint))
            last = endPoint.ref;
    }
    // The raycast ignores height, so p.y so far lies on the straight line between the ends and may
    // be above or below the ground. The polygon's own height replaces it; if Detour can't give one
    // at that spot, the closest point on the polygon is used.
    float h = p.y;
    if (dtStatusSucceed(inst.query->getPolyHeight(last, &p.x, &h)))
        p.y = h;
    else {
        Vector3 onPoly = p;
        inst.query->closestPointOnPoly(last, &p.x, &onPoly.x, nullptr);
        p = onPoly;
    }
    hit.position = data.LocalToWorld(p);
    hit.distance = Vector3::Distance(startWorld, hit.position);
    // The normal is a direction, so it takes the data's rotation but not its position.
    hit.normal = blocked ? data.rotation * V(rh.hitNormal) : Vector3::zero;
    hit.mask = AreaMaskOf(inst, last);
    hit.hit = blocked;
    return blocked;
}

bool NavMesh::CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition,
                            int areaMask, NavMeshPath& path) {
    // Clearing first means that every early return leaves an empty path marked PathInvalid.
    path.ClearCorners();
    NavMeshSystem& system = NavMeshSystem::Get();
    dtQueryFilter filter;
    system.MakeFilter(areaMask, filter);
    SurfacePoint start, goal;
    if (!system.Nearest(sourcePosition, kQueryExtents, Math::Infinity, filter, -1, start))
        return false;
    NavInstance& inst = *start.instance;
    // The goal is looked up only on the instance the start was found on, because a path can't lead
    // from one instance to another.
    if (!system.NearestOn(inst, targetPosition, kQueryExtents, Math::Infinity, filter, goal))
        return false;

    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int n = 0;
    dtStatus st = inst.query->findPath(start.ref, goal.ref, &start.local.x, &goal.local.x, &filter,
                                       polys.data(), &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return false;
    // When the goal can't be reached, Detour returns a route to the polygon nearest to it. The
    // path then has to end on that last polygon, at the point closest to the goal.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[n - 1] != goal.ref;
    Vector3 end = goal.local;
    if (partial) inst.query->closestPointOnPoly(polys[n - 1], &goal.local.x, &end.x, nullptr);

    std::vector<float> corners(kMaxCorners * 3);
    int count = 0;
    // Pulls the polygon corridor tight into the few points where the path bends, three floats
    // each, still in local space.
    st = inst.query->findStraightPath(&start.local.x, &end.x, polys.data(), n, corners.data(),
                                      nullptr, nullptr, &count, kMaxCorners);
    if (dtStatusFailed(st) || count == 0) return false;
    for (int i = 0; i < count; ++i)
        path.corners.push_back(inst.data->LocalToWorld(V(&corners[i * 3])));
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

// ---- areas and settings ----------------------------------------------------------

int NavMesh::GetAreaFromName(std::string_view name) {
    if (name == "Walkable") return 0;
    if (name == "Not Walkable") return 1;
    if (name == "Jump") return 2;
    return -1;
}

void NavMesh::SetAreaCost(int areaIndex, float cost) {
    if (areaIndex < 0 || areaIndex >= 32) return;
    // Not-finite costs become 1 and lower ones are raised to it, so 0.5 is stored as 1. Below 1,
    // the straight-line estimate of the path search could exceed the real cost and lead it to
    // worse routes.
    NavMeshSystem::Get().areaCosts[areaIndex] = std::isfinite(cost) ? std::max(cost, 1.0f) : 1.0f;
}

float NavMesh::GetAreaCost(int areaIndex) {
    if (areaIndex < 0 || areaIndex >= 32) return 1.0f;
    return NavMeshSystem::Get().areaCosts[areaIndex];
}

NavMeshBuildSettings NavMesh::GetSettingsByID(int agentTypeID) {
    for (const auto& s : AgentSettings()) {
        if (s.agentTypeID == agentTypeID) return s;
    }
    // An unknown type gets defaults carrying its id, but nothing is stored for it.
    NavMeshBuildSettings s;
    s.agentTypeID = agentTypeID;
    return s;
}

void NavMesh::SetSettings(const NavMeshBuildSettings& settings) {
    // Replacing a matching entry keeps one per agent type, which GetSettingsByID counts on since
    // it returns the first match.
    for (auto& s : AgentSettings()) {
        if (s.agentTypeID == settings.agentTypeID) {
            s = settings;
            return;
        }
    }
    AgentSettings().push_back(settings);
}

namespace {
// Initializing this constant is what registers the hook, before anything here is called. The 100
// repeats the default in the header, so change both together.
[[maybe_unused]] const bool resetHook = Runtime::AddResetHook("NavMesh", [] {
    NavMesh::RemoveAllNavMeshData();
    NavMeshSystem::Get().ResetAreaCosts();
    AgentSettings() = {NavMeshBuildSettings{}};
    NavMesh::pathfindingIterationsPerFrame = 100;
});
}  // namespace

}  // namespace engine
