/*
 * Drives the field of view of the main camera and its child cameras from the held bow and the
 * mouse buttons. Awake collects the cameras and the unzoomed angle; each Update then times the
 * press, moves the current angle towards the zoomed or the unzoomed one and writes it to every
 * camera.
 */
#include "player/Zoom.h"

#include "core/WeaponItem.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerEquipment.h"

using namespace engine;

ROLVEX_REFLECT(Zoom, Behaviour, leftHandequipment, rightHandequipment, bowEquipment, waitTime,
               zoomTime, returnZoomTime, weaponZoom, lerp, returnLerp, defaultFieldOfView,
               originalFieldOfView, startTime);

void Zoom::Awake() {
    cameras.clear();
    Camera* main = Camera::main();
    if (!main) return;
    cameras.emplace_back(main);
    for (Camera* c : main->gameObject()->GetComponentsInChildren<Camera>(true))
        if (c != main) cameras.emplace_back(c);
    defaultFieldOfView = originalFieldOfView = main->fieldOfView;
}

void Zoom::AssignFieldOfView(float value) {
    for (const auto& c : cameras)
        if (c) c->fieldOfView = value;
}

const BowProjectileWeaponItem* Zoom::HeldBow() const {
    const UsableItem* held[] = {
        bowEquipment ? bowEquipment->GetLeftCurrentUsableItemOrHands() : nullptr,
        leftHandequipment ? leftHandequipment->GetLeftCurrentUsableItemOrHands() : nullptr,
        rightHandequipment ? rightHandequipment->GetCurrentUsableItemOrHands() : nullptr};
    for (const UsableItem* item : held)
        if (const auto* bow = dynamic_cast<const BowProjectileWeaponItem*>(item)) return bow;
    return nullptr;
}

void Zoom::Update() {
    const float dt = Time::deltaTime;
    startTime += dt / waitTime;
    const BowProjectileWeaponItem* bow = HeldBow();
    // These values stay after the bow is put away, so the view still widens at the pace of the
    // last bow held.
    if (bow) {
        waitTime = bow->zoomWaitTime;
        zoomTime = bow->zoomtime;
        returnZoomTime = bow->returnZoomTime;
        weaponZoom = bow->zoom;
    }
    if (Input::GetMouseButtonDown(0) || (Input::GetMouseButtonDown(1) && bow)) {
        // A new press restarts both the wait and the zoom-in progress from this frame's share.
        startTime = dt / waitTime;
        lerp = dt / zoomTime;
    }
    if ((Input::GetMouseButtonUp(0) || Input::GetMouseButtonUp(1)) && bow && bow->slowReturnZoom)
        returnLerp = dt / bow->zoomtime;

    const bool held = Input::GetMouseButton(0) || Input::GetMouseButton(1);
    if (held && bow && startTime > 1) {
        lerp += dt / bow->zoomtime;
        const float target = originalFieldOfView - bow->zoom;
        // Each step starts from the view already narrowed: with 60 unzoomed, a zoom of 20 and lerp
        // at 0.1, the target is 40 and the view goes from 60 to 58; the next step starts at 58.
        if (defaultFieldOfView >= target)
            defaultFieldOfView = Math::Lerp(defaultFieldOfView, target, lerp);
    } else {
        returnLerp += dt / returnZoomTime;
        // The goal moves along with the view, so a step is weaponZoom times returnLerp: 20 at 0.1
        // takes 40 to 42. A step past the unzoomed view is put right by the else branch on the
        // next frame.
        if (defaultFieldOfView < originalFieldOfView)
            defaultFieldOfView =
                Math::Lerp(defaultFieldOfView, defaultFieldOfView + weaponZoom, returnLerp);
        else
            defaultFieldOfView = originalFieldOfView;
    }
    AssignFieldOfView(defaultFieldOfView);
}
