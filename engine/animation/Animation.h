#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/scene/Component.h"

namespace engine {

enum class PlayMode { StopSameLayer = 0, StopAll = 4 };

/// One clip's playback inside a legacy Animation component.
class AnimationState {
public:
    const std::string& name() const { return name_; }
    AnimationClip* clip() const { return clip_.get(); }
    /// Seconds, unwrapped (a looping clip's second pass runs from length on).
    float time = 0;
    float speed = 1;
    float weight = 0;
    /// Playing.
    bool enabled = false;
    /// Default follows the component's, then the clip's.
    WrapMode wrapMode = WrapMode::Default;
    float length() const;
    float normalizedTime() const;
    void SetNormalizedTime(float value);

private:
    friend class Animation;
    std::string name_;
    Ref<AnimationClip> clip_;
    bool fresh_ = true;
};

/// The legacy clip player: clips by name, one playing at a time (or ClampForever
/// holding its last frame). Time advances once a frame in the animation phase by
/// Time::deltaTime × the state's speed; clip events are sent as the Animator sends them.
/// A Once clip stops at its end and rewinds.
class Animation : public SwitchableComponent {
public:
    Animation();
    ~Animation() override;

    /// The clip Play() without a name plays; added to the list when set.
    Ref<AnimationClip> clip() const { return clip_; }
    void SetClip(const Ref<AnimationClip>& clip);
    /// Plays the default clip whenever the component becomes enabled on an active object.
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;

    /// Adds (or replaces) the clip under a name; a null clip is ignored.
    void AddClip(AnimationClip* clip, std::string name);
    void RemoveClip(std::string_view name);
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    AnimationClip* GetClip(std::string_view name) const;
    /// Null when there is no clip of that name.
    AnimationState* GetState(std::string_view name);
    AnimationState* operator[](std::string_view name) { return GetState(name); }
    /// Every clip, in the order added.
    std::vector<Ref<AnimationClip>> clips() const;
    void SetClips(const std::vector<Ref<AnimationClip>>& list);

    /// The default clip; false when there is none.
    bool Play(PlayMode mode = PlayMode::StopSameLayer);
    /// Starts the clip (from the start unless it is already playing) and stops the
    /// others; false when there is no clip of that name.
    bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    /// The fade is immediate headless.
    void CrossFade(std::string_view name, float fadeLength = 0.3f,
                   PlayMode mode = PlayMode::StopSameLayer);
    void Stop();
    void Stop(std::string_view name);
    void Rewind();
    void Rewind(std::string_view name);

    bool isPlaying() const;
    bool IsPlaying(std::string_view name) const;

    /// Advances every enabled player (the area's frame hook).
    static void AdvanceAll();
    void Advance(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnCopied(const Component& source) override;

private:
    WrapMode EffectiveWrap(const AnimationState& s) const;
    /// Stopped, weightless and rewound.
    static void Halt(AnimationState& s);
    std::vector<std::unique_ptr<AnimationState>> states_;
    Ref<AnimationClip> clip_;
};

}  // namespace engine
