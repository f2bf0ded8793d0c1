#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioClip;
class AudioMixerGroup;
enum class AudioPlayKind;

enum class AudioRolloffMode { Logarithmic, Linear, Custom };

/// Plays clips. Headless nothing is heard: every start is recorded in AudioLog, and the
/// playback clock runs in real time (the game's time scale doesn't slow sound) times
/// the pitch, so isPlaying turns false once a non-looping clip has run its length.
class AudioSource : public SwitchableComponent {
public:
    Ref<AudioClip> clip;
    /// 0..1; clamped.
    float volume() const { return volume_; }
    void SetVolume(float value);
    /// Playback rate; -3..3, negative plays backwards.
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    /// Plays whenever the component becomes enabled on an active object.
    bool playOnAwake = true;
    /// 0 flat (2D) .. 1 fully positional (3D).
    float spatialBlend = 0;
    Ref<AudioMixerGroup> outputAudioMixerGroup;
    /// 0 most important .. 256 least.
    int priority = 128;
    /// -1 left .. 1 right.
    float panStereo = 0;
    float minDistance = 1;
    float maxDistance = 500;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float dopplerLevel = 1;
    float spread = 0;
    bool ignoreListenerPause = false;
    bool ignoreListenerVolume = false;
    bool bypassEffects = false;

    /// From the start (or from `time` when set before). Refused (logged) on a disabled
    /// source or an inactive object; nothing happens without a clip.
    void Play();
    /// Starts after `delay` seconds.
    void PlayDelayed(float delay);
    void Stop();
    void Pause();
    void UnPause();
    /// Plays a clip over whatever plays, at volume × volumeScale; recorded, not
    /// counted in isPlaying.
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1);
    /// A sound at a world point, with no source to control it (recorded).
    static void PlayClipAtPoint(AudioClip* sound, const Vector3& position, float volume = 1);

    /// Playing, or waiting out a PlayDelayed delay; false once paused or stopped.
    bool isPlaying() const { return state_ == State::Playing || state_ == State::Delayed; }
    /// Seconds into the clip.
    float time() const { return time_; }
    /// Clamped to the clip's length.
    void SetTime(float seconds);

    /// Advances every enabled source (the area's frame hook).
    static void AdvanceAll();
    void Advance(float realSeconds);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class State { Stopped, Delayed, Playing, Paused };
    void Start();
    bool CanPlay(const char* what) const;
    /// Logs a start of `played` from this source.
    void Record(AudioPlayKind kind, const AudioClip& played, float playedVolume) const;

    float volume_ = 1;
    State state_ = State::Stopped;
    State pausedFrom_ = State::Stopped;
    float time_ = 0;
    float delay_ = 0;
};

}  // namespace engine
