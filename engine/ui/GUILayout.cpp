/*
 * Places immediate-mode controls by keeping a stack of groups, each with a cursor that moves along
 * its axis. A control call measures its text with the style, takes a rectangle from the innermost
 * group and passes it to GUI, which does the drawing and input. Begin calls push a group; End
 * calls pop it and charge its size to the parent, except for areas. The stack is rebuilt on the
 * first call of a new frame, while scroll content heights are kept, since a scroll view works from
 * the height measured a frame earlier.
 */
#include "engine/ui/GUILayout.h"

#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/GUI.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

constexpr float kSpacing = 4;

enum class GroupKind { Root, Area, Vertical, Horizontal, Scroll };

struct Group {
    GroupKind kind = GroupKind::Root;
    Rect rect;  // in the GUI space the group's controls are drawn in
    bool horizontal = false;
    // Measured from the rectangle's own corner, and it stops at the end of the last item without
    // the gap that follows.
    float cursor = 0;  // along the group's axis
    float extent = 0;  // across it
    // Only tells whether a gap is due before the next item; Space sets it back to 0.
    int items = 0;
    int scrollId = 0;
    Rect outer;  // a scroll view's rectangle in its parent group
};

Group MakeGroup(GroupKind kind, const Rect& rect, bool horizontal) {
    Group g;
    g.kind = kind;
    g.rect = rect;
    g.horizontal = horizontal;
    return g;
}

// An empty optional means the caller gave no such option, so ExpandWidth(false) can be told apart
// from silence, where the style decides. If an option is given twice, the last one wins.
struct Sizes {
    std::optional<float> width, height, minWidth, minHeight;
    std::optional<bool> expandWidth, expandHeight;
};

struct LayoutState {
    int64_t frame = -1;
    std::vector<Group> stack;
    std::map<int, float> contentHeight;  // scroll view id -> last frame's content height
};

// Access the state through here, so that the first call in a frame drops the old stack, including
// groups left open, and pushes a root the size of the screen. The End calls refuse to pop that
// root, so stack.back() is valid for every caller.
LayoutState& L() {
    static LayoutState s;
    if (s.frame != Time::frameCount) {
        s.frame = Time::frameCount;
        s.stack.clear();
        const Vector2 screen = UISystem::ScreenSize();
        s.stack.push_back(MakeGroup(GroupKind::Root, {0, 0, screen.x, screen.y}, false));
    }
    return s;
}

Sizes Read(GUILayout::Options options) {
    Sizes s;
    for (const auto& o : options) {
        switch (o.type) {
            case GUILayoutOption::Type::Width:
                s.width = o.value;
                break;
            case GUILayoutOption::Type::Height:
                s.height = o.value;
                break;
            case GUILayoutOption::Type::MinWidth:
                s.minWidth = o.value;
                break;
            case GUILayoutOption::Type::MinHeight:
                s.minHeight = o.value;
                break;
            case GUILayoutOption::Type::ExpandWidth:
                s.expandWidth = o.value != 0;
                break;
            case GUILayoutOption::Type::ExpandHeight:
                s.expandHeight = o.value != 0;
                break;
        }
    }
    return s;
}

// The room left in the current group, from its cursor on.
Rect Remaining(const Group& g) {
    // The gap goes before an item, so the first one sits flush with the edge. In a 200 pixel wide
    // row with the cursor at 50 after one item, the next starts at 54 and has 146 left.
    const float used = g.cursor + (g.items > 0 ? kSpacing : 0);
    if (g.horizontal) {
        return {g.rect.x + used, g.rect.y, Math::Max(0.0f, g.rect.width - used), g.rect.height};
    }
    return {g.rect.x, g.rect.y + used, g.rect.width, Math::Max(0.0f, g.rect.height - used)};
}

// Takes `size` from the current group and returns where it went.
Rect Take(Vector2 size) {
    Group& g = L().stack.back();
    const Rect room = Remaining(g);
    // The size is not cut to the room, so a control may run past the group's end; Remaining then
    // reports 0 rather than a negative size.
    const Rect r{room.x, room.y, size.x, size.y};
    if (g.horizontal) {
        g.cursor = r.xMax() - g.rect.x;
        g.extent = Math::Max(g.extent, size.y);
    } else {
        g.cursor = r.yMax() - g.rect.y;
        g.extent = Math::Max(g.extent, size.x);
    }
    ++g.items;
    return r;
}

// Width is settled before height, because wrapped text needs the width to know its line count. An
// explicit size beats expanding, an expand option beats the style's stretch flag, and the minimums
// are applied last, so they can raise even an explicit size.
Rect Allocate(const GUIStyle& style, std::string_view text, GUILayout::Options options) {
    const Sizes o = Read(options);
    const Group& g = L().stack.back();
    const Rect room = Remaining(g);
    const GUIContent content{std::string(text)};
    const Vector2 natural = style.CalcSize(content);
    float w = natural.x;
    if (o.width) {
        w = *o.width;
    } else if (!g.horizontal &&
               o.expandWidth.value_or(style.stretchWidth && style.fixedWidth == 0)) {
        w = room.width;
    }
    if (o.minWidth) w = Math::Max(w, *o.minWidth);
    // An explicit height makes measuring the wrapped text pointless, so natural.y merely stands in
    // until it is replaced below.
    float h = style.wordWrap && !o.height ? style.CalcHeight(content, w) : natural.y;
    if (o.height) {
        h = *o.height;
    } else if (g.horizontal && o.expandHeight.value_or(style.stretchHeight)) {
        h = room.height;
    }
    if (o.minHeight) h = Math::Max(h, *o.minHeight);
    return Take({w, h});
}

// A nested group's rectangle: the room left in the current one, unless the options size it.
Rect GroupRect(GUILayout::Options options) {
    const Sizes o = Read(options);
    Rect r = Remaining(L().stack.back());
    if (o.width) r.width = *o.width;
    if (o.height) r.height = *o.height;
    return r;
}

void BeginGroup(GroupKind kind, bool horizontal, GUILayout::Options options) {
    // The rectangle must be worked out before the push, while the parent is still on top of the
    // stack. It stays in the parent's coordinates, since these groups open no GUI group of their
    // own.
    const Rect r = GroupRect(options);
    L().stack.push_back(MakeGroup(kind, r, horizontal));
}

bool EndGroup(GroupKind kind, const char* what) {
    auto& stack = L().stack;
    if (stack.size() < 2 || stack.back().kind != kind) {
        Debug::LogError(std::string("GUILayout: ") + what + " without a matching Begin");
        return false;
    }
    // A copy, because the pop destroys the element. The pop has to come before Take, which charges
    // whatever group is on top.
    const Group g = stack.back();
    stack.pop_back();
    // The parent takes the room the group actually used (or was told to use).
    const float used = g.cursor;
    // Cursor and extent are turned back into x and y: a row with cursor 120 and extent 20 takes
    // 120 by 20 from its parent.
    Vector2 size = g.horizontal ? Vector2(used, g.extent) : Vector2(g.extent, used);
    // An area sits at a rectangle of the caller's choosing, so it uses up no room in the group
    // around it.
    if (kind != GroupKind::Area) Take(size);
    return true;
}

}  // namespace

void GUILayout::Label(std::string_view text, Options options) {
    Label(text, GUI::skin.label, options);
}

void GUILayout::Label(std::string_view text, const GUIStyle& style, Options options) {
    GUI::Label(Allocate(style, text, options), text, style);
}

void GUILayout::Box(std::string_view text, Options options) {
    GUI::Box(Allocate(GUI::skin.box, text, options), text, GUI::skin.box);
}

bool GUILayout::Button(std::string_view text, Options options) {
    return Button(text, GUI::skin.button, options);
}

bool GUILayout::Button(std::string_view text, const GUIStyle& style, Options options) {
    return GUI::Button(Allocate(style, text, options), text, style);
}

std::string GUILayout::TextField(std::string_view text, Options options) {
    return TextField(text, -1, options);
}

std::string GUILayout::TextField(std::string_view text, int maxLength, Options options) {
    const GUIStyle& style = GUI::skin.textField;
    // An empty field is still a line high.
    const Rect r = Allocate(style, text.empty() ? std::string_view(" ") : text, options);
    return GUI::TextField(r, text, maxLength, style);
}

bool GUILayout::Toggle(bool value, std::string_view text, Options options) {
    return GUI::Toggle(Allocate(GUI::skin.toggle, text, options), value, text, GUI::skin.toggle);
}

void GUILayout::Space(float pixels) {
    Group& g = L().stack.back();
    // The gap owed to the previous item is added here, and clearing the count stops the next item
    // adding another. With the cursor at 20 after an item, Space(10) moves it to 34 and the next
    // control starts exactly there.
    g.cursor += (g.items > 0 ? kSpacing : 0) + pixels;
    g.items = 0;
}

void GUILayout::BeginArea(const Rect& screenRect) {
    L();
    GUI::BeginGroup(screenRect);
    // GUI::BeginGroup has already moved the origin to the area's corner, so the layout rectangle
    // starts at 0, 0.
    L().stack.push_back(
        MakeGroup(GroupKind::Area, {0, 0, screenRect.width, screenRect.height}, false));
}

void GUILayout::EndArea() {
    // The GUI group is closed only if the layout group matched, which keeps the two kinds of
    // nesting in step.
    if (EndGroup(GroupKind::Area, "EndArea")) GUI::EndGroup();
}

void GUILayout::BeginVertical(Options options) {
    BeginGroup(GroupKind::Vertical, false, options);
}

void GUILayout::EndVertical() {
    EndGroup(GroupKind::Vertical, "EndVertical");
}

void GUILayout::BeginHorizontal(Options options) {
    BeginGroup(GroupKind::Horizontal, true, options);
}

void GUILayout::EndHorizontal() {
    EndGroup(GroupKind::Horizontal, "EndHorizontal");
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, Options options) {
    LayoutState& s = L();
    const Rect r = GroupRect(options);
    // A key that stays the same from frame to frame (call order) for the content size.
    const int id = GUIUtility::GetControlID();
    // No height is known the first time an id is seen, so the view is as tall as its frame and
    // cannot scroll yet.
    const float content = s.contentHeight.count(id) ? s.contentHeight[id] : 0;
    const Rect view{0, 0, r.width, Math::Max(content, r.height)};
    auto clean = [](float v) { return std::isnan(v) ? 0.0f : Math::Max(0.0f, v); };
    const Vector2 asked(clean(scrollPosition.x), clean(scrollPosition.y));
    // What clamping alone would give, for comparison with what GUI returns. With 500 pixels of
    // content in a 200 pixel frame, a request for 1000 becomes 300; if GUI also returns 300, the
    // wheel did nothing and the caller gets 1000 back.
    const Vector2 unwheeled(Math::Min(asked.x, Math::Max(0.0f, view.width - r.width)),
                            Math::Min(asked.y, Math::Max(0.0f, view.height - r.height)));
    const Vector2 shown = GUI::BeginScrollView(r, scrollPosition, view);
    // Its controls are drawn in the scroll view's own space, as tall as they need.
    Group g = MakeGroup(GroupKind::Scroll, {0, 0, r.width, 1e9f}, false);
    g.scrollId = id;
    g.outer = r;
    s.stack.push_back(g);
    // Only the wheel moves it here; otherwise the caller's value stands (see above).
    return shown == unwheeled ? asked : shown;
}

void GUILayout::EndScrollView() {
    LayoutState& s = L();
    if (s.stack.size() < 2 || s.stack.back().kind != GroupKind::Scroll) {
        Debug::LogError("GUILayout: EndScrollView without a matching Begin");
        return;
    }
    const Group g = s.stack.back();
    // Stored for the next frame's BeginScrollView, which finds it under the same id as long as the
    // order of control calls is unchanged.
    s.contentHeight[g.scrollId] = g.cursor;
    GUI::EndScrollView();
    s.stack.pop_back();
    // The parent is charged for the visible frame, not for the content's height.
    Take(g.outer.size());
}

namespace {
// The fresh state has frame -1, so the next L() call builds a new stack even if the frame count
// repeats a number.
[[maybe_unused]] const bool resetHook = Runtime::AddResetHook("GUILayout", [] {
    // Scroll heights belong to controls of the last run.
    L() = LayoutState{};
});
}  // namespace

}  // namespace engine
