#pragma once

#include <string>

#include "engine/scene/Event.h"

namespace engine {

/// Facts about the running program and its folders, and quitting.
class Application {
public:
    /// Where the game writes its saves and preferences: --data-dir, else
    /// $ROLVEX_DATA_DIR, else $XDG_DATA_HOME/rolvex, else ~/.local/share/rolvex.
    /// Created on first request. No trailing '/'.
    static const std::string& persistentDataPath();
    /// The game's read-only data (Resources/, Scenes/): --app-dir, else the content
    /// folder (./content, or the nearest content/ above the executable).
    static const std::string& dataPath();
    /// Command-line choices; an empty text keeps the rule above. Takes effect for
    /// later requests (tests point both at temporary folders).
    static void SetPersistentDataPath(std::string folder);
    static void SetDataPath(std::string folder);

    /// Runs OnApplicationQuit on every behaviour once, saves the preferences and
    /// marks the run as ending; the frame loop stops after the current frame.
    static void Quit();
    static bool isQuitting();
    /// Raised once by Quit, after the behaviours heard of it.
    static inline Event<> quitting;

    /// Frames per second the front end aims for; -1 for the platform default.
    /// Headless runs step a fixed frame time whatever it says.
    static inline int targetFrameRate = -1;
    /// The game's version text.
    static std::string version();
    /// The engine's version text.
    static std::string engineVersion();
    static constexpr bool isEditor = false;
    /// True in builds with assertions on (the debug presets).
    static bool isDevelopmentBuild();
    static std::string productName() { return "Rolvex"; }
};

}  // namespace engine
