// Capsule controllers walking over hilly terrain among obstacles: the cost of one
// physics step in which every controller makes its one move.

#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/base/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "player/CharacterKinetrax.h"

using namespace engine;
using Kinetrax::CharacterKinetrax;

namespace {

constexpr float kStep = 0.02f;
constexpr int kResolution = 129;
constexpr float kTerrainSize = 160;
constexpr float kTerrainHeight = 8;

struct Walker {
    CharacterKinetrax* controller;
    float heading;   // radians
    float turnRate;  // radians per second
    float fallSpeed = 0;
};

float HeightAt(float x, float z) {
    return 0.5f + 0.2f * std::sin(x * 0.07f) * std::cos(z * 0.05f) +
           0.1f * std::sin(x * 0.23f + z * 0.17f);
}

void BuildWorld(int count, std::vector<Walker>& walkers) {
    Runtime::Get().Reset();
    Physics::ResetSettings();

    std::vector<float> heights(kResolution * kResolution);
    for (int z = 0; z < kResolution; ++z)
        for (int x = 0; x < kResolution; ++x)
            heights[z * kResolution + x] = HeightAt(static_cast<float>(x), static_cast<float>(z));
    GameObject* ground = GameObject::Create("Terrain");
    ground->transform()->SetPosition({-kTerrainSize / 2, 0, -kTerrainSize / 2});
    auto* terrain = ground->AddComponent<TerrainCollider>();
    terrain->SetSize({kTerrainSize, kTerrainHeight, kTerrainSize});
    terrain->SetHeights(kResolution, kResolution, heights);

    auto groundY = [](float x, float z) {
        float cell = kTerrainSize / (kResolution - 1);
        return HeightAt((x + kTerrainSize / 2) / cell, (z + kTerrainSize / 2) / cell) *
               kTerrainHeight;
    };

    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-60, 60);
    std::uniform_real_distribution<float> size(0.5f, 3);
    for (int i = 0; i < 150; ++i) {
        float x = spread(random);
        float z = spread(random);
        GameObject* box = GameObject::Create("Rock");
        box->transform()->SetPositionAndRotation({x, groundY(x, z), z},
                                                 Quaternion::Euler(0, spread(random) * 3, 0));
        box->AddComponent<BoxCollider>()->SetSize({size(random), size(random), size(random)});
    }

    std::uniform_real_distribution<float> angle(0, 2 * Math::PI);
    std::uniform_real_distribution<float> turn(-0.6f, 0.6f);
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i) {
        float x = -50 + 100.0f * (i % side) / side;
        float z = -50 + 100.0f * (i / side) / side;
        GameObject* go = GameObject::Create("Walker");
        go->transform()->SetPosition({x, groundY(x, z) + 2.5f, z});
        go->AddComponent<CapsuleCollider>();
        go->AddComponent<Rigidbody>();
        walkers.push_back({go->AddComponent<CharacterKinetrax>(), angle(random), turn(random)});
    }
}

void MoveAll(std::vector<Walker>& walkers) {
    for (Walker& w : walkers) {
        w.heading += w.turnRate * kStep;
        w.fallSpeed = w.controller->isGrounded() ? -1 : w.fallSpeed + Physics::gravity.y * kStep;
        Vector3 velocity(std::sin(w.heading) * 4, w.fallSpeed, std::cos(w.heading) * 4);
        w.controller->Move(velocity * kStep);
    }
}

void BM_KinetraxPhysicsStep(benchmark::State& state) {
    std::vector<Walker> walkers;
    BuildWorld(static_cast<int>(state.range(0)), walkers);
    Time::deltaTime = kStep;
    for (int i = 0; i < 50; ++i)
        MoveAll(walkers);  // land on the ground first

    for (auto _ : state) {
        MoveAll(walkers);
    }

    int grounded = 0;
    for (const Walker& w : walkers)
        grounded += w.controller->isGrounded() ? 1 : 0;
    state.counters["grounded"] = grounded;
    state.counters["moves/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * walkers.size(), benchmark::Counter::kIsRate);
    Runtime::Get().Reset();
}

BENCHMARK(BM_KinetraxPhysicsStep)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
