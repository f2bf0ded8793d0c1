#pragma once

#include "engine/scene/MonoBehaviour.h"

/// The local player's camera and look. Publishes the player's object for everyone.
class PlayerLook : public engine::MonoBehaviour {
public:
    /// The local player's object; set when its look component is created.
    static inline engine::Ref<engine::GameObject> player;

protected:
    void Awake() override;
};
