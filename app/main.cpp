// The rolvex executable. Without a display it runs the frame loop headless with a
// fixed frame time, which is also how end-to-end tests play the game.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Debug.h"
#include "engine/base/Random.h"
#include "engine/scene/Runtime.h"

namespace {

constexpr const char* kUsage =
    "Usage: rolvex [options]\n"
    "  --headless        run without a window (the default when there is no display)\n"
    "  --frames N        stop after N frames (headless runs default to 600)\n"
    "  --seed N          seed the random source\n"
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
    long long seed = 0;
    bool seeded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](const char* what) -> std::string_view {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "rolvex: %s needs a value\n%s", what, kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--headless") {
            // The only front end so far.
        } else if (arg == "--frames") {
            if (!ParseCount(value("--frames"), frames)) {
                std::fprintf(stderr, "rolvex: --frames takes a whole number of 0 or more\n");
                return 2;
            }
        } else if (arg == "--seed") {
            if (!ParseCount(value("--seed"), seed)) {
                std::fprintf(stderr, "rolvex: --seed takes a whole number of 0 or more\n");
                return 2;
            }
            seeded = true;
        } else {
            std::fprintf(stderr, "rolvex: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }

    if (seeded) engine::Random::InitState(static_cast<uint32_t>(seed));
    engine::Runtime& runtime = engine::Runtime::Get();
    constexpr float kFrameTime = 1.0f / 60.0f;
    for (long long f = 0; f < frames && !runtime.quitRequested(); ++f)
        runtime.Step(kFrameTime);
    runtime.Quit();
    return 0;
}
