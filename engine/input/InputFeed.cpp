/*
 * Records key, mouse, touch and axis events in the shared InputState, from which Latch builds what
 * Input reports for a frame. Keys, motion, scroll and fingers wait in the fed fields for that
 * step, while axis overrides and device flags are written straight to lasting fields. Mouse
 * buttons are stored as keys, so they follow the key path. Key codes, buttons and finger ids that
 * don't fit are logged and change nothing.
 */
#include "engine/input/InputFeed.h"

#include "engine/base/Debug.h"
#include "engine/input/InputState.h"

namespace engine {
namespace {

InputState& State() {
    Input::Install();
    return InputState::Get();
}

bool CheckKey(KeyCode key) {
    if (InputState::IsKey(key)) return true;
    Debug::LogWarningFormat("Input: key code {} cannot be pressed or released",
                            static_cast<int>(key));
    return false;
}

bool CheckButton(int button) {
    if (button >= 0 && button < kMouseButtonCount) return true;
    Debug::LogWarningFormat("Input: there is no mouse button {}", button);
    return false;
}

/// The finger, or null (logged) when it is not down.
InputState::Finger* FingerDown(int fingerId) {
    InputState::Finger* f = State().LiveFinger(fingerId);
    if (!f) Debug::LogWarningFormat("Input: finger {} is not touching the screen", fingerId);
    return f;
}

// Only marks the finger. It stays in the list so that its last phase can still be shown.
void EndFinger(int fingerId, InputState::TouchEnd end) {
    if (InputState::Finger* f = FingerDown(fingerId)) f->end = end;
}

}  // namespace

void InputFeed::SetAxis(std::string_view name, float value) {
    InputState::SetNamed(State().overrides, name, value);
}

void InputFeed::ClearAxis(std::string_view name) {
    InputState::ClearNamed(State().overrides, name);
}

void InputFeed::PressKey(KeyCode key) {
    if (!CheckKey(key)) return;
    InputState& s = State();
    const size_t i = static_cast<size_t>(key);
    // Repeats stop here, so they set no new edge. A press and release before one frame leave
    // fedHeld false but fedPressed and fedReleased both true.
    if (s.fedHeld[i]) return;
    s.fedHeld[i] = true;
    s.fedPressed[i] = true;
}

void InputFeed::ReleaseKey(KeyCode key) {
    if (!CheckKey(key)) return;
    InputState& s = State();
    const size_t i = static_cast<size_t>(key);
    if (!s.fedHeld[i]) return;
    s.fedHeld[i] = false;
    s.fedReleased[i] = true;
}

void InputFeed::ReleaseAll() {
    InputState& s = State();
    // Index 0 is None, which CheckKey would reject with a warning. The range includes the mouse
    // buttons.
    for (int i = 1; i < InputState::kKeys; ++i)
        ReleaseKey(static_cast<KeyCode>(i));
    for (InputState::Finger& f : s.fingers) {
        // A finger already marked Canceled keeps that end.
        if (f.end == InputState::TouchEnd::None) f.end = InputState::TouchEnd::Ended;
    }
}

void InputFeed::SetMousePosition(Vector2 position) {
    InputState& s = State();
    // Must run before fedMouse is overwritten: going from (100, 100) to (120, 90) adds (20, -10).
    if (s.mouseKnown) s.fedMotion += position - s.fedMouse;
    s.mouseKnown = true;
    s.fedMouse = position;
    s.fedMouseMoved = true;
}

void InputFeed::AddMouseMotion(Vector2 pixels) {
    State().fedMotion += pixels;
}

void InputFeed::PressMouseButton(int button) {
    // MouseKey merely adds to Mouse0, so an unchecked -1 would release or press LeftCommand.
    if (CheckButton(button)) PressKey(InputState::MouseKey(button));
}

void InputFeed::ReleaseMouseButton(int button) {
    if (CheckButton(button)) ReleaseKey(InputState::MouseKey(button));
}

void InputFeed::ScrollMouse(Vector2 notches) {
    State().fedScroll += notches;
}

void InputFeed::BeginTouch(int fingerId, Vector2 position) {
    InputState& s = State();
    if (s.LiveFinger(fingerId)) {
        Debug::LogWarningFormat("Input: finger {} is already touching the screen", fingerId);
        return;
    }
    InputState::Finger f;
    f.fingerId = fingerId;
    f.fedPosition = position;
    // Appending keeps touch-down order but may reallocate, so don't hold Finger pointers across
    // this call.
    s.fingers.push_back(f);
}

void InputFeed::MoveTouch(int fingerId, Vector2 position) {
    if (InputState::Finger* f = FingerDown(fingerId)) f->fedPosition = position;
}

void InputFeed::EndTouch(int fingerId) {
    EndFinger(fingerId, InputState::TouchEnd::Ended);
}

void InputFeed::CancelTouch(int fingerId) {
    EndFinger(fingerId, InputState::TouchEnd::Canceled);
}

void InputFeed::SetMousePresent(bool present) {
    State().mousePresent = present;
}

void InputFeed::SetTouchSupported(bool supported) {
    State().touchSupported = supported;
}

void InputFeed::SetSimulateMouseWithTouches(bool simulate) {
    State().simulateMouse = simulate;
}

}  // namespace engine
