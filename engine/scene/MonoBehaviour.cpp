/*
 * Passes a behaviour's coroutines, delayed calls and message lookups on to the Runtime, and holds
 * no state of its own. Behaviours on templates are turned away before a delayed call is queued.
 * The EngineCallbacks functions deliver trigger, collision, mouse and animator events, each
 * through Runtime::Guard.
 */
#include "engine/scene/MonoBehaviour.h"

#include "engine/scene/Runtime.h"

namespace engine {

CoroutineHandle MonoBehaviour::StartCoroutine(Coroutine routine) {
    return Runtime::Get().StartRoutine(this, std::move(routine));
}

void MonoBehaviour::StopCoroutine(const CoroutineHandle& routine) {
    // An empty handle, or one whose routine belongs to another behaviour, is ignored, so a
    // behaviour can stop only its own routines here.
    if (routine && routine.state()->owner == this) Runtime::Get().StopRoutine(routine.state());
}

void MonoBehaviour::StopAllCoroutines() {
    Runtime::Get().StopRoutinesOf(this);
}

void MonoBehaviour::Invoke(const std::string& method, float delay) {
    if (gameObject()->isTemplate()) return;  // a template's behaviours never run
    // The rate of -1 marks a single call. InvokeRepeating lets no rate of 0 or below through, so
    // the two cases can't be confused.
    Runtime::Get().AddInvoke(this, method, delay, -1.0f);
}

void MonoBehaviour::InvokeRepeating(const std::string& method, float delay, float repeatRate) {
    if (gameObject()->isTemplate()) return;
    // Nothing is queued for such a rate, not even the first call.
    if (repeatRate <= 0) {
        Debug::LogError("InvokeRepeating of " + method + " needs a repeat rate above 0");
        return;
    }
    Runtime::Get().AddInvoke(this, method, delay, repeatRate);
}

void MonoBehaviour::CancelInvoke() {
    // A null name stands for every method; the overload taking a name passes its address instead.
    // IsInvoking uses the same convention.
    Runtime::Get().CancelInvokesOf(this, nullptr);
}

void MonoBehaviour::CancelInvoke(const std::string& method) {
    Runtime::Get().CancelInvokesOf(this, &method);
}

bool MonoBehaviour::IsInvoking() const {
    return Runtime::Get().IsInvoking(this, nullptr);
}

bool MonoBehaviour::IsInvoking(const std::string& method) const {
    return Runtime::Get().IsInvoking(this, &method);
}

const MessageTable& MonoBehaviour::messages() const {
    return Runtime::Get().MessagesFor(*this);
}

// The lambda captures the caller's parameters by reference, so Guard has to run it before
// returning.
#define ROLVEX_GUARDED(call) Runtime::Guard([&] { call; })

void EngineCallbacks::TriggerEnter(MonoBehaviour& b, Collider* o) {
    ROLVEX_GUARDED(b.OnTriggerEnter(o));
}
void EngineCallbacks::TriggerStay(MonoBehaviour& b, Collider* o) {
    ROLVEX_GUARDED(b.OnTriggerStay(o));
}
void EngineCallbacks::TriggerExit(MonoBehaviour& b, Collider* o) {
    ROLVEX_GUARDED(b.OnTriggerExit(o));
}
void EngineCallbacks::CollisionEnter(MonoBehaviour& b, const Collision& c) {
    ROLVEX_GUARDED(b.OnCollisionEnter(c));
}
void EngineCallbacks::CollisionStay(MonoBehaviour& b, const Collision& c) {
    ROLVEX_GUARDED(b.OnCollisionStay(c));
}
void EngineCallbacks::CollisionExit(MonoBehaviour& b, const Collision& c) {
    ROLVEX_GUARDED(b.OnCollisionExit(c));
}
void EngineCallbacks::MouseEnter(MonoBehaviour& b) {
    ROLVEX_GUARDED(b.OnMouseEnter());
}
void EngineCallbacks::MouseOver(MonoBehaviour& b) {
    ROLVEX_GUARDED(b.OnMouseOver());
}
void EngineCallbacks::MouseExit(MonoBehaviour& b) {
    ROLVEX_GUARDED(b.OnMouseExit());
}
void EngineCallbacks::MouseDown(MonoBehaviour& b) {
    ROLVEX_GUARDED(b.OnMouseDown());
}
void EngineCallbacks::MouseUp(MonoBehaviour& b) {
    ROLVEX_GUARDED(b.OnMouseUp());
}
void EngineCallbacks::MouseUpAsButton(MonoBehaviour& b) {
    ROLVEX_GUARDED(b.OnMouseUpAsButton());
}
void EngineCallbacks::AnimatorIK(MonoBehaviour& b, int layer) {
    ROLVEX_GUARDED(b.OnAnimatorIK(layer));
}

#undef ROLVEX_GUARDED

}  // namespace engine
