#include "player/FlickerEffectLight.h"

#include "engine/base/Random.h"
#include "engine/render/Light.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(FlickerEffectLight, Behaviour, lightToFlicker);

void FlickerEffectLight::OnEnable() {
    flicker_ = StartCoroutine(Flicker());
}

void FlickerEffectLight::OnDisable() {
    // A disabled flicker stops where it is; enabling it again starts a fresh loop.
    StopCoroutine(flicker_);
    flicker_ = {};
}

Coroutine FlickerEffectLight::Flicker() {
    for (;;) {
        co_await WaitForSeconds(Random::Range(0.1f, 0.5f));
        if (lightToFlicker) lightToFlicker->SetEnabled(!lightToFlicker->enabled());
    }
}
