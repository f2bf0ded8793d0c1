/*
 * Simulates particles that exist only as ages in seconds. Play, Pause and Stop move a system
 * between three states, and OnEnable and OnDisable keep it on or off a shared list of enabled
 * systems. AdvanceAll walks that list and passes the frame's time to Simulate, which ages
 * particles, drops the expired ones, emits new ones and then works out the cycle time. Timed
 * emission and Emit calls both add particles through Spawn, which holds the maxParticles limit.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Time.h"
#include "engine/render/RenderFrame.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {

static const auto mainModuleType =
    Reflect<ParticleSystem::MainModule>("ParticleSystemMainModule")
        .Base<void>()
        .Field("duration", &ParticleSystem::MainModule::duration)
        .Field("loop", &ParticleSystem::MainModule::loop)
        .Field("startDelay", &ParticleSystem::MainModule::startDelay)
        .Field("startLifetime", &ParticleSystem::MainModule::startLifetime)
        .Field("startSpeed", &ParticleSystem::MainModule::startSpeed)
        .Field("startSize", &ParticleSystem::MainModule::startSize)
        .Field("startColor", &ParticleSystem::MainModule::startColor)
        .Field("simulationSpeed", &ParticleSystem::MainModule::simulationSpeed)
        .Field("useUnscaledTime", &ParticleSystem::MainModule::useUnscaledTime)
        .Field("playOnAwake", &ParticleSystem::MainModule::playOnAwake)
        .Field("maxParticles", &ParticleSystem::MainModule::maxParticles);
static const auto emissionModuleType =
    Reflect<ParticleSystem::EmissionModule>("ParticleSystemEmissionModule")
        .Base<void>()
        .Field("enabled", &ParticleSystem::EmissionModule::enabled)
        .Field("rateOverTime", &ParticleSystem::EmissionModule::rateOverTime);
ROLVEX_REFLECT(ParticleSystem, SwitchableComponent, main, emission);

namespace {

// A function-local static, so the list exists on first use whatever the order of static
// initialisation. It holds raw pointers, so OnDisable has to take a system out before it goes
// away.
std::vector<ParticleSystem*>& Enabled() {
    static std::vector<ParticleSystem*> list;
    return list;
}

}  // namespace

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    RenderFrame::Install();
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
        if (p.state_ == State::Playing) return;
        // Only a stopped system starts from zero. A paused one resumes with its elapsed delay and
        // its fraction of a particle intact.
        if (p.state_ == State::Stopped) {
            p.time_ = 0;
            p.elapsed_ = 0;
            p.spawnCarry_ = 0;
        }
        p.state_ = State::Playing;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
        if (p.state_ == State::Playing) p.state_ = State::Paused;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem& p) {
        p.state_ = State::Stopped;
        // elapsed_ and spawnCarry_ may stay stale here because Play zeroes them when it leaves
        // Stopped.
        p.time_ = 0;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p.ages_.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.ages_.clear(); });
}

void ParticleSystem::Spawn(int count) {
    // The limit may have been lowered below the live count: 1000 live with a limit of 600 gives
    // room 0, not -400, which would turn into a huge size_t in the insert.
    const int room = std::max(0, main.maxParticles - particleCount());
    ages_.insert(ages_.end(), static_cast<size_t>(std::min(count, room)), 0.0f);
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    RenderFrame::Install();
    // Logs the count asked for, before the limit: Emit(50) with room for 20 logs 50 and adds 20.
    emitCalls_.push_back(count);
    Spawn(count);
}

bool ParticleSystem::isEmitting() const {
    if (state_ != State::Playing || !emission.enabled) return false;
    if (elapsed_ < main.startDelay) return false;
    return main.loop || elapsed_ - main.startDelay < main.duration;
}

void ParticleSystem::Simulate(float seconds) {
    // Paused freezes the ages as well. Stopped passes, so that particles left by StopEmitting
    // still age and die.
    if (state_ == State::Paused || seconds <= 0) return;
    const float dt = seconds * std::max(0.0f, main.simulationSpeed);
    for (float& age : ages_)
        age += dt;
    // Expired particles go before new ones come, which frees their room under maxParticles and
    // lets new ones start at age 0.
    std::erase_if(ages_, [this](float age) { return age >= main.startLifetime; });
    if (state_ != State::Playing) return;

    const float before = elapsed_;
    elapsed_ += dt;
    // Emission covers only the part of this step inside the emission time: with a delay of 1, a
    // step from 0.9 to 1.1 emits for 0.1 seconds.
    const float start = std::max(before, main.startDelay);
    float end = elapsed_;
    if (!main.loop) end = std::min(end, main.startDelay + main.duration);
    if (emission.enabled && end > start && emission.rateOverTime > 0) {
        // Carries the fraction between steps, or low rates would never emit: 10 per second at
        // 0.016 s adds 0.16, so the seventh step reaches 1.12, spawns one and keeps 0.12.
        spawnCarry_ += (end - start) * emission.rateOverTime;
        const float whole = std::floor(spawnCarry_);
        spawnCarry_ -= whole;
        Spawn(static_cast<int>(whole));
    }
    const float cycle = std::max(0.0f, elapsed_ - main.startDelay);
    // Keeps the divisor of fmod above zero, which would otherwise give NaN.
    const float duration = std::max(main.duration, 1e-4f);
    if (main.loop) {
        time_ = std::fmod(cycle, duration);
    } else {
        time_ = std::min(cycle, duration);
        // A one-shot system ends once its cycle is over and its last particle died.
        if (cycle >= duration && ages_.empty()) {
            state_ = State::Stopped;
            time_ = 0;
        }
    }
}

void ParticleSystem::AdvanceAll() {
    // Walks a copy, so a change to the enabled list cannot upset the loop.
    std::vector<Ref<ParticleSystem>> systems(Enabled().begin(), Enabled().end());
    for (const auto& ref : systems) {
        if (ParticleSystem* p = ref.get()) {
            p->Simulate(p->main.useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
        }
    }
}

void ParticleSystem::OnEnable() {
    RenderFrame::Install();
    Enabled().push_back(this);
    // Without children, since each child system decides by its own playOnAwake when it is enabled.
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    std::erase(Enabled(), this);
    Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
}

}  // namespace engine
