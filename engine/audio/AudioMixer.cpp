/*
 * Keeps a mixer's groups and its exposed parameters. The group list is flat, in order of adding;
 * the tree shows only in the paths, where a new group gets its parent's path plus its own name.
 * The constructor puts the master group first, which masterGroup() relies on. A parameter can be
 * set, read or cleared only after ExposeParameter has added it.
 */
#include "engine/audio/AudioMixer.h"

#include <utility>

namespace engine {

AudioMixer::AudioMixer(std::string name) {
    SetName(std::move(name));
    auto master = std::make_unique<AudioMixerGroup>();
    master->SetName("Master");
    master->path_ = "Master";
    master->mixer_ = this;
    groups_.push_back(std::move(master));
}

AudioMixer::~AudioMixer() = default;

AudioMixerGroup* AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent) {
    // A parent that belongs to another mixer is replaced by this mixer's master group, so a path
    // never crosses mixers.
    if (!parent || parent->mixer_.get() != this) parent = masterGroup();
    auto g = std::make_unique<AudioMixerGroup>();
    // The path has to be built before name is moved from on the next line.
    g->path_ = parent->path_ + "/" + name;
    g->SetName(std::move(name));
    g->mixer_ = this;
    groups_.push_back(std::move(g));
    return groups_.back().get();
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<AudioMixerGroup*> out;
    for (const auto& g : groups_) {
        if (g->path_.find(subPath) != std::string::npos) out.push_back(g.get());
    }
    return out;
}

void AudioMixer::ExposeParameter(std::string name, float defaultValue) {
    // Exposing a name again overwrites both its default and its current value.
    parameters_[std::move(name)] = {defaultValue, defaultValue};
}

std::vector<std::string> AudioMixer::exposedParameters() const {
    std::vector<std::string> out;
    for (const auto& [name, p] : parameters_)
        out.push_back(name);
    return out;
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    auto it = parameters_.find(name);
    if (it == parameters_.end()) return false;
    it->second.value = value;
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    auto it = parameters_.find(name);
    if (it == parameters_.end()) return false;
    value = it->second.value;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    auto it = parameters_.find(name);
    if (it == parameters_.end()) return false;
    it->second.value = it->second.defaultValue;
    return true;
}

}  // namespace engine
