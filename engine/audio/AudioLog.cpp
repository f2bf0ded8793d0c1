/*
 * Keeps the started sounds in one shared list, oldest first, and registers a reset hook that
 * empties it.
 */
#include "engine/audio/AudioLog.h"

#include "engine/scene/Runtime.h"

#include <algorithm>

namespace engine {

namespace {

constexpr size_t kMaxEntries = 10000;

std::vector<AudioPlayRecord>& Entries() {
    static std::vector<AudioPlayRecord> list;
    return list;
}

}  // namespace

const std::vector<AudioPlayRecord>& AudioLog::entries() {
    return Entries();
}

int AudioLog::Count(std::string_view clip) {
    const auto& list = Entries();
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [clip](const auto& r) { return r.clip == clip; }));
}

void AudioLog::Clear() {
    Entries().clear();
}

void AudioLog::Add(AudioPlayRecord record) {
    auto& list = Entries();
    // At 10000 entries the oldest 1000 go in one erase, so the costly shift of the rest happens
    // once per 1000 adds, not on each.
    if (list.size() >= kMaxEntries) list.erase(list.begin(), list.begin() + kMaxEntries / 10);
    list.push_back(std::move(record));
}

namespace {
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("AudioLog", [] { AudioLog::Clear(); });
}  // namespace

}  // namespace engine
