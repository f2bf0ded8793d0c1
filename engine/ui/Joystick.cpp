/*
 * Turns one pointer's drag into a stick value of length 1 at most. OnPointerDown claims the
 * pointer and may move the base under it, OnDrag computes the value from the distance to the
 * base's centre, and Release gives the pointer up and zeroes the stick. SetInput takes each
 * result, moves the handle and, with feedInput on, writes the two virtual axes.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

static const bool joystickEnums =
    ReflectEnum<Joystick::JoystickType>("JoystickType",
                                        {{"Fixed", Joystick::JoystickType::Fixed},
                                         {"Floating", Joystick::JoystickType::Floating},
                                         {"Dynamic", Joystick::JoystickType::Dynamic}}) &&
    ReflectEnum<Joystick::AxisOptions>("AxisOptions",
                                       {{"Both", Joystick::AxisOptions::Both},
                                        {"Horizontal", Joystick::AxisOptions::Horizontal},
                                        {"Vertical", Joystick::AxisOptions::Vertical}});
ROLVEX_REFLECT(Joystick, Behaviour, background, handle, joystickType, axisOptions, handleRange,
               deadZone, snapX, snapY, feedInput, horizontalAxis, verticalAxis);

namespace {

// Midpoint of two opposite corners, so the result does not depend on the pivot.
Vector2 CentreOf(RectTransform& rt) {
    const auto c = rt.GetWorldCorners();
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}

float Snap(float v) {
    return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f;
}

}  // namespace

void Joystick::Awake() {
    UISystem::EnsureRectTransform(gameObject());
    UISystem::Install();
}

RectTransform* Joystick::baseRect() const {
    if (RectTransform* b = background.get()) return b;
    return dynamic_cast<RectTransform*>(transform());
}

void Joystick::OnPointerDown(PointerEventData& eventData) {
    // While one pointer holds the stick, others are ignored.
    if (pointerId_ != kNone) return;
    RectTransform* base = baseRect();
    if (!base) return;
    pointerId_ = eventData.pointerId;
    if (joystickType != JoystickType::Fixed && base != transform()) {
        // Saved once, before the first move, so later presses cannot record a displaced position
        // as home.
        if (!homeKnown_) {
            home_ = base->anchoredPosition();
            homeKnown_ = true;
        }
        const Vector3 p = base->position();
        base->SetPosition({eventData.position.x, eventData.position.y, p.z});
    }
    // Lets the press itself set the value, without waiting for movement.
    OnDrag(eventData);
}

void Joystick::OnDrag(PointerEventData& eventData) {
    if (eventData.pointerId != pointerId_) return;
    RectTransform* base = baseRect();
    // A zero range would divide by zero below; written this way, the test rejects NaN as well.
    if (!base || !(handleRange > 0)) return;
    // Canvas units to screen pixels, so the range means the same at every canvas scale.
    const float scale = base->lossyScale().x != 0 ? base->lossyScale().x : 1.0f;
    const float radius = handleRange * scale;
    Vector2 offset = eventData.position - CentreOf(*base);
    if (axisOptions == AxisOptions::Horizontal) offset.y = 0;
    if (axisOptions == AxisOptions::Vertical) offset.x = 0;
    Vector2 v = offset / radius;
    const float m = v.magnitude();
    if (m > 1) {
        // The base trails a pointer that leaves the circle: radius 100 and offset 130 move it 30
        // towards the pointer.
        if (joystickType == JoystickType::Dynamic && base != transform()) {
            const Vector3 p = base->position();
            const Vector2 follow = offset.normalized() * (offset.magnitude() - radius);
            base->SetPosition({p.x + follow.x, p.y + follow.y, p.z});
        }
        v = v / m;
    }
    // Must precede snapping, which would turn a slight tremor into a full 1.
    if (v.magnitude() < deadZone) v = Vector2::zero;
    if (snapX) v.x = Snap(v.x);
    if (snapY) v.y = Snap(v.y);
    // Snapping both axes can give (1, 1), of length 1.41; this brings it to about (0.71, 0.71).
    if (snapX || snapY) v = Vector2::ClampMagnitude(v, 1);
    SetInput(v);
}

void Joystick::OnPointerUp(PointerEventData& eventData) {
    if (eventData.pointerId != pointerId_) return;
    Release();
}

void Joystick::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

void Joystick::OnDisable() {
    Release();
}

// Also runs on disable with no pointer held; then the base stays where it is, but the input is
// still zeroed.
void Joystick::Release() {
    const bool held = pointerId_ != kNone;
    pointerId_ = kNone;
    if (held && homeKnown_ && joystickType != JoystickType::Fixed) {
        if (RectTransform* base = baseRect(); base && base != transform()) {
            base->SetAnchoredPosition(home_);
        }
    }
    SetInput(Vector2::zero);
}

void Joystick::SetInput(Vector2 value) {
    const bool changed = value.x != input_.x || value.y != input_.y;
    input_ = value;
    if (RectTransform* h = handle.get()) h->SetAnchoredPosition(value * handleRange);
    // Zero is written even when unchanged; other values only when they differ from the last.
    if (feedInput && (changed || value == Vector2::zero)) {
        Input::SetVirtualAxis(horizontalAxis, value.x);
        Input::SetVirtualAxis(verticalAxis, value.y);
    }
}

}  // namespace engine
