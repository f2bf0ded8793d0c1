#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class AudioMixer;

/// A channel of a mixer that sources play into.
class AudioMixerGroup : public Object {
public:
    AudioMixerGroup() = default;
    /// Null for a handle made without a mixer.
    AudioMixer* audioMixer() const { return mixer_.get(); }
    /// "Master", "Master/SFX", ...
    const std::string& path() const { return path_; }

private:
    friend class AudioMixer;
    Ref<AudioMixer> mixer_;
    std::string path_;
};

/// A mixer with named groups and exposed float parameters (volumes in decibels and
/// the like). Headless the values are only kept; a front end applies them.
class AudioMixer : public Object {
public:
    /// Starts with the "Master" group.
    explicit AudioMixer(std::string name = "AudioMixer");
    ~AudioMixer() override;

    /// A group under `parent` (the master group when null), owned by the mixer.
    AudioMixerGroup* AddGroup(std::string name, AudioMixerGroup* parent = nullptr);
    AudioMixerGroup* masterGroup() const { return groups_.front().get(); }
    /// Groups whose path contains subPath, in the order they were added.
    std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view subPath) const;

    /// Makes a parameter settable by name, at its default value.
    void ExposeParameter(std::string name, float defaultValue);
    std::vector<std::string> exposedParameters() const;
    /// False when no parameter of that name is exposed.
    bool SetFloat(std::string_view name, float value);
    /// False (value untouched) when no parameter of that name is exposed.
    bool GetFloat(std::string_view name, float& value) const;
    /// Back to the default value; false when not exposed.
    bool ClearFloat(std::string_view name);

private:
    struct Parameter {
        float defaultValue = 0;
        float value = 0;
    };
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, Parameter, std::less<>> parameters_;
};

}  // namespace engine
