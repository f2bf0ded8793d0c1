#include "building/EdCallbacksManager.h"

#include "building/ThreadManager.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

using namespace engine;

ROLVEX_REFLECT(EdCallbacksManager, Behaviour);

namespace {
Ref<EdCallbacksManager>& current() {
    static Ref<EdCallbacksManager> manager;
    return manager;
}
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("EdCallbacksManager", [] { current().Reset(); });
}  // namespace

EdCallbacksManager* EdCallbacksManager::instance() {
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

void EdCallbacksManager::Update() {
    ThreadManager::MainThread();
}
