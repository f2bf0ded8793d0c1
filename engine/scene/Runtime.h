#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Debug.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Coroutine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

/// Points in the frame where other engine areas plug in their work.
enum class FramePhase {
    Input,        // before everything: fill this frame's input
    PhysicsStep,  // inside each fixed step, after FixedUpdate: simulate, then callbacks
    UIEvents,     // after the fixed steps: pointer and UI events
    Animation,    // after routines: animators and their events
    BeforeGUI,
    AfterGUI,
    Render,  // after OnGUI
};

/// The frame loop and the owner of every scene, scene object and routine.
///
/// One frame: input → fixed steps (FixedUpdate, physics, WaitForFixedUpdate
/// routines) → UI and pointer events → Start where due, Update → due invokes and
/// resumed routines → animation → LateUpdate → OnGUI → render → end-of-frame
/// routines → deferred destroys. Within a phase, behaviours run in creation order.
/// Start runs before a behaviour's first FixedUpdate or Update, whichever is first.
class Runtime {
public:
    static Runtime& Get();

    /// Advances one frame of `seconds` real time (scaled by Time::timeScale).
    void Step(float seconds);
    /// `frames` frames of `seconds` each.
    void StepFrames(int frames, float seconds = 1.0f / 60.0f);

    /// Puts the whole process back to its start-up state: destroys every object
    /// (running their callbacks) and scene, forgets routines and invocations, resets
    /// Time and the random source, then runs every reset hook in the order they were
    /// added. Leaves one empty active scene. Frame hooks stay. Tests call this through
    /// the shared test main before and after every test.
    void Reset();

    /// Registers how a piece of global state outside the runtime (input, screen,
    /// settings, caches, game statics) returns to its start-up values. Register from
    /// the file that owns the state, at namespace scope, so the hook is in every
    /// program that has the state:
    ///     const bool reset = Runtime::AddResetHook("Screen", [] { Screen::Reset(); });
    /// Hooks run after every object is gone and must not rely on one another's order.
    /// Safe during static initialisation; returns true.
    static bool AddResetHook(std::string name, std::function<void()> hook);
    /// Names of the registered reset hooks, in the order they run.
    static std::vector<std::string> ResetHookNames();

    /// Hooks run in the order they were added. Returns an id for RemoveHook.
    int AddHook(FramePhase phase, std::function<void()> hook);
    void RemoveHook(int id);

    // ---- scenes ----
    Scene* activeScene() const { return activeScene_; }
    void SetActiveScene(Scene* scene);
    Scene* CreateScene(const std::string& name, int buildIndex = -1);
    /// Destroys the scene's objects (callbacks run) and closes it.
    void CloseScene(Scene* scene);
    /// Open scenes in opening order, without the keep-alive scene.
    std::vector<Scene*> scenes() const;
    /// Where KeepAcrossScenes objects live.
    Scene* keepAcrossScenesScene();
    Scene* FindScene(const std::string& name) const;

    // ---- objects ----
    /// Live scene objects of every scene in creation order.
    std::vector<GameObject*> AllObjects() const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    /// Moves a root object (and its tree) into another open scene.
    void MoveGameObjectToScene(GameObject* go, Scene* scene);

    // ---- creation in steps (instantiation, scene loading) ----
    /// While held, new components do not get Awake/OnEnable; RunCreationHooks does
    /// that for a whole tree once it is complete.
    void BeginSilentCreation() { ++silent_; }
    void EndSilentCreation() { --silent_; }
    bool creatingSilently() const { return silent_ > 0; }
    /// Awake (once) and OnEnable for every component of an active tree, parents first.
    void RunCreationHooks(GameObject* root);

    // ---- quitting ----
    /// Calls OnApplicationQuit on every behaviour once and marks the run as ending.
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    // ---- used by the scene classes ----
    /// Runs a callback; an exception escaping it is logged and swallowed.
    template <class F>
    static void Guard(F&& f) noexcept;
    void Register(GameObject* go, std::unique_ptr<GameObject> owned);
    void RegisterBehaviour(Behaviour* b);
    void ScheduleDestroy(Object* target, float delay);
    /// True while `target` waits for a destroy that takes effect at the end of this frame.
    bool DestroyDue(const Object* target) const;
    void DestroyNow(Object* target);
    /// Takes an object out of play without callbacks; freed at the end of the frame.
    void Bury(std::unique_ptr<Object> dead);
    void StopRoutinesOf(Behaviour* b);
    void CancelInvokesOf(Behaviour* b, const std::string* method);
    bool IsInvoking(const Behaviour* b, const std::string* method) const;
    void AddInvoke(Behaviour* b, const std::string& method, float delay, float rate);
    CoroutineHandle StartRoutine(Behaviour* owner, Coroutine routine);
    void StopRoutine(const std::shared_ptr<RoutineState>& r);
    /// Awake/OnEnable for a component added to a live object.
    void OnComponentAdded(Component* c);
    void OnActiveChanged(GameObject* root, bool nowActive);
    void OnEnabledChanged(SwitchableComponent* b);
    /// Something the loop tests before calling a behaviour changed (an enabled flag,
    /// an object's activity): the next pass tests every behaviour again.
    void LoopStateChanged() { runsValid_ = false; }

    /// Messages for a behaviour type, built on first use.
    const MessageTable& MessagesFor(const Behaviour& b);
    /// Calls a declared method by name; false when the behaviour doesn't answer it.
    bool CallByName(Behaviour& b, const std::string& method, const MessageArg& arg);

private:
    Runtime();
    struct Invocation {
        Behaviour* target;
        std::shared_ptr<ObjectLife> life;
        std::string method;
        double due;
        float rate;  // < 0: once
        bool cancelled = false;
    };
    struct PendingDestroy {
        Object* target;
        std::shared_ptr<ObjectLife> life;
        double due;
    };
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };

    void RunHooks(FramePhase phase);
    void RunStarts();
    /// Takes a behaviour out of the loop as it is destroyed.
    void Unregister(Behaviour* b);
    /// Whether the loop calls b now: started, enabled, alive, its object active.
    static bool Runs(const Behaviour* b);
    void RefreshRuns();
    template <class F>
    void ForEachActive(F&& f);
    void RunInvokes();
    void ResumeRoutines(WaitKind kind);
    void Resume(const std::shared_ptr<RoutineState>& r);
    void FinishRoutine(RoutineState& r);
    void ProcessDestroys();
    void Compact();
    void DestroyObjectNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void AwakeAndEnable(Component* c);
    void DisableComponent(Component* c);

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::unique_ptr<Scene>> closedScenes_;  // freed at the end of the frame
    Scene* activeScene_ = nullptr;
    Scene* keepAlive_ = nullptr;
    int nextSceneHandle_ = 1;

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null once destroyed
    std::vector<Behaviour*> behaviours_;                // creation order; null once destroyed
    std::vector<std::unique_ptr<Object>> graveyard_;    // freed at the end of the frame
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<Invocation> invokes_;
    std::vector<PendingDestroy> destroys_;
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    int silent_ = 0;
    double time_ = 0;  // game time, accumulated in double so fixed steps don't drift
    double fixedTime_ = 0;
    double realTime_ = 0;
    bool quitRequested_ = false;
    bool needsCompaction_ = false;
    // Runs() for each of behaviours_, kept while nothing it reads changes, so an idle
    // frame's passes read one flag per behaviour instead of the behaviour and its object.
    std::vector<uint8_t> runs_;
    bool runsValid_ = false;
    size_t unstarted_ = 0;  // behaviours in behaviours_ whose Start hasn't run
};

// ---- templates ---------------------------------------------------------------------

template <class F>
void Runtime::Guard(F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogError("Unknown exception escaped a callback");
    }
}

template <class T>
T* Runtime::FindObjectOfType(bool includeInactive) const {
    for (const auto& go : objects_) {
        if (!go || !go->alive() || (!includeInactive && !go->activeInHierarchy())) continue;
        if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Runtime::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& go : objects_) {
        if (!go || !go->alive() || (!includeInactive && !go->activeInHierarchy())) continue;
        for (T* c : go->GetComponents<T>())
            out.push_back(c);
    }
    return out;
}

/// Scene-wide look-ups, as free functions for brevity.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Runtime::Get().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Runtime::Get().FindObjectsOfType<T>(includeInactive);
}

}  // namespace engine
