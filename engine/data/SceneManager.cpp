/*
 * Opens and closes scenes, either at once or as queued operations advanced from frame to frame. A
 * load passes its name through SceneFile and ReadScene to Open: the file is read and checked
 * before Open touches the runtime, so a failed read changes nothing. Queued requests become
 * Pending entries in the shared State, which ProcessOperations works through from a hook in the
 * Input phase, ending in the same ReadScene and Open as the synchronous path. The State also
 * caches the build list, which ties scene names to indices, until the folder is set again or Reset
 * runs.
 */
#include "engine/data/SceneManager.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/base/Debug.h"
#include "engine/data/Application.h"
#include "engine/data/Resources.h"
#include "engine/io/File.h"
#include "engine/io/JsonText.h"
#include "engine/io/Path.h"
#include "engine/scene/ObjectFile.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

using json = nlohmann::json;

// One queued load or unload. The entry stays in State::pending until the operation ends, so it
// carries what the next frame's step needs.
struct Pending {
    std::shared_ptr<SceneOperation> op;
    bool unload = false;
    std::string name;  // loads: the scene file name
    LoadSceneMode mode = LoadSceneMode::Single;
    // A handle, not a Scene pointer: the scene may be closed and freed before the operation gets
    // its turn.
    int sceneHandle = 0;  // unloads
    bool started = false;
    // Holds the records of a load that waits for allowSceneActivation, so the waiting frames don't
    // read the file again.
    std::optional<json> objects;  // loads, once read
    long long sequence = 0;
};

struct State {
    // Tells a folder that was given, whatever its text, from none given; scenesFolder decides by
    // this flag.
    bool folderSet = false;
    std::string folder;
    // No value means not read yet; an empty list means read, with no usable names.
    std::optional<std::vector<std::string>> build;
    std::vector<Pending> pending;
    long long nextSequence = 0;
};

// Built on the first call, so it is ready whatever order the program's static objects start in.
State& state() {
    static State s;
    return s;
}

// Reads build.json on first use and keeps the result. The returned reference holds until
// SetScenesFolder or Reset drops the list.
const std::vector<std::string>& BuildList() {
    State& s = state();
    if (s.build) return *s.build;
    // Set before reading, so a missing or malformed file leaves an empty list that is neither read
    // nor reported again on the next call.
    s.build.emplace();
    const std::string file = Path::Combine(SceneManager::scenesFolder(), "build.json");
    if (!File::Exists(file)) return *s.build;
    std::string error;
    auto text = File::ReadAllText(file, &error);
    std::optional<json> doc = text ? JsonText::Parse(*text, error) : std::nullopt;
    if (!doc || !doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
        Debug::LogError(file + ": expected {\"scenes\": [names...]}" +
                        (doc ? std::string() : "; " + error));
        return *s.build;
    }
    // Indices count the names kept, not the entries in the file: ["A", 5, "B"] gives A index 0 and
    // B index 1.
    for (const json& n : (*doc)["scenes"]) {
        if (n.is_string() && Path::IsSafeRelative(n.get<std::string>())) {
            s.build->push_back(n.get<std::string>());
        } else {
            Debug::LogError(file + ": " + n.dump() + " is not a scene name; left out");
        }
    }
    return *s.build;
}

/// The file of a scene name; empty (logged) when the name is unsafe or no file exists.
std::string SceneFile(std::string_view name) {
    std::string error;
    auto path = Path::Under(SceneManager::scenesFolder(), std::string(name) + ".json", &error);
    // An empty name would turn into a file called ".json", so it is refused separately from the
    // path check.
    if (!path || name.empty()) {
        Debug::LogError("Scene '" + std::string(name) + "' can't be loaded: " +
                        (name.empty() ? std::string("no name given") : error));
        return {};
    }
    if (!File::Exists(*path)) {
        Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded: there is no " +
                        *path);
        return {};
    }
    return *path;
}

/// The scene file's object records, or nothing (logged).
std::optional<json> ReadScene(std::string_view name) {
    const std::string file = SceneFile(name);
    if (file.empty()) return std::nullopt;
    std::string error;
    auto text = File::ReadAllText(file, &error);
    if (!text) {
        Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded: " + error);
        return std::nullopt;
    }
    std::optional<json> doc = JsonText::Parse(*text, error);
    if (!doc) {
        Debug::LogError(file + ": " + error + "; scene not loaded");
        return std::nullopt;
    }
    if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
        Debug::LogError(file + ": expected {\"objects\": [...]}; scene not loaded");
        return std::nullopt;
    }
    // Moved out to spare a copy of the records; doc is dropped here anyway.
    return std::move((*doc)["objects"]);
}

// The last part of a scene name, without folders: "Dungeons/Crypt" gives "Crypt".
std::string SceneNameOf(std::string_view name) {
    return Path::GetFileName(name);
}

// Creates the scene, closes the others for a Single load, fills it from the records and then
// raises the events. Expects records that ReadScene has already checked. Null means the scene was
// closed again while it was being filled.
Scene* Open(std::string_view name, const json& objects, LoadSceneMode mode) {
    Runtime& rt = Runtime::Get();
    Resources::InstallHooks();
    // Kept for the comparison at the end, because the active scene can change below as well as in
    // hooks and handlers.
    Scene* before = rt.activeScene();
    Scene* scene = rt.CreateScene(SceneNameOf(name), SceneManager::GetBuildIndexByName(name));
    scene->SetPath("Scenes/" + std::string(name) + ".json");
    if (mode == LoadSceneMode::Single) {
        // The new scene becomes active before the old ones close, so the scene being closed is no
        // longer the active one.
        rt.SetActiveScene(scene);
        for (Scene* old : rt.scenes()) {
            if (old == scene) continue;
            // Raised before CloseScene, so handlers can still look at the old scene.
            Runtime::Guard([&] { SceneManager::sceneUnloaded.Invoke(old); });
            rt.CloseScene(old);
        }
    }
    // For a Single load the old scenes are closed by now, before any object of the new one is
    // read.
    ObjectFile::ReadLive(objects, scene, "Scenes/" + std::string(name) + ".json");
    if (!scene->isLoaded()) return nullptr;  // a creation hook closed it again
    Runtime::Guard([&] { SceneManager::sceneLoaded.Invoke(scene, mode); });
    // An additive load doesn't switch the active scene itself, so this event then follows only if
    // a hook or handler switched it.
    if (rt.activeScene() != before) {
        Scene* now = rt.activeScene();
        Runtime::Guard([&] { SceneManager::activeSceneChanged.Invoke(before, now); });
    }
    return scene;
}

/// Queues an operation behind the others of the same priority.
std::shared_ptr<SceneOperation> Enqueue(Pending p) {
    State& s = state();
    p.op = std::make_shared<SceneOperation>();
    p.sequence = s.nextSequence++;
    s.pending.push_back(std::move(p));
    return s.pending.back().op;
}

// Null when the scene has been closed since its unload was queued.
Scene* FindOpen(int handle) {
    for (Scene* s : Runtime::Get().scenes()) {
        if (s->handle() == handle) return s;
    }
    return nullptr;
}

}  // namespace

// The result is stored before the event is raised, so handlers of completed already see isDone()
// and the final scene() and failed().
void SceneOperation::Complete(Scene* scene, bool failed) {
    scene_ = scene;
    failed_ = failed;
    progress_ = 1;
    done_ = true;
    Runtime::Guard([&] { completed.Invoke(*this); });
}

// ---- synchronous loads ---------------------------------------------------------------

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    auto objects = ReadScene(name);
    return objects ? Open(name, *objects, mode) : nullptr;
}

namespace {
// The scene at a build-list position, or empty (logged) when there is none.
std::string BuildListName(int buildIndex) {
    std::string name = SceneManager::GetSceneNameByBuildIndex(buildIndex);
    if (name.empty()) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) +
                        " couldn't be loaded: the build list has " +
                        std::to_string(SceneManager::sceneCountInBuildSettings()) + " scenes");
    }
    return name;
}
}  // namespace

Scene* SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    const std::string name = BuildListName(buildIndex);
    if (name.empty()) return nullptr;
    return LoadScene(name, mode);
}

// ---- operations ----------------------------------------------------------------------

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
    // Checks just the name and that the file exists. The contents are read in ProcessOperations,
    // so a malformed file gives an operation that ends as failed rather than a null here.
    if (SceneFile(name).empty()) return nullptr;
    Pending p;
    p.name = std::string(name);
    p.mode = mode;
    EnsureHook();
    return Enqueue(std::move(p));
}

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    const std::string name = BuildListName(buildIndex);
    if (name.empty()) return nullptr;
    return LoadSceneAsync(name, mode);
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    auto open = GetOpenScenes();
    // Looked up by address first, so the scene isn't dereferenced unless it is open.
    if (!scene || std::find(open.begin(), open.end(), scene) == open.end()) {
        Debug::LogError("Unload: the scene is not open");
        return nullptr;
    }
    // ProcessOperations checks this again, since other scenes may close before the operation's
    // turn.
    if (open.size() == 1) {
        Debug::LogError("Unloading the last open scene (" + scene->name() + ") is not supported");
        return nullptr;
    }
    Pending p;
    p.unload = true;
    p.sceneHandle = scene->handle();
    p.name = scene->name();
    EnsureHook();
    return Enqueue(std::move(p));
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    Scene* scene = GetSceneByName(name);
    if (!scene) {
        Debug::LogError("Unload: no open scene named '" + std::string(name) + "'");
        return nullptr;
    }
    return UnloadSceneAsync(scene);
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
    Scene* scene = GetSceneByBuildIndex(buildIndex);
    if (!scene) {
        Debug::LogError("Unload: no open scene with build index " + std::to_string(buildIndex));
        return nullptr;
    }
    return UnloadSceneAsync(scene);
}

// Called before each Enqueue. The static's initializer adds the hook on the first call, and later
// calls skip it.
void SceneManager::EnsureHook() {
    // Hooks outlive Runtime::Reset, so one is enough for the whole run.
    static const bool added = [] {
        Runtime::Get().AddHook(FramePhase::Input, [] { ProcessOperations(); });
        return true;
    }();
    (void)added;
}

// Works on at most one operation per call. A load that may activate reads its file and opens in
// the same call; one that may not returns after reading and is looked at again next frame.
void SceneManager::ProcessOperations() {
    State& s = state();
    if (s.pending.empty()) return;
    // One step per frame for the operation at the head: the started one, else the
    // waiting one with the highest priority (earliest first among equals).
    auto head = std::find_if(s.pending.begin(), s.pending.end(),
                             [](const Pending& p) { return p.started; });
    if (head == s.pending.end()) {
        head = std::min_element(s.pending.begin(), s.pending.end(),
                                [](const Pending& a, const Pending& b) {
                                    // Priorities 0, 5, 5 with sequences 0, 1, 2 start in the order
                                    // 1, 2, 0.
                                    if (a.op->priority != b.op->priority)
                                        return a.op->priority > b.op->priority;
                                    return a.sequence < b.sequence;
                                });
        // From here on the entry stays the head until it ends, even if a request of higher
        // priority arrives.
        head->started = true;
    }
    // Copied: the calls below may queue more operations.
    Pending p{head->op,          head->unload, head->name,   head->mode,
              head->sceneHandle, true,         std::nullopt, head->sequence};
    // Handlers may queue operations, and the growing vector would invalidate head. New entries go
    // to the back, so the index still finds this one.
    const auto index = head - s.pending.begin();
    auto done = [&](Scene* scene, bool failed) {
        // Removed before completing, so a completed handler finds the queue without this
        // operation.
        s.pending.erase(s.pending.begin() + index);
        p.op->Complete(scene, failed);
    };
    if (p.unload) {
        Scene* scene = FindOpen(p.sceneHandle);
        // With two scenes open, unloads of both can be queued; the first leaves one scene, so the
        // second ends here as failed.
        if (scene && GetOpenScenes().size() > 1) {
            Runtime::Guard([&] { sceneUnloaded.Invoke(scene); });
            Runtime::Get().CloseScene(scene);
            done(nullptr, false);
        } else {
            Debug::LogError("Unload of '" + p.name + "' dropped: " +
                            (scene ? "it is the last open scene" : "it is no longer open"));
            done(nullptr, true);
        }
        return;
    }
    // Skipped on later frames, when the records are already waiting in the entry.
    if (!head->objects) {
        head->objects = ReadScene(p.name);
        if (!head->objects) {
            done(nullptr, true);
            return;
        }
        head->op->progress_ = 0.9f;
    }
    if (!head->op->allowSceneActivation) return;  // holds the queue
    // The records are taken out and the entry erased before Open, whose hooks and handlers may
    // queue operations and so invalidate head.
    const json objects = std::move(*head->objects);
    s.pending.erase(head);
    Scene* scene = Open(p.name, objects, p.mode);
    // A scene closed again during its own creation comes back null and counts as failed.
    p.op->Complete(scene, scene == nullptr);
}

// ---- queries -------------------------------------------------------------------------

Scene* SceneManager::GetActiveScene() {
    return Runtime::Get().activeScene();
}

bool SceneManager::SetActiveScene(Scene* scene) {
    auto open = GetOpenScenes();
    if (!scene || std::find(open.begin(), open.end(), scene) == open.end()) return false;
    Scene* before = GetActiveScene();
    Runtime::Get().SetActiveScene(scene);
    // Setting the scene that is already active succeeds without raising the event.
    if (before != scene) Runtime::Guard([&] { activeSceneChanged.Invoke(before, scene); });
    return true;
}

std::vector<Scene*> SceneManager::GetOpenScenes() {
    return Runtime::Get().scenes();
}

int SceneManager::sceneCount() {
    return static_cast<int>(GetOpenScenes().size());
}

Scene* SceneManager::GetSceneAt(int index) {
    auto open = GetOpenScenes();
    return index >= 0 && index < static_cast<int>(open.size()) ? open[static_cast<size_t>(index)]
                                                               : nullptr;
}

// Open creates scenes under the last part of their name, so "Dungeons/Crypt" is found as "Crypt".
// Of several with one name, the one opened first is returned.
Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (Scene* s : GetOpenScenes()) {
        if (s->name() == name) return s;
    }
    return nullptr;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) {
    // Scenes outside the build list are created with index -1, so without this check a search for
    // -1 would return one of them.
    if (buildIndex < 0) return nullptr;
    for (Scene* s : GetOpenScenes()) {
        if (s->buildIndex() == buildIndex) return s;
    }
    return nullptr;
}

int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(BuildList().size());
}

std::string SceneManager::GetSceneNameByBuildIndex(int buildIndex) {
    const auto& list = BuildList();
    return buildIndex >= 0 && buildIndex < static_cast<int>(list.size())
               ? list[static_cast<size_t>(buildIndex)]
               : std::string();
}

int SceneManager::GetBuildIndexByName(std::string_view name) {
    const auto& list = BuildList();
    for (size_t i = 0; i < list.size(); ++i) {
        // Accepts the listed name or just its last part; the earliest match wins.
        if (list[i] == name || SceneNameOf(list[i]) == name) return static_cast<int>(i);
    }
    return -1;
}

void SceneManager::SetScenesFolder(std::string folder) {
    State& s = state();
    s.folder = std::move(folder);
    s.folderSet = true;
    // The list belongs to the old folder; the next BuildList call reads the new one's.
    s.build.reset();
}

std::string SceneManager::scenesFolder() {
    const State& s = state();
    return s.folderSet ? s.folder : Path::Combine(Application::dataPath(), "Scenes");
}

void SceneManager::Reset() {
    State& s = state();
    // Dropped operations aren't completed: a caller still holding one keeps seeing isDone() as
    // false.
    s.pending.clear();
    s.build.reset();
    s.folderSet = false;
    s.folder.clear();
}

namespace {
// Nothing reads this constant; its initializer registers the reset when the program starts.
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("SceneManager", [] { SceneManager::Reset(); });
}  // namespace

}  // namespace engine
