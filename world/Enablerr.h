#pragma once

#include "engine/scene/Behaviour.h"

/// Switches an object on a few seconds after the scene starts, or at once when the
/// player walks into this trigger (which then goes away).
class Enablerr : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> gO;
    /// Switch `gO` on 1 to 5 whole seconds after start.
    bool enableOnStart = false;

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    engine::Coroutine EnableLater();
};
