#pragma once

#include "engine/scene/Behaviour.h"

/// A body that lies dead from the start: one of its two death clips, by chance.
class randomAnimPlayer : public engine::Behaviour {
protected:
    void Start() override;
};
