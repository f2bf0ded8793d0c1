#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"

namespace engine {

/// A timeline asset: headless only its name and length matter.
class PlayableAsset : public Object {
public:
    PlayableAsset() = default;
    PlayableAsset(std::string name, double duration);
    /// Seconds; not below 0.
    double duration() const { return duration_; }
    void SetDuration(double seconds) { duration_ = seconds > 0 ? seconds : 0; }

private:
    double duration_ = 0;
};

enum class PlayState { Paused, Playing };
/// What happens at the end: Hold stays on the last moment, Loop starts over, None stops.
enum class DirectorWrapMode { Hold, Loop, None };
enum class DirectorUpdateMode { DSPClock, GameTime, UnscaledGameTime, Manual };

/// Plays a timeline asset: a clock from 0 to the asset's duration, advanced once a
/// frame in the animation phase.
class PlayableDirector : public SwitchableComponent {
public:
    Ref<PlayableAsset> playableAsset;
    /// Plays whenever the component becomes enabled on an active object.
    bool playOnAwake = true;
    DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
    DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::GameTime;
    /// Seconds the clock starts from.
    double initialTime = 0;

    /// Starts from initialTime, or goes on after a Pause; no-op while playing or
    /// without an asset (logged).
    void Play();
    void Play(PlayableAsset* asset);
    void Pause();
    void Resume();
    /// Back to initialTime, paused.
    void Stop();
    /// Samples the timeline at the current time; headless it only counts.
    void Evaluate() { ++evaluateCount_; }
    int evaluateCount() const { return evaluateCount_; }

    PlayState state() const { return state_; }
    /// Seconds into the timeline.
    double time() const { return time_; }
    void SetTime(double seconds);
    /// The asset's duration; 0 without one.
    double duration() const;

    Event<PlayableDirector*> played;
    Event<PlayableDirector*> paused;
    Event<PlayableDirector*> stopped;

    /// Advances every enabled director (the area's frame hook).
    static void AdvanceAll();
    void Advance(double seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    PlayState state_ = PlayState::Paused;
    double time_ = 0;
    bool started_ = false;  // Play ran and Stop has not
    int evaluateCount_ = 0;
};

}  // namespace engine
