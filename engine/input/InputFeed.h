#pragma once

#include <string_view>

#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"

namespace engine {

/// Where the front end (window events) and the headless script put input. Everything fed
/// between two frames shows in Input from the next frame on; a press and a release fed
/// between the same two frames still give one frame of "down" and "up". Main thread only.
/// Inconsistent events (moving a finger that is not down, a finger id that is already down)
/// are reported as warnings and ignored.
class InputFeed {
public:
    /// Makes the named axis read `value` (GetAxis and GetAxisRaw alike), winning over the
    /// joystick and the keys until ClearAxis. Any name is accepted. Takes effect at once.
    static void SetAxis(std::string_view name, float value);
    static void ClearAxis(std::string_view name);

    /// Pressing a held key or releasing a free one changes nothing.
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    /// Releases every key and mouse button and ends every touch.
    static void ReleaseAll();

    /// Screen pixels, origin bottom-left.
    static void SetMousePosition(Vector2 position);
    /// Pointer motion in pixels that does not move the pointer (a locked cursor).
    static void AddMouseMotion(Vector2 pixels);
    /// button 0..6.
    static void PressMouseButton(int button);
    static void ReleaseMouseButton(int button);
    /// Notches; adds up until the next frame.
    static void ScrollMouse(Vector2 notches);

    /// position in screen pixels, origin bottom-left.
    static void BeginTouch(int fingerId, Vector2 position);
    static void MoveTouch(int fingerId, Vector2 position);
    static void EndTouch(int fingerId);
    /// The system took the finger away (a call, a gesture); phase Canceled instead of Ended.
    static void CancelTouch(int fingerId);

    static void SetMousePresent(bool present);
    static void SetTouchSupported(bool supported);
    static void SetSimulateMouseWithTouches(bool simulate);
};

}  // namespace engine
