#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/GUIStyle.h"

namespace engine {

/// One control drawn by the immediate-mode GUI this frame, for tests and the front end.
struct GUIDrawCommand {
    enum class Kind { Label, Box, Button, TextField, TextArea, Toggle, ScrollView };

    Kind kind = Kind::Label;
    int controlId = 0;
    /// GUI coordinates after group and scroll offsets (origin top-left, y down).
    Rect rect;
    /// The part of the screen it may draw into (groups and scroll views clip).
    Rect clip;
    std::string text;
    GUIStyle style;
    Color color = Color::white;
    Color backgroundColor = Color::white;
    Color contentColor = Color::white;
    bool enabled = true;
    int depth = 0;
    /// A button held down, a focused text field, a toggle that is on.
    bool active = false;
    /// Scroll views: the clamped scroll position.
    Vector2 scroll;
};

/// The immediate-mode GUI, answered in the OnGUI pass: each call draws one control
/// for this frame and reports what the pointer did to it.
///
/// Coordinates are GUI coordinates: pixels with the origin at the top left of the
/// screen and y pointing down. A screen point (origin bottom-left, y up) maps to
/// (x, Screen height − y); GUIUtility converts.
///
/// The pointer is the mouse's primary button (touches drive it too while they are
/// simulated as a mouse, else the first finger is used). A button fires on the
/// frame the pointer is released inside it after having been pressed inside it; the
/// press belongs to the first control drawn under the pointer that frame. Text
/// fields take keyboard focus when pressed and then the frame's typed text
/// (TextInput) at their end: characters append, '\b' deletes the last one, Escape
/// drops the focus; a text area also takes '\n'.
///
/// The skin, colours, enabled and depth start every frame at their defaults.
class GUI {
public:
    static inline GUISkin skin = GUISkin::Default();
    /// Tints the whole control.
    static inline Color color = Color::white;
    static inline Color backgroundColor = Color::white;
    static inline Color contentColor = Color::white;
    /// Controls drawn while false are greyed out and ignore the pointer.
    static inline bool enabled = true;
    /// Set when a control's value changed this frame (a typed character, a toggle).
    static inline bool changed = false;
    /// Recorded with each control; lower draws on top (the front end sorts).
    static inline int depth = 0;

    static void Label(const Rect& position, std::string_view text);
    static void Label(const Rect& position, std::string_view text, const GUIStyle& style);
    static void Box(const Rect& position, std::string_view text);
    static void Box(const Rect& position, std::string_view text, const GUIStyle& style);
    /// True on the frame it is clicked.
    static bool Button(const Rect& position, std::string_view text);
    static bool Button(const Rect& position, std::string_view text, const GUIStyle& style);
    /// The edited text. maxLength < 0: no limit.
    static std::string TextField(const Rect& position, std::string_view text, int maxLength = -1);
    static std::string TextField(const Rect& position, std::string_view text, int maxLength,
                                 const GUIStyle& style);
    static std::string TextField(const Rect& position, std::string_view text,
                                 const GUIStyle& style) {
        return TextField(position, text, -1, style);
    }
    static std::string TextArea(const Rect& position, std::string_view text, int maxLength = -1);
    /// The new value: flipped on the frame it is clicked.
    static bool Toggle(const Rect& position, bool value, std::string_view text);
    static bool Toggle(const Rect& position, bool value, std::string_view text,
                       const GUIStyle& style);

    /// Controls up to EndScrollView are placed in viewRect's space, shifted by the
    /// returned scroll position and clipped to `position`. The position is clamped
    /// to the content (0 .. viewRect size − position size); the wheel scrolls 20
    /// pixels a notch while the pointer is over it.
    static Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition,
                                   const Rect& viewRect, bool alwaysShowHorizontal = false,
                                   bool alwaysShowVertical = false);
    static void EndScrollView();
    /// Controls up to EndGroup are placed relative to the group's corner and clipped to it.
    static void BeginGroup(const Rect& position);
    static void EndGroup();

    /// What was drawn since this frame's GUI pass began, in call order.
    static const std::vector<GUIDrawCommand>& drawnControls();

    // ---- the frame loop's ----
    /// Reads this frame's pointer and resets skin, colours and the draw list.
    static void BeginFrame();
    /// Releases a press nobody took and checks that groups were closed.
    static void EndFrame();

private:
    friend class GUILayout;
    friend class GUIUtility;
    static bool DoButton(const Rect& position, std::string_view text, const GUIStyle& style,
                         GUIDrawCommand::Kind kind, bool on);
    static std::string DoTextField(const Rect& position, std::string_view text, int maxLength,
                                   const GUIStyle& style, bool multiline);
};

enum class FocusType { Passive, Keyboard };

/// State shared by all immediate-mode controls.
class GUIUtility {
public:
    /// The control the pointer is holding down; 0 when none. The pointer is over the
    /// GUI while this is not 0.
    static inline int hotControl = 0;
    /// The text field that takes typed text; 0 when none.
    static inline int keyboardControl = 0;

    /// Ids number the controls in call order each frame, starting at 1.
    static int GetControlID(FocusType focus = FocusType::Passive);
    /// Screen point (origin bottom-left) to the current group's GUI space.
    static Vector2 ScreenToGUIPoint(const Vector2& screenPoint);
    static Vector2 GUIToScreenPoint(const Vector2& guiPoint);
    static Rect ScreenToGUIRect(const Rect& screenRect);
    static Rect GUIToScreenRect(const Rect& guiRect);
};

}  // namespace engine
