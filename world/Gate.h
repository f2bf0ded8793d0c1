#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

class OpenGate;

/// One gate of a linked pair: whoever walks in (the player or a creature) is moved
/// to `location` half a second later, and the pair then ignores travellers of the
/// same kind for two more seconds so that they stay where they arrived.
class Gate : public engine::Behaviour {
public:
    /// The one that opened the pair; holds the travel flags every gate of it shares.
    engine::Ref<OpenGate> master;
    /// Where the gate sends travellers; (0, 0, 0) sends nobody anywhere.
    engine::Vector3 location;
    /// A traveller has entered while the gate led somewhere; stays set.
    bool travel = false;

    /// Seconds from entering to arriving, and from arriving to the pair's next welcome.
    static constexpr float kPassageDelay = 0.5f;
    static constexpr float kRestDelay = 2;

protected:
    void OnTriggerEnter(engine::Collider* other) override;

private:
    enum class Kind { Player, Creature };
    engine::Coroutine Passage(engine::Ref<engine::Transform> traveller, Kind kind);
    void SetFlag(Kind kind, bool value);
};
