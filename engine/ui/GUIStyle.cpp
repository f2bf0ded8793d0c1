#include "engine/ui/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Reflect.h"
#include "engine/ui/UIReflection.h"
#include "engine/ui/Utf8.h"

namespace engine {

// Statics in one file are initialised top to bottom, so this runs before any that the lines below
// define.
static const bool guiShared = ui_reflection::RegisterSharedTypes();
ROLVEX_REFLECT(GUIStyleState, void, textColor, background);
ROLVEX_REFLECT(GUIStyle, void, name, normal, hover, active, focused, fontSize, fontStyle, alignment,
               wordWrap, richText, padding, margin, border, fixedWidth, fixedHeight, stretchWidth,
               stretchHeight);
ROLVEX_REFLECT(GUISkin, void, name, font, box, button, toggle, label, textField, textArea, window,
               scrollView);

namespace {

// Passes views into `text`, without the newline. Empty text still yields one empty line, and a
// trailing newline yields an extra one, so "a\n" counts as two.
template <class F>
void ForEachLine(const std::string& text, F&& f) {
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        f(std::string_view(text).substr(start, nl == std::string::npos ? nl : nl - start));
        if (nl == std::string::npos) return;
        start = nl + 1;
    }
}

}  // namespace

Vector2 GUIStyle::CalcSize(const GUIContent& content) const {
    const float advance = static_cast<float>(effectiveFontSize()) * 0.5f;
    size_t longest = 0;
    int lines = 0;
    ForEachLine(content.text, [&](std::string_view line) {
        longest = std::max(longest, Utf8::Length(line));
        ++lines;
    });
    const float w =
        static_cast<float>(longest) * advance + static_cast<float>(padding.horizontal());
    const float h =
        static_cast<float>(lines) * lineHeight() + static_cast<float>(padding.vertical());
    // A fixed size replaces the whole measure, padding included. Otherwise five characters at size
    // 12 with 4 pixels of horizontal padding come to 5 * 6 + 4 = 34 wide.
    return {fixedWidth > 0 ? fixedWidth : w, fixedHeight > 0 ? fixedHeight : h};
}

float GUIStyle::CalcHeight(const GUIContent& content, float width) const {
    if (fixedHeight > 0) return fixedHeight;
    const float advance = static_cast<float>(effectiveFontSize()) * 0.5f;
    const float inner = width - static_cast<float>(padding.horizontal());
    int lines = 0;
    ForEachLine(content.text, [&](std::string_view line) {
        const size_t chars = Utf8::Length(line);
        // Requiring room for one character keeps perLine at 1 or more, so the division below is
        // never by zero; in anything narrower, lines are counted unwrapped.
        if (wordWrap && inner >= advance) {
            const auto perLine = static_cast<size_t>(std::floor(inner / advance));
            // Rounds up by character count, without regard to word breaks: 25 characters at 10 per
            // line make 3 lines. An empty line still takes one.
            lines += chars == 0 ? 1 : static_cast<int>((chars + perLine - 1) / perLine);
        } else {
            ++lines;
        }
    });
    return static_cast<float>(lines) * lineHeight() + static_cast<float>(padding.vertical());
}

GUISkin GUISkin::Default() {
    GUISkin s;
    const Color light{0.9f, 0.9f, 0.9f, 1};
    s.box.normal.textColor = light;
    s.box.alignment = TextAnchor::UpperCenter;
    s.box.padding = {4, 4, 4, 4};
    s.box.margin = {4, 4, 4, 4};
    s.button.normal.textColor = light;
    s.button.hover.textColor = Color::white;
    s.button.active.textColor = Color::white;
    s.button.alignment = TextAnchor::MiddleCenter;
    s.button.padding = {6, 6, 3, 3};
    s.button.margin = {4, 4, 4, 4};
    s.toggle.normal.textColor = light;
    s.toggle.padding = {15, 0, 3, 0};
    s.toggle.margin = {4, 4, 4, 4};
    s.label.normal.textColor = light;
    s.label.padding = {2, 2, 3, 3};
    s.label.margin = {4, 4, 4, 4};
    s.label.wordWrap = true;
    s.textField.normal.textColor = light;
    s.textField.padding = {3, 3, 3, 3};
    s.textField.margin = {4, 4, 4, 4};
    // The copy must follow the text field's settings to pick them up; it brings the name along
    // too, which is why that is set again.
    s.textArea = s.textField;
    s.textArea.name = "textarea";
    s.textArea.wordWrap = true;
    s.window.normal.textColor = light;
    s.window.alignment = TextAnchor::UpperCenter;
    s.window.padding = {8, 8, 18, 8};
    return s;
}

}  // namespace engine
