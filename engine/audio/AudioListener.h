#pragma once

#include "engine/scene/Component.h"

namespace engine {

/// The ears of the scene (usually on the main camera), and the global volume and pause.
class AudioListener : public SwitchableComponent {
public:
    /// 0..1; clamped.
    static float volume() { return volume_; }
    static void SetVolume(float value);
    /// Pauses every source that doesn't ignore it.
    static bool pause() { return pause_; }
    static void SetPause(bool value) { pause_ = value; }
    /// Start-up values (tests).
    static void Reset() {
        volume_ = 1;
        pause_ = false;
    }

private:
    static inline float volume_ = 1;
    static inline bool pause_ = false;
};

}  // namespace engine
