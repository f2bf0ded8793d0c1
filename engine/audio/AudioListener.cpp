/*
 * Clamps the global volume to 0..1, keeps the old one when given NaN or infinity, and registers a
 * reset hook restoring volume and pause.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

namespace engine {

ROLVEX_REFLECT(AudioListener, SwitchableComponent);

void AudioListener::SetVolume(float value) {
    volume_ = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : volume_;
}

namespace {
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("AudioListener", [] { AudioListener::Reset(); });
}  // namespace

}  // namespace engine
