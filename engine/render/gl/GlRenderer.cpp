/*
 * Runs the scene and interface renderers as one frame and reads the result back as pixels or a
 * PNG. The interface borrows the scene's texture store, so both share one set of GL textures. Init
 * must succeed before Draw, and reading back works on whatever the framebuffer holds at that
 * moment.
 */
#include "engine/render/gl/GlRenderer.h"

#include <algorithm>

#include <stb_image_write.h>

#include "engine/io/File.h"
#include "engine/render/gl/Gl.h"
#include "engine/render/gl/GlInterfaceRenderer.h"
#include "engine/render/gl/GlSceneRenderer.h"

namespace engine::gl {

GlRenderer::GlRenderer()
    : scene_(std::make_unique<GlSceneRenderer>()),
      interface_(std::make_unique<GlInterfaceRenderer>()) {}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(const std::string& fontFile, std::string& error) {
    // The interface is not started when the scene fails, so `error` keeps the scene's message.
    return scene_->Init(error) && interface_->Init(fontFile, error);
}

void GlRenderer::Draw(int width, int height) {
    scene_->Draw(width, height);
    interface_->Draw(width, height, scene_->textures());
    drawCalls_ = scene_->drawCalls() + interface_->drawCalls();
}

std::vector<uint8_t> GlRenderer::ReadPixels(int width, int height) {
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        // GL returns the bottom row first, so rows are copied in reverse: with height 3, output
        // row 0 comes from row 2.
        std::copy_n(bottomUp.begin() +
                        static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)),
                    row,
                    topDown.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
    }
    // The picture is opaque whatever the framebuffer kept as alpha.
    for (size_t i = 3; i < topDown.size(); i += 4)
        topDown[i] = 255;
    return topDown;
}

bool GlRenderer::SaveScreenshot(const std::string& path, int width, int height,
                                std::string& error) {
    const std::vector<uint8_t> pixels = ReadPixels(width, height);
    std::vector<uint8_t> png;
    // The encoder may deliver the file in several pieces, so each is appended. The lambda captures
    // nothing because it is passed as a C function pointer; the vector arrives through `context`.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, pixels.data(), width * 4)) {
        error = "the screenshot could not be encoded";
        return false;
    }
    return File::WriteAllBytes(path, png, &error);
}

}  // namespace engine::gl
