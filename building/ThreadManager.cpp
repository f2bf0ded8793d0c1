#include "building/ThreadManager.h"

#include <deque>
#include <exception>

#include "building/EdSettings.h"
#include "engine/base/Debug.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {
struct State {
    bool enabled = true;
    bool isUpdate = false;
    std::deque<std::shared_ptr<IThreadTask>> edifexThreadActions;
    std::deque<std::shared_ptr<IThreadTask>> mainThreadQueuedActions;
};
State& state() {
    static State s;
    return s;
}

[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("ThreadManager", [] { ThreadManager::Reset(); });
}  // namespace

bool ThreadManager::enabled() {
    return state().enabled && EdSettings::instance().EdThreadingEnabled;
}

void ThreadManager::SetEnabled(bool value) {
    state().enabled = value;
}

void ThreadManager::RunOnEdifexThread(std::shared_ptr<IThreadTask> task) {
    if (enabled()) {
        state().edifexThreadActions.push_back(std::move(task));
    } else {
        state().mainThreadQueuedActions.push_back(std::move(task));
    }
}

void ThreadManager::RunOnMainThread(std::shared_ptr<IThreadTask> task) {
    state().mainThreadQueuedActions.push_back(std::move(task));
}

void ThreadManager::MainThread() {
    UpdateThread();
    auto& queue = state().mainThreadQueuedActions;
    while (!queue.empty()) {
        // Off the queue before it runs, so a task that fails can't block the ones after it.
        std::shared_ptr<IThreadTask> task = std::move(queue.front());
        queue.pop_front();
        if (!task) continue;
        try {
            task->Invoke();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Building task failed: ") + e.what());
        }
    }
}

void ThreadManager::UpdateThread() {
    state().isUpdate = true;
}

size_t ThreadManager::EdifexThreadActionCount() {
    return state().edifexThreadActions.size();
}

size_t ThreadManager::MainThreadQueuedActionCount() {
    return state().mainThreadQueuedActions.size();
}

void ThreadManager::Reset() {
    state() = State{};
}
