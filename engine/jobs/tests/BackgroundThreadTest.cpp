/*
 * Exercises a restartable background thread and a stopwatch against the real clock. Each thread
 * test starts a body that takes a stop token, steers or watches it through atomics held by the
 * test, and then checks what the owner learns from joining it. The bodies refer to those locals
 * directly, so the thread has to be finished before they go out of scope. Stopwatch checks use
 * lower bounds or compare two watches, because a sleep may last longer than asked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/base/LogCapture.h"
#include "engine/jobs/BackgroundThread.h"
#include "engine/jobs/Stopwatch.h"

using namespace engine;

namespace {

// Long enough that a thread which ignores the stop request would miss every join below.
constexpr int kForever = 60'000;
constexpr int kGenerous = 10'000;

TEST(BackgroundThreadTest, StopsCooperativelyOutOfASleep) {
    BackgroundThread worker;
    EXPECT_FALSE(worker.IsAlive()) << "made, not started";
    // With no body started there is nothing to wait for, so even a zero timeout reports success.
    EXPECT_TRUE(worker.Join(0));

    std::atomic<int> rounds{0};
    std::atomic<bool> sawStop{false};
    worker.Start([&](std::stop_token token) {
        do {
            rounds.fetch_add(1);
        } while (BackgroundThread::Sleep(token, kForever));
        sawStop = token.stop_requested();
    });
    // Waits until the body is really running, so that the stop request has to reach a thread
    // already in its loop.
    while (rounds.load() == 0)
        std::this_thread::yield();
    EXPECT_TRUE(worker.IsAlive());

    worker.RequestStop();
    EXPECT_TRUE(worker.StopRequested());
    ASSERT_TRUE(worker.Join(kGenerous));
    EXPECT_FALSE(worker.IsAlive());
    EXPECT_TRUE(sawStop);
    // A sleep cut short by the stop returns false and ends the loop; had it returned true, a
    // second round would have been counted.
    EXPECT_EQ(rounds.load(), 1);
}

TEST(BackgroundThreadTest, TimedJoinReportsARunningBody) {
    // Declared before the worker and so destroyed after it, which keeps the body's reference valid
    // for as long as the thread can run.
    std::atomic<bool> release{false};
    BackgroundThread worker;
    worker.Start([&](std::stop_token) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_FALSE(worker.Join(5));
    release = true;
    EXPECT_TRUE(worker.Join(kGenerous));
}

TEST(BackgroundThreadTest, ThrowingBodyIsLoggedAndTheThreadCanStartAgain) {
    LogCapture log;
    BackgroundThread worker;
    worker.Start([](std::stop_token) { throw std::runtime_error("save thread failed"); });
    worker.Join();
    EXPECT_FALSE(worker.IsAlive());
    EXPECT_TRUE(log.Contains("save thread failed"));

    std::atomic<bool> ran{false};
    worker.Start([&](std::stop_token) { ran = true; });
    worker.Join();
    EXPECT_TRUE(ran);
}

TEST(BackgroundThreadTest, DestroyingOrReplacingStopsTheRunningBody) {
    std::atomic<int> stopped{0};
    const auto body = [&](std::stop_token token) {
        while (BackgroundThread::Sleep(token, kForever)) {
        }
        stopped.fetch_add(1);
    };
    {
        BackgroundThread first;
        first.Start(body);
        BackgroundThread second;
        second.Start(body);
        first = std::move(second);  // the first body is asked to stop and joined
        // The count is already 1 here, so the assignment waited for the old body instead of
        // leaving it to finish later.
        EXPECT_EQ(stopped.load(), 1);
        EXPECT_TRUE(first.IsAlive());
    }
    // Leaving the block destroys both objects, but the moved-from one has no body left to stop, so
    // the count rises by one.
    EXPECT_EQ(stopped.load(), 2);
}

TEST(StopwatchTest, MeasuresOnlyWhileRunning) {
    Stopwatch watch;
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.ElapsedMilliseconds(), 0);

    watch.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    watch.Stop();
    const int64_t first = watch.ElapsedMilliseconds();
    EXPECT_GE(first, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(watch.ElapsedMilliseconds(), first) << "a stopped watch does not count";

    watch.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(watch.ElapsedMilliseconds(), first + 5) << "resuming keeps what was measured";

    Stopwatch outer = Stopwatch::StartNew();
    watch.Restart();
    EXPECT_TRUE(watch.IsRunning());
    watch.Stop();
    outer.Stop();
    // The outer watch starts before the restart and stops after the inner one, so its span
    // encloses the inner span. Had Restart kept the earlier 25 ms or more, the inner reading would
    // be the larger.
    EXPECT_LE(watch.ElapsedMilliseconds(), outer.ElapsedMilliseconds()) << "counts from zero";
    watch.Reset();
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.ElapsedMilliseconds(), 0);
}

}  // namespace
