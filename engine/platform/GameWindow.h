#pragma once

#include <memory>
#include <string>

#include "engine/platform/SdlInput.h"

struct SDL_Window;

namespace engine::gl {
class GlRenderer;
}

namespace engine::platform {

/// The desktop front end: an SDL window with an OpenGL 3.3 core context, its events
/// fed into the engine's input, and the drawing back end showing each frame. The
/// window's size is the engine's Screen size, both ways: resizing the window sets
/// Screen, and a resolution the game sets resizes the window.
class GameWindow {
public:
    struct Options {
        std::string title = "Rolvex";
        /// Pixels.
        int width = 1280;
        int height = 720;
        /// Waits for the display's refresh on Present.
        bool vsync = true;
        /// Not shown on the desktop (benchmarks); still drawn and read back.
        bool hidden = false;
        /// A TTF file for the interface's text; empty for DejaVu Sans.
        std::string fontFile;
    };

    /// True when there is a display to open a window on (X11 or Wayland).
    static bool DisplayAvailable();

    GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;
    ~GameWindow();

    /// False with `error` set when the window, the GL context or the renderer can't
    /// be made.
    bool Open(const Options& options, std::string& error);
    /// Feeds the events that came since the last call into the input; false once
    /// the window was asked to close.
    bool PumpEvents();
    /// Draws the frame the runtime just stepped (not yet shown).
    void Draw();
    /// Shows what Draw drew.
    void Present();
    /// Writes what Draw drew as a PNG file; false with `error` set.
    bool SaveScreenshot(const std::string& path, std::string& error) const;

    /// Drawable size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    /// GL draw calls of the last Draw.
    int drawCalls() const;

private:
    void UpdateSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<gl::GlRenderer> renderer_;
    SdlInput input_;
    int width_ = 0, height_ = 0;
    float scale_ = 1;
    bool videoStarted_ = false;
};

}  // namespace engine::platform
