// One frame over many behaviours whose Update does nothing: the fixed cost the
// loop adds per behaviour, to compare later changes to the loop against.
#include <benchmark/benchmark.h>

#include "engine/scene/Runtime.h"

namespace {

class Idle : public engine::Behaviour {
protected:
    void Update() override {}
};

void BM_FrameOverIdleBehaviours(benchmark::State& state) {
    engine::Runtime& rt = engine::Runtime::Get();
    rt.Reset();
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        engine::GameObject::Create("idle")->AddComponent<Idle>();
    rt.Step(1.0f / 60.0f);  // runs every Start once
    for (auto _ : state)
        rt.Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
    rt.Reset();
}

}  // namespace

BENCHMARK(BM_FrameOverIdleBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);
