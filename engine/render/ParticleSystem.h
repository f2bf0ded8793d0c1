#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

/// A particle emitter. Headless each particle is only an age: the system emits at its
/// rate, ages particles once a frame and lets them die after their lifetime, so that
/// playing, stopping, counts and Emit calls behave as the game expects.
class ParticleSystem : public SwitchableComponent {
public:
    struct MainModule {
        /// Seconds of one emission cycle.
        float duration = 5;
        bool loop = true;
        /// Seconds before emission starts after Play.
        float startDelay = 0;
        /// Seconds each particle lives.
        float startLifetime = 5;
        float startSpeed = 5;
        float startSize = 1;
        Color startColor = Color::white;
        /// Multiplies the passage of time for this system.
        float simulationSpeed = 1;
        /// Follows Time::unscaledDeltaTime instead of Time::deltaTime.
        bool useUnscaledTime = false;
        /// Plays whenever the component becomes enabled on an active object.
        bool playOnAwake = true;
        int maxParticles = 1000;
    };
    struct EmissionModule {
        bool enabled = true;
        /// Particles per second.
        float rateOverTime = 10;
    };

    MainModule main;
    EmissionModule emission;

    /// With children, the same happens to every particle system below this one.
    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    /// Removes every live particle.
    void Clear(bool withChildren = true);
    /// Emits `count` particles now, playing or not (at most up to maxParticles).
    void Emit(int count);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    /// Playing and still in its emission time.
    bool isEmitting() const;
    /// Has live particles or will make more.
    bool IsAlive() const { return isPlaying() || !ages_.empty(); }
    /// Seconds into the current cycle.
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(ages_.size()); }
    /// Every Emit call's count, in order (what the game asked for).
    const std::vector<int>& emitCalls() const { return emitCalls_; }

    /// Advances every enabled system by this frame's time (the render area's frame hook).
    static void AdvanceAll();
    /// Advances this system by `seconds` of its own time (before simulationSpeed).
    void Simulate(float seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class State { Stopped, Playing, Paused };
    template <class F>
    void ForSelfAndChildren(bool withChildren, F&& f);
    void Spawn(int count);

    State state_ = State::Stopped;
    float time_ = 0;     // seconds into the current cycle
    float elapsed_ = 0;  // seconds since Play, delay included
    float spawnCarry_ = 0;
    std::vector<float> ages_;
    std::vector<int> emitCalls_;
};

}  // namespace engine
