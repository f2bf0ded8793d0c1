#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_scancode.h>

#include "engine/input/KeyCode.h"

namespace engine::platform {

/// Turns SDL's keyboard, mouse and window events into the engine's input. The game
/// is played by touch, so the left mouse button is one finger (finger 0): pressing
/// starts a touch, moving with it held drags it, releasing lifts it; a click is a
/// tap. The right and middle buttons stay mouse buttons 1 and 2, the wheel is the
/// mouse's scroll (which zooms like a pinch). Keys keep their desktop meaning
/// through Input's axes and buttons (WASD, arrows, Space).
class SdlInput {
public:
    /// What an event asks of the frame loop.
    enum class Result { None, Quit, Resized };

    /// `height` is the window's height in pixels, to turn SDL's top-left origin into
    /// the engine's bottom-left one; `scale` turns window coordinates into pixels
    /// (above 1 on high-density displays).
    Result Feed(const SDL_Event& event, int height, float scale = 1);

    /// The engine's key for a physical key; None for keys the engine doesn't name.
    static KeyCode KeyFor(SDL_Scancode scancode);

    bool fingerDown() const { return fingerDown_; }

private:
    bool fingerDown_ = false;
};

}  // namespace engine::platform
