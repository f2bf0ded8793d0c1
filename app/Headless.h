#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class ScriptRunner;
}

/// One run of the game: what the rolvex command line asks for.
struct GameRun {
    /// Frames to play; below 0, until the window closes. With a script and no frame
    /// count given, until the script ends.
    long long frames = 600;
    bool framesGiven = false;
    std::optional<uint32_t> seed;
    std::string dataDir;     ///< empty: the default persistent data folder
    std::string appDir;      ///< empty: the content folder
    std::string scene;       ///< opened before the first frame when given
    std::string script;      ///< a file of timed input steps
    std::string screenshot;  ///< the window's last frame goes here (PNG)

    bool untilScriptEnds() const { return !script.empty() && !framesGiven; }
};

/// Seconds of game time per frame in runs that replay the same: headless, scripted,
/// with a frame count.
constexpr float kFixedFrameTime = 1.0f / 60.0f;

/// Folders, seed, script and scene, before the first frame. Returns 0, or the exit
/// status with the reason on stderr: 1 when the scene could not be opened, 2 when the
/// data folder or the script is unusable.
int StartRun(const GameRun& run, engine::ScriptRunner& runner);
/// Whether frame number `frame` (from 0) is to be played.
bool Continue(const GameRun& run, long long frame, const engine::ScriptRunner& runner);
/// Quits the game. Returns the exit status: `status` when it isn't 0, else 1 when the
/// script did not finish or a step of it failed (reported on stderr), else 0.
int EndRun(const GameRun& run, const engine::ScriptRunner& runner, int status);

/// A whole run without a window: StartRun, frames of kFixedFrameTime, EndRun. Leaves
/// the world as the last frame left it; returns the exit status.
int PlayHeadless(const GameRun& run);
