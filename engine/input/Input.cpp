/*
 * Turns input events fed between frames into one steady picture per frame, and answers the game's
 * queries from it. InputState is a single shared object: its fed fields collect raw events, and
 * Latch, hooked into the runtime's input phase, converts them into held keys, press and release
 * edges, touches, pointer values and smoothed axes. Key, touch and pointer queries see only
 * latched values, so they agree within a frame. Axis overrides and virtual axes skip the latch and
 * count at once. The hook has to be installed before any of this moves, which is why most queries
 * call Install first.
 */
#include "engine/input/Input.h"

#include <cassert>
#include <optional>

#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/input/InputState.h"
#include "engine/math/Math.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

// Key axes ease in and out at this many units per second, like a thumb on a stick would.
constexpr float kAxisSensitivity = 3.0f;
// At 3 units per second a released axis needs a third of a second to fall from 1 to 0; a frame of
// 0.1 s takes off 0.3.
constexpr float kAxisGravity = 3.0f;
// Pointer motion and scroll notches are scaled down so a typical flick reads about 1.
constexpr float kMouseAxisScale = 0.1f;
// Taps closer than this in time and space count up tapCount.
constexpr double kMultiTapSeconds = 0.5;
constexpr float kMultiTapPixels = 40.0f;

// Each side has room for two keys, and KeyCode::None fills a slot that is not used.
struct KeyAxis {
    std::string_view name;
    std::array<KeyCode, 2> negative;
    std::array<KeyCode, 2> positive;
};
constexpr std::array<KeyAxis, 3> kKeyAxes = {{
    {"Horizontal", {KeyCode::A, KeyCode::LeftArrow}, {KeyCode::D, KeyCode::RightArrow}},
    {"Vertical", {KeyCode::S, KeyCode::DownArrow}, {KeyCode::W, KeyCode::UpArrow}},
    {"Horizontal2", {KeyCode::Q, KeyCode::None}, {KeyCode::E, KeyCode::None}},
}};

struct Button {
    std::string_view name;
    std::array<KeyCode, 2> keys;
};
constexpr std::array<Button, 6> kButtons = {{
    {"Jump", {KeyCode::Space, KeyCode::None}},
    {"Fire1", {KeyCode::Mouse0, KeyCode::None}},
    {"Fire2", {KeyCode::Mouse1, KeyCode::None}},
    {"Fire3", {KeyCode::Mouse2, KeyCode::None}},
    {"Submit", {KeyCode::Return, KeyCode::KeypadEnter}},
    {"Cancel", {KeyCode::Escape, KeyCode::None}},
}};

constexpr size_t Index(KeyCode key) {
    return static_cast<size_t>(key);
}

bool AnyOf(const std::array<bool, InputState::kKeys>& flags, const std::array<KeyCode, 2>& keys) {
    for (KeyCode k : keys) {
        // None has to be skipped, or its own flag would be read as if it were a bound key.
        if (k != KeyCode::None && flags[Index(k)]) return true;
    }
    return false;
}

// Opposite sides cancel out: D with A gives 1 - 1 = 0. Two keys on the same side do not add up, so
// D with RightArrow still gives 1.
float RawKeyAxis(const InputState& s, const KeyAxis& axis) {
    return (AnyOf(s.held, axis.positive) ? 1.0f : 0.0f) -
           (AnyOf(s.held, axis.negative) ? 1.0f : 0.0f);
}

const KeyAxis* FindKeyAxis(std::string_view name) {
    for (const KeyAxis& a : kKeyAxes) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

const Button* FindButton(std::string_view name) {
    for (const Button& b : kButtons) {
        if (b.name == name) return &b;
    }
    return nullptr;
}

// Reports a name once, since games poll every frame. Axes and buttons share the set, so a name
// already reported as an axis is not reported again as a button. Reset empties it.
void ReportUnknown(InputState& s, std::string_view kind, std::string_view name) {
    if (s.reportedUnknown.contains(name)) return;
    s.reportedUnknown.emplace(name);
    Debug::LogErrorFormat("Input {} \"{}\" is not set up", kind, name);
}

/// Axis value, or nothing when no source knows the name.
std::optional<float> ReadAxis(std::string_view name, bool raw) {
    Input::Install();
    InputState& s = InputState::Get();
    // The order of sources decides the result. An override wins even at 0, while a virtual axis
    // wins only when it is not 0, so an idle on-screen stick does not block the keys.
    if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
    auto virt = s.virtualAxes.find(name);
    if (virt != s.virtualAxes.end() && virt->second != 0.0f) return virt->second;
    if (const KeyAxis* axis = FindKeyAxis(name)) {
        if (raw) return RawKeyAxis(s, *axis);
        // There is no entry before the first Latch, and the axis then reads 0.
        auto it = s.smoothed.find(name);
        return it == s.smoothed.end() ? 0.0f : it->second;
    }
    if (name == "Mouse X") return s.mouseDelta.x * kMouseAxisScale;
    if (name == "Mouse Y") return s.mouseDelta.y * kMouseAxisScale;
    if (name == "Mouse ScrollWheel") return s.scroll.y * kMouseAxisScale;
    // A virtual axis resting at 0 with no other source behind it is still a known name, so it
    // returns 0 rather than being reported.
    if (virt != s.virtualAxes.end()) return virt->second;
    return std::nullopt;
}

float Axis(std::string_view name, bool raw) {
    if (auto v = ReadAxis(name, raw)) return *v;
    ReportUnknown(InputState::Get(), "axis", name);
    return 0.0f;
}

bool ButtonState(std::string_view name, const std::array<bool, InputState::kKeys>& flags) {
    Input::Install();
    InputState& s = InputState::Get();
    if (const Button* b = FindButton(name)) return AnyOf(flags, b->keys);
    ReportUnknown(s, "button", name);
    return false;
}

}  // namespace

InputState& InputState::Get() {
    static InputState state;
    return state;
}

// std::less<> allows lookup by string_view, so a string is built only when the name is new.
void InputState::SetNamed(std::map<std::string, float, std::less<>>& axes, std::string_view name,
                          float value) {
    if (auto it = axes.find(name); it != axes.end()) {
        it->second = value;
    } else {
        axes.emplace(std::string(name), value);
    }
}

void InputState::ClearNamed(std::map<std::string, float, std::less<>>& axes,
                            std::string_view name) {
    if (auto it = axes.find(name); it != axes.end()) axes.erase(it);
}

// A finger whose end has been fed may stay in the list until that end is shown. Skipping it lets a
// new contact reuse the same id without being mistaken for the old one.
InputState::Finger* InputState::LiveFinger(int fingerId) {
    for (Finger& f : fingers) {
        if (f.fingerId == fingerId && f.end == TouchEnd::None) return &f;
    }
    return nullptr;
}

// The order of steps matters: fingers come first because they can press the simulated mouse
// button, then keys, then axes, which read the fresh held flags.
void InputState::Latch() {
    // Fingers whose end was shown last frame are gone now.
    std::erase_if(fingers, [](const Finger& f) {
        // Tests the phase already shown and not the fed end, so a finger gets its Ended or
        // Canceled frame before it is dropped.
        return f.shown &&
               (f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled);
    });
    touches.clear();
    bool fingerDown = false;
    for (Finger& f : fingers) {
        Touch& t = f.touch;
        if (!f.shown) {
            // A finger that came and went between two frames still gets its Began frame;
            // its end shows in the next one.
            f.shown = true;
            t = {f.fingerId, f.fedPosition, Vector2::zero, TouchPhase::Began, 1};
            const double now = Time::realtimeSinceStartup;
            // Each new contact is compared with the one before it. A second touch 0.3 s later and
            // 25 pixels away gets tapCount 2, and a third just as close to the second gets 3; a
            // longer gap or distance starts again at 1.
            if (now - lastTapTime <= kMultiTapSeconds &&
                Vector2::Distance(f.fedPosition, lastTapPosition) <= kMultiTapPixels) {
                t.tapCount = lastTapCount + 1;
            }
            lastTapTime = now;
            lastTapPosition = f.fedPosition;
            lastTapCount = t.tapCount;
        } else {
            // Must come before the position is overwritten, or the delta would be zero every time.
            t.deltaPosition = f.fedPosition - t.position;
            t.position = f.fedPosition;
            if (f.end == TouchEnd::Ended) {
                t.phase = TouchPhase::Ended;
            } else if (f.end == TouchEnd::Canceled) {
                t.phase = TouchPhase::Canceled;
            } else {
                // Exact comparison: any fed motion at all counts as moving.
                const bool moved = t.deltaPosition.x != 0.0f || t.deltaPosition.y != 0.0f;
                t.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
            }
        }
        // A finger in its Began frame counts as down even if its end has already been fed, so a
        // very quick tap still presses the simulated button.
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) fingerDown = true;
        touches.push_back(t);
    }

    // Includes last frame's simulated mouse press, so touches produce down and up edges for Mouse0
    // as well.
    const std::array<bool, kKeys> previous = held;
    held = fedHeld;
    const size_t mouse0 = Index(KeyCode::Mouse0);
    // Written to held and not to fedHeld, so the press disappears by itself once no finger is
    // down.
    if (simulateMouse && fingerDown) held[mouse0] = true;
    for (size_t i = 0; i < held.size(); ++i) {
        // A press and release fed between the same two frames still shows both edges.
        down[i] = fedPressed[i] || (held[i] && !previous[i]);
        up[i] = fedReleased[i] || (!held[i] && previous[i]);
    }
    fedPressed.fill(false);
    fedReleased.fill(false);

    // The first touch steers the pointer, also in the frame that shows its end, and takes
    // precedence over fed mouse movement.
    if (simulateMouse && !touches.empty()) {
        mousePosition = {touches.front().position.x, touches.front().position.y, 0.0f};
    } else if (fedMouseMoved) {
        mousePosition = {fedMouse.x, fedMouse.y, 0.0f};
    }
    mouseDelta = fedMotion;
    fedMotion = Vector2::zero;
    fedMouseMoved = false;
    scroll = fedScroll;
    fedScroll = Vector2::zero;

    // Unscaled time keeps the axes easing at the same rate when game time is slowed or paused.
    const float dt = Time::unscaledDeltaTime;
    for (const KeyAxis& axis : kKeyAxes) {
        float& value = smoothed[std::string(axis.name)];
        const float target = RawKeyAxis(*this, axis);
        if (target == 0.0f) {
            value = Math::MoveTowards(value, 0.0f, kAxisGravity * dt);
        } else {
            // Reversing direction starts from 0 instead of easing back through the old side: at
            // -0.8 with target 1 and a 0.1 s frame, the value becomes 0 and then 0.3.
            if (value != 0.0f && Math::Sign(value) != Math::Sign(target)) value = 0.0f;
            value = Math::MoveTowards(value, target, kAxisSensitivity * dt);
        }
    }
}

// The static initialiser runs once, so repeated calls add no second hook and Latch does not run
// twice in a frame.
void Input::Install() {
    static const int hook =
        Runtime::Get().AddHook(FramePhase::Input, [] { InputState::Get().Latch(); });
    (void)hook;
}

void Input::Reset() {
    Install();
    // Replaces everything at once, including held keys, fingers, overrides, virtual axes and the
    // reported names. The frame hook stays registered.
    InputState::Get() = InputState{};
    Cursor::lockState = CursorLockMode::None;
    Cursor::visible = true;
}

float Input::GetAxis(std::string_view name) {
    return Axis(name, false);
}
float Input::GetAxisRaw(std::string_view name) {
    return Axis(name, true);
}

bool Input::GetButton(std::string_view name) {
    return ButtonState(name, InputState::Get().held);
}
bool Input::GetButtonDown(std::string_view name) {
    return ButtonState(name, InputState::Get().down);
}
bool Input::GetButtonUp(std::string_view name) {
    return ButtonState(name, InputState::Get().up);
}

bool Input::GetKey(KeyCode key) {
    Install();
    // IsKey has to come first, because the key value is used directly as an array index.
    return InputState::IsKey(key) && InputState::Get().held[Index(key)];
}
bool Input::GetKeyDown(KeyCode key) {
    Install();
    return InputState::IsKey(key) && InputState::Get().down[Index(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    Install();
    return InputState::IsKey(key) && InputState::Get().up[Index(key)];
}

bool Input::GetMouseButton(int button) {
    assert(button >= 0 && button < kMouseButtonCount);
    return GetKey(InputState::MouseKey(button));
}
bool Input::GetMouseButtonDown(int button) {
    assert(button >= 0 && button < kMouseButtonCount);
    return GetKeyDown(InputState::MouseKey(button));
}
bool Input::GetMouseButtonUp(int button) {
    assert(button >= 0 && button < kMouseButtonCount);
    return GetKeyUp(InputState::MouseKey(button));
}

Vector3 Input::mousePosition() {
    Install();
    return InputState::Get().mousePosition;
}
Vector2 Input::mouseScrollDelta() {
    Install();
    return InputState::Get().scroll;
}
bool Input::mousePresent() {
    return InputState::Get().mousePresent;
}
bool Input::touchSupported() {
    return InputState::Get().touchSupported;
}
bool Input::simulateMouseWithTouches() {
    return InputState::Get().simulateMouse;
}

int Input::touchCount() {
    Install();
    return static_cast<int>(InputState::Get().touches.size());
}
Touch Input::GetTouch(int index) {
    Install();
    const auto& list = InputState::Get().touches;
    const bool inside = index >= 0 && index < static_cast<int>(list.size());
    assert(inside && "touch index out of range");
    // With asserts compiled out, an index out of range yields a default Touch instead of reading
    // past the list.
    return inside ? list[static_cast<size_t>(index)] : Touch{};
}
// The reference is to the live list, which Latch clears and refills each frame; copy it to keep
// touches for longer.
const std::vector<Touch>& Input::touches() {
    Install();
    return InputState::Get().touches;
}

bool Input::anyKey() {
    Install();
    // Mouse buttons are key codes too, so a click, or a touch simulating one, also counts.
    for (bool h : InputState::Get().held) {
        if (h) return true;
    }
    return false;
}
bool Input::anyKeyDown() {
    Install();
    for (bool d : InputState::Get().down) {
        if (d) return true;
    }
    return false;
}

// Knows only the built-in axes. A name that exists solely through SetVirtualAxis gives false here,
// although GetAxis can read it.
bool Input::IsAxisName(std::string_view name) {
    return FindKeyAxis(name) || name == "Mouse X" || name == "Mouse Y" ||
           name == "Mouse ScrollWheel";
}

// The value takes effect at once, without waiting for Latch, and lasts until it is cleared or
// Reset runs.
void Input::SetVirtualAxis(std::string_view name, float value) {
    Install();
    InputState::SetNamed(InputState::Get().virtualAxes, name, value);
}
// Clearing a name that was never set does nothing. Once cleared, an axis with no other source
// counts as unknown again.
void Input::ClearVirtualAxis(std::string_view name) {
    InputState::ClearNamed(InputState::Get().virtualAxes, name);
}

namespace {
// Registers during static initialisation; the constant exists only so that the call has somewhere
// to run.
[[maybe_unused]] const bool resetHook = Runtime::AddResetHook("Input", [] { Input::Reset(); });
}  // namespace

}  // namespace engine
