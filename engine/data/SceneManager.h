#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Coroutine.h"
#include "engine/scene/Event.h"
#include "engine/scene/Scene.h"

namespace engine {

enum class LoadSceneMode {
    Single,    // closes every open scene (KeepAcrossScenes objects stay), opens this one
    Additive,  // opens this one beside the others; the active scene stays
};

/// A scene load or unload that finishes in a coming frame. Awaitable from routines
/// with WaitForOperation. Owned by whoever holds it and by the scene manager until done.
class SceneOperation : public AsyncOperation {
public:
    bool isDone() const override { return done_; }
    /// 0 → 0.9 once the file is read; a load waits there until allowSceneActivation;
    /// 1 when done.
    float progress() const override { return progress_; }
    /// While false, a read load waits at 0.9, and every operation requested after it
    /// waits behind it.
    bool allowSceneActivation = true;
    /// Among operations not yet started, higher priorities start first.
    int priority = 0;
    /// The scene loaded; null before, for unloads, and when the load failed.
    Scene* scene() const { return scene_; }
    /// Done without doing what was asked (the file was missing or unreadable).
    bool failed() const { return failed_; }
    /// Raised once, when done.
    Event<SceneOperation&> completed;

private:
    friend class SceneManager;
    void Complete(Scene* scene, bool failed);
    bool done_ = false;
    bool failed_ = false;
    float progress_ = 0;
    Scene* scene_ = nullptr;
};

/// Opens and closes scene files (content/Scenes/<name>.json, listed in order in
/// content/Scenes/build.json as {"scenes": ["StartMenu", "Town 1", ...]}). A scene
/// file is {"objects": [ ...ObjectFile records... ]}; cross-object references and
/// wired event lists resolve once the whole scene exists, then creation hooks run.
///
/// LoadScene works at once: the new file is read before anything closes, so a scene
/// that can't be read leaves the open scenes as they are (logged, null returned).
/// Asynchronous operations run one after the other in the frame's input phase.
/// Scene names are file names below the scenes folder; names with ".." are refused.
class SceneManager {
public:
    static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    /// Null (logged) when there is no such scene.
    static std::shared_ptr<SceneOperation> LoadSceneAsync(
        std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<SceneOperation> LoadSceneAsync(
        int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    /// Null (logged) for a scene that isn't open, or the last open scene.
    static std::shared_ptr<SceneOperation> UnloadSceneAsync(std::string_view name);
    static std::shared_ptr<SceneOperation> UnloadSceneAsync(int buildIndex);
    static std::shared_ptr<SceneOperation> UnloadSceneAsync(Scene* scene);

    static Scene* GetActiveScene();
    /// False for a scene that isn't open.
    static bool SetActiveScene(Scene* scene);
    /// Open scenes, in opening order (without the KeepAcrossScenes scene).
    static std::vector<Scene*> GetOpenScenes();
    static int sceneCount();
    static Scene* GetSceneAt(int index);
    static Scene* GetSceneByName(std::string_view name);
    static Scene* GetSceneByBuildIndex(int buildIndex);

    static int sceneCountInBuildSettings();
    /// Empty when out of range.
    static std::string GetSceneNameByBuildIndex(int buildIndex);
    /// -1 when the scene isn't in the build list.
    static int GetBuildIndexByName(std::string_view name);

    /// After a scene's objects exist and their creation hooks ran.
    static inline Event<Scene*, LoadSceneMode> sceneLoaded;
    /// Before the closed scene is freed (at the end of the frame).
    static inline Event<Scene*> sceneUnloaded;
    /// Old active scene (may be closed already), new active scene.
    static inline Event<Scene*, Scene*> activeSceneChanged;

    /// Defaults to Application::dataPath() + "/Scenes". Rereads the build list.
    static void SetScenesFolder(std::string folder);
    static std::string scenesFolder();
    /// Drops pending operations, the build list read so far and a folder given to
    /// SetScenesFolder (the runtime's reset does this).
    static void Reset();

private:
    static void EnsureHook();
    static void ProcessOperations();
};

}  // namespace engine
