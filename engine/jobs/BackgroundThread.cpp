/*
 * Runs a body on a std::jthread and records its end in a Status that the owner and the thread
 * share. The thread sets the finished flag once the body has returned or thrown; IsAlive and the
 * timed Join read it under the same mutex. A stop is only a request through the stop token, so
 * waiting is a separate step.
 */
#include "engine/jobs/BackgroundThread.h"

#include <cassert>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "engine/base/Debug.h"

namespace engine {

// std::jthread has no join with a timeout, so this flag and condition variable provide the waiting
// part.
struct BackgroundThread::Status {
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
};

BackgroundThread::~BackgroundThread() {
    // std::jthread's own destructor would do the same; spelled out for the reader.
    RequestStop();
    Join();
}

BackgroundThread& BackgroundThread::operator=(BackgroundThread&& other) noexcept {
    // Moving onto itself must not stop and join the running body.
    if (this != &other) {
        RequestStop();
        Join();
        status_ = std::move(other.status_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

void BackgroundThread::Start(Body body) {
    assert(body);
    assert(!IsAlive() && "start a background thread only once at a time");
    // A thread whose body has returned stays joinable until it is joined.
    if (thread_.joinable()) thread_.join();
    auto status = std::make_shared<Status>();
    status_ = status;
    // Captures the Status and not `this`, so the BackgroundThread can be moved while the body
    // runs.
    thread_ = std::jthread([status, body = std::move(body)](std::stop_token token) {
        try {
            body(token);
        } catch (const std::exception& e) {
            // An exception leaving a thread's function would end the whole process through
            // std::terminate.
            Debug::LogException(e);
        } catch (...) {
            Debug::LogError("Unknown exception escaped a background thread");
        }
        {
            std::lock_guard lock(status->mutex);
            status->finished = true;
        }
        status->finishedChanged.notify_all();
    });
}

bool BackgroundThread::IsAlive() const {
    if (!status_) return false;
    std::lock_guard lock(status_->mutex);
    return !status_->finished;
}

void BackgroundThread::RequestStop() {
    if (thread_.joinable()) thread_.request_stop();
}

bool BackgroundThread::StopRequested() const {
    return thread_.joinable() && thread_.get_stop_token().stop_requested();
}

void BackgroundThread::Join() {
    if (thread_.joinable()) thread_.join();
}

bool BackgroundThread::Join(int milliseconds) {
    if (!thread_.joinable()) return true;
    {
        std::unique_lock lock(status_->mutex);
        if (!status_->finishedChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                               [this] { return status_->finished; })) {
            return false;
        }
    }
    // The flag is set just before the thread ends, so this join waits only for its last steps.
    thread_.join();
    return true;
}

bool BackgroundThread::Sleep(std::stop_token token, int milliseconds) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is never true, so a spurious wake goes back to waiting; only the timeout or a
    // stop ends the sleep.
    wake.wait_for(lock, token, std::chrono::milliseconds(milliseconds), [] { return false; });
    return !token.stop_requested();
}

}  // namespace engine
