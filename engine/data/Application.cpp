/*
 * Works out the two data folders on first request, keeps each answer until a setter or the runtime
 * reset drops it, and carries out quitting. Each choice runs from the explicit override down to a
 * fixed fallback. Whether the run is ending is asked of Runtime, not stored here.
 */
#include "engine/data/Application.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/base/Debug.h"
#include "engine/data/Preferences.h"
#include "engine/io/Directory.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// An empty override means no choice was made; an empty optional means the folder hasn't been
// worked out yet.
struct Folders {
    std::string dataOverride;
    std::string appOverride;
    std::optional<std::string> persistent;
    std::optional<std::string> app;
};

Folders& folders() {
    static Folders f;
    return f;
}

// An unset variable and an empty one look the same, so callers move on to their next choice.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string Trimmed(std::string path) {
    // Stopping at one character keeps "/" as the root, while "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string ChoosePersistent() {
    const Folders& f = folders();
    if (!f.dataOverride.empty()) return f.dataOverride;
    if (std::string v = Env("ROLVEX_DATA_DIR"); !v.empty()) return v;
    // The XDG rule: a relative XDG_DATA_HOME is invalid and ignored.
    if (std::string v = Env("XDG_DATA_HOME"); !v.empty() && v.front() == '/') return v + "/rolvex";
    if (std::string home = Env("HOME"); !home.empty()) return home + "/.local/share/rolvex";
    Debug::LogWarning("Neither HOME nor a data folder is set; saving under ./rolvex-data");
    return "rolvex-data";
}

std::string ChooseApp() {
    const Folders& f = folders();
    if (!f.appOverride.empty()) return f.appOverride;
    std::error_code ec;
    if (fs::is_directory("content", ec)) return fs::absolute("content", ec).string();
    // Installed or run from a build folder: the nearest content/ above the program.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (fs::is_directory(dir / "content", ec)) return (dir / "content").string();
            // The parent of "/" is "/" itself, so without this the walk would never end.
            if (dir == dir.parent_path()) break;
        }
    }
    return "content";
}

}  // namespace

// The reference points into the cache and ends with the next SetPersistentDataPath; copy the text
// to keep it.
const std::string& Application::persistentDataPath() {
    Folders& f = folders();
    if (!f.persistent) {
        f.persistent = Trimmed(ChoosePersistent());
        std::string error;
        // A failure is only logged: the path is still returned, and creation isn't tried again
        // while it stays cached.
        if (!Directory::CreateDirectory(*f.persistent, &error)) Debug::LogError(error);
    }
    return *f.persistent;
}

const std::string& Application::dataPath() {
    Folders& f = folders();
    if (!f.app) f.app = Trimmed(ChooseApp());
    return *f.app;
}

void Application::SetPersistentDataPath(std::string folder) {
    folders().dataOverride = std::move(folder);
    folders().persistent.reset();
}

void Application::SetDataPath(std::string folder) {
    folders().appOverride = std::move(folder);
    folders().app.reset();
}

void Application::Quit() {
    // The runtime's flag, so that a runtime reset (tests) starts a fresh run.
    if (Runtime::Get().quitRequested()) return;
    Runtime::Get().Quit();
    Runtime::Guard([] { quitting.Invoke(); });
    // Saved last, so that preferences set by the quitting handlers reach the file too.
    Preferences::Save();
}

bool Application::isQuitting() {
    return Runtime::Get().quitRequested();
}

std::string Application::version() {
    return "0.1.0";
}

std::string Application::engineVersion() {
    return "Rolvex engine 0.1";
}

bool Application::isDevelopmentBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

namespace {
[[maybe_unused]] const bool resetHook = Runtime::AddResetHook("Application", [] {
    // An empty override also drops the cached folder, so the next run reads the environment again.
    Application::SetPersistentDataPath("");
    Application::SetDataPath("");
    Application::targetFrameRate = -1;
});
}  // namespace

}  // namespace engine
