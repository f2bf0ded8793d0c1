/*
 * Describes a sound by length, channel count and rate alone, and derives its sample count from
 * them. The constructor raises bad counts to 1, while Create refuses them before constructing
 * anything.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/Debug.h"

namespace engine {

AudioClip::AudioClip(std::string name, float length, int channels, int frequency)
    : channels_(std::max(1, channels)), frequency_(std::max(1, frequency)) {
    SetName(std::move(name));
    SetLength(length);
}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
                                             int frequency, bool /*stream*/) {
    if (lengthSamples < 0 || channels < 1 || frequency < 1) {
        Debug::LogErrorFormat(
            "Audio clip {} refused: {} samples, {} channels at {} Hz (need samples >= 0, channels "
            "and frequency >= 1)",
            name, lengthSamples, channels, frequency);
        return nullptr;
    }
    return std::make_unique<AudioClip>(
        std::move(name), static_cast<float>(lengthSamples) / static_cast<float>(frequency),
        channels, frequency);
}

void AudioClip::SetLength(float seconds) {
    // NaN and infinity become 0, as negative lengths do, so length_ stays finite.
    length_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

int AudioClip::samples() const {
    // Rounds instead of truncating, because the float length may fall just below a whole sample:
    // 22050 samples at 44100 Hz is stored as 0.5 s.
    return static_cast<int>(std::lround(static_cast<double>(length_) * frequency_));
}

}  // namespace engine
