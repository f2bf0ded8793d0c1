#include "engine/animation/Animation.h"

#include <algorithm>

#include "engine/animation/AnimationFrame.h"
#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {

ROLVEX_REFLECT_ENUM(WrapMode, Default, Once, Loop, PingPong, ClampForever);
static const auto animationType = Reflect<Animation>("Animation")
                                      .Base<SwitchableComponent>()
                                      .Property("clip", &Animation::clip, &Animation::SetClip)
                                      .Property("clips", &Animation::clips, &Animation::SetClips)
                                      .Field("playAutomatically", &Animation::playAutomatically)
                                      .Field("wrapMode", &Animation::wrapMode);

namespace {

std::vector<Animation*>& Enabled() {
    static std::vector<Animation*> list;
    return list;
}

}  // namespace

float AnimationState::length() const {
    const AnimationClip* c = clip_.get();
    return c ? c->length() : 0.0f;
}

float AnimationState::normalizedTime() const {
    const float l = length();
    return l > 0 ? time / l : 0.0f;
}

void AnimationState::SetNormalizedTime(float value) {
    time = value * length();
}

Animation::Animation() = default;
Animation::~Animation() = default;

void Animation::SetClip(const Ref<AnimationClip>& c) {
    clip_ = c;
    if (AnimationClip* raw = c.get(); raw && !GetState(raw->name())) AddClip(raw, raw->name());
}

void Animation::AddClip(AnimationClip* c, std::string clipName) {
    if (!c) return;
    if (AnimationState* existing = GetState(clipName)) {
        existing->clip_ = c;
        return;
    }
    auto s = std::make_unique<AnimationState>();
    s->name_ = std::move(clipName);
    s->clip_ = c;
    states_.push_back(std::move(s));
}

void Animation::RemoveClip(std::string_view clipName) {
    std::erase_if(states_, [clipName](const auto& s) { return s->name_ == clipName; });
}

AnimationClip* Animation::GetClip(std::string_view clipName) const {
    for (const auto& s : states_) {
        if (s->name_ == clipName) return s->clip_.get();
    }
    return nullptr;
}

AnimationState* Animation::GetState(std::string_view clipName) {
    for (const auto& s : states_) {
        if (s->name_ == clipName) return s.get();
    }
    return nullptr;
}

std::vector<Ref<AnimationClip>> Animation::clips() const {
    std::vector<Ref<AnimationClip>> out;
    for (const auto& s : states_)
        out.push_back(s->clip_);
    return out;
}

void Animation::SetClips(const std::vector<Ref<AnimationClip>>& list) {
    states_.clear();
    for (const auto& c : list) {
        if (AnimationClip* raw = c.get()) AddClip(raw, raw->name());
    }
    if (AnimationClip* raw = clip_.get(); raw && !GetState(raw->name())) AddClip(raw, raw->name());
}

bool Animation::Play(PlayMode mode) {
    const AnimationClip* c = clip_.get();
    if (!c) return false;
    return Play(c->name(), mode);
}

bool Animation::Play(std::string_view clipName, PlayMode /*mode*/) {
    AnimationState* target = GetState(clipName);
    if (!target) {
        Debug::LogWarningFormat("Animation {}: no clip named \"{}\"", name(), clipName);
        return false;
    }
    AnimationFrame::Install();
    for (const auto& s : states_) {
        if (s.get() != target) Halt(*s);
    }
    if (!target->enabled) {
        target->time = 0;
        target->fresh_ = true;
    }
    target->enabled = true;
    target->weight = 1;
    return true;
}

void Animation::CrossFade(std::string_view clipName, float /*fadeLength*/, PlayMode mode) {
    Play(clipName, mode);
}

void Animation::Halt(AnimationState& s) {
    s.enabled = false;
    s.weight = 0;
    s.time = 0;
}

void Animation::Stop() {
    for (const auto& s : states_)
        Halt(*s);
}

void Animation::Stop(std::string_view clipName) {
    if (AnimationState* s = GetState(clipName)) Halt(*s);
}

void Animation::Rewind() {
    for (const auto& s : states_) {
        s->time = 0;
        s->fresh_ = true;
    }
}

void Animation::Rewind(std::string_view clipName) {
    if (AnimationState* s = GetState(clipName)) {
        s->time = 0;
        s->fresh_ = true;
    }
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(std::string_view clipName) const {
    for (const auto& s : states_) {
        if (s->name_ == clipName) return s->enabled;
    }
    return false;
}

WrapMode Animation::EffectiveWrap(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (wrapMode != WrapMode::Default) return wrapMode;
    const AnimationClip* c = s.clip_.get();
    if (c && c->wrapMode != WrapMode::Default) return c->wrapMode;
    return c && c->isLooping ? WrapMode::Loop : WrapMode::Once;
}

void Animation::Advance(float deltaTime) {
    Ref<Animation> self(this);
    std::vector<const AnimationState*> playing;
    for (const auto& s : states_) {
        if (s->enabled) playing.push_back(s.get());
    }
    // Event handlers may add, remove or restart clips; a state is only touched while it
    // is still in the list.
    auto stillHere = [this](const AnimationState* s) {
        return std::any_of(states_.begin(), states_.end(),
                           [s](const auto& owned) { return owned.get() == s; });
    };
    for (const AnimationState* key : playing) {
        if (!stillHere(key)) continue;
        auto* s = const_cast<AnimationState*>(key);
        const AnimationClip* c = s->clip_.get();
        if (!c) {
            s->enabled = false;
            continue;
        }
        const WrapMode wrap = EffectiveWrap(*s);
        const double from = s->time;
        double to = from + static_cast<double>(deltaTime) * s->speed;
        const bool includeFrom = s->fresh_;
        s->fresh_ = false;
        const bool once = wrap == WrapMode::Once;
        if (once) to = std::clamp(to, 0.0, static_cast<double>(c->length()));
        s->time = static_cast<float>(to);
        const bool loops = wrap == WrapMode::Loop || wrap == WrapMode::PingPong;
        c->ForEachEventPassed(from, to, includeFrom, loops, [&](const AnimationEvent& e) {
            if (self) SendAnimationEvent(*gameObject(), e);
        });
        if (!self) return;
        // Once ends at the end and rewinds, unless a handler restarted it meanwhile.
        if (once && stillHere(key) && s->enabled && !s->fresh_ &&
            (s->speed >= 0 ? to >= c->length() : to <= 0)) {
            Halt(*s);
        }
    }
}

void Animation::AdvanceAll() {
    std::vector<Ref<Animation>> all(Enabled().begin(), Enabled().end());
    for (const auto& ref : all) {
        if (Animation* a = ref.get(); a && a->isActiveAndEnabled()) a->Advance(Time::deltaTime);
    }
}

void Animation::OnEnable() {
    AnimationFrame::Install();
    Enabled().push_back(this);
    if (playAutomatically && clip_) Play();
}

void Animation::OnDisable() {
    std::erase(Enabled(), this);
}

void Animation::OnCopied(const Component& source) {
    // Reflection brings the clips over under the clips' own names; the names they were
    // added under and each state's settings are ours to copy.
    const auto& s = static_cast<const Animation&>(source);
    states_.clear();
    for (const auto& st : s.states_) {
        AddClip(st->clip_.get(), st->name_);
        AnimationState* mine = states_.back().get();
        mine->speed = st->speed;
        mine->wrapMode = st->wrapMode;
    }
}

}  // namespace engine
