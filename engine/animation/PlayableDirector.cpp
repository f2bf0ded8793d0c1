/*
 * Runs a clock over a timeline asset and reports its changes through the played, paused and
 * stopped events. A director joins a shared list when enabled and leaves it when disabled;
 * AdvanceAll walks that list and feeds each one the frame time its update mode selects. Two fields
 * decide what Play does: state_ says whether the clock is moving, started_ whether it goes on or
 * begins again at initialTime.
 */
#include "engine/animation/PlayableDirector.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/animation/AnimationFrame.h"
#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {

ROLVEX_REFLECT_ENUM(DirectorWrapMode, Hold, Loop, None);
ROLVEX_REFLECT_ENUM(DirectorUpdateMode, DSPClock, GameTime, UnscaledGameTime, Manual);
ROLVEX_REFLECT(PlayableDirector, SwitchableComponent, playableAsset, playOnAwake, extrapolationMode,
               timeUpdateMode, initialTime);

namespace {

std::vector<PlayableDirector*>& Enabled() {
    static std::vector<PlayableDirector*> list;
    return list;
}

}  // namespace

PlayableAsset::PlayableAsset(std::string name, double duration) {
    SetName(std::move(name));
    SetDuration(duration);
}

double PlayableDirector::duration() const {
    const PlayableAsset* a = playableAsset.get();
    return a ? a->duration() : 0.0;
}

// NaN, infinite and negative values become 0. There is no upper limit here; a time past the end is
// dealt with by the next Advance while playing.
void PlayableDirector::SetTime(double seconds) {
    time_ = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
}

void PlayableDirector::Play() {
    if (!playableAsset) {
        Debug::LogWarningFormat("Director {} has no timeline to play", name());
        return;
    }
    if (state_ == PlayState::Playing) return;
    AnimationFrame::Install();
    if (!started_) time_ = initialTime;
    started_ = true;
    state_ = PlayState::Playing;
    played.Invoke(this);
}

void PlayableDirector::Play(PlayableAsset* asset) {
    if (asset != playableAsset.get()) {
        Stop();
        playableAsset = asset;
    }
    Play();
}

void PlayableDirector::Pause() {
    if (state_ != PlayState::Playing) return;
    state_ = PlayState::Paused;
    paused.Invoke(this);
}

void PlayableDirector::Resume() {
    if (started_) Play();
}

void PlayableDirector::Stop() {
    // The fields are reset before the event goes out, so a stopped handler that calls Play starts
    // afresh. A second Stop finds started_ false and raises nothing.
    const bool wasStarted = started_;
    started_ = false;
    state_ = PlayState::Paused;
    time_ = initialTime;
    if (wasStarted) stopped.Invoke(this);
}

void PlayableDirector::Advance(double seconds) {
    if (state_ != PlayState::Playing) return;
    time_ += seconds;
    const double end = duration();
    if (time_ < end) return;
    switch (extrapolationMode) {
        case DirectorWrapMode::Hold:
            time_ = end;
            break;
        case DirectorWrapMode::Loop:
            // Keeps the overshoot: with a 2 s asset, 2.2 becomes 0.2. A zero length would make
            // fmod return NaN, hence the check.
            time_ = end > 0 ? std::fmod(time_, end) : 0;
            break;
        case DirectorWrapMode::None:
            Stop();
            break;
    }
}

void PlayableDirector::AdvanceAll() {
    // A copy, since Advance can raise stopped, and its handlers may enable or disable directors
    // and so change the live list during the loop.
    std::vector<Ref<PlayableDirector>> all(Enabled().begin(), Enabled().end());
    for (const auto& ref : all) {
        PlayableDirector* d = ref.get();
        if (!d || !d->isActiveAndEnabled()) continue;
        switch (d->timeUpdateMode) {
            case DirectorUpdateMode::GameTime:
                d->Advance(Time::deltaTime);
                break;
            case DirectorUpdateMode::DSPClock:
            case DirectorUpdateMode::UnscaledGameTime:
                d->Advance(Time::unscaledDeltaTime);
                break;
            case DirectorUpdateMode::Manual:
                break;
        }
    }
}

void PlayableDirector::OnEnable() {
    AnimationFrame::Install();
    Enabled().push_back(this);
    if (playOnAwake && playableAsset) Play();
}

// state_ and time_ are kept, so a director disabled while playing goes on from the same time once
// enabled again.
void PlayableDirector::OnDisable() {
    std::erase(Enabled(), this);
}

}  // namespace engine
