/*
 * Turns the mouse position and primary button into callbacks on the object under the pointer.
 * Process finds the hit, handles press and release first, then compares the hit with the last
 * frame's object for exit, enter and over. The hovered and pressed objects are kept between frames
 * as handles, which read as null once the object is destroyed.
 */
#include "engine/ui/WorldPointer.h"

#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/UIRaycast.h"

namespace engine {

namespace {

struct State {
    Ref<GameObject> current;
    Ref<GameObject> pressed;
};

State& S() {
    static State s;
    return s;
}

template <class F>
void Send(GameObject* go, F&& deliver) {
    if (!go || !go->activeInHierarchy()) return;
    // The receivers are held as handles, and each is checked just before its call, because an
    // earlier handler may destroy or disable a later one.
    std::vector<Ref<Behaviour>> receivers;
    for (Behaviour* b : go->GetComponents<Behaviour>())
        receivers.emplace_back(b);
    for (const auto& r : receivers) {
        if (Behaviour* b = r.get(); b && b->isActiveAndEnabled()) deliver(*b);
    }
}

GameObject* HitUnderMouse() {
    Camera* cam = Camera::main();
    if (!cam || !Input::mousePresent()) return nullptr;
    const Vector3 mouse = Input::mousePosition();
    const Vector2 screen(mouse.x, mouse.y);
    // The interface is asked before the physics ray, so an element in front hides the world behind
    // it.
    if (UIRaycast::RaycastTop(screen).isValid()) return nullptr;
    if (!cam->pixelRect().Contains(screen)) return nullptr;
    const Ray ray = cam->ScreenPointToRay(mouse);
    RaycastHit hit;
    const int mask = static_cast<int>(cam->cullingMask) & LayerMask::kDefaultRaycastLayers;
    // The distance from near to far plane: 0.5 and 100 give 99.5.
    const float reach = cam->farClipPlane - cam->nearClipPlane;
    if (!Physics::Raycast(ray, hit, reach, mask)) return nullptr;
    Collider* c = hit.collider.get();
    return c ? c->gameObject() : nullptr;
}

}  // namespace

void WorldPointer::Process() {
    State& s = S();
    GameObject* hit = HitUnderMouse();
    Ref<GameObject> hitRef(hit);

    if (Input::GetMouseButtonDown(0)) {
        if (hit) {
            s.pressed = hitRef;
            Send(hit, [](Behaviour& b) { EngineCallbacks::MouseDown(b); });
        }
    } else if (!Input::GetMouseButton(0)) {
        if (GameObject* pressed = s.pressed.get()) {
            // Cleared before the callbacks, so one press leads to one release.
            s.pressed.Reset();
            if (pressed == hitRef.get()) {
                Send(pressed, [](Behaviour& b) { EngineCallbacks::MouseUpAsButton(b); });
            }
            Send(pressed, [](Behaviour& b) { EngineCallbacks::MouseUp(b); });
        }
    }

    // Handlers above may have destroyed what was hit; the handle says so.
    hit = hitRef.get();
    // Both null also lands here, and Send ignores null.
    if (hit == s.current.get()) {
        Send(hit, [](Behaviour& b) { EngineCallbacks::MouseOver(b); });
    } else {
        if (GameObject* old = s.current.get()) {
            Send(old, [](Behaviour& b) { EngineCallbacks::MouseExit(b); });
        }
        if (hit) {
            Send(hit, [](Behaviour& b) { EngineCallbacks::MouseEnter(b); });
            Send(hit, [](Behaviour& b) { EngineCallbacks::MouseOver(b); });
        }
    }
    // Stored last, so hovered() still gives the previous object while the handlers run.
    s.current = hitRef;
}

GameObject* WorldPointer::hovered() {
    return S().current.get();
}

void WorldPointer::Reset() {
    // Replaces the whole state, so no exit or release is sent for the forgotten objects.
    S() = State{};
}

namespace {
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("WorldPointer", [] { WorldPointer::Reset(); });
}  // namespace

}  // namespace engine
