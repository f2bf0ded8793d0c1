/*
 * Forwards a behaviour's timed routines and calls by name to the shared Runtime, and delivers
 * engine events to its callbacks. Behaviour keeps no list of pending work itself: it passes itself
 * along as the owner, and cancelling or asking goes by that owner. EngineCallbacks takes the
 * opposite direction, letting outside code reach the protected callbacks through a guard.
 */
#include "engine/scene/Behaviour.h"

#include "engine/scene/Runtime.h"

namespace engine {

CoroutineHandle Behaviour::StartCoroutine(Coroutine routine) {
    return Runtime::Get().StartRoutine(this, std::move(routine));
}

void Behaviour::StopCoroutine(const CoroutineHandle& routine) {
    // An empty handle, or one for a routine that another behaviour started, is ignored; a
    // behaviour can stop only its own routines here.
    if (routine && routine.state()->owner == this) Runtime::Get().StopRoutine(routine.state());
}

void Behaviour::StopAllCoroutines() {
    Runtime::Get().StopRoutinesOf(this);
}

void Behaviour::Invoke(const std::string& method, float delay) {
    if (gameObject()->isTemplate()) return;  // a template's behaviours never run
    // The negative rate marks a single call. It can't be mistaken for a repeating one, because
    // InvokeRepeating turns away rates of 0 and below.
    Runtime::Get().AddInvoke(this, method, delay, -1.0f);
}

void Behaviour::InvokeRepeating(const std::string& method, float delay, float repeatRate) {
    // This test comes before the rate check, so a template with a bad rate returns without
    // logging.
    if (gameObject()->isTemplate()) return;
    if (repeatRate <= 0) {
        Debug::LogError("InvokeRepeating of " + method + " needs a repeat rate above 0");
        return;
    }
    Runtime::Get().AddInvoke(this, method, delay, repeatRate);
}

void Behaviour::CancelInvoke() {
    // A null method pointer selects all of this behaviour's invocations; the overload below passes
    // a name to narrow it. IsInvoking uses the same convention.
    Runtime::Get().CancelInvokesOf(this, nullptr);
}

void Behaviour::CancelInvoke(const std::string& method) {
    Runtime::Get().CancelInvokesOf(this, &method);
}

bool Behaviour::IsInvoking() const {
    return Runtime::Get().IsInvoking(this, nullptr);
}

bool Behaviour::IsInvoking(const std::string& method) const {
    return Runtime::Get().IsInvoking(this, &method);
}

const MessageTable& Behaviour::messages() const {
    return Runtime::Get().MessagesFor(*this);
}

// Wraps the callback in a lambda that Runtime::Guard receives, so an exception is dealt with there
// and doesn't reach the physics, pointer or animation code. The macro takes one argument, so a
// call with a comma outside parentheses would not expand.
#define ROLVEX_GUARDED(call) Runtime::Guard([&] { call; })

// The callbacks are protected; this works because Behaviour names EngineCallbacks as a friend. The
// virtual call then picks the game class's override.
void EngineCallbacks::TriggerEnter(Behaviour& b, Collider* o) {
    ROLVEX_GUARDED(b.OnTriggerEnter(o));
}
void EngineCallbacks::TriggerStay(Behaviour& b, Collider* o) {
    ROLVEX_GUARDED(b.OnTriggerStay(o));
}
void EngineCallbacks::TriggerExit(Behaviour& b, Collider* o) {
    ROLVEX_GUARDED(b.OnTriggerExit(o));
}
void EngineCallbacks::CollisionEnter(Behaviour& b, const Collision& c) {
    ROLVEX_GUARDED(b.OnCollisionEnter(c));
}
void EngineCallbacks::CollisionStay(Behaviour& b, const Collision& c) {
    ROLVEX_GUARDED(b.OnCollisionStay(c));
}
void EngineCallbacks::CollisionExit(Behaviour& b, const Collision& c) {
    ROLVEX_GUARDED(b.OnCollisionExit(c));
}
void EngineCallbacks::MouseEnter(Behaviour& b) {
    ROLVEX_GUARDED(b.OnMouseEnter());
}
void EngineCallbacks::MouseOver(Behaviour& b) {
    ROLVEX_GUARDED(b.OnMouseOver());
}
void EngineCallbacks::MouseExit(Behaviour& b) {
    ROLVEX_GUARDED(b.OnMouseExit());
}
void EngineCallbacks::MouseDown(Behaviour& b) {
    ROLVEX_GUARDED(b.OnMouseDown());
}
void EngineCallbacks::MouseUp(Behaviour& b) {
    ROLVEX_GUARDED(b.OnMouseUp());
}
void EngineCallbacks::MouseUpAsButton(Behaviour& b) {
    ROLVEX_GUARDED(b.OnMouseUpAsButton());
}
void EngineCallbacks::AnimatorIK(Behaviour& b, int layer) {
    ROLVEX_GUARDED(b.OnAnimatorIK(layer));
}

#undef ROLVEX_GUARDED

}  // namespace engine
