#pragma once

#include <string>

#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// A text label. Headless there are no glyphs, so the sizes it reports for layout
/// come from fixed metrics: every character advances half the font size, a line is
/// 1.15 font sizes times lineSpacing.
class Text : public Graphic {
public:
    enum class HorizontalWrapMode { Wrap, Overflow };
    enum class VerticalWrapMode { Truncate, Overflow };

    std::string text;
    /// Name of the font asset; empty for the default font.
    std::string font;
    /// Pixels (canvas units).
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// <b>, <i>, <size=…> and <color=…> tags style the text instead of showing.
    bool supportRichText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    /// The text as shown: without rich-text tags when they are supported.
    std::string shownText() const;
    /// Width of the longest line, unwrapped.
    float preferredWidth() const;
    /// Height of all lines, wrapped at the current width when wrapping is on.
    float preferredHeight() const;
    /// Canvas units per character and per line, from the metrics above.
    float characterAdvance() const { return static_cast<float>(fontSize) * 0.5f; }
    float lineHeight() const { return static_cast<float>(fontSize) * 1.15f * lineSpacing; }
};

}  // namespace engine
