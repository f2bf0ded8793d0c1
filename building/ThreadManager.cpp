#include "building/ThreadManager.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "building/EdSettings.h"
#include "engine/base/Debug.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

constexpr auto kWorkerPoll = std::chrono::milliseconds(60);

struct State {
    std::atomic<bool> enabled{true};
    std::atomic<bool> isRunning{false};
    std::atomic<bool> isUpdate{false};
    // Guards both queues; also what the worker sleeps on, so a stop wakes it at once.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<IThreadTask>> edifexThreadActions;
    std::deque<std::shared_ptr<IThreadTask>> mainThreadQueuedActions;
    std::thread thread;

    ~State() { Stop(); }

    void Stop() {
        {
            std::lock_guard lock(mutex);
            isRunning = false;
        }
        wake.notify_all();
        // A task on the worker that stops it ends the loop; the next start joins it.
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
    }
};

State& state() {
    static State s;
    return s;
}

void RunTask(const std::shared_ptr<IThreadTask>& task) {
    if (!task) return;
    try {
        task->Invoke();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Building task failed: ") + e.what());
    }
}

/// Takes the task at the front (or back) of a queue off it; false when it is empty.
bool Take(std::deque<std::shared_ptr<IThreadTask>>& queue, bool newest,
          std::shared_ptr<IThreadTask>& task) {
    std::lock_guard lock(state().mutex);
    if (queue.empty()) return false;
    if (newest) {
        task = std::move(queue.back());
        queue.pop_back();
    } else {
        task = std::move(queue.front());
        queue.pop_front();
    }
    return true;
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
    const bool toWorker = enabled();
    std::lock_guard lock(state().mutex);
    if (toWorker) {
        state().edifexThreadActions.push_back(std::move(task));
    } else {
        state().mainThreadQueuedActions.push_back(std::move(task));
    }
}

void ThreadManager::RunOnMainThread(std::shared_ptr<IThreadTask> task) {
    std::lock_guard lock(state().mutex);
    state().mainThreadQueuedActions.push_back(std::move(task));
}

void ThreadManager::MainThread() {
    UpdateThread();
    // Each task is off the queue before it runs, so one that fails can't block the
    // ones after it, and the lock isn't held while it queues more.
    std::shared_ptr<IThreadTask> task;
    while (Take(state().mainThreadQueuedActions, false, task))
        RunTask(task);
}

void ThreadManager::UpdateThread() {
    state().isUpdate = true;
}

void ThreadManager::StartThread() {
    State& s = state();
    if (s.isRunning) return;
    // A worker that was stopped has finished; its object is joined before the next.
    if (s.thread.joinable()) s.thread.join();
    s.isRunning = true;
    s.thread = std::thread(&ThreadManager::RunThread);
}

void ThreadManager::StopThread() {
    state().Stop();
}

void ThreadManager::RunThread() {
    State& s = state();
    while (s.isRunning) {
        if (s.isUpdate.exchange(false)) {
            std::shared_ptr<IThreadTask> task;
            while (s.isRunning && Take(s.edifexThreadActions, true, task))
                RunTask(task);
        }
        std::unique_lock lock(s.mutex);
        s.wake.wait_for(lock, kWorkerPoll, [&] { return !s.isRunning; });
    }
}

bool ThreadManager::isRunning() {
    return state().isRunning;
}

size_t ThreadManager::EdifexThreadActionCount() {
    std::lock_guard lock(state().mutex);
    return state().edifexThreadActions.size();
}

size_t ThreadManager::MainThreadQueuedActionCount() {
    std::lock_guard lock(state().mutex);
    return state().mainThreadQueuedActions.size();
}

void ThreadManager::Reset() {
    State& s = state();
    s.Stop();
    std::lock_guard lock(s.mutex);
    s.edifexThreadActions.clear();
    s.mainThreadQueuedActions.clear();
    s.enabled = true;
    s.isUpdate = false;
}
