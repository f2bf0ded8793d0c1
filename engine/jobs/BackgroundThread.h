#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

namespace engine {

/// A worker thread that is stopped by asking, never killed: the body polls its stop token
/// (or sleeps with Sleep, which wakes on a stop) and returns. Destroying or reassigning a
/// BackgroundThread asks the running body to stop and waits for it. An exception escaping the
/// body is logged and ends the thread.
class BackgroundThread {
public:
    using Body = std::function<void(std::stop_token)>;

    /// Made, not started.
    BackgroundThread() = default;
    ~BackgroundThread();
    BackgroundThread(BackgroundThread&&) noexcept = default;
    BackgroundThread& operator=(BackgroundThread&&) noexcept;
    BackgroundThread(const BackgroundThread&) = delete;
    BackgroundThread& operator=(const BackgroundThread&) = delete;

    /// Runs body on a new thread. Must not be alive; a previous, finished run is joined first.
    void Start(Body body);
    /// Started and the body has not returned yet.
    bool IsAlive() const;
    /// Asks the body to return; it decides when. No effect when not alive.
    void RequestStop();
    bool StopRequested() const;
    /// Waits until the body has returned; at once when never started.
    void Join();
    /// Waits at most `milliseconds`; true when the body has returned (or never started).
    bool Join(int milliseconds);

    /// Sleeps up to `milliseconds` on a body's thread; returns false, early, once a stop is
    /// requested.
    static bool Sleep(std::stop_token token, int milliseconds);

private:
    struct Status;
    std::shared_ptr<Status> status_;
    std::jthread thread_;
};

}  // namespace engine
