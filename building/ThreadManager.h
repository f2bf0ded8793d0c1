#pragma once

#include <cstddef>
#include <memory>

#include "building/IThreadTask.h"

/// The building system's two task queues and its worker thread: one queue for the
/// worker and one drained on the main thread once a frame (by EdCallbacksManager).
///
/// Nothing in the game starts the worker, so tasks for it wait in their queue; with
/// threading switched off in the settings they go to the main-thread queue instead.
/// A host that does start it gets a safe one: both queues are guarded and the
/// worker's flags are atomic, so tasks may be queued from either thread.
class ThreadManager {
public:
    /// True only when the flag and EdSettings' EdThreadingEnabled both are.
    static bool enabled();
    /// Stores the flag alone.
    static void SetEnabled(bool value);

    /// To the worker queue while enabled, else to the main-thread queue.
    static void RunOnEdifexThread(std::shared_ptr<IThreadTask> task);
    static void RunOnMainThread(std::shared_ptr<IThreadTask> task);
    /// Once a frame: signals the worker, then runs the main-thread queue until it is
    /// empty, first in first out, tasks queued meanwhile included. A task that throws
    /// is logged and dropped.
    static void MainThread();
    /// Tells the worker to run its queue at its next wake-up.
    static void UpdateThread();

    /// Starts the worker unless it is running.
    static void StartThread();
    /// Stops the worker and waits for it: a task under way is finished, the rest stay
    /// queued. A worker that never started stays unstarted.
    static void StopThread();
    /// The worker's body: every 60 ms, when signalled, runs its queue newest first.
    static void RunThread();
    /// The worker is running.
    static bool isRunning();

    static size_t EdifexThreadActionCount();
    static size_t MainThreadQueuedActionCount();

    /// Stops the worker, empties both queues and restores the flags (the runtime's reset).
    static void Reset();
};
