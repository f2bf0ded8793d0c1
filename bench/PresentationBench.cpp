/*
 * Times two presentation jobs on the CPU: merging many placed copies of one cube into a single
 * mesh, and stepping a crowd of animators that share one controller. Each benchmark builds its
 * inputs before the timed loop, so only the combining, or the parameter writes and updates, is
 * measured.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Runtime.h"

using namespace engine;

// Batching rebuilds a combined mesh per material set whenever a building joins or
// leaves its group: this is that rebuild for `n` parts of a 24-vertex box each.
static void BM_CombineMeshes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Mesh* cube = GetPrimitiveMesh(PrimitiveType::Cube);
    std::vector<CombineInstance> parts;
    for (int i = 0; i < n; ++i) {
        // Every part gets its own transform: part 3 sits at x = 3, turned 21 degrees.
        parts.push_back(
            {cube,
             0,
             Matrix4x4::TRS({static_cast<float>(i), 0, 0},
                            Quaternion::Euler(0, static_cast<float>(i) * 7, 0), Vector3::one),
             {1, 1, 0, 0}});
    }
    Mesh combined;
    // 1,024 boxes of 24 vertices make 24,576, which 16-bit indices could still address; past 2,730
    // boxes they could not.
    combined.SetIndexFormat(IndexFormat::UInt32);
    for (auto _ : state) {
        combined.CombineMeshes(parts);
        benchmark::DoNotOptimize(combined.vertexCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CombineMeshes)->Arg(64)->Arg(1024);

// One frame of animators on a crowd of creatures, with a transition check each.
static void BM_AnimatorUpdate(benchmark::State& state) {
    Runtime::Get().Reset();
    RuntimeAnimatorController controller;
    controller.AddParameter("Speed", AnimatorControllerParameterType::Float);
    controller.AddParameter("Attack", AnimatorControllerParameterType::Trigger);
    controller.AddLayer("Base Layer");
    controller.AddState(0, "Idle", 1, true);
    controller.AddState(0, "Run", 0.8f, true);
    controller.AddState(0, "Attack", 1.2f, false);
    controller.AddTransition(0, "Idle", "Run").When(AnimatorConditionMode::Greater, "Speed", 0.1f);
    controller.AddTransition(0, "Run", "Idle").When(AnimatorConditionMode::Less, "Speed", 0.1f);
    controller.AddAnyStateTransition(0, "Attack").When(AnimatorConditionMode::If, "Attack");
    std::vector<Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        auto* a = GameObject::Create("Creature")->AddComponent<Animator>();
        a->SetRuntimeAnimatorController(&controller);
        animators.push_back(a);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // The requested speed flips every 64 frames: 0 for frames 1 to 63, 1 for 64 to 127. That
        // lies on either side of the 0.1 threshold, so both Idle and Run transitions come into
        // play.
        for (Animator* a : animators)
            a->SetFloat("Speed", (frame & 64) ? 1.0f : 0.0f, 0.1f, 1.0f / 60);
        for (Animator* a : animators)
            a->Update(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The animators were given the address of the local controller, so the reset comes before it
    // goes out of scope.
    Runtime::Get().Reset();
}
BENCHMARK(BM_AnimatorUpdate)->Arg(100);
