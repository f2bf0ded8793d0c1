#pragma once

#include <memory>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/Component.h"

namespace engine {

namespace detail {
struct NavAgentState;
class NavMeshSystem;
}  // namespace detail

/// Moves its object over the navigation surface towards a destination.
///
/// Each frame (after Update and the routines) the navigation system first spends the
/// frame's path-finding budget (NavMesh::pathfindingIterationsPerFrame) on the
/// agents waiting for a path, first come first served, then moves every agent: it
/// steers for the next corner of its path, speeding up and braking with
/// `acceleration`, and slides along the surface, never leaving it. Agents don't
/// steer around each other.
class NavMeshAgent : public SwitchableComponent {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    // ---- settings ----
    int agentTypeID = 0;
    /// Metres per second.
    float speed = 3.5f;
    /// Degrees per second.
    float angularSpeed = 120.0f;
    /// Metres per second squared, for speeding up and braking.
    float acceleration = 8.0f;
    /// The agent stops this far (metres, along the path) before the destination.
    float stoppingDistance = 0.0f;
    /// Slow down in time to stop at the destination.
    bool autoBraking = true;
    float radius = 0.5f;
    float height = 2.0f;
    /// Height of the object's origin above the surface.
    float baseOffset = 0.0f;
    /// Areas the agent may walk.
    int areaMask = NavMesh::AllAreas;
    /// Write the simulated position (and turn the object) every frame.
    bool updatePosition = true;
    bool updateRotation = true;
    /// Find the path again when the surface under it is rebuilt.
    bool autoRepath = true;
    int avoidancePriority = 50;
    /// Hold still (keeping the path) until cleared.
    bool isStopped = false;

    // ---- path ----
    /// Asks for a path to the surface point nearest `target`. False, with an error
    /// logged, when the agent isn't on the surface; false when no surface is near
    /// the target.
    bool SetDestination(const Vector3& target);
    /// The point asked for last (the surface point it was matched to).
    Vector3 destination() const;
    /// Forgets the path and any path being looked for.
    void ResetPath();
    /// A path has been asked for and isn't found yet.
    bool pathPending() const;
    bool hasPath() const;
    NavMeshPathStatus pathStatus() const;
    /// Metres left along the path; 0 without one, infinity while the first path is
    /// still being looked for.
    float remainingDistance() const;
    /// The corner the agent is heading for.
    Vector3 steeringTarget() const;
    /// The current path as corners from the agent's position.
    NavMeshPath path() const;
    /// Looks for a path from the agent's position at once, without following it.
    bool CalculatePath(const Vector3& target, NavMeshPath& path) const;

    // ---- motion ----
    /// Metres per second.
    Vector3 velocity() const;
    /// Overrides the velocity for this frame's move.
    void SetVelocity(const Vector3& v);
    /// The velocity the agent would like to have.
    Vector3 desiredVelocity() const;
    /// Moves the agent to the surface point nearest `position` (forgetting its path).
    /// False when no surface is near.
    bool Warp(const Vector3& position);
    /// Slides the agent over the surface by `offset`.
    void Move(const Vector3& offset);
    /// The simulated position on the surface (before baseOffset), world space.
    Vector3 nextPosition() const;
    void SetNextPosition(const Vector3& position);
    /// The agent stands on an added navigation surface.
    bool isOnNavMesh() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::NavMeshSystem;
    std::unique_ptr<detail::NavAgentState> state_;
};

}  // namespace engine
