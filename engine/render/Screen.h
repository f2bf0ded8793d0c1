#pragma once

#include <vector>

namespace engine {

enum class FullScreenMode { ExclusiveFullScreen, FullScreenWindow, MaximizedWindow, Windowed };

enum class ScreenOrientation {
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation,
};

/// Values for Screen::SetSleepTimeout other than a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

/// One display mode.
struct Resolution {
    int width = 0;
    int height = 0;
    /// Hertz.
    int refreshRate = 60;

    friend bool operator==(const Resolution&, const Resolution&) = default;
};

/// The screen or window the game draws into. Headless runs see a 1280x720 window at
/// 96 dpi with a short list of supported modes; a window front end overwrites these
/// through the Set* calls.
class Screen {
public:
    /// Pixels.
    static int width() { return state().width; }
    static int height() { return state().height; }
    /// Dots per inch; 0 when unknown.
    static float dpi() { return state().dpi; }
    static void SetDpi(float value) { state().dpi = value; }

    /// Supported full-screen modes, smallest first.
    static const std::vector<Resolution>& resolutions() { return state().resolutions; }
    /// What the front end reports; a front end calls this once at start-up.
    static void SetSupportedResolutions(std::vector<Resolution> list);
    /// The display's own mode (the desktop's when windowed).
    static Resolution currentResolution() { return state().current; }

    /// Switches the drawing size and mode. Sizes below 1 pixel are refused (logged).
    static void SetResolution(int width, int height, FullScreenMode mode, int refreshRate = 0);
    static void SetResolution(int width, int height, bool fullScreen, int refreshRate = 0);

    static bool fullScreen() { return state().mode != FullScreenMode::Windowed; }
    /// True picks the full-screen-window mode, false windowed.
    static void SetFullScreen(bool value);
    static FullScreenMode fullScreenMode() { return state().mode; }
    static void SetFullScreenMode(FullScreenMode mode) { state().mode = mode; }

    static ScreenOrientation orientation() { return state().orientation; }
    static void SetOrientation(ScreenOrientation value) { state().orientation = value; }

    /// Seconds of no input before the display dims, or a SleepTimeout value.
    static int sleepTimeout() { return state().sleepTimeout; }
    static void SetSleepTimeout(int value) { state().sleepTimeout = value; }

    /// Back to the headless start-up values (tests).
    static void Reset() { state() = State{}; }

private:
    struct State {
        int width = 1280;
        int height = 720;
        float dpi = 96;
        std::vector<Resolution> resolutions{{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}};
        Resolution current{1920, 1080, 60};
        FullScreenMode mode = FullScreenMode::Windowed;
        ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
        int sleepTimeout = SleepTimeout::SystemSetting;
    };
    static State& state();
};

}  // namespace engine
