/*
 * Implements coroutines that suspend by writing down what they wait for. Each awaiter fills in the
 * shared RoutineState with a wait kind and its data. Nested coroutines share one state, whose top
 * names the innermost running frame.
 */
#include "engine/scene/Coroutine.h"

#include "engine/base/Time.h"

namespace engine {

Coroutine& Coroutine::operator=(Coroutine&& o) noexcept {
    if (this != &o) {
        // The old frame is destroyed before taking over the other one. The source is then emptied,
        // so that only one object destroys the frame.
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Coroutine::~Coroutine() {
    if (handle_) handle_.destroy();
}

void Coroutine::promise_type::unhandled_exception() {
    // The exception is kept in the state, where the final awaiter checks it.
    if (routine) routine->error = std::current_exception();
}

std::coroutine_handle<> Coroutine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    RoutineState* r = p.routine;
    // A finished child hands control straight back to its parent. After an error the parent is not
    // resumed and the whole routine ends.
    if (p.parent && r && !r->error) {
        r->top = p.parent;
        return p.parent;
    }
    if (r) r->ended = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Coroutine::await_suspend(Handle parent) noexcept {
    RoutineState* r = parent.promise().routine;
    // The child joins its parent's routine and becomes the top. If A awaits B, top goes from A to
    // B and back to A when B finishes.
    handle_.promise().routine = r;
    handle_.promise().parent = parent;
    if (r) r->top = handle_;
    return handle_;
}

bool CoroutineHandle::finished() const {
    // An empty handle counts as finished.
    return !state_ || state_->ended;
}

namespace {
// The promise must already belong to a routine; the pointer is not checked.
RoutineState& Of(Coroutine::Handle h) {
    return *h.promise().routine;
}

void WaitFrom(RoutineState& r, WaitKind kind) {
    r.wait = kind;
    r.sinceFrame = Time::frameCount;
}
}  // namespace

void WaitForSeconds::await_suspend(Coroutine::Handle h) const noexcept {
    RoutineState& r = Of(h);
    WaitFrom(r, WaitKind::Seconds);
    // A deadline in game time: waiting 2.5 seconds at time 10 stores 12.5.
    r.until = static_cast<double>(Time::time) + seconds;
}

void WaitForSecondsRealtime::await_suspend(Coroutine::Handle h) const noexcept {
    RoutineState& r = Of(h);
    WaitFrom(r, WaitKind::RealSeconds);
    r.until = Time::realtimeSinceStartup + seconds;
}

void NextFrame::await_suspend(Coroutine::Handle h) const noexcept {
    WaitFrom(Of(h), WaitKind::NextFrame);
}

void WaitForEndOfFrame::await_suspend(Coroutine::Handle h) const noexcept {
    WaitFrom(Of(h), WaitKind::EndOfFrame);
}

void WaitForFixedUpdate::await_suspend(Coroutine::Handle h) const noexcept {
    WaitFrom(Of(h), WaitKind::FixedUpdate);
}

void WaitUntil::await_suspend(Coroutine::Handle h) noexcept {
    RoutineState& r = Of(h);
    WaitFrom(r, WaitKind::Condition);
    r.condition = condition;
    // WaitUntil and WaitWhile share one wait kind; this flag tells which result ends the wait.
    r.conditionWanted = true;
}

void WaitWhile::await_suspend(Coroutine::Handle h) noexcept {
    RoutineState& r = Of(h);
    WaitFrom(r, WaitKind::Condition);
    r.condition = condition;
    r.conditionWanted = false;
}

void WaitForOperation::await_suspend(Coroutine::Handle h) noexcept {
    RoutineState& r = Of(h);
    WaitFrom(r, WaitKind::Operation);
    r.operation = operation;
}

void CoroutineHandle::await_suspend(Coroutine::Handle h) const noexcept {
    RoutineState& r = Of(h);
    WaitFrom(r, WaitKind::Routine);
    // Waits for a separately started routine, which keeps its own state, unlike awaiting a
    // Coroutine directly.
    r.awaited = state_;
}

}  // namespace engine
