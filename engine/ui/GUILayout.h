#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/GUIStyle.h"

namespace engine {

/// A size rule for one automatically placed control.
struct GUILayoutOption {
    enum class Type { Width, Height, MinWidth, MinHeight, ExpandWidth, ExpandHeight };
    Type type;
    float value;
};

/// Immediate-mode controls placed automatically: top to bottom in a vertical group
/// (the screen, an area, a scroll view), left to right in a horizontal one, 4 pixels
/// apart. Sizes come from the options, else from the style's fixed size, else from the
/// content (the same metrics as GUIStyle::CalcSize); in a vertical group controls are
/// as wide as the group unless the style doesn't stretch.
///
/// Placement is worked out in the one GUI pass, so FlexibleSpace adds nothing, and a
/// scroll view learns how tall its content is only at its end: it scrolls within the
/// previous frame's content height. A position past the end shows the end and is
/// returned as given, so a list that is told to scroll far down stays at its end
/// while it grows.
class GUILayout {
public:
    using Options = std::initializer_list<GUILayoutOption>;

    static GUILayoutOption Width(float w) { return {GUILayoutOption::Type::Width, w}; }
    static GUILayoutOption Height(float h) { return {GUILayoutOption::Type::Height, h}; }
    static GUILayoutOption MinWidth(float w) { return {GUILayoutOption::Type::MinWidth, w}; }
    static GUILayoutOption MinHeight(float h) { return {GUILayoutOption::Type::MinHeight, h}; }
    static GUILayoutOption ExpandWidth(bool e) {
        return {GUILayoutOption::Type::ExpandWidth, e ? 1.0f : 0.0f};
    }
    static GUILayoutOption ExpandHeight(bool e) {
        return {GUILayoutOption::Type::ExpandHeight, e ? 1.0f : 0.0f};
    }

    static void Label(std::string_view text, Options options = {});
    static void Label(std::string_view text, const GUIStyle& style, Options options = {});
    static void Box(std::string_view text, Options options = {});
    static bool Button(std::string_view text, Options options = {});
    static bool Button(std::string_view text, const GUIStyle& style, Options options = {});
    static std::string TextField(std::string_view text, Options options = {});
    static std::string TextField(std::string_view text, int maxLength, Options options = {});
    static bool Toggle(bool value, std::string_view text, Options options = {});
    /// Pixels of empty room along the group.
    static void Space(float pixels);
    static void FlexibleSpace() {}

    static void BeginArea(const Rect& screenRect);
    static void EndArea();
    static void BeginVertical(Options options = {});
    static void EndVertical();
    static void BeginHorizontal(Options options = {});
    static void EndHorizontal();
    /// Takes the rest of its group's height unless told otherwise.
    static Vector2 BeginScrollView(Vector2 scrollPosition, Options options = {});
    static void EndScrollView();
};

}  // namespace engine
