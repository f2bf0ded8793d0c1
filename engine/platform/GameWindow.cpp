/*
 * Runs an SDL window from opening to teardown and keeps its pixel size in step with Screen. Open
 * must succeed before PumpEvents, Draw or Present, since these use the window and renderer without
 * checking them. In each frame PumpEvents settles the size and passes queued events to the input,
 * Draw renders at that size and Present swaps the buffers. The size and scale set by UpdateSize
 * are what turn event positions into pixels.
 */
#include "engine/platform/GameWindow.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/render/Screen.h"
#include "engine/render/gl/GlRenderer.h"

namespace engine::platform {

bool GameWindow::DisplayAvailable() {
    // Only the environment is read, with no connection attempted; a variable set to an empty
    // string counts as absent.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Defaulted here because the header only forward-declares GlRenderer, and unique_ptr needs the
// complete type to destroy it.
GameWindow::GameWindow() = default;

GameWindow::~GameWindow() {
    // The renderer's GL objects go while their context is still current.
    renderer_.reset();
    // Teardown runs in reverse order of creation, and each step is guarded because Open can return
    // at any stage and leave the rest unset.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GameWindow::Open(const Options& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no window could be opened: ") + SDL_GetError();
        return false;
    }
    // SDL counts subsystem starts, so the destructor must quit video only if this start succeeded.
    videoStarted_ = true;
    // The GL attributes must be set before the window is created, because SDL picks the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window_) {
        error = std::string("no window could be opened: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

    // What the display offers, for the game's resolution settings.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    std::vector<Resolution> modes;
    for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        const Resolution r{mode.w, mode.h, mode.refresh_rate};
        // SDL can list one size and rate several times with different pixel formats, so repeats
        // are dropped.
        if (std::find(modes.begin(), modes.end(), r) == modes.end()) modes.push_back(r);
    }
    if (!modes.empty()) {
        // Sorted by pixel count, then by refresh rate: 1280x720 (921600) comes before 1920x1080
        // (2073600), and 60 Hz before 144 Hz at the same size.
        std::sort(modes.begin(), modes.end(), [](const Resolution& a, const Resolution& b) {
            return a.width * a.height != b.width * b.height
                       ? a.width * a.height < b.width * b.height
                       : a.refreshRate < b.refreshRate;
        });
        Screen::SetSupportedResolutions(std::move(modes));
    }
    float dpi = 0;
    if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0) Screen::SetDpi(dpi);
    // Turns on the SDL_TEXTINPUT events that SdlInput passes to text fields.
    SDL_StartTextInput();

    // Created only now because the renderer's GL calls need the context made current above.
    renderer_ = std::make_unique<gl::GlRenderer>();
    // The interface font is the system's DejaVu Sans unless the caller names another.
    const std::string font = options.fontFile.empty() ? ROLVEX_UI_FONT : options.fontFile;
    if (!renderer_->Init(font, error)) return false;
    UpdateSize();
    return true;
}

// Reads the size back from SDL rather than trusting a requested one, then publishes it to Screen,
// so the two agree until the game sets another. A drawable 2560 wide in a window 1280 wide gives a
// scale of 2.
void GameWindow::UpdateSize() {
    int w = 0, h = 0, windowW = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    SDL_GetWindowSize(window_, &windowW, nullptr);
    width_ = std::max(1, w);
    height_ = std::max(1, h);
    scale_ = windowW > 0 ? static_cast<float>(width_) / static_cast<float>(windowW) : 1.0f;
    Screen::SetResolution(width_, height_, Screen::fullScreenMode());
}

bool GameWindow::PumpEvents() {
    // The game may have asked for another size since the last frame.
    if (Screen::width() != width_ || Screen::height() != height_) {
        // SDL takes window units, not pixels: a Screen width of 1920 at scale 2 asks for 960.
        SDL_SetWindowSize(window_, static_cast<int>(static_cast<float>(Screen::width()) / scale_),
                          static_cast<int>(static_cast<float>(Screen::height()) / scale_));
        UpdateSize();
    }
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (input_.Feed(event, height_, scale_)) {
            case SdlInput::Result::Quit:
                // The loop goes on after a quit, so the events queued behind it still reach the
                // input.
                open = false;
                break;
            case SdlInput::Result::Resized:
                UpdateSize();
                break;
            case SdlInput::Result::None:
                break;
        }
    }
    return open;
}

void GameWindow::Draw() {
    renderer_->Draw(width_, height_);
}

void GameWindow::Present() {
    SDL_GL_SwapWindow(window_);
}

bool GameWindow::SaveScreenshot(const std::string& path, std::string& error) const {
    return gl::GlRenderer::SaveScreenshot(path, width_, height_, error);
}

int GameWindow::drawCalls() const {
    // Zero before Open has created the renderer.
    return renderer_ ? renderer_->drawCalls() : 0;
}

}  // namespace engine::platform
