#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {
class AudioSource;
}
class Health;

/// A heartbeat that grows louder as health falls: silent at full health, full
/// volume at none.
class PlayerHeartbeat : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<Health> health;

protected:
    void Update() override;
};
