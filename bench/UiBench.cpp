// The user interface's per-frame cost: placing and laying out a screen of slot
// windows (the game rebuilds its windows every frame) and a pointer ray into it,
// with a world's worth of other objects in the scene.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/input/InputFeed.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRaycast.h"
#include "engine/ui/UISystem.h"

namespace {

using namespace engine;

// The RectTransform is added before parenting, so the pointer returned is the one that goes under
// the parent.
RectTransform* Element(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetParent(parent, false);
    return rt;
}

/// `windows` windows of 40 slots, each slot an image with an icon and a count label.
void BuildScreen(int windows, int worldObjects) {
    Runtime::Get().Reset();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    for (int w = 0; w < windows; ++w) {
        RectTransform* window = Element("Window" + std::to_string(w), canvas->transform());
        window->SetSizeDelta({400, 500});
        // The x offsets cycle through -200, -100, 0 and 100, so window 4 lands exactly on window
        // 0. At 400 wide, neighbouring windows overlap as well.
        window->SetAnchoredPosition({static_cast<float>(w % 4) * 100 - 200, 0});
        window->gameObject()->AddComponent<Image>();
        auto* grid = window->gameObject()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {64, 64};
        grid->spacing = {4, 4};
        // Each slot makes three elements, so a window comes to 1 + 40 * 3 = 121 of them, and ten
        // windows to 1210.
        for (int s = 0; s < 40; ++s) {
            RectTransform* slot = Element(std::to_string(s), window);
            slot->gameObject()->AddComponent<Image>();
            Element("Icon", slot)->gameObject()->AddComponent<Image>();
            Element("Amount", slot)->gameObject()->AddComponent<Text>()->text = "12";
        }
    }
    for (int i = 0; i < worldObjects; ++i)
        GameObject::Create("Rock");
    // One frame runs here, outside the timed loops, so that they don't measure the new screen's
    // first frame.
    Runtime::Get().Step(1.0f / 60.0f);
}

void BM_UiUpdateCanvases(benchmark::State& state) {
    BuildScreen(static_cast<int>(state.range(0)), 2000);
    for (auto _ : state)
        UISystem::UpdateCanvases();
    // An item is one slot, so ten windows count as 400 items per iteration. The 40 has to match
    // the slot loop in BuildScreen.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 40);
    Runtime::Get().Reset();
}

void BM_UiRaycastAll(benchmark::State& state) {
    BuildScreen(static_cast<int>(state.range(0)), 2000);
    const Vector2 point = Canvas::ScreenSize() / 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(UIRaycast::RaycastAll(point));
    Runtime::Get().Reset();
}

void BM_UiFrameWithPointer(benchmark::State& state) {
    BuildScreen(static_cast<int>(state.range(0)), 2000);
    // Set once, so the pointer rests at the centre while whole frames are timed, the world
    // objects' share included.
    InputFeed::SetMousePosition(Canvas::ScreenSize() / 2);
    for (auto _ : state)
        Runtime::Get().Step(1.0f / 60.0f);
    Runtime::Get().Reset();
}

}  // namespace

// The argument is the number of windows; the 2000 rocks stay the same at each size.
BENCHMARK(BM_UiUpdateCanvases)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiRaycastAll)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiFrameWithPointer)->Arg(10)->Unit(benchmark::kMicrosecond);
