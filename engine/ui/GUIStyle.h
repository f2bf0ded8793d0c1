#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace engine {

/// What a control's text and content are; text only, headless.
struct GUIContent {
    std::string text;
    std::string tooltip;

    GUIContent() = default;
    GUIContent(std::string t) : text(std::move(t)) {}
    GUIContent(const char* t) : text(t) {}
};

/// How a style looks in one state of its control.
struct GUIStyleState {
    Color textColor = Color::white;
    /// Name of the background image; empty for none.
    std::string background;
};

/// How immediate-mode controls of one kind look and measure. Sizes are pixels.
class GUIStyle {
public:
    /// The font size of the default font, used where a style says 0.
    static constexpr int kDefaultFontSize = 12;

    GUIStyle() = default;
    explicit GUIStyle(std::string styleName) : name(std::move(styleName)) {}

    std::string name;
    GUIStyleState normal;
    GUIStyleState hover;
    GUIStyleState active;
    GUIStyleState focused;
    /// 0 = the default size.
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    bool richText = true;
    RectOffset padding;
    RectOffset margin;
    RectOffset border;
    /// Non-zero: the control is exactly this wide (high) in automatic layout.
    float fixedWidth = 0;
    float fixedHeight = 0;
    bool stretchWidth = true;
    bool stretchHeight = false;

    int effectiveFontSize() const { return fontSize > 0 ? fontSize : kDefaultFontSize; }
    float lineHeight() const { return static_cast<float>(effectiveFontSize()) * 1.15f; }
    /// Unwrapped size of the content with padding, from the same metrics as Text.
    Vector2 CalcSize(const GUIContent& content) const;
    /// Height of the content wrapped (when wordWrap) at `width`, padding included.
    float CalcHeight(const GUIContent& content, float width) const;
};

/// The styles of the immediate-mode controls.
struct GUISkin {
    std::string name = "Default";
    /// Font asset name; empty for the default font.
    std::string font;
    GUIStyle box{"box"};
    GUIStyle button{"button"};
    GUIStyle toggle{"toggle"};
    GUIStyle label{"label"};
    GUIStyle textField{"textfield"};
    GUIStyle textArea{"textarea"};
    GUIStyle window{"window"};
    GUIStyle scrollView{"scrollview"};

    /// The look the engine starts every frame with.
    static GUISkin Default();
};

}  // namespace engine
