/*
 * Forms the component side of a navigation agent; the path-finding and movement are left to
 * NavMeshSystem. The two meet in state_, which the getters here read and the system is handed
 * along with the agent. Enabling registers the agent and then places it on a surface, and
 * disabling drops its path before unregistering. The agent's own position lies on the surface, and
 * the transform sits baseOffset above it.
 */
#include "engine/navigation/NavMeshAgent.h"

#include "engine/navigation/NavMeshSystem.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

using detail::NavMeshSystem;

ROLVEX_REFLECT(NavMeshAgent, SwitchableComponent, agentTypeID, speed, angularSpeed, acceleration,
               stoppingDistance, autoBraking, radius, height, baseOffset, areaMask, updatePosition,
               updateRotation, autoRepath, avoidancePriority, isStopped);

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<detail::NavAgentState>()) {}

NavMeshAgent::~NavMeshAgent() {
    // Still registered means OnDisable didn't run. Exists is asked first so that destruction
    // during shutdown doesn't call on a system that is no longer there.
    if (state_->registered && NavMeshSystem::Exists()) NavMeshSystem::Get().Unregister(this);
}

void NavMeshAgent::OnEnable() {
    NavMeshSystem& system = NavMeshSystem::Get();
    system.Register(this);
    // The offset is taken off to get from the transform to the surface: a transform at height 1.5
    // with baseOffset 0.5 is placed from 1.0.
    if (system.Place(*this, transform()->position() - Vector3::up * baseOffset))
        state_->lastWritten = transform()->position();
    state_->triedGeneration = 0;
}

void NavMeshAgent::OnDisable() {
    NavMeshSystem::Get().ResetPath(*this);
    NavMeshSystem::Get().Unregister(this);
    // Without this, an agent enabled again would still report its old velocity.
    state_->velocity = Vector3::zero;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    return NavMeshSystem::Get().SetDestination(*this, target);
}

Vector3 NavMeshAgent::destination() const {
    // With no path wanted, the agent's own position is the answer, so it reads as already being
    // there.
    return state_->wantsPath ? state_->destination : state_->position;
}

void NavMeshAgent::ResetPath() {
    NavMeshSystem::Get().ResetPath(*this);
}

bool NavMeshAgent::pathPending() const {
    return state_->pathPending;
}

bool NavMeshAgent::hasPath() const {
    return state_->hasPath;
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    return state_->status;
}

float NavMeshAgent::remainingDistance() const {
    if (state_->hasPath) return state_->remaining;
    // Infinity while the path is pending keeps an arrival test such as remainingDistance <=
    // stoppingDistance from succeeding too early.
    return state_->pathPending ? Math::Infinity : 0.0f;
}

Vector3 NavMeshAgent::steeringTarget() const {
    return state_->hasPath ? state_->steeringTarget : state_->position;
}

NavMeshPath NavMeshAgent::path() const {
    NavMeshPath p;
    if (!state_->hasPath) return p;
    // The agent's current position goes in as the first corner, ahead of those the system
    // supplies.
    p.corners.push_back(state_->position);
    NavMeshSystem::Get().Corners(*this, p.corners, 256);
    p.status = state_->status;
    return p;
}

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& result) const {
    if (!isOnNavMesh()) {
        // Clears what the caller's path held before, so a failure can't be mistaken for an older
        // result.
        result.ClearCorners();
        return false;
    }
    return NavMesh::CalculatePath(state_->position, target, areaMask, result);
}

Vector3 NavMeshAgent::velocity() const {
    return state_->velocity;
}

void NavMeshAgent::SetVelocity(const Vector3& v) {
    state_->velocity = v;
    state_->velocitySet = true;
}

Vector3 NavMeshAgent::desiredVelocity() const {
    return state_->desiredVelocity;
}

bool NavMeshAgent::Warp(const Vector3& position) {
    NavMeshSystem& system = NavMeshSystem::Get();
    if (!state_->registered) return false;
    // The path and velocity go before placement is tried, so a warp that finds no surface still
    // ends the current path.
    system.ResetPath(*this);
    state_->velocity = Vector3::zero;
    if (!system.Place(*this, position)) return false;
    if (updatePosition) {
        // Uses the position the agent was given on the surface, which may differ from the one
        // asked for.
        transform()->SetPosition(state_->position + Vector3::up * baseOffset);
        state_->lastWritten = transform()->position();
    }
    return true;
}

void NavMeshAgent::Move(const Vector3& offset) {
    // The offset counts from the agent's position, not the transform's, which may differ when
    // updatePosition is off.
    NavMeshSystem::Get().MoveAgent(*this, state_->position + offset);
    if (updatePosition) {
        transform()->SetPosition(state_->position + Vector3::up * baseOffset);
        state_->lastWritten = transform()->position();
    }
}

Vector3 NavMeshAgent::nextPosition() const {
    return state_->position;
}

void NavMeshAgent::SetNextPosition(const Vector3& position) {
    // Unlike Move, this leaves the transform alone even when updatePosition is on.
    NavMeshSystem::Get().MoveAgent(*this, position);
}

bool NavMeshAgent::isOnNavMesh() const {
    return state_->registered && state_->instanceId != 0;
}

}  // namespace engine
