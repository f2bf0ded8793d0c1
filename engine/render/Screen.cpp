/*
 * Keeps one process-wide screen state that the static calls read and write, and restores its
 * defaults on a runtime reset. The bool form of SetResolution picks a mode and hands over to the
 * full form, which does the checking.
 */
#include "engine/render/Screen.h"

#include <algorithm>

#include "engine/base/Debug.h"
#include "engine/scene/Runtime.h"

namespace engine {

Screen::State& Screen::state() {
    static State s;
    return s;
}

void Screen::SetSupportedResolutions(std::vector<Resolution> list) {
    state().resolutions = std::move(list);
}

void Screen::SetResolution(int width, int height, FullScreenMode mode, int refreshRate) {
    if (width < 1 || height < 1) {
        Debug::LogErrorFormat("Screen resolution {}x{} refused: sizes must be at least 1 pixel",
                              width, height);
        return;
    }
    State& s = state();
    s.width = width;
    s.height = height;
    s.mode = mode;
    // In a full-screen mode the display takes the drawing size as its own mode.
    if (mode != FullScreenMode::Windowed) {
        s.current.width = width;
        s.current.height = height;
        // A rate of 0, the default argument, keeps the display's previous rate.
        if (refreshRate > 0) s.current.refreshRate = refreshRate;
    }
}

void Screen::SetResolution(int width, int height, bool fullScreen, int refreshRate) {
    SetResolution(width, height,
                  fullScreen ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed,
                  refreshRate);
}

void Screen::SetFullScreen(bool value) {
    // Each mode but Windowed counts as full screen, so true during ExclusiveFullScreen keeps that
    // mode rather than switching to FullScreenWindow.
    if (value == fullScreen()) return;
    state().mode = value ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed;
}

namespace {
[[maybe_unused]] const bool resetHook = Runtime::AddResetHook("Screen", [] { Screen::Reset(); });
}  // namespace

}  // namespace engine
