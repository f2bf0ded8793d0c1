// Copying object trees and reading scene records: what spawners, loot drops and
// scene loads pay per object.
#include <benchmark/benchmark.h>

#include "engine/scene/Instantiation.h"
#include "engine/scene/ObjectFile.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"

namespace {

using namespace engine;

// Measures copying a template tree, reading such a tree from JSON records, and turning one field
// into text and back. BenchPart supplies reflected fields of several kinds: numbers, text, a
// vector, a single reference and a list of references. MakeTemplate builds the tree for the first
// two benchmarks, which count the root as well as the children in their items.
class BenchPart : public Behaviour {
public:
    int hits = 3;
    float weight = 1.5f;
    std::string label = "part";
    Vector3 offset{1, 2, 3};
    Ref<GameObject> sibling;
    std::vector<Ref<Transform>> bones;
};
// Reflection finds fields by the names listed here; the text benchmark looks up "offset", so a
// renamed field has to change in both places.
ROLVEX_REFLECT(BenchPart, Behaviour, hits, weight, label, offset, sibling, bones);

// A root with `count` children that refer to each other.
std::unique_ptr<GameObject> MakeTemplate(int count) {
    Runtime::Get().Reset();
    GameObject* root = GameObject::Create("Root");
    std::vector<GameObject*> kids;
    for (int i = 0; i < count; ++i) {
        GameObject* c = GameObject::Create("Part" + std::to_string(i));
        c->transform()->SetParent(root->transform(), false);
        kids.push_back(c);
    }
    // The parts are added in a second pass because a child may refer to one created after it. With
    // three children the siblings run 0 to 1, 1 to 2 and 2 back to 0; a single child refers to
    // itself.
    for (int i = 0; i < count; ++i) {
        auto* p = kids[static_cast<size_t>(i)]->AddComponent<BenchPart>();
        p->sibling = kids[static_cast<size_t>((i + 1) % count)];
        p->bones = {Ref<Transform>(root->transform()), Ref<Transform>(kids[0]->transform())};
    }
    // The template is taken while the live tree still exists; the reset then clears that tree, and
    // the caller owns the template.
    auto prototype = Instantiation::MakeTemplate(*root);
    Runtime::Get().Reset();
    return prototype;
}

void BM_InstantiateTemplate(benchmark::State& state) {
    const auto prototype = MakeTemplate(static_cast<int>(state.range(0)));
    int made = 0;
    for (auto _ : state) {
        GameObject* copy = Object::Instantiate(prototype.get());
        benchmark::DoNotOptimize(copy);
        Object::DestroyImmediate(copy);
        // This step is inside the timed loop, so its cost is spread over 256 copies.
        if (++made % 256 == 0) Runtime::Get().Step(0);  // frees the destroyed copies
    }
    // The argument counts children only, so 20 means 21 objects per iteration.
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
    Runtime::Get().Reset();
}
BENCHMARK(BM_InstantiateTemplate)->Arg(1)->Arg(20)->Arg(200);

void BM_ReadSceneRecords(benchmark::State& state) {
    const auto prototype = MakeTemplate(static_cast<int>(state.range(0)));
    // The records are written once, before the loop, so only reading is timed.
    const nlohmann::json records = ObjectFile::Write({prototype.get()});
    for (auto _ : state) {
        auto roots = ObjectFile::ReadLive(records, nullptr, "bench");
        benchmark::DoNotOptimize(roots);
        state.PauseTiming();
        // Clearing the objects just read is left out of the time, and each read starts with an
        // empty runtime.
        Runtime::Get().Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
}
BENCHMARK(BM_ReadSceneRecords)->Arg(20)->Arg(200);

void BM_FieldTextRoundTrip(benchmark::State& state) {
    Runtime::Get().Reset();
    auto* p = GameObject::Create("x")->AddComponent<BenchPart>();
    for (auto _ : state) {
        // Writing and parsing the text share one iteration, so the result is the cost of both
        // directions together.
        const std::string text = Reflection::GetText(*p, "offset");
        benchmark::DoNotOptimize(Reflection::SetText(*p, "offset", text));
    }
    Runtime::Get().Reset();
}
BENCHMARK(BM_FieldTextRoundTrip);

}  // namespace
