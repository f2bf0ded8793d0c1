#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/data/Application.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/platform/GameWindow.h"
#include "engine/render/Screen.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool OpenWorld() {
    Runtime::Get().Reset();
    Application::SetDataPath(ROLVEX_SOURCE_DIR "/content");
    Resources::InstallHooks();
    Screen::SetResolution(1280, 720, FullScreenMode::Windowed);
    return SceneManager::LoadScene("World");
}

platform::GameWindow* Window(std::string& error) {
    static platform::GameWindow window;
    static bool tried = false, open = false;
    if (!tried) {
        tried = true;
        platform::GameWindow::Options options;
        options.vsync = false;
        if (!platform::GameWindow::DisplayAvailable()) {
            error = "no display";
        } else {
            open = window.Open(options, error);
        }
    }
    return open ? &window : nullptr;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

// One frame of the playable world scene without a window: the baseline a drawn
// frame is compared with.
static void BM_WorldFrameHeadless(benchmark::State& state) {
    if (!OpenWorld()) {
        state.SkipWithError("the World scene did not load");
        return;
    }
    for (auto _ : state)
        Runtime::Get().Step(kFrame);
}
BENCHMARK(BM_WorldFrameHeadless)->Unit(benchmark::kMillisecond);

// The same frame stepped, drawn at 1280x720 and shown. Run it under Mesa's software
// renderer on a virtual display:
//   xvfb-run -s '-screen 0 1280x720x24' env LIBGL_ALWAYS_SOFTWARE=1
//   build/release/bench/window_bench
// Counters: the whole drawn frame and the same frame headless (stepped just before,
// without drawing) in milliseconds, their ratio, the drawing's share, and GL draw
// calls per frame.
static void BM_WorldFrameDrawn(benchmark::State& state) {
    std::string error;
    platform::GameWindow* window = Window(error);
    if (!window) {
        state.SkipWithError(("no window (" + error + "); run under xvfb-run").c_str());
        return;
    }
    if (!OpenWorld()) {
        state.SkipWithError("the World scene did not load");
        return;
    }
    constexpr int kBaselineFrames = 300;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBaselineFrames; ++i)
        Runtime::Get().Step(kFrame);
    const double headless = Seconds(t0) / kBaselineFrames;
    double frame = 0, draw = 0;
    for (auto _ : state) {
        window->PumpEvents();
        t0 = std::chrono::steady_clock::now();
        Runtime::Get().Step(kFrame);
        const auto t1 = std::chrono::steady_clock::now();
        window->Draw();
        // Showing the frame waits for the software renderer to finish it.
        window->Present();
        draw += Seconds(t1);
        frame += Seconds(t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame / n * 1e3;
    state.counters["headless_ms"] = headless * 1e3;
    state.counters["ratio"] = headless > 0 ? frame / n / headless : 0;
    state.counters["draw_ms"] = draw / n * 1e3;
    state.counters["draw_calls"] = window->drawCalls();
    state.counters["width"] = window->width();
    state.counters["height"] = window->height();
}
BENCHMARK(BM_WorldFrameDrawn)->Unit(benchmark::kMillisecond);
