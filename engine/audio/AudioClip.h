#pragma once

#include <memory>
#include <string>

#include "engine/scene/Object.h"

namespace engine {

/// A sound. Headless there are no samples; the length is what playback follows.
/// Made by default it is a handle to a sound asset by name, of unknown (0) length.
class AudioClip : public Object {
public:
    AudioClip() = default;
    /// length in seconds (not below 0).
    AudioClip(std::string name, float length, int channels = 2, int frequency = 44100);
    /// A clip of `lengthSamples` samples per channel at `frequency` Hz; null (logged)
    /// for a frequency or channel count below 1 or a negative length.
    static std::unique_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
                                             int frequency, bool stream = false);

    /// Seconds.
    float length() const { return length_; }
    void SetLength(float seconds);
    int channels() const { return channels_; }
    /// Hz.
    int frequency() const { return frequency_; }
    /// Samples per channel.
    int samples() const;
    /// Asset path the clip was made from; empty for clips made at run time.
    std::string path;

private:
    float length_ = 0;
    int channels_ = 2;
    int frequency_ = 44100;
};

}  // namespace engine
