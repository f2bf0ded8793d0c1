/*
 * Runs the playback clock of the sources and logs the sounds they start; no audio is output. Play
 * and PlayDelayed set a source going, then the frame hook calls AdvanceAll, which passes the
 * unscaled frame time to Advance on the enabled sources. Advance counts down a delay, moves the
 * time by the pitch, and loops or stops at the clip's ends. OnEnable and OnDisable maintain the
 * shared list of enabled sources, and disabling also stops playback.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioMixer.h"
#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

namespace engine {

ROLVEX_REFLECT_ENUM(AudioRolloffMode, Logarithmic, Linear, Custom);
static const auto audioSourceType =
    Reflect<AudioSource>("AudioSource")
        .Base<SwitchableComponent>()
        .Field("clip", &AudioSource::clip)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
        .Field("priority", &AudioSource::priority)
        .Field("panStereo", &AudioSource::panStereo)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("rolloffMode", &AudioSource::rolloffMode)
        .Field("dopplerLevel", &AudioSource::dopplerLevel)
        .Field("spread", &AudioSource::spread)
        .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .Field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
        .Field("bypassEffects", &AudioSource::bypassEffects);

namespace {

std::vector<AudioSource*>& Enabled() {
    static std::vector<AudioSource*> list;
    return list;
}

void InstallFrameHook() {
    // Sound runs on after the frame's game code, so a clip started in Update counts
    // this frame's time only from the next frame on.
    static const int hook =
        Runtime::Get().AddHook(FramePhase::Render, [] { AudioSource::AdvanceAll(); });
    (void)hook;
}

// A group read as a named handle has no mixer and so no path; its name stands in.
std::string GroupPath(const AudioMixerGroup* g) {
    if (!g) return {};
    return g->path().empty() ? g->name() : g->path();
}

}  // namespace

void AudioSource::SetVolume(float value) {
    if (std::isfinite(value)) volume_ = std::clamp(value, 0.0f, 1.0f);
}

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Debug::LogWarningFormat("{} refused: the audio source on {} is disabled or inactive", what,
                            gameObject()->name());
    return false;
}

void AudioSource::Record(AudioPlayKind kind, const AudioClip& played, float playedVolume) const {
    AudioLog::Add({kind, played.name(), gameObject()->name(), playedVolume, pitch,
                   transform()->position(), GroupPath(outputAudioMixerGroup.get()), Time::time});
}

// The clip must be set, as it is dereferenced here; Play and Advance both check it before calling.
void AudioSource::Start() {
    state_ = State::Playing;
    Record(AudioPlayKind::Play, *clip, volume_);
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    if (!clip) return;
    InstallFrameHook();
    // Playing again restarts; a time set while stopped is where it starts.
    if (state_ != State::Stopped) time_ = pitch < 0 ? clip->length() : 0;
    Start();
}

void AudioSource::PlayDelayed(float delay) {
    if (!CanPlay("PlayDelayed")) return;
    if (!clip) return;
    InstallFrameHook();
    // Written as a negation so that NaN, like zero or a negative delay, plays at once.
    if (!(delay > 0)) {
        Play();
        return;
    }
    time_ = 0;
    delay_ = delay;
    state_ = State::Delayed;
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    time_ = 0;
    delay_ = 0;
}

void AudioSource::Pause() {
    if (state_ == State::Playing || state_ == State::Delayed) {
        // Remembering the state lets UnPause go on with a half-spent delay as a delay, not as
        // playback.
        pausedFrom_ = state_;
        state_ = State::Paused;
    }
}

void AudioSource::UnPause() {
    if (state_ == State::Paused) state_ = pausedFrom_;
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!oneShot) {
        Debug::LogWarningFormat("PlayOneShot on {} was given no clip", gameObject()->name());
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    // A negative scale counts as 0, but there is no upper limit: volume 0.5 at scale 3 is recorded
    // as 1.5.
    Record(AudioPlayKind::OneShot, *oneShot, volume_ * std::max(0.0f, volumeScale));
}

void AudioSource::PlayClipAtPoint(AudioClip* sound, const Vector3& position, float volume) {
    if (!sound) {
        Debug::LogWarning("PlayClipAtPoint was given no clip");
        return;
    }
    AudioLog::Add({AudioPlayKind::AtPoint,
                   sound->name(),
                   {},
                   std::clamp(volume, 0.0f, 1.0f),
                   1,
                   position,
                   {},
                   Time::time});
}

void AudioSource::SetTime(float seconds) {
    const AudioClip* c = clip.get();
    // Without a clip the length is 0 and so the time becomes 0; the clip has to be set before the
    // time.
    const float length = c ? c->length() : 0.0f;
    time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, length) : 0.0f;
}

void AudioSource::Advance(float realSeconds) {
    if (state_ == State::Stopped || state_ == State::Paused) return;
    // Tested before the countdown below, so the listener's pause holds a running delay as well.
    if (AudioListener::pause() && !ignoreListenerPause) return;
    const AudioClip* c = clip.get();
    if (!c) {
        Stop();
        return;
    }
    if (state_ == State::Delayed) {
        delay_ -= realSeconds;
        if (delay_ > 0) return;
        // The part of the frame past the delay is played: with 0.05 s left and a 0.08 s frame,
        // delay_ becomes -0.03 and the clip moves on by 0.03 s times the pitch.
        realSeconds = -delay_;
        delay_ = 0;
        Start();
    }
    const float length = c->length();
    time_ += realSeconds * pitch;
    if (time_ >= 0 && time_ < length) return;
    // A looping clip of length 0 stops instead, because fmod by 0 gives NaN.
    if (loop && length > 0) {
        // fmod keeps the sign, so backward play needs the extra step: with a 0.5 s clip, 0.8 wraps
        // to 0.3, while -0.2 stays -0.2 and then becomes 0.3.
        time_ = std::fmod(time_, length);
        if (time_ < 0) time_ += length;
    } else {
        Stop();
    }
}

void AudioSource::AdvanceAll() {
    // The loop walks a copy, so a change to the enabled list while it runs can't invalidate the
    // iteration.
    std::vector<Ref<AudioSource>> all(Enabled().begin(), Enabled().end());
    for (const auto& ref : all) {
        if (AudioSource* s = ref.get()) s->Advance(Time::unscaledDeltaTime);
    }
}

void AudioSource::OnEnable() {
    InstallFrameHook();
    Enabled().push_back(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // The list holds plain pointers, so a source has to leave it here. Stop also zeroes the time,
    // so a later Play begins at 0 unless SetTime is called first.
    std::erase(Enabled(), this);
    Stop();
}

}  // namespace engine
