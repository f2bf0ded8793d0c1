#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "building/EdCallbacksManager.h"
#include "building/EdSettings.h"
#include "building/ThreadManager.h"
#include "engine/scene/Runtime.h"

namespace {

/// Waits (without bound on correctness, only on a hung worker) until `done` holds.
template <class F>
bool WaitFor(F done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Nothing starts the worker: its tasks wait however many frames pass.
TEST(ThreadManagerTest, WithoutAStartedWorkerItsTasksStayQueued) {
    bool ran = false;
    ThreadManager::RunOnEdifexThread(std::make_shared<ThreadTask<>>([&] { ran = true; }));
    for (int i = 0; i < 5; ++i)
        ThreadManager::MainThread();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(ThreadManager::isRunning());
    EXPECT_EQ(ThreadManager::EdifexThreadActionCount(), 1u);
    // Stopping a worker that never started is harmless.
    ThreadManager::StopThread();
    EXPECT_EQ(ThreadManager::EdifexThreadActionCount(), 1u);
}

// A started worker runs its queue newest first once signalled; its results reach the
// main thread through the main-thread queue, and tasks queued from both threads at
// once all arrive. Stopping waits for it; it can be started again.
TEST(ThreadManagerTest, AStartedWorkerRunsItsQueueNewestFirstWhenSignalled) {
    std::mutex m;
    std::vector<int> order;
    for (int i = 1; i <= 3; ++i) {
        ThreadManager::RunOnEdifexThread(std::make_shared<ThreadTask<int>>(
            [&](int n) {
                std::lock_guard lock(m);
                order.push_back(n);
            },
            i));
    }
    ThreadManager::StartThread();
    ASSERT_TRUE(ThreadManager::isRunning());
    ThreadManager::StartThread();  // already running: nothing
    ThreadManager::UpdateThread();
    ASSERT_TRUE(WaitFor([] { return ThreadManager::EdifexThreadActionCount() == 0; }));
    {
        std::lock_guard lock(m);
        EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    }

    // The worker hands results back; the main thread queues meanwhile.
    int delivered = 0;
    constexpr int kTasks = 200;
    for (int i = 0; i < kTasks; ++i) {
        ThreadManager::RunOnEdifexThread(std::make_shared<ThreadTask<>>([&] {
            ThreadManager::RunOnMainThread(std::make_shared<ThreadTask<>>([&] { ++delivered; }));
        }));
        ThreadManager::MainThread();
    }
    ASSERT_TRUE(WaitFor([&] {
        ThreadManager::MainThread();
        return delivered == kTasks;
    }));

    ThreadManager::StopThread();
    EXPECT_FALSE(ThreadManager::isRunning());
    bool after = false;
    ThreadManager::RunOnEdifexThread(std::make_shared<ThreadTask<>>([&] { after = true; }));
    ThreadManager::UpdateThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(after);
    ThreadManager::StartThread();
    ThreadManager::UpdateThread();
    EXPECT_TRUE(WaitFor([&] { return ThreadManager::EdifexThreadActionCount() == 0; }));
    ThreadManager::StopThread();
    EXPECT_TRUE(after);
}

// The runtime's reset stops a running worker and empties the queues.
TEST(ThreadManagerTest, TheResetStopsTheWorker) {
    ThreadManager::StartThread();
    ThreadManager::RunOnMainThread(std::make_shared<ThreadTask<>>([] {}));
    engine::Runtime::Get().Reset();
    EXPECT_FALSE(ThreadManager::isRunning());
    EXPECT_EQ(ThreadManager::MainThreadQueuedActionCount(), 0u);
}

struct Reverter {
    int reverted = 0;
    void Revert() { ++reverted; }
    void Other() {}
};

// The same action registered twice is kept once; another method on the same object is
// another action.
TEST(ThreadManagerTest, AQuitActionIsRegisteredOnce) {
    EdCallbacksManager* manager = EdCallbacksManager::instance();
    Reverter a, b;
    manager->AddApplicationQuitAction(&a, &Reverter::Revert);
    manager->AddApplicationQuitAction(&a, &Reverter::Revert);
    manager->AddApplicationQuitAction(&b, &Reverter::Revert);
    manager->AddApplicationQuitAction(&a, &Reverter::Other);
    ASSERT_EQ(manager->OnApplicationQuitActions.size(), 3u);
    manager->OnApplicationQuitActions[0].run();
    EXPECT_EQ(a.reverted, 1);
    EXPECT_EQ(EdCallbacksManager::ProjectPath(), "");
}

}  // namespace
