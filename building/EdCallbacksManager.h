#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"

class SaveLoad;

/// The building system's one component in the scene: drains the main-thread task
/// queue every frame, and is where the game saves, loads and deletes the buildings.
class EdCallbacksManager : public engine::Behaviour {
public:
    /// An action kept for application quit; two are the same when they call the same
    /// method on the same object.
    struct QuitAction {
        const void* target = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> method{};
        std::function<void()> run;
    };

    /// The world-state settings whose restore follows the building load; set in the
    /// scene.
    engine::Ref<SaveLoad> sL;

    /// Actions registered for application quit, in order of registering. Nothing in the
    /// game runs them.
    std::vector<QuitAction> OnApplicationQuitActions;

    /// The manager in use; made (CreateAndInitialize) when there is none yet.
    static EdCallbacksManager* instance();
    /// Takes the scene's manager, or makes an object "EdifexCallbacksManager" with one.
    static void CreateAndInitialize();

    /// Writes the building save file.
    void saveAll();
    /// Rebuilds the saved buildings, then restores the world state.
    void loadAll();
    /// Stops the building worker, removes the saved buildings from the scene and writes
    /// the (now empty of them) save file.
    void deleteAll();
    /// Removes the saved buildings from the scene, keeping the file.
    void leaving();

    /// Appends `method` on `target` unless that very action is registered already.
    template <class T>
    void AddApplicationQuitAction(T* target, void (T::*method)()) {
        QuitAction action;
        action.target = target;
        static_assert(sizeof(method) <= sizeof(action.method));
        std::memcpy(action.method.data(), &method, sizeof(method));
        for (const QuitAction& a : OnApplicationQuitActions) {
            if (a.target == action.target && a.method == action.method) return;
        }
        action.run = [target, method] { (target->*method)(); };
        OnApplicationQuitActions.push_back(std::move(action));
    }

    /// Where project-relative asset paths start: empty in the game.
    static const std::string& ProjectPath();

protected:
    void Update() override;
    /// saveAll, loadAll and deleteAll answer by name too (buttons, scripts).
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    /// The world-state restore that follows the building load.
    void LoadWorldState();
};
