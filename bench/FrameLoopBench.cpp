// One frame over many behaviours whose callbacks do nothing: the fixed cost the
// loop adds per behaviour. The floor is the same behaviours' four per-frame
// callbacks (FixedUpdate, Update, LateUpdate, OnGUI) called straight through their
// virtual functions, one pass per callback, as a loop with no bookkeeping would;
// the loop's aim is twice the floor or less. The frame is 1/50 s, so every frame
// has one fixed step and the loop calls the same four callbacks as the floor.
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/base/Time.h"
#include "engine/scene/Runtime.h"

// Outside the anonymous namespace, so the compiler can't tell that nothing derives
// from it and turn the floor's calls into direct ones.
class FrameLoopIdle : public engine::Behaviour {
public:
    using Behaviour::FixedUpdate;
    using Behaviour::LateUpdate;
    using Behaviour::OnGUI;
    void Update() override {}
};

namespace {

using Idle = FrameLoopIdle;

constexpr int kBehaviours = 10000;

std::vector<Idle*> MakeIdle() {
    engine::Runtime& rt = engine::Runtime::Get();
    rt.Reset();
    std::vector<Idle*> idle;
    for (int i = 0; i < kBehaviours; ++i)
        idle.push_back(engine::GameObject::Create("idle")->AddComponent<Idle>());
    rt.Step(engine::Time::fixedDeltaTime);  // runs every Start once
    return idle;
}

void CallDirectly(const std::vector<Idle*>& idle) {
    for (Idle* b : idle)
        b->FixedUpdate();
    for (Idle* b : idle)
        b->Update();
    for (Idle* b : idle)
        b->LateUpdate();
    for (Idle* b : idle)
        b->OnGUI();
}

void BM_FrameOverIdleBehaviours(benchmark::State& state) {
    engine::Runtime& rt = engine::Runtime::Get();
    MakeIdle();
    for (auto _ : state)
        rt.Step(engine::Time::fixedDeltaTime);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    rt.Reset();
}

void BM_VirtualCallFloor(benchmark::State& state) {
    const std::vector<Idle*> idle = MakeIdle();
    for (auto _ : state)
        CallDirectly(idle);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    engine::Runtime::Get().Reset();
}

/// Both in one run, alternating which goes first; "ratio" is the loop over the floor.
void BM_FrameOverFloorRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    engine::Runtime& rt = engine::Runtime::Get();
    const std::vector<Idle*> idle = MakeIdle();
    double loop = 0, floor = 0;
    bool loopFirst = true;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            const bool doLoop = (pass == 0) == loopFirst;
            const auto t0 = Clock::now();
            if (doLoop) {
                rt.Step(engine::Time::fixedDeltaTime);
            } else {
                CallDirectly(idle);
            }
            (doLoop ? loop : floor) += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        loopFirst = !loopFirst;
    }
    const double calls = static_cast<double>(state.iterations()) * kBehaviours;
    state.counters["loop_ns_per_behaviour"] = loop / calls * 1e9;
    state.counters["floor_ns_per_behaviour"] = floor / calls * 1e9;
    state.counters["ratio"] = floor > 0 ? loop / floor : 0.0;
    rt.Reset();
}

}  // namespace

BENCHMARK(BM_FrameOverIdleBehaviours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VirtualCallFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOverFloorRatio)->Unit(benchmark::kMicrosecond);
