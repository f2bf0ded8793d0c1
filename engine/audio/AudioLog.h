#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

enum class AudioPlayKind { Play, OneShot, AtPoint };

/// One sound started, as headless runs keep them.
struct AudioPlayRecord {
    AudioPlayKind kind = AudioPlayKind::Play;
    std::string clip;
    /// Name of the source's object; empty for PlayClipAtPoint.
    std::string source;
    /// The source's volume times the one-shot scale (before the listener's volume).
    float volume = 1;
    float pitch = 1;
    /// Where it plays: the source's position, or the given point.
    Vector3 position;
    /// Path of the mixer group it plays into; empty for none.
    std::string mixerGroup;
    /// Game time it started (Time::time).
    float time = 0;
};

/// What has been played since start (or the last Clear): lets tests and the headless
/// runner check the sounds without a device. At most 10000 entries are kept; older
/// ones are dropped first.
class AudioLog {
public:
    static const std::vector<AudioPlayRecord>& entries();
    /// How many plays of the named clip are recorded.
    static int Count(std::string_view clip);
    static void Clear();
    static void Add(AudioPlayRecord record);
};

}  // namespace engine
