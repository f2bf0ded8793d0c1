/*
 * Holds the navigation data that has been added and walks agents over it. Added data becomes an
 * instance with two Detour queries, one for immediate lookups and one for the path search that is
 * spread over frames. A registered agent is seated on the nearest surface, given a destination,
 * queued, searched for, and then steered along its corridor; Update runs searches first and moves
 * agents after. One search runs at a time for the whole system, so the queue and the running
 * search must be kept in step with agents and instances that go away. Corridors and targets are in
 * the data's space, agent positions in world space.
 */
#include "engine/navigation/NavMeshSystem.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"

namespace engine::detail {

namespace {

// Also the size of pathBuffer_, whose raw pointer FinishSearch hands to Detour with this as its
// capacity.
constexpr int kMaxPathPolys = 4096;
constexpr int kQueryNodes = 2048;
// Twice the nodes of the immediate queries, because whole paths are searched with these; when
// Detour runs out of nodes it settles for a partial path.
constexpr int kPathNodes = 4096;
constexpr int kSteerCorners = 32;
/// Destinations are matched to the surface within this box (half sizes, metres).
constexpr Vector3 kDestinationExtents{5.0f, 10.0f, 5.0f};
/// Closer than this to where it should stop (metres), an agent has arrived.
constexpr float kArrived = 1e-3f;
/// An outside move the surface can't follow closer than this (metres) is a jump.
constexpr float kFollowSlack = 0.1f;
/// A corridor holding only the start of a long path asks for the rest this early.
constexpr float kTruncatedReplan = 5.0f;

Vector3 V(const float* p) {
    return {p[0], p[1], p[2]};
}

/// Finds the true nearest point among the polygons a box touches (Detour's own
/// nearest-polygon test prefers polygons right below the point, which can be farther).
class NearestCollector : public dtPolyQuery {
public:
    NearestCollector(const dtNavMeshQuery& query, const float* center)
        : query_(query), center_(center) {}

    // Detour may hand over the polygons in several batches, so the best one so far is kept in the
    // members from call to call. A tie keeps the polygon that came first.
    void process(const dtMeshTile* /*tile*/, dtPoly** /*polys*/, dtPolyRef* refs,
                 int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], center_, closest, nullptr)))
                continue;
            float d = dtVdistSqr(center_, closest);
            if (d < bestSqr) {
                bestSqr = d;
                best = refs[i];
                dtVcopy(point, closest);
            }
        }
    }

    // Stays 0, which is no valid polygon, when the box touched nothing.
    dtPolyRef best = 0;
    float bestSqr = FLT_MAX;
    float point[3] = {};

private:
    const dtNavMeshQuery& query_;
    // Not copied: the point must outlive the collector.
    const float* center_;
};

// The box is given along the world's axes but used along the data's. For turned data each half
// size becomes the largest of the three, so 5, 10, 5 becomes 10, 10, 10 whichever way the data is
// turned.
Vector3 LocalExtents(const NavMeshData& data, const Vector3& e) {
    if (data.rotation == Quaternion::identity) return e;
    float m = std::max({e.x, e.y, e.z});
    return {m, m, m};
}

// Kept outside the system so that it can still be read after the system's destructor has run.
bool systemGone = false;

}  // namespace

NavMeshSystem& NavMeshSystem::Get() {
    static NavMeshSystem system;
    return system;
}

bool NavMeshSystem::Exists() {
    return !systemGone;
}

NavMeshSystem::~NavMeshSystem() {
    systemGone = true;
}

NavMeshSystem::NavMeshSystem() {
    ResetAreaCosts();
    pathBuffer_.resize(kMaxPathPolys);
    // Agents move after Update and the routines, so that destinations set there are
    // searched for and walked in the same frame, and LateUpdate sees where they went.
    Runtime::Get().AddHook(FramePhase::Animation,
                           [] { NavMeshSystem::Get().Update(Time::deltaTime); });
}

// ---- data ------------------------------------------------------------------------

namespace {

// Leaves either both queries or neither: data without tiles and a failed set-up both end with null
// queries, which the lookups, moves and searches check for.
void SetUpQueries(NavInstance& inst) {
    inst.mesh = inst.data->navMesh();
    inst.query.reset();
    inst.pathQuery.reset();
    if (!inst.mesh) return;
    inst.query.reset(dtAllocNavMeshQuery());
    inst.pathQuery.reset(dtAllocNavMeshQuery());
    if (!inst.query || dtStatusFailed(inst.query->init(inst.mesh.get(), kQueryNodes)) ||
        !inst.pathQuery || dtStatusFailed(inst.pathQuery->init(inst.mesh.get(), kPathNodes))) {
        Debug::LogError("Out of memory for navigation queries");
        inst.query.reset();
        inst.pathQuery.reset();
    }
}

}  // namespace

// Null data gives 0, the same id that means "not on a surface" in an agent. Ids count up from 1
// and are not reused, so an old id can't find newer data.
int NavMeshSystem::Add(std::shared_ptr<NavMeshData> data) {
    if (!data) return 0;
    auto inst = std::make_unique<NavInstance>();
    inst->id = nextId_++;
    inst->data = std::move(data);
    SetUpQueries(*inst);
    int id = inst->id;
    // Instances live behind pointers so that searchInstance_ and any SurfacePoint stay good when
    // the list grows.
    instances_.push_back(std::move(inst));
    ++generation_;
    return id;
}

NavInstance* NavMeshSystem::Find(int id) {
    for (auto& inst : instances_) {
        if (inst->id == id) return inst.get();
    }
    return nullptr;
}

bool NavMeshSystem::Remove(int id) {
    NavInstance* inst = Find(id);
    if (!inst) return false;
    // Must come before the erase: it clears the running search and the agents' seats that still
    // refer to this instance.
    Release(*inst);
    std::erase_if(instances_, [id](const auto& i) { return i->id == id; });
    ++generation_;
    return true;
}

void NavMeshSystem::Release(NavInstance& inst) {
    if (searching_ && searchInstance_ == &inst) {
        NavMeshAgent* agent = searching_;
        searching_ = nullptr;
        Enqueue(agent, true);
    }
    for (NavMeshAgent* agent : agents_) {
        if (agent->state_->instanceId == inst.id) Unseat(*agent);
    }
}

void NavMeshSystem::ResetAreaCosts() {
    areaCosts.fill(1.0f);
    areaCosts[2] = 2.0f;
}

void NavMeshSystem::RemoveAll() {
    while (!instances_.empty())
        Remove(instances_.front()->id);
}

// The same data may have been added more than once, so the loop doesn't stop at the first match.
// Agents are released before the queries are replaced because their corridors name polygons of the
// old tiles.
void NavMeshSystem::OnReplaced(const NavMeshData* data) {
    for (auto& inst : instances_) {
        if (inst->data.get() != data) continue;
        Release(*inst);
        SetUpQueries(*inst);
    }
    ++generation_;
}

bool NavMeshSystem::NearestOn(NavInstance& inst, const Vector3& world, const Vector3& halfExtents,
                              float maxDistance, const dtQueryFilter& filter, SurfacePoint& out) {
    if (!inst.query) return false;
    // A NaN makes every comparison false, so the empty-box test below can't be relied on to turn
    // it away.
    if (!std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z)) return false;
    Vector3 local = inst.data->WorldToLocal(world);
    Vector3 ext = LocalExtents(*inst.data, halfExtents);
    // Detour walks every tile slot the box spans, so a huge box (a search radius of
    // a kilometre) is cut down to the tiles that exist first.
    Bounds covered = inst.data->sourceBounds();
    covered.Expand(2.0f);
    // With local x at 0, a half size of 1000 and data from -50 to 50, the box is cut to -50 to 50.
    // With local x at 1100 the low side is 100 and the high side 50, so the box is empty and
    // nothing is near.
    Vector3 lo = Vector3::Max(local - ext, covered.min());
    Vector3 hi = Vector3::Min(local + ext, covered.max());
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
    Vector3 boxCenter = (lo + hi) * 0.5f, boxHalf = (hi - lo) * 0.5f;
    // Distances are measured from the point asked for, not from the centre of the cut box, which
    // may lie off to one side.
    float center[3] = {local.x, local.y, local.z};
    NearestCollector collector(*inst.query, center);
    inst.query->queryPolygons(&boxCenter.x, &boxHalf.x, &filter, &collector);
    if (!collector.best) return false;
    float distance = std::sqrt(collector.bestSqr);
    // The box merely picks candidate polygons; this is what limits the distance. With half sizes
    // of 1, a point at the box's corner is 1.73 away and is refused for a maxDistance of 1.
    if (distance > maxDistance) return false;
    out.instance = &inst;
    out.ref = collector.best;
    out.local = V(collector.point);
    out.distance = distance;
    return true;
}

// Asks each matching instance and keeps the closest answer; on a tie the one added first wins.
// `out` is written only when something is found.
bool NavMeshSystem::Nearest(const Vector3& world, const Vector3& halfExtents, float maxDistance,
                            const dtQueryFilter& filter, int agentTypeID, SurfacePoint& out) {
    bool found = false;
    for (auto& inst : instances_) {
        if (agentTypeID >= 0 && inst->data->agentTypeID() != agentTypeID) continue;
        SurfacePoint p;
        if (NearestOn(*inst, world, halfExtents, maxDistance, filter, p) &&
            (!found || p.distance < out.distance)) {
            out = p;
            found = true;
        }
    }
    return found;
}

// Flags decide which polygons may be entered and must agree with those BuildTile writes. Areas 0
// to 14 have a flag each, so a mask with only area 20 sets flag 15 and lets in areas 15 to 31
// alike. Costs are still set for each of the 32 areas.
void NavMeshSystem::MakeFilter(int areaMask, dtQueryFilter& filter) const {
    unsigned short include = 0;
    for (int a = 0; a < 15; ++a) {
        if (areaMask & (1 << a)) include |= static_cast<unsigned short>(1u << a);
    }
    // Areas 15 and up share one polygon flag.
    if (static_cast<unsigned>(areaMask) >> 15) include |= static_cast<unsigned short>(1u << 15);
    filter.setIncludeFlags(include);
    filter.setExcludeFlags(0);
    for (int a = 0; a < 32; ++a)
        filter.setAreaCost(a, areaCosts[a]);
}

// ---- agents ----------------------------------------------------------------------

void NavMeshSystem::Register(NavMeshAgent* agent) {
    NavAgentState& s = *agent->state_;
    if (s.registered) return;
    s.registered = true;
    // generation_ starts at 1 and only grows, so 0 never matches it and Simulate tries to seat the
    // agent on the next moving frame.
    s.triedGeneration = 0;
    agents_.push_back(agent);
}

// The queue, the running search and the agent list hold plain pointers, so the agent has to leave
// all three before it is destroyed. An abandoned search needs no clean-up, as the next one starts
// the query afresh.
void NavMeshSystem::Unregister(NavMeshAgent* agent) {
    NavAgentState& s = *agent->state_;
    if (!s.registered) return;
    Dequeue(agent);
    if (searching_ == agent) searching_ = nullptr;
    std::erase(agents_, agent);
    s.registered = false;
    s.instanceId = 0;
}

// An agent is in the queue at most once, and the one being searched for is turned away. Callers
// that want to restart a running search clear searching_ first.
void NavMeshSystem::Enqueue(NavMeshAgent* agent, bool front) {
    NavAgentState& s = *agent->state_;
    if (s.queued || searching_ == agent) return;
    s.queued = true;
    if (front)
        queue_.push_front(agent);
    else
        queue_.push_back(agent);
}

void NavMeshSystem::Dequeue(NavMeshAgent* agent) {
    NavAgentState& s = *agent->state_;
    if (!s.queued) return;
    s.queued = false;
    std::erase(queue_, agent);
}

void NavMeshSystem::UpdateFilter(NavMeshAgent& agent) {
    NavAgentState& s = *agent.state_;
    MakeFilter(agent.areaMask, s.filter);
}

void NavMeshSystem::Unseat(NavMeshAgent& agent) {
    NavAgentState& s = *agent.state_;
    Dequeue(&agent);
    if (searching_ == &agent) searching_ = nullptr;
    s.instanceId = 0;
    // Lets Simulate try again even if the agent hasn't moved and the surfaces stay the same.
    s.triedGeneration = 0;
    s.corridor.reset(0, &s.position.x);
    s.hasPath = false;
    s.remaining = 0.0f;
    // With autoRepath the destination is looked for again once the agent is re-seated.
    if (!agent.autoRepath) s.wantsPath = false;
    // With a destination kept, the path counts as pending until the agent is seated again.
    s.pathPending = s.wantsPath;
}

// Drops the path but keeps wantsPath, so a caller that wants the agent to walk on must set the
// destination again, as Simulate does. On failure the position stays as it was and the agent
// counts as off the surface.
bool NavMeshSystem::Place(NavMeshAgent& agent, const Vector3& world) {
    NavAgentState& s = *agent.state_;
    UpdateFilter(agent);
    SurfacePoint p;
    if (!Nearest(world, NavMesh::kQueryExtents, Math::Infinity, s.filter, agent.agentTypeID, p)) {
        s.instanceId = 0;
        return false;
    }
    s.instanceId = p.instance->id;
    s.corridor.reset(p.ref, &p.local.x);
    s.position = p.instance->data->LocalToWorld(p.local);
    s.hasPath = false;
    return true;
}

// Looks only on the surface the agent stands on. When no point is near, the earlier destination
// and path are left alone; when one is found, the agent keeps walking its old path until
// FinishSearch replaces it.
bool NavMeshSystem::SetDestination(NavMeshAgent& agent, const Vector3& world) {
    NavAgentState& s = *agent.state_;
    NavInstance* inst = s.registered ? Find(s.instanceId) : nullptr;
    if (!inst) {
        Debug::LogError(
            "SetDestination can only be called on an active agent that has been placed on a "
            "NavMesh.");
        return false;
    }
    UpdateFilter(agent);
    SurfacePoint p;
    if (!NearestOn(*inst, world, kDestinationExtents, Math::Infinity, s.filter, p)) return false;
    // The world position survives a change of surface and is matched anew then; the local point
    // and its polygon are what Detour searches for.
    s.destination = inst->data->LocalToWorld(p.local);
    s.target = p.local;
    s.targetRef = p.ref;
    s.wantsPath = true;
    s.pathPending = true;
    if (searching_ == &agent) {
        // Cleared first, or Enqueue would turn the agent away. It goes to the front because it
        // already had its turn.
        searching_ = nullptr;
        Enqueue(&agent, true);
    } else {
        // An agent already waiting keeps its place, and StartSearch reads the new target when its
        // turn comes.
        Enqueue(&agent);
    }
    return true;
}

void NavMeshSystem::ResetPath(NavMeshAgent& agent) {
    NavAgentState& s = *agent.state_;
    Dequeue(&agent);
    if (searching_ == &agent) searching_ = nullptr;
    s.wantsPath = false;
    s.pathPending = false;
    s.hasPath = false;
    s.truncated = false;
    s.remaining = 0.0f;
    s.status = NavMeshPathStatus::PathInvalid;
    if (s.instanceId) {
        // The corridor shrinks to the polygon under the agent, which stays seated and can still be
        // moved.
        Vector3 pos = V(s.corridor.getPos());
        s.corridor.reset(s.corridor.getFirstPoly(), &pos.x);
    }
}

// Appends to `corners` without clearing it, in world space, and returns how many were added: 0
// without a surface or a path.
int NavMeshSystem::Corners(const NavMeshAgent& agent, std::vector<Vector3>& corners,
                           int maxCorners) {
    const NavAgentState& s = *agent.state_;
    NavInstance* inst = Find(s.instanceId);
    if (!inst || !inst->query || !s.hasPath) return 0;
    std::vector<float> verts(static_cast<size_t>(maxCorners) * 3);
    std::vector<unsigned char> flags(maxCorners);
    std::vector<dtPolyRef> polys(maxCorners);
    // findCorners may drop corners it has already passed; it changes nothing else.
    auto& corridor = const_cast<dtPathCorridor&>(s.corridor);
    int n = corridor.findCorners(verts.data(), flags.data(), polys.data(), maxCorners,
                                 inst->query.get(), &s.filter);
    for (int i = 0; i < n; ++i)
        corners.push_back(inst->data->LocalToWorld(V(&verts[i * 3])));
    return n;
}

// Slides over the surface towards the target and may stop short at an edge, so the position is
// read back from the corridor. The transform is left to the caller.
void NavMeshSystem::MoveAgent(NavMeshAgent& agent, const Vector3& worldTarget) {
    NavAgentState& s = *agent.state_;
    NavInstance* inst = Find(s.instanceId);
    if (!inst || !inst->query) return;
    Vector3 local = inst->data->WorldToLocal(worldTarget);
    s.corridor.movePosition(&local.x, inst->query.get(), &s.filter);
    s.position = inst->data->LocalToWorld(V(s.corridor.getPos()));
}

// ---- the frame -------------------------------------------------------------------

bool NavMeshSystem::StartSearch(NavMeshAgent* agent) {
    NavAgentState& s = *agent->state_;
    NavInstance* inst = Find(s.instanceId);
    if (!inst || !inst->pathQuery || !s.pathPending) return false;
    dtPolyRef start = s.corridor.getFirstPoly();
    // The filter lives in the agent's state because Detour keeps the pointer until the sliced
    // search ends. A target polygon that has gone, or a start Detour refuses, ends the wish for a
    // path.
    if (!start || !inst->mesh->isValidPolyRef(s.targetRef) ||
        dtStatusFailed(inst->pathQuery->initSlicedFindPath(start, s.targetRef, s.corridor.getPos(),
                                                           &s.target.x, &s.filter))) {
        s.pathPending = false;
        s.wantsPath = false;
        s.status = NavMeshPathStatus::PathInvalid;
        return false;
    }
    searching_ = agent;
    searchInstance_ = inst;
    return true;
}

void NavMeshSystem::FinishSearch(dtStatus status) {
    NavMeshAgent* agent = searching_;
    // Cleared before the rest so that Enqueue takes the agent back if the search has to be
    // repeated.
    searching_ = nullptr;
    NavAgentState& s = *agent->state_;
    dtNavMeshQuery& q = *searchInstance_->pathQuery;
    int n = 0;
    if (dtStatusSucceed(status))
        status = q.finalizeSlicedFindPath(pathBuffer_.data(), &n, kMaxPathPolys);
    if (dtStatusFailed(status) || n == 0) {
        s.pathPending = false;
        s.wantsPath = false;
        s.hasPath = false;
        s.status = NavMeshPathStatus::PathInvalid;
        return;
    }
    // The agent may have walked on along its old path while this one was looked for.
    dtPolyRef current = s.corridor.getFirstPoly();
    int k = static_cast<int>(std::find(pathBuffer_.begin(), pathBuffer_.begin() + n, current) -
                             pathBuffer_.begin());
    // The agent has left the found path, so it is searched again from where it stands now;
    // pathPending stays set meanwhile.
    if (k == n) {
        Enqueue(agent, true);
        return;
    }
    bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || pathBuffer_[n - 1] != s.targetRef;
    Vector3 end = s.target;
    // The target can't be reached, so the path ends at the point of its last polygon that is
    // closest to it.
    if (partial) q.closestPointOnPoly(pathBuffer_[n - 1], &s.target.x, &end.x, nullptr);
    // Drops what was already walked: with 10 polygons and the agent on the fourth, k is 3 and 7
    // remain.
    int count = n - k;
    // Detour wants fewer polygons than the corridor's size of 1024. Of 1500 remaining, the first
    // 1023 are kept and Simulate asks for the rest later.
    s.truncated = count > NavAgentState::kMaxCorridor - 1;
    count = std::min(count, NavAgentState::kMaxCorridor - 1);
    s.corridor.setCorridor(&end.x, pathBuffer_.data() + k, count);
    s.hasPath = true;
    s.pathPending = false;
    s.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

// The budget is shared by all agents: what one search leaves over goes to the next in the queue,
// and an unfinished search goes on in the next frame.
void NavMeshSystem::Update(float deltaTime) {
    int budget = std::max(1, NavMesh::pathfindingIterationsPerFrame);
    while (budget > 0) {
        if (!searching_) {
            if (queue_.empty()) break;
            NavMeshAgent* next = queue_.front();
            queue_.pop_front();
            next->state_->queued = false;
            if (!StartSearch(next)) continue;
        }
        int done = 0;
        dtStatus st = searchInstance_->pathQuery->updateSlicedFindPath(budget, &done);
        // Counts at least one, since a search that reports no iterations but is queued again at
        // once could otherwise keep this loop running.
        budget -= std::max(done, 1);
        if (!dtStatusInProgress(st)) FinishSearch(st);
    }
    // Searches go on while time stands still; movement doesn't.
    if (deltaTime <= 0.0f) return;
    // Moving runs no game code (transforms have no callbacks), so the list holds still.
    for (NavMeshAgent* agent : agents_)
        Simulate(*agent, deltaTime);
}

// Runs in a fixed order: find a seat, follow outside moves, steer along the corridor, adjust the
// velocity, move over the surface, write the transform.
void NavMeshSystem::Simulate(NavMeshAgent& agent, float dt) {
    NavAgentState& s = *agent.state_;
    Transform* tr = agent.transform();
    const Vector3 up = Vector3::up * agent.baseOffset;
    UpdateFilter(agent);

    if (s.instanceId == 0) {
        Vector3 at = agent.updatePosition ? tr->position() - up : s.position;
        // A failed attempt is repeated only once the surfaces change or the object stands
        // elsewhere, which spares a lookup every frame.
        if (s.triedGeneration == generation_ && at == s.triedAt) return;
        s.triedGeneration = generation_;
        s.triedAt = at;
        if (!Place(agent, at)) return;
        // Keeps the test further down from taking the object's present place for an outside move.
        s.lastWritten = tr->position();
        if (s.wantsPath && !SetDestination(agent, s.destination)) {
            s.wantsPath = false;
            s.pathPending = false;
        }
    }
    NavInstance* inst = Find(s.instanceId);
    if (!inst || !inst->query) return;
    dtNavMeshQuery* q = inst->query.get();

    // Something else moved the object: follow it over the surface, or jump there when
    // the surface doesn't lead there (a teleport, a respawn).
    if (agent.updatePosition && tr->position() != s.lastWritten) {
        Vector3 wanted = tr->position() - up;
        MoveAgent(agent, wanted);
        Vector3 gap = s.position - wanted;
        // Height is left out, as the surface may lie above or below the object. Gaps of 0.06 in x
        // and z give 0.0072, under 0.01, and are followed; gaps of 0.08 give 0.0128 and count as a
        // jump.
        if (gap.x * gap.x + gap.z * gap.z > kFollowSlack * kFollowSlack) {
            if (!Place(agent, wanted)) {
                Unseat(agent);
                return;
            }
            if (s.wantsPath && !SetDestination(agent, s.destination)) {
                s.wantsPath = false;
                s.pathPending = false;
            }
        }
        s.lastWritten = tr->position();
        // Place may have chosen other data, so the instance and its query are looked up again.
        inst = Find(s.instanceId);
        if (!inst || !inst->query) return;
        q = inst->query.get();
    }

    Vector3 desired;
    bool arrived = false;
    float maxStep = Math::Infinity;
    if (s.hasPath) {
        float verts[kSteerCorners * 3];
        unsigned char flags[kSteerCorners];
        dtPolyRef polys[kSteerCorners];
        int n = s.corridor.findCorners(verts, flags, polys, kSteerCorners, q, &s.filter);
        Vector3 pos = V(s.corridor.getPos());
        float remaining = 0.0f;
        Vector3 prev = pos;
        for (int i = 0; i < n; ++i) {
            remaining += Vector3::Distance(prev, V(&verts[i * 3]));
            prev = V(&verts[i * 3]);
        }
        // More corners follow than were fetched, so the rest is counted as a straight line to the
        // target, which can't be longer than the real way.
        if (n == kSteerCorners && !(flags[n - 1] & DT_STRAIGHTPATH_END))
            remaining += Vector3::Distance(prev, V(s.corridor.getTarget()));
        s.remaining = remaining;
        Vector3 steer = n > 0 ? V(verts) : pos;
        s.steeringTarget = inst->data->LocalToWorld(steer);
        if (s.truncated && !s.pathPending && remaining < kTruncatedReplan) {
            s.pathPending = true;
            Enqueue(&agent);
        }
        if (!agent.isStopped) {
            float left = remaining - agent.stoppingDistance;
            if (left <= kArrived) {
                arrived = true;
            } else {
                Vector3 dir = (s.steeringTarget - s.position).normalized();
                float spd = agent.speed;
                // The fastest speed that can still be braked to zero in the distance left. With an
                // acceleration of 8, 1 m left allows 4 m/s and 0.25 m allows 2 m/s.
                if (agent.autoBraking)
                    spd =
                        std::min(spd, std::sqrt(2.0f * std::max(agent.acceleration, 0.0f) * left));
                desired = dir * spd;
                maxStep = left;
            }
        }
    }
    s.desiredVelocity = desired;
    // A velocity set from outside is used as it is for this one frame, without acceleration.
    if (!s.velocitySet)
        s.velocity = arrived ? Vector3::zero
                             : Vector3::MoveTowards(s.velocity, desired,
                                                    std::max(agent.acceleration, 0.0f) * dt);
    s.velocitySet = false;

    Vector3 step = s.velocity * dt;
    // At 10 m/s and 0.1 s the step would be 1 m; with 0.4 m left it is cut to 0.4 m, so the agent
    // doesn't overshoot.
    if (step.magnitude() > maxStep) step = step.normalized() * maxStep;
    if (step.sqrMagnitude() > 0.0f) MoveAgent(agent, s.position + step);

    if (agent.updateRotation) {
        Vector3 flat{s.velocity.x, 0.0f, s.velocity.z};
        // Standing still gives no direction to turn to.
        if (flat.sqrMagnitude() > 1e-6f)
            tr->SetRotation(Quaternion::RotateTowards(
                tr->rotation(), Quaternion::LookRotation(flat), agent.angularSpeed * dt));
    }
    if (agent.updatePosition) {
        tr->SetPosition(s.position + up);
        // Read back, not reused: if the transform returned a slightly different value, the next
        // frame would take it for an outside move.
        s.lastWritten = tr->position();
    }
}

}  // namespace engine::detail
