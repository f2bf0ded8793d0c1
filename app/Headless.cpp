/*
 * Plays a game run described by a GameRun and turns its outcome into an exit status. StartRun
 * applies folders and seed and then opens script and scene, Continue is asked before each frame
 * whether to play it, and EndRun quits and judges the script. PlayHeadless chains the three around
 * a fixed-step loop. They share the one Runtime and the caller's ScriptRunner, so the same runner
 * has to go through all of them.
 */
#include "app/Headless.h"

#include <cstdio>

#include "engine/base/Random.h"
#include "engine/data/Application.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/io/Directory.h"
#include "engine/scene/Runtime.h"
#include "engine/scripting/ScriptRunner.h"
#include "engine/scripting/UiScriptDriver.h"

int StartRun(const GameRun& run, engine::ScriptRunner& runner) {
    if (!run.appDir.empty() && !engine::Directory::Exists(run.appDir)) {
        std::fprintf(stderr, "rolvex: --app-dir %s is not a folder\n", run.appDir.c_str());
        return 2;
    }
    engine::Application::SetPersistentDataPath(run.dataDir);
    engine::Application::SetDataPath(run.appDir);
    engine::Resources::InstallHooks();
    if (run.seed) engine::Random::InitState(*run.seed);

    engine::UiScriptDriver::Install();
    if (!run.script.empty()) {
        std::string error;
        if (!runner.LoadFile(run.script, error)) {
            std::fprintf(stderr, "rolvex: %s\n", error.c_str());
            return 2;
        }
    }
    if (!run.scene.empty() && !engine::SceneManager::LoadScene(run.scene)) {
        std::fprintf(stderr, "rolvex: scene '%s' could not be opened\n", run.scene.c_str());
        return 1;
    }
    return 0;
}

bool Continue(const GameRun& run, long long frame, const engine::ScriptRunner& runner) {
    if (engine::Runtime::Get().quitRequested()) return false;
    // With a script and no frame count, run.frames is ignored, so its default of 600 can't cut the
    // script short.
    if (run.untilScriptEnds()) return !runner.finished();
    // Frames count from 0: a count of 600 plays frames 0 to 599, and a count of 0 plays none.
    return run.frames < 0 || frame < run.frames;
}

int EndRun(const GameRun& run, const engine::ScriptRunner& runner, int status) {
    // Read before Application::Quit, so that this call can't pass for the game's own quit in the
    // message below.
    const bool quit = engine::Runtime::Get().quitRequested();
    engine::Application::Quit();
    if (status != 0) return status;
    if (const std::string at = runner.currentStep(); !at.empty()) {
        // Checks that never ran passed nothing.
        std::fprintf(stderr, "rolvex: the script did not finish: %s at %s\n",
                     quit              ? "the game quit"
                     : run.framesGiven ? "--frames ran out"
                                       : "the window closed",
                     at.c_str());
        status = 1;
    }
    if (runner.failures() > 0) {
        std::fprintf(stderr, "rolvex: %d script step(s) failed\n", runner.failures());
        status = 1;
    }
    return status;
}

int PlayHeadless(const GameRun& run) {
    engine::ScriptRunner runner;
    if (const int status = StartRun(run, runner)) return status;
    engine::Runtime& runtime = engine::Runtime::Get();
    for (long long f = 0; Continue(run, f, runner); ++f) {
        runner.BeforeFrame(kFixedFrameTime);
        runtime.Step(kFixedFrameTime);
    }
    return EndRun(run, runner, 0);
}
