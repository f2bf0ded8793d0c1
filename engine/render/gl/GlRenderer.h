#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::gl {

class GlSceneRenderer;
class GlInterfaceRenderer;

/// The drawing back end: one frame of the render model into the current GL 3.3 core
/// context's framebuffer, the scene first and the interface over it.
class GlRenderer {
public:
    GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    /// Frees the GL objects; the context must still be current.
    ~GlRenderer();

    /// False with `error` set when the shaders or the interface can't be set up.
    bool Init(const std::string& fontFile, std::string& error);
    /// Draws the frame the runtime just stepped, into width x height pixels.
    void Draw(int width, int height);
    /// GL draw calls of the last frame (scene and interface).
    int drawCalls() const { return drawCalls_; }

    /// The framebuffer's pixels, RGBA, rows from the top.
    static std::vector<uint8_t> ReadPixels(int width, int height);
    /// Writes the framebuffer as a PNG file (atomically); false with `error` set.
    static bool SaveScreenshot(const std::string& path, int width, int height, std::string& error);

private:
    std::unique_ptr<GlSceneRenderer> scene_;
    std::unique_ptr<GlInterfaceRenderer> interface_;
    int drawCalls_ = 0;
};

}  // namespace engine::gl
