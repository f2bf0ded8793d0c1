#pragma once

#include <string>

#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/scene/Component.h"
#include "engine/scene/Coroutine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"

namespace engine {

class Collider;
struct Collision;

/// A game behaviour: the per-frame callbacks, timed routines, invocations by name.
/// Every callback is optional. An exception escaping one is logged and the frame
/// goes on.
class Behaviour : public SwitchableComponent {
public:
    // ---- timed routines ----
    /// Runs the routine at once up to its first wait. Fails (logged, null handle)
    /// when the object is inactive.
    CoroutineHandle StartCoroutine(Coroutine routine);
    void StopCoroutine(const CoroutineHandle& routine);
    void StopAllCoroutines();

    // ---- invocations by method name (see DeclareMessages) ----
    /// Calls `method` after `delay` seconds of game time, even while disabled.
    void Invoke(const std::string& method, float delay);
    /// Calls `method` after `delay`, then every `repeatRate` seconds.
    void InvokeRepeating(const std::string& method, float delay, float repeatRate);
    /// Cancels every invocation of this behaviour, or those of one method.
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& method) const;

    /// The methods this behaviour answers by name, declared once per type.
    const MessageTable& messages() const;

protected:
    Behaviour() = default;

    /// Declares the methods answered by name: `t.On("Tick", &Energy::Tick);`.
    /// Call the base class's version first.
    virtual void DeclareMessages(MessageTable& /*table*/) const {}

    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnApplicationQuit() {}

    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

    // Pointer over this object's collider, through the main camera.
    virtual void OnMouseEnter() {}
    virtual void OnMouseOver() {}
    virtual void OnMouseExit() {}
    virtual void OnMouseDown() {}
    virtual void OnMouseUp() {}
    virtual void OnMouseUpAsButton() {}

    /// The animator's inverse-kinematics pass, per animator layer.
    virtual void OnAnimatorIK(int /*layerIndex*/) {}

private:
    friend class Runtime;
    friend class EngineCallbacks;
    bool started_ = false;
    size_t slot_ = 0;  // index in the runtime's behaviour list
};

/// Entry points other engine areas use to deliver callbacks (physics, pointer,
/// animation) without being friends of every game class.
class EngineCallbacks {
public:
    static void TriggerEnter(Behaviour& b, Collider* other);
    static void TriggerStay(Behaviour& b, Collider* other);
    static void TriggerExit(Behaviour& b, Collider* other);
    static void CollisionEnter(Behaviour& b, const Collision& c);
    static void CollisionStay(Behaviour& b, const Collision& c);
    static void CollisionExit(Behaviour& b, const Collision& c);
    static void MouseEnter(Behaviour& b);
    static void MouseOver(Behaviour& b);
    static void MouseExit(Behaviour& b);
    static void MouseDown(Behaviour& b);
    static void MouseUp(Behaviour& b);
    static void MouseUpAsButton(Behaviour& b);
    static void AnimatorIK(Behaviour& b, int layer);
};

}  // namespace engine
