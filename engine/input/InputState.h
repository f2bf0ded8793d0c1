#pragma once

// Shared between Input (the reading side) and InputFeed (the writing side); not for game code.

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

struct InputState {
    static constexpr int kKeys = static_cast<int>(KeyCode::Count);
    enum class TouchEnd { None, Ended, Canceled };

    /// A finger from its BeginTouch until its Ended/Canceled frame has been shown.
    struct Finger {
        int fingerId = 0;
        Vector2 fedPosition;
        TouchEnd end = TouchEnd::None;
        bool shown = false;  // has had its Began frame
        Touch touch;
    };

    // ---- fed since the last frame ----
    std::array<bool, kKeys> fedHeld{};
    std::array<bool, kKeys> fedPressed{};
    std::array<bool, kKeys> fedReleased{};
    Vector2 fedMouse;
    bool fedMouseMoved = false;
    bool mouseKnown = false;  // the first position fed is a placement, not a motion
    Vector2 fedMotion;
    Vector2 fedScroll;
    std::vector<Finger> fingers;  // touch-down order

    // ---- this frame ----
    std::array<bool, kKeys> held{};
    std::array<bool, kKeys> down{};
    std::array<bool, kKeys> up{};
    Vector3 mousePosition;
    Vector2 mouseDelta;  // fed pointer motion of this frame, pixels
    Vector2 scroll;
    std::vector<Touch> touches;
    std::map<std::string, float, std::less<>> smoothed;

    // ---- lasting ----
    std::map<std::string, float, std::less<>> overrides;
    std::map<std::string, float, std::less<>> virtualAxes;
    std::set<std::string, std::less<>> reportedUnknown;
    bool mousePresent = true;
    bool touchSupported = false;
    bool simulateMouse = true;
    Vector2 lastTapPosition;
    double lastTapTime = -1e9;
    int lastTapCount = 0;

    /// A real key (not None, not past the table).
    static constexpr bool IsKey(KeyCode key) {
        const int i = static_cast<int>(key);
        return i > 0 && i < kKeys;
    }
    /// button 0..kMouseButtonCount-1.
    static constexpr KeyCode MouseKey(int button) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
    }
    /// Sets or adds a named axis value.
    static void SetNamed(std::map<std::string, float, std::less<>>& axes, std::string_view name,
                         float value);
    static void ClearNamed(std::map<std::string, float, std::less<>>& axes, std::string_view name);

    static InputState& Get();
    /// Turns what was fed into this frame's state; the Runtime's input phase calls it.
    void Latch();
    Finger* LiveFinger(int fingerId);
};

}  // namespace engine
