/*
 * Runs immediate-mode controls: a call such as Button handles the pointer for that control,
 * appends a draw command and returns the outcome at once. The first control call in a new frame
 * goes through Current, which begins the frame by sampling input and clearing the draw list and
 * the stack of spaces. Controls claim the press, release and wheel through flags in the shared
 * State, so an earlier call wins over a later one at the same spot. The held control and the
 * typing focus outlast the frame as ids in GUIUtility. EndFrame must follow the controls, because
 * it decides whether those ids are stale.
 */
#include "engine/ui/GUI.h"

#include <cmath>

#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

// One level of nesting. The clip is in GUI coordinates and already cut by the enclosing levels, so
// testing against the top one is enough.
struct Space {
    Vector2 offset;  // GUI position of the space's origin
    Rect clip;
};

struct State {
    // Matches no frame number from zero up, so the first use begins a frame.
    int64_t frame = -1;
    Vector2 pointer;
    bool down = false;
    bool up = false;
    bool downUsed = false;
    bool upUsed = false;
    // Kept apart from downUsed because a press taken by a button must still end typing.
    bool textFieldTookDown = false;
    bool keyboardSeen = false;
    float wheel = 0;
    bool wheelUsed = false;
    // Ids follow call order from 1, and 0 means no control. A held or focused control is
    // recognised in the next frame by getting the same number again, so the order of calls has to
    // stay stable meanwhile.
    int nextId = 1;
    std::vector<GUIDrawCommand> drawn;
    std::vector<Space> stack;
};

State& S() {
    static State s;
    return s;
}

State& Current() {
    State& s = S();
    if (s.frame != Time::frameCount) GUI::BeginFrame();
    return s;
}

Rect ScreenRect() {
    const Vector2 size = UISystem::ScreenSize();
    return {0, 0, size.x, size.y};
}

// Returned by value, so the result stays good when the stack grows.
Space Top(const State& s) {
    return s.stack.empty() ? Space{{}, ScreenRect()} : s.stack.back();
}

Rect Absolute(const State& s, const Rect& r) {
    const Space top = Top(s);
    return {r.x + top.offset.x, r.y + top.offset.y, r.width, r.height};
}

// Needs the pointer inside the clip as well, so the part of a control scrolled or cut out of view
// takes no press.
bool PointerIn(const State& s, const Rect& abs) {
    // Inclusive edges: a press on the border of a button belongs to it.
    const Rect clip = Top(s).clip;
    auto inside = [&](const Rect& r) {
        return s.pointer.x >= r.x && s.pointer.x <= r.xMax() && s.pointer.y >= r.y &&
               s.pointer.y <= r.yMax();
    };
    return inside(abs) && inside(clip);
}

// Copies the GUI colours, enabled flag and depth as they are now, so later changes affect later
// controls only. The returned reference is into a vector: finish with it before the next Record.
GUIDrawCommand& Record(State& s, GUIDrawCommand::Kind kind, int id, const Rect& abs,
                       std::string_view text, const GUIStyle& style) {
    GUIDrawCommand c;
    c.kind = kind;
    c.controlId = id;
    c.rect = abs;
    c.clip = Top(s).clip;
    c.text = std::string(text);
    c.style = style;
    c.color = GUI::color;
    c.backgroundColor = GUI::backgroundColor;
    c.contentColor = GUI::contentColor;
    c.enabled = GUI::enabled;
    c.depth = GUI::depth;
    s.drawn.push_back(std::move(c));
    return s.drawn.back();
}

}  // namespace

void GUI::BeginFrame() {
    UISystem::Install();
    State& s = S();
    s.frame = Time::frameCount;
    if (!Input::simulateMouseWithTouches() && Input::touchCount() > 0) {
        const Touch t = Input::GetTouch(0);
        // Input measures y upward from the bottom and GUI downward from the top: on a 600 pixel
        // high screen, input y 100 becomes 500.
        s.pointer = Vector2(t.position.x, UISystem::ScreenSize().y - t.position.y);
        s.down = t.phase == TouchPhase::Began;
        s.up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    } else {
        const Vector3 m = Input::mousePosition();
        s.pointer = Vector2(m.x, UISystem::ScreenSize().y - m.y);
        s.down = Input::GetMouseButtonDown(0);
        s.up = Input::GetMouseButtonUp(0);
    }
    s.downUsed = s.upUsed = false;
    s.textFieldTookDown = false;
    s.keyboardSeen = false;
    s.wheel = Input::mouseScrollDelta().y;
    s.wheelUsed = false;
    s.nextId = 1;
    // Cleared here and not in EndFrame, so the finished list can still be read after the frame's
    // controls are closed.
    s.drawn.clear();
    s.stack.clear();
    skin = GUISkin::Default();
    color = backgroundColor = contentColor = Color::white;
    enabled = true;
    changed = false;
    depth = 0;
}

void GUI::EndFrame() {
    // Going through Current begins the frame even if no control was called, so keyboardSeen is
    // false then and the focus is dropped.
    State& s = Current();
    if (!s.stack.empty()) {
        Debug::LogError(std::to_string(s.stack.size()) +
                        " GUI group(s) or scroll view(s) were not closed this frame");
        s.stack.clear();
    }
    // A control that vanished while held must not keep the pointer forever.
    if (s.up && !s.upUsed) GUIUtility::hotControl = 0;
    // Pressing anywhere but a text field, or hiding the field, ends the typing.
    if (s.down && !s.textFieldTookDown) GUIUtility::keyboardControl = 0;
    if (!s.keyboardSeen) GUIUtility::keyboardControl = 0;
}

const std::vector<GUIDrawCommand>& GUI::drawnControls() {
    return Current().drawn;
}

void GUI::Label(const Rect& position, std::string_view text) {
    Label(position, text, skin.label);
}

void GUI::Label(const Rect& position, std::string_view text, const GUIStyle& style) {
    State& s = Current();
    Record(s, GUIDrawCommand::Kind::Label, 0, Absolute(s, position), text, style);
}

void GUI::Box(const Rect& position, std::string_view text) {
    Box(position, text, skin.box);
}

void GUI::Box(const Rect& position, std::string_view text, const GUIStyle& style) {
    State& s = Current();
    Record(s, GUIDrawCommand::Kind::Box, 0, Absolute(s, position), text, style);
}

bool GUI::Button(const Rect& position, std::string_view text) {
    return Button(position, text, skin.button);
}

bool GUI::Button(const Rect& position, std::string_view text, const GUIStyle& style) {
    return DoButton(position, text, style, GUIDrawCommand::Kind::Button, false);
}

bool GUI::Toggle(const Rect& position, bool value, std::string_view text) {
    return Toggle(position, value, text, skin.toggle);
}

bool GUI::Toggle(const Rect& position, bool value, std::string_view text, const GUIStyle& style) {
    if (DoButton(position, text, style, GUIDrawCommand::Kind::Toggle, value)) {
        changed = true;
        return !value;
    }
    return value;
}

// A press inside makes the control hot, and a click needs the release to come inside while it is
// still hot. Releasing outside uses up the release without a click. A disabled control takes
// neither.
bool GUI::DoButton(const Rect& position, std::string_view text, const GUIStyle& style,
                   GUIDrawCommand::Kind kind, bool on) {
    State& s = Current();
    const int id = s.nextId++;
    const Rect abs = Absolute(s, position);
    const bool inside = PointerIn(s, abs);
    bool clicked = false;
    if (enabled) {
        // The press is handled before the release so that both arriving in one frame still give a
        // click.
        if (s.down && !s.downUsed && inside) {
            GUIUtility::hotControl = id;
            s.downUsed = true;
        }
        if (s.up && !s.upUsed && GUIUtility::hotControl == id) {
            GUIUtility::hotControl = 0;
            s.upUsed = true;
            clicked = inside;
        }
    }
    GUIDrawCommand& c = Record(s, kind, id, abs, text, style);
    // Worked out after the release: a toggle that was off and is clicked is recorded as on in this
    // same frame, agreeing with the value Toggle returns.
    c.active =
        kind == GUIDrawCommand::Kind::Toggle ? (clicked ? !on : on) : GUIUtility::hotControl == id;
    return clicked;
}

std::string GUI::TextField(const Rect& position, std::string_view text, int maxLength) {
    return DoTextField(position, text, maxLength, skin.textField, false);
}

std::string GUI::TextField(const Rect& position, std::string_view text, int maxLength,
                           const GUIStyle& style) {
    return DoTextField(position, text, maxLength, style, false);
}

std::string GUI::TextArea(const Rect& position, std::string_view text, int maxLength) {
    return DoTextField(position, text, maxLength, skin.textArea, true);
}

std::string GUI::DoTextField(const Rect& position, std::string_view text, int maxLength,
                             const GUIStyle& style, bool multiline) {
    State& s = Current();
    const int id = s.nextId++;
    const Rect abs = Absolute(s, position);
    if (enabled && s.down && !s.downUsed && PointerIn(s, abs)) {
        GUIUtility::keyboardControl = id;
        s.downUsed = true;
        s.textFieldTookDown = true;
    }
    std::string result(text);
    const bool focused = GUIUtility::keyboardControl == id;
    // Set even when the field is disabled, so disabling a focused field stops typing but keeps its
    // focus.
    if (focused) s.keyboardSeen = true;
    if (focused && enabled) {
        if (Input::GetKeyDown(KeyCode::Escape)) {
            // Text typed in this frame is ignored, while edits returned in earlier frames stay.
            GUIUtility::keyboardControl = 0;
        } else {
            bool valid = true;
            std::u32string chars = Utf8::Decode(result, &valid);
            const std::u32string typed = Utf8::Decode(TextInput::inputString(), &valid);
            if (!valid)
                Debug::LogWarning("GUI text field: dropped typed text that is not valid UTF-8");
            bool edited = false;
            for (char32_t c : typed) {
                if (c == U'\b') {
                    if (!chars.empty()) {
                        chars.pop_back();
                        edited = true;
                    }
                } else if (c == U'\n' && !multiline) {
                    continue;
                } else if (maxLength < 0 || static_cast<int>(chars.size()) < maxLength) {
                    chars += c;
                    edited = true;
                }
            }
            if (edited) {
                // Encoded again only after an edit; otherwise the caller gets its own bytes back
                // unchanged.
                result = Utf8::Encode(chars);
                changed = true;
            }
        }
    }
    GUIDrawCommand& c =
        Record(s, multiline ? GUIDrawCommand::Kind::TextArea : GUIDrawCommand::Kind::TextField, id,
               abs, result, style);
    c.active = GUIUtility::keyboardControl == id;
    return result;
}

Vector2 GUI::BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect,
                             bool, bool) {
    State& s = Current();
    const int id = s.nextId++;
    const Rect abs = Absolute(s, position);
    const float maxX = Math::Max(0.0f, viewRect.width - position.width);
    const float maxY = Math::Max(0.0f, viewRect.height - position.height);
    auto clampTo = [](float v, float hi) {
        // NaN fails every comparison with the bounds, so it is replaced by 0 first.
        return std::isnan(v) ? 0.0f : Math::Clamp(v, 0.0f, hi);
    };
    Vector2 scroll(clampTo(scrollPosition.x, maxX), clampTo(scrollPosition.y, maxY));
    // The first view under the pointer with room to scroll vertically takes the wheel, so an outer
    // view goes before one nested in it. An outer view whose content fits leaves the wheel to the
    // inner one.
    if (s.wheel != 0 && !s.wheelUsed && PointerIn(s, abs) && maxY > 0) {
        scroll.y = clampTo(scroll.y - s.wheel * 20, maxY);
        s.wheelUsed = true;
    }
    GUIDrawCommand& c = Record(s, GUIDrawCommand::Kind::ScrollView, id, abs, "", skin.scrollView);
    c.scroll = scroll;
    // Taken before the push, while the top of the stack is still the enclosing space.
    const Rect clip = Rect::Intersect(Top(s).clip, abs);
    // Example outside any group: position y 20 and height 50, view y 0 and height 200, scroll 30.
    // A wheel of -1 moves the scroll to 50 (the limit is 150), the offset becomes -30, and a
    // control at y 60 lands at 30, inside the visible 20 to 70.
    s.stack.push_back(
        {Vector2(abs.x - scroll.x - viewRect.x, abs.y - scroll.y - viewRect.y), clip});
    return scroll;
}

void GUI::EndScrollView() {
    EndGroup();
}

void GUI::BeginGroup(const Rect& position) {
    State& s = Current();
    const Rect abs = Absolute(s, position);
    s.stack.push_back({abs.position(), Rect::Intersect(Top(s).clip, abs)});
}

void GUI::EndGroup() {
    State& s = Current();
    // Groups and scroll views share one stack and are not told apart, so only a surplus end is
    // caught here; missing ends are reported by EndFrame.
    if (s.stack.empty()) {
        Debug::LogError("GUI: EndGroup or EndScrollView without a matching Begin");
        return;
    }
    s.stack.pop_back();
}

// ---- GUIUtility ----------------------------------------------------------------------

int GUIUtility::GetControlID(FocusType) {
    // Draws on the same counter as the controls, so calling this in some frames and not others
    // shifts the ids of all controls after it.
    return Current().nextId++;
}

// Relative to the innermost open group or scroll view, so the same screen point gives different
// results inside and outside one.
Vector2 GUIUtility::ScreenToGUIPoint(const Vector2& screenPoint) {
    const Vector2 gui(screenPoint.x, UISystem::ScreenSize().y - screenPoint.y);
    return gui - Top(S()).offset;
}

Vector2 GUIUtility::GUIToScreenPoint(const Vector2& guiPoint) {
    const Vector2 abs = guiPoint + Top(S()).offset;
    return {abs.x, UISystem::ScreenSize().y - abs.y};
}

Rect GUIUtility::ScreenToGUIRect(const Rect& screenRect) {
    // The flip swaps top and bottom, so the screen rectangle's upper edge gives the GUI y. With
    // height 600 and no group, screen y 100 and height 50 give 600 - 150 = 450.
    const Vector2 topLeft = ScreenToGUIPoint({screenRect.x, screenRect.yMax()});
    return {topLeft, screenRect.size()};
}

Rect GUIUtility::GUIToScreenRect(const Rect& guiRect) {
    const Vector2 bottomLeft = GUIToScreenPoint({guiRect.x, guiRect.yMax()});
    return {bottomLeft, guiRect.size()};
}

namespace {
// The held and focused ids are cleared here explicitly because BeginFrame leaves them alone.
// Resetting State puts its frame back to -1, so the next control call begins a new frame.
[[maybe_unused]] const bool resetHook = Runtime::AddResetHook("GUI", [] {
    S() = State{};
    GUI::skin = GUISkin::Default();
    GUI::color = GUI::backgroundColor = GUI::contentColor = Color::white;
    GUI::enabled = true;
    GUI::changed = false;
    GUI::depth = 0;
    GUIUtility::hotControl = 0;
    GUIUtility::keyboardControl = 0;
});
}  // namespace

}  // namespace engine
