/*
 * Sums the stretches between Start and Stop in accumulated_; while running, Elapsed adds the time
 * since startedAt_ without changing either.
 */
#include "engine/jobs/Stopwatch.h"

namespace engine {

Stopwatch Stopwatch::StartNew() {
    Stopwatch s;
    s.Start();
    return s;
}

void Stopwatch::Start() {
    if (running_) return;
    startedAt_ = Clock::now();
    running_ = true;
}

void Stopwatch::Stop() {
    if (!running_) return;
    accumulated_ += Clock::now() - startedAt_;
    running_ = false;
}

// startedAt_ may stay stale, because it is read only while running_ is true and both Start and
// Restart set it before raising that flag.
void Stopwatch::Reset() {
    accumulated_ = {};
    running_ = false;
}

void Stopwatch::Restart() {
    accumulated_ = {};
    startedAt_ = Clock::now();
    running_ = true;
}

Stopwatch::Clock::duration Stopwatch::Elapsed() const {
    return running_ ? accumulated_ + (Clock::now() - startedAt_) : accumulated_;
}

int64_t Stopwatch::ElapsedMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed()).count();
}

double Stopwatch::ElapsedSeconds() const {
    return std::chrono::duration<double>(Elapsed()).count();
}

}  // namespace engine
