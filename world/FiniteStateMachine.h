#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

class Health;

/// The small state machine a creature and a rideable mount share: a state named by
/// text and a target.
class FiniteStateMachine : public engine::Behaviour {
public:
    engine::Ref<Health> health;
    std::string state = "IDLE";
    engine::Ref<engine::GameObject> target;

    /// Offers `go` as a would-be target; the base ignores it.
    virtual void OnAggro(engine::GameObject* go);

protected:
    /// A machine whose health is empty at start starts "DEAD".
    void Start() override;
};
