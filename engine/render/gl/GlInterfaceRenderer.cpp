/*
 * Draws the whole 2D layer of a frame by appending shapes and text to ImGui's background draw list
 * and sending that list to GL. Init builds the ImGui context, the font and the GL back end, and
 * must succeed before Draw is called. Draw appends the canvases, then the world labels, then the
 * immediate-mode controls, so later groups cover earlier ones. For canvases it first rebuilds the
 * tint table, then walks each root's transform tree, carrying opacity and scale down. Canvas and
 * label positions count y from the bottom and are flipped with the frame height, while GUI
 * rectangles already count from the top.
 */
#include "engine/render/gl/GlInterfaceRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "engine/base/Debug.h"
#include "engine/io/File.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlTextures.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::gl {

namespace {

// `alpha` multiplies the colour's own opacity. ImGui clamps each channel to 0..1 when packing, so
// a tint product above 1 saturates instead of wrapping.
ImU32 ToU32(const Color& c, float alpha = 1) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha));
}

/// A rectangle's corners on screen (origin bottom-left) as ImGui's top-left and
/// bottom-right corners (origin top-left).
struct ScreenBox {
    ImVec2 min, max;
};

// Takes the smallest upright box around the four corners, so a rotated rectangle yields its
// bounding box. The flip swaps the roles of y0 and y1: at height 600, y from 100 to 150 becomes
// 450 to 500, with the larger y as the top.
ScreenBox BoxOf(RectTransform& rt, float height) {
    const auto corners = rt.GetWorldCorners();
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vector3& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {ImVec2(x0, height - y1), ImVec2(x1, height - y0)};
}

/// Where text of `size` lands inside the box for an alignment.
ImVec2 Aligned(const ImVec2& min, const ImVec2& max, const ImVec2& size, TextAnchor anchor) {
    // Relies on the anchors being numbered row by row, three to a row, from the top left. Value 5
    // gives column 2 and row 1, so fx is 1 and fy 0.5: right edge, middle height. Text larger than
    // the box makes the slack negative, and a centred anchor then overhangs both sides equally.
    const int i = static_cast<int>(anchor);
    const float fx = static_cast<float>(i % 3) * 0.5f;
    const float fy = static_cast<float>(i / 3) * 0.5f;
    return ImVec2(min.x + (max.x - min.x - size.x) * fx, min.y + (max.y - min.y - size.y) * fy);
}

// Measures with the same size and wrap width it draws with, so the aligned block matches what
// appears. The anchor moves the block as a whole; its lines stay left-aligned within it.
void DrawText(ImDrawList& list, ImFont* font, float size, const ImVec2& min, const ImVec2& max,
              const std::string& text, TextAnchor anchor, ImU32 colour, bool wrap) {
    if (text.empty() || size <= 0) return;
    // ImGui reads a wrap width of 0 as no wrapping, so a box that is too narrow gets 1 and still
    // wraps.
    const float wrapWidth = wrap ? std::max(1.0f, max.x - min.x) : 0.0f;
    const ImVec2 extent =
        font->CalcTextSizeA(size, FLT_MAX, wrapWidth, text.c_str(), text.c_str() + text.size());
    const ImVec2 at = Aligned(min, max, extent, anchor);
    list.AddText(font, size, at, colour, text.c_str(), text.c_str() + text.size(), wrapWidth);
}

/// The part of a filled image that shows; the whole box for other kinds.
void FillPolygon(ImDrawList& list, const Image& image, const ScreenBox& box, ImU32 colour) {
    const float f = image.fillAmount();
    if (f <= 0) return;
    ImVec2 min = box.min, max = box.max;
    const float w = max.x - min.x, h = max.y - min.y;
    switch (image.fillMethod) {
        case Image::FillMethod::Horizontal:
            // Origin 0 keeps the left edge fixed. A box from x 100 to 300 at 0.25 covers 100 to
            // 150, or 250 to 300 from the other side.
            if (image.fillOrigin == 0)
                max.x = min.x + w * f;
            else
                min.x = max.x - w * f;
            list.AddRectFilled(min, max, colour);
            return;
        case Image::FillMethod::Vertical:
            // Screen y grows downwards, so origin 0 holds max.y and the fill rises from the
            // bottom: y 100 to 200 at 0.25 covers 175 to 200.
            if (image.fillOrigin == 0)
                min.y = max.y - h * f;
            else
                max.y = min.y + h * f;
            list.AddRectFilled(min, max, colour);
            return;
        default:
            break;
    }
    // Radial fills: a fan from the centre, starting at the top and turning clockwise
    // (or back), clipped to the box.
    const float sweep = (image.fillMethod == Image::FillMethod::Radial90    ? 0.5f
                         : image.fillMethod == Image::FillMethod::Radial180 ? 1.0f
                                                                            : 2.0f) *
                        3.14159265f * f;
    const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    // The full diagonal is twice the distance from the centre to a corner, so the straight outer
    // edges of the fan stay outside the box and the clip cuts the shape. A 30 x 40 box gives 50,
    // with its corners 25 away.
    const float r = std::hypot(w, h);
    // With y pointing down, minus a quarter turn is straight up and growing angles run clockwise.
    const float start = -3.14159265f * 0.5f;
    const float dir = image.fillClockwise ? 1.0f : -1.0f;
    // Intersects with the clip already in force, so an enclosing mask still applies.
    list.PushClipRect(min, max, true);
    // About twelve triangles per radian: a half-turn sweep gives 37. The minimum of two covers
    // very small fills.
    const int steps = std::max(2, static_cast<int>(sweep * 12));
    for (int i = 0; i < steps; ++i) {
        const float a0 = start + dir * sweep * static_cast<float>(i) / static_cast<float>(steps);
        // Both angles come from the index, not a running sum, so one triangle's end is exactly the
        // next one's start and no gap opens.
        const float a1 =
            start + dir * sweep * static_cast<float>(i + 1) / static_cast<float>(steps);
        list.AddTriangleFilled(c, ImVec2(c.x + r * std::cos(a0), c.y + r * std::sin(a0)),
                               ImVec2(c.x + r * std::cos(a1), c.y + r * std::sin(a1)), colour);
    }
    list.PopClipRect();
}

}  // namespace

// A null context means Init never ran. The back end finds its data through the current ImGui
// context, so that is selected first and destroyed last.
GlInterfaceRenderer::~GlInterfaceRenderer() {
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    // When the back end failed to start, only the context is left to free.
    if (backendReady_) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
}

// Run once per object, since each run replaces context_. On failure the context stays in place for
// the destructor to free.
bool GlInterfaceRenderer::Init(const std::string& fontFile, std::string& error) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    if (File::Exists(fontFile)) {
        font_ = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), kFontPixels);
    }
    // Reached both when the file is missing and when ImGui can't load it, so font_ is set before
    // any text is drawn.
    if (!font_) {
        Debug::LogWarning("The interface font " + fontFile +
                          " could not be read; drawing with the built-in one");
        ImFontConfig config;
        config.SizePixels = kFontPixels;
        font_ = io.Fonts->AddFontDefault(&config);
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the interface renderer could not start on this GL context";
        return false;
    }
    backendReady_ = true;
    return true;
}

void GlInterfaceRenderer::Draw(int width, int height, GlTextures& textures) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // ImGui expects a time step above zero. The value hardly matters here, as none of its own
    // widgets are used.
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // This list belongs to no ImGui window and covers the whole display, so shapes can be added
    // without opening one.
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    const float h = static_cast<float>(height);
    DrawCanvases(list, textures, h);
    DrawLabels(list, h);
    DrawGUI(list);
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    // Counted after Render, which produces the draw data. Each buffer entry counts as one call;
    // ImGui starts a new entry when the texture or clip rectangle changes, so masks and mixed
    // textures raise the number.
    drawCalls_ = 0;
    for (int i = 0; i < data->CmdListsCount; ++i)
        drawCalls_ += data->CmdLists[i]->CmdBuffer.Size;
    ImGui_ImplOpenGL3_RenderDrawData(data);
}

void GlInterfaceRenderer::DrawCanvases(ImDrawList& list, GlTextures& textures, float height) {
    // The table holds raw pointers, so it is refilled on each Draw and no entry outlives its
    // frame. If two selectables target the same graphic, the one found last wins.
    tints_.clear();
    for (Selectable* s : Runtime::Get().FindObjectsOfType<Selectable>()) {
        if (s->transition == Selectable::Transition::ColorTint && s->targetGraphic)
            tints_[s->targetGraphic.get()] = s;
    }
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::AllCanvases()) {
        // Nested canvases are left out because DrawTree reaches them as children of their root;
        // listing them here would draw them twice.
        if (c->isRootCanvas() && c->renderMode != RenderMode::WorldSpace) roots.push_back(c);
    }
    // Higher orders come later and so land on top. The stable sort keeps equal ones in the order
    // AllCanvases gave.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    for (Canvas* c : roots)
        DrawTree(list, textures, *c->transform(), 1, c->scaleFactor, height);
}

// Draws a node before its children, so children cover parents and later siblings cover earlier
// ones. An inactive object ends the walk for its whole subtree.
void GlInterfaceRenderer::DrawTree(ImDrawList& list, GlTextures& textures, Transform& t,
                                   float alpha, float scale, float height) {
    GameObject* go = t.gameObject();
    if (!go->activeInHierarchy()) return;
    // `alpha` is this call's own copy, so the fade reaches this object and its descendants but not
    // its siblings. Nested groups multiply: 0.5 inside 0.5 gives 0.25.
    if (const CanvasGroup* group = go->GetComponent<CanvasGroup>(); group && group->enabled())
        alpha *= group->alpha;
    const Mask* mask = go->GetComponent<Mask>();
    const bool masking = mask && mask->enabled();
    for (Graphic* g : go->GetComponents<Graphic>()) {
        // Hiding the mask's graphic skips what this object draws; its children are still drawn and
        // clipped below.
        if (masking && !mask->showMaskGraphic) continue;
        if (g->IsDrawn()) DrawGraphic(list, textures, *g, alpha, scale, height);
    }
    auto* rt = dynamic_cast<RectTransform*>(&t);
    // Pushed after the object's own graphics, so only the children are clipped. The clip is the
    // upright box, not the sprite's outline, and nested masks narrow each other.
    if (masking && rt) {
        const ScreenBox box = BoxOf(*rt, height);
        list.PushClipRect(box.min, box.max, true);
    }
    for (int i = 0; i < t.childCount(); ++i)
        DrawTree(list, textures, *t.GetChild(i), alpha, scale, height);
    // Must test the same condition as the push, or the clip stack goes out of balance for
    // everything drawn later.
    if (masking && rt) list.PopClipRect();
}

void GlInterfaceRenderer::DrawGraphic(ImDrawList& list, GlTextures& textures, Graphic& g,
                                      float alpha, float scale, float height) {
    RectTransform* rt = g.rectTransform();
    if (!rt) return;
    Color colour = g.color;
    // The tint multiplies the graphic's own colour, so a white state colour leaves it unchanged.
    if (auto it = tints_.find(&g); it != tints_.end()) colour = colour * it->second->stateColor();
    const ScreenBox box = BoxOf(*rt, height);
    if (auto* text = dynamic_cast<Text*>(&g)) {
        // The box is already in screen pixels but the font size is in canvas units, hence the
        // canvas scale.
        const float size = static_cast<float>(text->fontSize) * scale;
        const bool wrap = text->horizontalOverflow == Text::HorizontalWrapMode::Wrap;
        const bool clip = text->verticalOverflow == Text::VerticalWrapMode::Truncate;
        // Truncation works by clipping at the box edge, so a line can be cut partway through its
        // height.
        if (clip) list.PushClipRect(box.min, box.max, true);
        DrawText(list, font_, size, box.min, box.max, text->shownText(), text->alignment,
                 ToU32(colour, alpha), wrap);
        if (clip) list.PopClipRect();
        return;
    }
    auto* image = dynamic_cast<Image*>(&g);
    if (!image) {
        list.AddRectFilled(box.min, box.max, ToU32(colour, alpha));
        return;
    }
    const Sprite* sprite = image->sprite.get();
    Texture2D* tex = sprite ? sprite->texture() : nullptr;
    const unsigned name = tex ? textures.Get(tex) : 0;
    // Name 0 means there is no texture to sample. Filled images come here even with one, because
    // FillPolygon draws in flat colour.
    if (name == 0 || image->type == Image::Type::Filled) {
        // Without pixels the sprite shows as its colour, as a placeholder does.
        FillPolygon(list, *image, box, ToU32(colour, alpha));
        return;
    }
    const Rect r = sprite->rect();
    // Dividing by the texture size turns the sprite's pixel rectangle into 0..1 coordinates. In a
    // 128 x 128 texture, a 32 x 32 sprite at (32, 64) gets uvMin (0.25, 0.75) and uvMax (0.5,
    // 0.5).
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    // Texture rows run bottom-up: the box's top edge takes the sprite's top row.
    const ImVec2 uvMin(r.x / tw, (r.y + r.height) / th);
    const ImVec2 uvMax((r.x + r.width) / tw, r.y / th);
    // ImGui passes the texture id through untouched, and its GL back end binds it as a texture
    // name.
    list.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(name)), box.min, box.max,
                  uvMin, uvMax, ToU32(colour, alpha));
}

void GlInterfaceRenderer::DrawGUI(ImDrawList& list) {
    // Sorts pointers rather than copying commands, so the list they point into must not change
    // until the loop below ends.
    std::vector<const GUIDrawCommand*> order;
    for (const GUIDrawCommand& c : GUI::drawnControls())
        order.push_back(&c);
    // Lower depth draws on top: deeper controls first.
    std::stable_sort(
        order.begin(), order.end(),
        [](const GUIDrawCommand* a, const GUIDrawCommand* b) { return a->depth > b->depth; });
    for (const GUIDrawCommand* c : order) {
        const ImVec2 min(c->rect.x, c->rect.y);
        const ImVec2 max(c->rect.x + c->rect.width, c->rect.y + c->rect.height);
        list.PushClipRect(ImVec2(c->clip.x, c->clip.y),
                          ImVec2(c->clip.x + c->clip.width, c->clip.y + c->clip.height), true);
        const float fade = c->enabled ? 1.0f : 0.5f;
        // `color` affects fill and text alike, backgroundColor only the fill and contentColor only
        // the text. Outlines take none of them, just the fade for disabled controls.
        const Color tint = c->color * c->backgroundColor;
        const Color fill =
            c->active ? Color(0.45f, 0.45f, 0.5f, 0.9f) : Color(0.2f, 0.2f, 0.22f, 0.8f);
        const GUIStyleState& state = c->active ? c->style.active : c->style.normal;
        const ImU32 textColour = ToU32(state.textColor * c->contentColor * c->color, fade);
        const float size = static_cast<float>(c->style.fontSize > 0 ? c->style.fontSize
                                                                    : GUIStyle::kDefaultFontSize);
        const RectOffset& pad = c->style.padding;
        const ImVec2 inMin(min.x + static_cast<float>(pad.left),
                           min.y + static_cast<float>(pad.top));
        const ImVec2 inMax(max.x - static_cast<float>(pad.right),
                           max.y - static_cast<float>(pad.bottom));
        switch (c->kind) {
            case GUIDrawCommand::Kind::Label:
                DrawText(list, font_, size, inMin, inMax, c->text, c->style.alignment, textColour,
                         c->style.wordWrap);
                break;
            case GUIDrawCommand::Kind::Box:
            case GUIDrawCommand::Kind::Button:
                list.AddRectFilled(min, max, ToU32(fill * tint, fade), 3);
                list.AddRect(min, max, ToU32(Color(0.7f, 0.7f, 0.7f, 0.6f), fade), 3);
                // Buttons and boxes ignore the style's alignment: a button's text is centred, a
                // box's caption sits at the top.
                DrawText(list, font_, size, inMin, inMax, c->text,
                         c->kind == GUIDrawCommand::Kind::Button ? TextAnchor::MiddleCenter
                                                                 : TextAnchor::UpperCenter,
                         textColour, c->style.wordWrap);
                break;
            case GUIDrawCommand::Kind::TextField:
            case GUIDrawCommand::Kind::TextArea:
                list.AddRectFilled(min, max, ToU32(Color(0.1f, 0.1f, 0.1f, 0.85f) * tint, fade), 2);
                list.AddRect(
                    min, max,
                    ToU32(c->active ? Color(0.9f, 0.8f, 0.3f, 1) : Color(0.6f, 0.6f, 0.6f, 0.8f),
                          fade),
                    2);
                // Only the multi-line kind wraps; a long single line runs on until the clip
                // rectangle cuts it.
                DrawText(list, font_, size, inMin, inMax, c->text, TextAnchor::UpperLeft,
                         textColour, c->kind == GUIDrawCommand::Kind::TextArea);
                break;
            case GUIDrawCommand::Kind::Toggle: {
                // The tick box is as tall as the control but at most the font size plus 4. At size
                // 14 in a 30 pixel row it is 18 wide, and the 3 pixel inset leaves a 12 pixel
                // mark.
                const float side = std::min(max.y - min.y, size + 4);
                const ImVec2 boxMax(min.x + side, min.y + side);
                list.AddRectFilled(min, boxMax, ToU32(fill * tint, fade), 2);
                if (c->active)
                    list.AddRectFilled(ImVec2(min.x + 3, min.y + 3),
                                       ImVec2(boxMax.x - 3, boxMax.y - 3),
                                       ToU32(Color(0.9f, 0.9f, 0.9f, 1), fade));
                DrawText(list, font_, size, ImVec2(boxMax.x + 4, min.y), max, c->text,
                         TextAnchor::MiddleLeft, textColour, false);
                break;
            }
            case GUIDrawCommand::Kind::ScrollView:
                list.AddRect(min, max, ToU32(Color(0.6f, 0.6f, 0.6f, 0.5f), fade));
                break;
        }
        list.PopClipRect();
    }
}

void GlInterfaceRenderer::DrawLabels(ImDrawList& list, float height) {
    Camera* camera = Camera::main();
    if (!camera) return;
    // Half the vertical field of view in radians; at distance z the view is 2 * z * halfTan units
    // tall.
    const float halfTan = std::tan(camera->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    for (TextMesh* label : Runtime::Get().FindObjectsOfType<TextMesh>()) {
        if (!label->enabled() || label->text.empty()) continue;
        const Vector3 p = camera->WorldToScreenPoint(label->transform()->position());
        // Drops labels behind the camera or closer than the near plane, which also keeps a zero
        // depth out of the division below when that plane is positive.
        if (p.z <= camera->nearClipPlane) continue;
        // A point of font size is a tenth of characterSize world units tall.
        const float points = static_cast<float>(label->fontSize > 0 ? label->fontSize : 14);
        const float world = points * label->characterSize * 0.1f;
        // The label's share of the visible height, in pixels. A label 1 unit tall on a 600 pixel
        // frame gets 60 with an orthographicSize of 5, and also 60 in perspective at 90 degrees
        // and depth 5.
        const float pixels = camera->orthographic ? world / (2 * camera->orthographicSize) * height
                                                  : world / (2 * p.z * halfTan) * height;
        // Keeps distant labels legible and near ones bounded, so outside 8 to 96 pixels the size
        // no longer follows distance.
        const float size = std::clamp(pixels, 8.0f, 96.0f);
        const ImVec2 at(p.x, height - p.y);
        // The same point serves as both corners, so the centre anchor places the text around it:
        // 40 pixels of width start 20 to the left. Wrapping must stay off, as this box has no
        // width.
        DrawText(list, font_, size, at, at, label->text, TextAnchor::MiddleCenter,
                 ToU32(label->color), false);
    }
}

}  // namespace engine::gl
