#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {
class Light;
}

/// Makes a fire's light flicker while enabled: the light switches on or off after
/// every random wait of 0.1 to 0.5 seconds.
class FlickerEffectLight : public engine::Behaviour {
public:
    engine::Ref<engine::Light> lightToFlicker;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Coroutine Flicker();
    engine::CoroutineHandle flicker_;
};
