#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

class Gate;

/// Opens linked pairs of gates: one near `gateTarget`, leading to a rune's marked
/// place, and one at that place leading back. On a portal stone a marked rune
/// dropped into its trigger opens a pair once; on the player it serves the gate
/// spell.
class OpenGate : public engine::Behaviour {
public:
    /// The gate template; it carries a Gate and a trigger collider.
    engine::Ref<engine::GameObject> gate;
    /// The first gate lands near it; both take its rotation.
    engine::Ref<engine::Transform> gateTarget;
    /// The stone's own trigger, switched off once it has opened gates.
    engine::Ref<engine::Collider> ours;
    /// The player has just used a gate of this pair; creatures have their own flag.
    bool JustTraveled = false;
    bool enemyTraveled = false;

    /// Opens a pair to `runeLocation`: gate A within 2 m of `gateTarget` (whole-metre
    /// offsets from -2 to 1 in x and z) leading there, and gate B there leading to
    /// `backTo`, or to gate A when `backTo` is null. False, with an error, when the
    /// template or the target is missing.
    bool OpenPair(const engine::Vector3& runeLocation, const engine::Vector3* backTo);

    /// (0, 0, 0): a rune that was never marked.
    static bool IsUnmarked(const engine::Vector3& location);

protected:
    void OnTriggerEnter(engine::Collider* other) override;

private:
    Gate* MakeGate(const engine::Vector3& at, const engine::Vector3& leadsTo);
};
