#pragma once

#include "world/FiniteStateMachine.h"

/// A rideable creature. A tap from close by puts the player on it; while ridden it
/// follows its rider, who does the moving. It dies with its rider and is removed
/// `deathTime` seconds after its death. States: "IDLE" (free or ridden), "DEAD".
class Mount : public FiniteStateMachine {
public:
    /// The rider's object; none while free.
    engine::Ref<engine::GameObject> owner;
    /// Seconds from death to removal.
    float deathTime = 2;
    /// Game time at which a dead mount is removed.
    double deathTimeEnd = 0;
    /// Where the rider's mesh sits.
    engine::Ref<engine::Transform> seat;
    /// The pointer is over the mount's collider.
    bool isOver = false;

    /// A tap mounts only from closer than this squared distance, in square metres.
    static constexpr float kMountSqrDistance = 5;

    /// Wired to the health's empty event.
    void OnDeath();
    /// The tap that mounts: the pointer is over the mount and not over a window, the
    /// player stands close, and is neither mounted already nor stunned.
    void TryMount();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnMouseUp() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    void UpdateIdle();
};
