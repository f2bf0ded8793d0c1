#pragma once

#include <string>

#include "engine/math/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/EventSystemHandlers.h"

namespace engine {

class RectTransform;

/// The on-screen joystick: pressing and dragging inside its area deflects the handle
/// from the base's centre. The deflection is the pointer's offset divided by
/// handleRange, clamped to the unit circle, zero inside the dead zone; it is fed to
/// the input's virtual axes ("Horizontal" and "Vertical" by default) as it changes,
/// and goes back to 0 when the finger lifts or the joystick is disabled. Only the
/// pointer that pressed it moves it.
class Joystick : public Behaviour,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler,
                 public IInitializePotentialDragHandler {
public:
    /// Fixed: the base stays put. Floating: the base jumps to where the finger
    /// presses. Dynamic: it also follows a finger that goes past the range. Floating
    /// and dynamic bases go back to where they started when the finger lifts.
    enum class JoystickType { Fixed, Floating, Dynamic };
    enum class AxisOptions { Both, Horizontal, Vertical };

    /// The base; this object's own rectangle when unset.
    Ref<RectTransform> background;
    /// Moved to show the deflection (its anchored position).
    Ref<RectTransform> handle;
    JoystickType joystickType = JoystickType::Fixed;
    AxisOptions axisOptions = AxisOptions::Both;
    /// Canvas units (pixels at canvas scale 1) from the centre to full deflection; above 0.
    float handleRange = 50;
    /// Fraction of full deflection (0..1) below which the stick reads 0.
    float deadZone = 0;
    /// Each axis reads -1, 0 or 1.
    bool snapX = false;
    bool snapY = false;
    /// Feed the deflection to Input's virtual axes.
    bool feedInput = true;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    /// -1..1.
    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    /// Length at most 1.
    Vector2 Direction() const { return input_; }
    bool isHeld() const { return pointerId_ != kNone; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    /// The stick follows the finger from the first pixel, with no drag threshold.
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    static constexpr int kNone = -1000;
    RectTransform* baseRect() const;
    void SetInput(Vector2 value);
    void Release();

    Vector2 input_;
    int pointerId_ = kNone;
    Vector2 home_;
    bool homeKnown_ = false;
};

}  // namespace engine
