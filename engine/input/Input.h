#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Cursor.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen as seen in the current frame.
struct Touch {
    int fingerId = 0;
    /// Screen pixels, origin bottom-left.
    Vector2 position;
    /// Pixels moved since the previous frame; zero in the Began frame.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    /// 1 for a single tap; counts up for quick taps close to the previous one.
    int tapCount = 1;
};

/// What the game reads of the player's input. The state is latched once per frame at the
/// start of the frame (FramePhase::Input) from what InputFeed received since the previous
/// frame, so a press fed between two frames is "down" for exactly the one frame that follows.
/// Main thread only.
///
/// Axes: "Horizontal" (A/D, arrows), "Vertical" (S/W, arrows), "Horizontal2" (Q/E),
/// "Mouse X", "Mouse Y" (pointer motion, a tenth per pixel), "Mouse ScrollWheel" (a tenth per
/// notch). Buttons: "Jump" (Space), "Fire1"/"Fire2"/"Fire3" (mouse buttons 0/1/2), "Submit"
/// (Return), "Cancel" (Escape). An unknown name is logged once and reads as 0 / false.
class Input {
public:
    /// Smoothed key axis in -1..1 (moves towards the keys at 3 units per second, snapping
    /// through 0 on reversal); overrides and virtual axes are returned as set.
    static float GetAxis(std::string_view name);
    /// -1, 0 or 1 from the keys (opposing keys cancel); overrides and virtual axes as set.
    static float GetAxisRaw(std::string_view name);

    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    /// button 0 primary, 1 secondary, 2 middle. While touches are simulated as a mouse, any
    /// finger on the screen holds button 0.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    /// Screen pixels, origin bottom-left, z = 0. Follows the first finger while touches are
    /// simulated as a mouse.
    static Vector3 mousePosition();
    /// Scroll notches this frame (y up = away from the player).
    static Vector2 mouseScrollDelta();
    static bool mousePresent();
    static bool touchSupported();
    /// When true (the default), touches also drive mouse button 0 and mousePosition.
    static bool simulateMouseWithTouches();

    static int touchCount();
    /// index 0..touchCount()-1, in the order the fingers touched down.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    /// Some key or mouse button is held this frame.
    static bool anyKey();
    /// Some key or mouse button went down this frame.
    static bool anyKeyDown();

    /// An on-screen control's value for an axis (the joystick answers "Horizontal" and
    /// "Vertical"). Takes effect at once; while it is non-zero it wins over the keys.
    static void SetVirtualAxis(std::string_view name, float value);
    static void ClearVirtualAxis(std::string_view name);
    /// One of the axis names above, which read something without a virtual axis set.
    static bool IsAxisName(std::string_view name);

    /// Registers the per-frame latch with the Runtime; every Input and InputFeed call does it
    /// lazily, so callers never need to.
    static void Install();
    /// Forgets all input (held keys, touches, overrides, virtual axes, cursor state); tests.
    static void Reset();
};

}  // namespace engine
