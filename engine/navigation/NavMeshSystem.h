#pragma once

// The navigation system's inside: the added navigation data with their Detour
// queries, and the agents with their path-finding queue. Only the navigation
// area includes this.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/scene/Object.h"

namespace engine {
class NavMeshAgent;
}

namespace engine::detail {

struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
using QueryPtr = std::unique_ptr<dtNavMeshQuery, QueryDeleter>;

/// One added navigation data.
struct NavInstance {
    int id = 0;
    std::shared_ptr<NavMeshData> data;
    Ref<Object> owner;
    /// The tiles the queries below were set up for (kept alive while they are in use).
    std::shared_ptr<dtNavMesh> mesh;
    QueryPtr query;      // immediate queries
    QueryPtr pathQuery;  // the agents' sliced path search
};

/// A point on one data's surface.
struct SurfacePoint {
    NavInstance* instance = nullptr;
    dtPolyRef ref = 0;
    /// In the data's space.
    Vector3 local;
    float distance = Math::Infinity;
};

struct NavAgentState {
    NavAgentState() { corridor.init(kMaxCorridor); }

    static constexpr int kMaxCorridor = 1024;

    dtPathCorridor corridor;
    dtQueryFilter filter;
    int instanceId = 0;  // 0: not on a surface
    bool registered = false;
    bool queued = false;           // waiting in the path-finding queue
    uint64_t triedGeneration = 0;  // the surfaces' generation the last seat attempt saw
    Vector3 triedAt;               // and where the object stood then
    Vector3 position;              // world, on the surface
    Vector3 lastWritten;           // world position last written to the transform
    Vector3 velocity;
    Vector3 desiredVelocity;
    bool velocitySet = false;  // SetVelocity this frame
    // Destination and path.
    bool wantsPath = false;  // a destination is set (kept across surface rebuilds)
    Vector3 destination;     // world, matched to the surface
    Vector3 target;          // in the data's space
    dtPolyRef targetRef = 0;
    bool pathPending = false;
    bool hasPath = false;
    bool truncated = false;  // the corridor holds only the start of a longer path
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    float remaining = 0.0f;
    Vector3 steeringTarget;
};

class NavMeshSystem {
public:
    static NavMeshSystem& Get();
    /// False once the system has been torn down at exit.
    static bool Exists();
    ~NavMeshSystem();

    // ---- data ----
    int Add(std::shared_ptr<NavMeshData> data);
    bool Remove(int id);
    void RemoveAll();
    NavInstance* Find(int id);
    /// New tiles were swapped into `data`: fresh queries, agents re-seated.
    void OnReplaced(const NavMeshData* data);

    /// The nearest surface point to `world` inside the box of `halfExtents` and within
    /// `maxDistance`, over every data of the agent type (-1: any).
    bool Nearest(const Vector3& world, const Vector3& halfExtents, float maxDistance,
                 const dtQueryFilter& filter, int agentTypeID, SurfacePoint& out);
    bool NearestOn(NavInstance& instance, const Vector3& world, const Vector3& halfExtents,
                   float maxDistance, const dtQueryFilter& filter, SurfacePoint& out);
    void MakeFilter(int areaMask, dtQueryFilter& filter) const;

    std::array<float, 32> areaCosts{};
    /// Every area costs 1 but "Jump" (area 2), which costs 2.
    void ResetAreaCosts();

    // ---- agents ----
    void Register(NavMeshAgent* agent);
    void Unregister(NavMeshAgent* agent);
    /// Places the agent on the surface nearest `world`; false when none is near.
    bool Place(NavMeshAgent& agent, const Vector3& world);
    bool SetDestination(NavMeshAgent& agent, const Vector3& world);
    void ResetPath(NavMeshAgent& agent);
    /// Corners of the agent's current path.
    int Corners(const NavMeshAgent& agent, std::vector<Vector3>& corners, int maxCorners);
    void MoveAgent(NavMeshAgent& agent, const Vector3& worldTarget);

    /// One frame: path searches within the budget, then every agent moves.
    void Update(float deltaTime);

private:
    NavMeshSystem();
    void Unseat(NavMeshAgent& agent);
    /// Before an instance goes or changes: its running search waits again at the
    /// front of the queue, and its agents are unseated.
    void Release(NavInstance& instance);
    void Enqueue(NavMeshAgent* agent, bool front = false);
    void Dequeue(NavMeshAgent* agent);
    bool StartSearch(NavMeshAgent* agent);
    void FinishSearch(dtStatus status);
    void UpdateFilter(NavMeshAgent& agent);
    void Simulate(NavMeshAgent& agent, float deltaTime);

    std::vector<std::unique_ptr<NavInstance>> instances_;
    int nextId_ = 1;
    std::vector<NavMeshAgent*> agents_;
    std::deque<NavMeshAgent*> queue_;
    NavMeshAgent* searching_ = nullptr;
    NavInstance* searchInstance_ = nullptr;
    std::vector<dtPolyRef> pathBuffer_;
    uint64_t generation_ = 1;  // bumps whenever data is added, removed or rebuilt
};

}  // namespace engine::detail
