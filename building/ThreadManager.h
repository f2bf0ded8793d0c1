#pragma once

#include <cstddef>
#include <memory>

#include "building/IThreadTask.h"

/// The building system's two task queues: one for its worker thread and one drained
/// on the main thread once a frame (by EdCallbacksManager). Main thread only.
///
/// Nothing starts a worker, so tasks for it wait in their queue; with threading
/// switched off in the settings they go to the main-thread queue instead.
class ThreadManager {
public:
    /// True only when the flag and EdSettings' EdThreadingEnabled both are.
    static bool enabled();
    static void SetEnabled(bool value);

    /// To the worker queue while enabled, else to the main-thread queue.
    static void RunOnEdifexThread(std::shared_ptr<IThreadTask> task);
    static void RunOnMainThread(std::shared_ptr<IThreadTask> task);
    /// Once a frame: runs the main-thread queue until it is empty, first in first out,
    /// tasks queued meanwhile included. A task that throws is logged and dropped.
    static void MainThread();
    /// Tells the worker to run its queue.
    static void UpdateThread();

    static size_t EdifexThreadActionCount();
    static size_t MainThreadQueuedActionCount();

    /// Empties both queues and restores the flags (the runtime's reset).
    static void Reset();
};
