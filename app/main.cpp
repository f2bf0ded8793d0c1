// The rolvex executable. With a display it opens the game's window; without one (or
// with --headless) it runs the frame loop headless with a fixed frame time, which is
// also how end-to-end tests play the game: a scene from content/, input from a
// script, and the saves it leaves in the data folder.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "app/Headless.h"
#include "engine/platform/GameWindow.h"
#include "engine/scene/Runtime.h"
#include "engine/scripting/ScriptRunner.h"

namespace {

constexpr const char* kUsage =
    "Usage: rolvex [options]\n"
    "  --headless        run without a window (the default when there is no display)\n"
    "  --frames N        stop after N frames (headless default 600, windowed until closed;\n"
    "                    with --script, when the script ends)\n"
    "  --screenshot FILE write the last frame drawn to FILE as PNG, then exit (needs a window)\n"
    "  --seed N          seed the random source\n"
    "  --data-dir DIR    where saves and preferences go (default $ROLVEX_DATA_DIR,\n"
    "                    $XDG_DATA_HOME/rolvex, ~/.local/share/rolvex)\n"
    "  --app-dir DIR     the game's data folder with Resources/ and Scenes/ (default content/)\n"
    "  --scene NAME      open this scene (from the data folder's Scenes/) before the first frame\n"
    "                    (the window opens on the world scene by default)\n"
    "  --script FILE     play the timed input steps of this JSON file\n"
    "  --help            show this text\n";

/// A whole number 0..max written in decimal digits only; anything else (signs, spaces,
/// fractions, a value past max) is refused.
bool ParseCount(std::string_view text, long long max, long long& out) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 0 || value > max)
        return false;
    out = value;
    return true;
}

// The scene the window opens on until the game has a start menu.
constexpr const char* kStartScene = "World";

/// The frame loop in the window: events in, one step, the frame drawn. Scripted and
/// screenshot runs step a fixed frame time like headless runs, so they replay the
/// same; a person playing steps the time that passed (the display's rate with vsync).
int RunWindowed(const GameRun& run, engine::ScriptRunner& runner) {
    engine::platform::GameWindow window;
    engine::platform::GameWindow::Options options;
    const bool fixed = run.untilScriptEnds() || run.framesGiven || !run.screenshot.empty();
    options.vsync = !fixed;
    std::string error;
    if (!window.Open(options, error)) {
        std::fprintf(stderr, "rolvex: %s\n", error.c_str());
        return 1;
    }
    engine::Runtime& runtime = engine::Runtime::Get();
    auto last = std::chrono::steady_clock::now();
    long long frame = 0;
    for (; Continue(run, frame, runner); ++frame) {
        // Closing the window ends the game the way quitting does.
        if (!window.PumpEvents()) break;
        float dt = kFixedFrameTime;
        if (!fixed) {
            const auto now = std::chrono::steady_clock::now();
            dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.1f);
            last = now;
        }
        runner.BeforeFrame(dt);
        runtime.Step(dt);
        window.Draw();
        window.Present();
    }
    if (!run.screenshot.empty()) {
        // After Present the back buffer's content is undefined: the last frame's
        // state is drawn once more to be read.
        window.Draw();
        if (!window.SaveScreenshot(run.screenshot, error)) {
            std::fprintf(stderr, "rolvex: screenshot %s: %s\n", run.screenshot.c_str(),
                         error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    GameRun run;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](const char* what) -> std::string_view {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "rolvex: %s needs a value\n%s", what, kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        auto count = [&](const char* what, long long max, long long& out) {
            if (ParseCount(value(what), max, out)) return true;
            std::fprintf(stderr, "rolvex: %s takes a whole number from 0 to %lld\n", what, max);
            return false;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--frames") {
            if (!count("--frames", std::numeric_limits<long long>::max(), run.frames)) return 2;
            run.framesGiven = true;
        } else if (arg == "--screenshot") {
            run.screenshot = value("--screenshot");
        } else if (arg == "--seed") {
            long long seed = 0;
            if (!count("--seed", std::numeric_limits<uint32_t>::max(), seed)) return 2;
            run.seed = static_cast<uint32_t>(seed);
        } else if (arg == "--data-dir") {
            run.dataDir = value("--data-dir");
        } else if (arg == "--app-dir") {
            run.appDir = value("--app-dir");
        } else if (arg == "--scene") {
            run.scene = value("--scene");
        } else if (arg == "--script") {
            run.script = value("--script");
        } else {
            std::fprintf(stderr, "rolvex: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    const bool windowed = !headless && engine::platform::GameWindow::DisplayAvailable();
    if (!run.screenshot.empty() && !windowed) {
        std::fprintf(stderr,
                     "rolvex: --screenshot needs a window (a display, and no --headless)\n");
        return 2;
    }
    if (!windowed) return PlayHeadless(run);

    if (run.scene.empty()) run.scene = kStartScene;
    engine::ScriptRunner runner;
    if (const int status = StartRun(run, runner)) return status;
    if (!run.framesGiven) run.frames = -1;
    return EndRun(run, runner, RunWindowed(run, runner));
}
