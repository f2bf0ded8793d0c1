#pragma once

#include <string>
#include <unordered_map>

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace engine {
class Graphic;
class Selectable;
class Transform;
}  // namespace engine

namespace engine::gl {

class GlTextures;

/// Draws the 2D part of the frame over the scene with Dear ImGui's draw lists: the
/// screen-space canvases (images as coloured or textured rectangles, fills, text,
/// widgets tinted by their state), the immediate-mode GUI's controls of this frame,
/// and the world-space labels where the main camera sees them. Only drawing: the
/// engine's own UI answers the pointer. Needs a current GL 3.3 core context.
class GlInterfaceRenderer {
public:
    /// Pixels; the font is rasterised at this size and scaled for other sizes.
    static constexpr float kFontPixels = 32;

    GlInterfaceRenderer() = default;
    GlInterfaceRenderer(const GlInterfaceRenderer&) = delete;
    GlInterfaceRenderer& operator=(const GlInterfaceRenderer&) = delete;
    ~GlInterfaceRenderer();

    /// `fontFile` is a TTF file; when it can't be read ImGui's built-in font is used
    /// (logged). False with `error` set when the GL objects can't be made.
    bool Init(const std::string& fontFile, std::string& error);
    /// Draws over the current framebuffer of width x height pixels.
    void Draw(int width, int height, GlTextures& textures);
    /// GL draw calls of the last Draw.
    int drawCalls() const { return drawCalls_; }

private:
    void DrawCanvases(ImDrawList& list, GlTextures& textures, float height);
    void DrawTree(ImDrawList& list, GlTextures& textures, Transform& t, float alpha, float scale,
                  float height);
    void DrawGraphic(ImDrawList& list, GlTextures& textures, Graphic& g, float alpha, float scale,
                     float height);
    void DrawGUI(ImDrawList& list);
    void DrawLabels(ImDrawList& list, float height);

    ImGuiContext* context_ = nullptr;
    ImFont* font_ = nullptr;
    bool backendReady_ = false;
    std::unordered_map<const Graphic*, const Selectable*> tints_;  // this frame's
    int drawCalls_ = 0;
};

}  // namespace engine::gl
