#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

#include "engine/scene/Object.h"

namespace engine {

class Behaviour;
struct RoutineState;

/// What a timed routine waits for between two of its steps.
enum class WaitKind {
    None,         // running, or ready to run
    NextFrame,    // resumes in the next frame, after Update
    Seconds,      // scaled game time reaches `until`
    RealSeconds,  // real time reaches `until`
    Condition,    // `condition` is true (checked once a frame, after Update)
    FixedUpdate,  // after the next fixed step's physics
    EndOfFrame,   // after this frame's rendering
    Routine,      // another routine has finished
    Operation,    // an asynchronous operation is done
};

/// Something a routine can wait on that finishes by itself (scene loads, builds).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    /// 0..1.
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

/// The return type of a timed routine: `Coroutine Blink() { co_await WaitForSeconds(1); }`.
/// Started with Behaviour::StartCoroutine, or awaited from another routine
/// (`co_await Other();`), which runs it to its end before going on.
class Coroutine {
public:
    struct promise_type {
        RoutineState* routine = nullptr;
        std::coroutine_handle<promise_type> parent;

        Coroutine get_return_object() {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : handle_(h) {}
    Coroutine(Coroutine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Coroutine& operator=(Coroutine&& o) noexcept;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine();

    Handle handle() const { return handle_; }
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    // Awaiting a Coroutine runs it as a nested step of the awaiting routine.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

/// A started routine, as StartCoroutine returns it. Null when it could not start.
/// Reads as finished once it ended, was stopped or its behaviour went away.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    explicit CoroutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool finished() const;
    explicit operator bool() const { return state_ != nullptr; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }

    // Awaiting a handle waits until that routine has finished.
    bool await_ready() const noexcept { return finished(); }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}

private:
    std::shared_ptr<RoutineState> state_;
};

// ---- waits -------------------------------------------------------------------------

/// Waits `seconds` of scaled game time (at least until the next frame).
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits `seconds` of real (unscaled) time.
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes in the next frame, after Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes after this frame has been rendered.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes after the next fixed step (FixedUpdate and physics).
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes once the condition holds; checked once a frame from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

/// Resumes once the condition no longer holds.
struct WaitWhile {
    std::function<bool()> condition;
    explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

/// Resumes once the operation is done.
struct WaitForOperation {
    std::shared_ptr<AsyncOperation> operation;
    explicit WaitForOperation(std::shared_ptr<AsyncOperation> op) : operation(std::move(op)) {}
    bool await_ready() const noexcept { return !operation || operation->isDone(); }
    void await_suspend(Coroutine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

/// Scheduler record of one started routine. Owned by the runtime's routine list.
struct RoutineState {
    Behaviour* owner = nullptr;  // valid while !ended
    std::shared_ptr<ObjectLife> ownerLife;
    Coroutine root;
    Coroutine::Handle top;  // innermost running frame
    WaitKind wait = WaitKind::None;
    double until = 0;
    int64_t sinceFrame = 0;
    std::function<bool()> condition;
    bool conditionWanted = true;
    std::shared_ptr<RoutineState> awaited;
    std::shared_ptr<AsyncOperation> operation;
    bool running = false;
    bool stopRequested = false;
    bool ended = false;
    std::exception_ptr error;
};

}  // namespace engine
