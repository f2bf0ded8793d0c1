/*
 * Measures a label for layout from character counts alone. Both measures take the text without its
 * rich-text tags, split it at '\n' and count UTF-8 code points per line, then scale by the fixed
 * metrics. Nothing is cached, so a changed field counts at the next call.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIReflection.h"
#include "engine/ui/Utf8.h"

namespace engine {

// Namespace-scope objects initialize top to bottom within a file, so the enums are registered
// before whatever the class registration below sets up.
static const bool textEnums =
    ui_reflection::RegisterSharedTypes() &&
    ReflectEnum<Text::HorizontalWrapMode>("HorizontalWrapMode",
                                          {{"Wrap", Text::HorizontalWrapMode::Wrap},
                                           {"Overflow", Text::HorizontalWrapMode::Overflow}}) &&
    ReflectEnum<Text::VerticalWrapMode>("VerticalWrapMode",
                                        {{"Truncate", Text::VerticalWrapMode::Truncate},
                                         {"Overflow", Text::VerticalWrapMode::Overflow}});
ROLVEX_REFLECT(Text, Graphic, text, font, fontSize, fontStyle, lineSpacing, alignment,
               supportRichText, horizontalOverflow, verticalOverflow);

namespace {

bool IsTag(std::string_view s) {
    // s starts at '<'; a known tag name, optionally closing, optionally "=value".
    const size_t close = s.find('>');
    // Without a '>' the '<' is ordinary text.
    if (close == std::string_view::npos) return false;
    std::string_view body = s.substr(1, close - 1);
    if (!body.empty() && body.front() == '/') body.remove_prefix(1);
    const size_t eq = body.find('=');
    // With no '=' eq is npos and the whole body is the name: "<color=red>" gives "color", "</b>"
    // gives "b".
    const std::string_view name = body.substr(0, eq);
    return name == "b" || name == "i" || name == "size" || name == "color" || name == "material" ||
           name == "quad";
}

// The views point into s, so s must outlive them. An empty string gives one empty line, and a '\n'
// at the end adds one.
std::vector<std::string_view> Lines(const std::string& s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t nl = s.find('\n', start);
        out.push_back(std::string_view(s).substr(start, nl == std::string::npos ? nl : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace

std::string Text::shownText() const {
    if (!supportRichText) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && IsTag(std::string_view(text).substr(i))) {
            // Lands on the '>'; the loop's ++i then steps past it.
            i = text.find('>', i);
            continue;
        }
        out += text[i];
    }
    return out;
}

float Text::preferredWidth() const {
    const std::string shown = shownText();
    size_t longest = 0;
    for (std::string_view line : Lines(shown))
        longest = std::max(longest, Utf8::Length(line));
    return static_cast<float>(longest) * characterAdvance();
}

float Text::preferredHeight() const {
    const std::string shown = shownText();
    if (shown.empty()) return 0;
    const float width = rectTransform() ? rectTransform()->rect().width : 0;
    const float advance = characterAdvance();
    size_t lines = 0;
    for (std::string_view line : Lines(shown)) {
        const size_t chars = Utf8::Length(line);
        if (horizontalOverflow == HorizontalWrapMode::Wrap && advance > 0 && width >= advance) {
            // Wrapping counts characters, not words. At fontSize 14 the advance is 7, so width 100
            // holds 14 per line and 30 characters take (30 + 13) / 14 = 3 lines. The width >=
            // advance test keeps perLine at 1 or more, so it can divide.
            const size_t perLine = static_cast<size_t>(std::floor(width / advance));
            lines += chars == 0 ? 1 : (chars + perLine - 1) / perLine;
        } else {
            ++lines;
        }
    }
    return static_cast<float>(lines) * lineHeight();
}

}  // namespace engine
