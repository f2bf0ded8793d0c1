/*
 * Supplies the building system's single scene manager, found or created on first use. Each frame
 * it runs the tasks queued for the main thread, and it passes save, load and delete requests on to
 * the saving code. Those requests can come as direct calls or as named messages.
 */
#include "building/EdCallbacksManager.h"

#include "building/EdSavingManager.h"
#include "building/ThreadManager.h"
#include "engine/base/Debug.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "persistence/SaveLoad.h"

using namespace engine;

ROLVEX_REFLECT(EdCallbacksManager, Behaviour, sL);

namespace {
Ref<EdCallbacksManager>& current() {
    // A function-local static is built on first use, so it doesn't depend on the order in which
    // source files are initialised.
    static Ref<EdCallbacksManager> manager;
    return manager;
}
// The constant exists for its initialiser, which registers the hook at start-up; the hook drops
// the handle so that a reset doesn't leave the old manager in use.
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("EdCallbacksManager", [] { current().Reset(); });
}  // namespace

EdCallbacksManager* EdCallbacksManager::instance() {
    // The handle also reads as empty after the manager was destroyed, in which case a new one is
    // found or made.
    if (!current()) CreateAndInitialize();
    return current().get();
}

void EdCallbacksManager::CreateAndInitialize() {
    if (current()) return;
    if (auto* found = FindObjectOfType<EdCallbacksManager>()) {
        current() = found;
        return;
    }
    GameObject* go = GameObject::Create("EdifexCallbacksManager");
    current() = go->AddComponent<EdCallbacksManager>();
}

void EdCallbacksManager::DeclareMessages(MessageTable& t) const {
    Behaviour::DeclareMessages(t);
    t.On("saveAll", &EdCallbacksManager::saveAll);
    t.On("loadAll", &EdCallbacksManager::loadAll);
    t.On("deleteAll", &EdCallbacksManager::deleteAll);
}

void EdCallbacksManager::saveAll() {
    EdSavingManager::Save();
}

void EdCallbacksManager::loadAll() {
    EdSavingManager::Load();
    LoadWorldState();
}

void EdCallbacksManager::LoadWorldState() {
    // The world-state saver's restore runs here, after the buildings are back.
    if (sL) {
        sL->LoadThem();
        return;
    }
    Debug::LogWarning(
        "EdifexCallbacksManager: no world-state saver is set; the world's saved objects were "
        "not restored");
}

void EdCallbacksManager::deleteAll() {
    // The order matters: the worker stops before the data it may be using goes, and saving comes
    // last, since an earlier save would write the removed buildings back to the file.
    ThreadManager::StopThread();
    EdSavingManager::DestoryDataOnCurrentScene();
    EdSavingManager::Save();
}

void EdCallbacksManager::leaving() {
    EdSavingManager::DestoryDataOnCurrentScene();
}

const std::string& EdCallbacksManager::ProjectPath() {
    // Static because the caller receives a reference, which has to outlive the call.
    static const std::string path;
    return path;
}

void EdCallbacksManager::Update() {
    ThreadManager::MainThread();
}
