#pragma once

#include "engine/scene/Behaviour.h"

/// A trigger volume that marks a rune dropped into it with the volume's position.
class MarkRune : public engine::Behaviour {
protected:
    void OnTriggerEnter(engine::Collider* other) override;
};
