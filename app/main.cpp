// The rolvex executable. Without a display it runs the frame loop headless with a
// fixed frame time, which is also how end-to-end tests play the game: a scene from
// content/, input from a script, and the saves it leaves in the data folder.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Debug.h"
#include "engine/base/Random.h"
#include "engine/data/Application.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/data/ScriptRunner.h"
#include "engine/io/Directory.h"
#include "engine/scene/Runtime.h"

namespace {

constexpr const char* kUsage =
    "Usage: rolvex [options]\n"
    "  --headless        run without a window (the default when there is no display)\n"
    "  --frames N        stop after N frames (default 600; with --script, when the script ends)\n"
    "  --seed N          seed the random source\n"
    "  --data-dir DIR    where saves and preferences go (default $ROLVEX_DATA_DIR,\n"
    "                    $XDG_DATA_HOME/rolvex, ~/.local/share/rolvex)\n"
    "  --app-dir DIR     the game's data folder with Resources/ and Scenes/ (default content/)\n"
    "  --scene NAME      open this scene (from the data folder's Scenes/) before the first frame\n"
    "  --script FILE     play the timed input steps of this JSON file\n"
    "  --help            show this text\n";

bool ParseCount(std::string_view text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const std::string s(text);
    out = std::strtoll(s.c_str(), &end, 10);
    return end && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    long long frames = 600;
    bool framesGiven = false;
    long long seed = 0;
    bool seeded = false;
    std::string dataDir;
    std::string appDir;
    std::string scene;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](const char* what) -> std::string_view {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "rolvex: %s needs a value\n%s", what, kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        auto count = [&](const char* what, long long& out) {
            if (ParseCount(value(what), out)) return true;
            std::fprintf(stderr, "rolvex: %s takes a whole number of 0 or more\n", what);
            return false;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--headless") {
            // The only front end so far.
        } else if (arg == "--frames") {
            if (!count("--frames", frames)) return 2;
            framesGiven = true;
        } else if (arg == "--seed") {
            if (!count("--seed", seed)) return 2;
            seeded = true;
        } else if (arg == "--data-dir") {
            dataDir = value("--data-dir");
        } else if (arg == "--app-dir") {
            appDir = value("--app-dir");
        } else if (arg == "--scene") {
            scene = value("--scene");
        } else if (arg == "--script") {
            script = value("--script");
        } else {
            std::fprintf(stderr, "rolvex: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (!appDir.empty() && !engine::Directory::Exists(appDir)) {
        std::fprintf(stderr, "rolvex: --app-dir %s is not a folder\n", appDir.c_str());
        return 2;
    }
    engine::Application::SetPersistentDataPath(dataDir);
    engine::Application::SetDataPath(appDir);
    engine::Resources::InstallHooks();
    if (seeded) engine::Random::InitState(static_cast<uint32_t>(seed));

    engine::ScriptRunner runner;
    if (!script.empty()) {
        std::string error;
        if (!runner.LoadFile(script, error)) {
            std::fprintf(stderr, "rolvex: %s\n", error.c_str());
            return 2;
        }
    }
    if (!scene.empty() && !engine::SceneManager::LoadScene(scene)) {
        std::fprintf(stderr, "rolvex: scene '%s' could not be opened\n", scene.c_str());
        return 1;
    }

    engine::Runtime& runtime = engine::Runtime::Get();
    constexpr float kFrameTime = 1.0f / 60.0f;
    const bool untilScriptEnds = !script.empty() && !framesGiven;
    for (long long f = 0; (untilScriptEnds || f < frames) && !runtime.quitRequested(); ++f) {
        if (untilScriptEnds && runner.finished()) break;
        runner.BeforeFrame(kFrameTime);
        runtime.Step(kFrameTime);
    }
    engine::Application::Quit();
    if (runner.failures() > 0) {
        std::fprintf(stderr, "rolvex: %d script step(s) failed\n", runner.failures());
        return 1;
    }
    return 0;
}
