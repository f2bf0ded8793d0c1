#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

/// Measures real elapsed time on a monotonic clock (never jumps with the wall clock).
class Stopwatch {
public:
    /// A running stopwatch.
    static Stopwatch StartNew();

    /// Resumes; time already measured is kept. No effect while running.
    void Start();
    /// Pauses; no effect while stopped.
    void Stop();
    /// Stopped at zero.
    void Reset();
    /// Running from zero.
    void Restart();
    bool IsRunning() const { return running_; }

    /// Whole milliseconds measured so far (truncated).
    int64_t ElapsedMilliseconds() const;
    double ElapsedSeconds() const;

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration Elapsed() const;

    Clock::duration accumulated_{};
    Clock::time_point startedAt_{};
    bool running_ = false;
};

}  // namespace engine
