// Script steps that wait or feed input: wait, axis, key, button, mouse, tap, drag.
#include <algorithm>
#include <utility>

#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/KeyCode.h"
#include "engine/scripting/ScriptStep.h"

namespace engine {

namespace {

// Float frame times add up unevenly; this much slack keeps "wait 1 s" at 60 frames.
constexpr double kSlack = 1e-6;
// The finger of scripted taps and drags, clear of low ids a front end might use.
constexpr int kScriptFinger = 9;

enum class PressAction { Press, Release, Tap };

/// The optional "action" of keys and mouse buttons (tap when left out).
bool ReadAction(StepFields& f, PressAction& out) {
    std::string a = "tap";
    if (!f.OptionalText("action", a, "\"action\" is press, release or tap")) return false;
    if (a == "press") {
        out = PressAction::Press;
    } else if (a == "release") {
        out = PressAction::Release;
    } else if (a == "tap") {
        out = PressAction::Tap;
    } else {
        return f.Refuse("\"action\" is press, release or tap");
    }
    return true;
}

/// Presses, releases, or presses now and releases before the next frame, so that a tap
/// spans exactly one frame.
void Apply(StepContext& c, PressAction action, std::function<void()> press,
           std::function<void()> release) {
    if (action == PressAction::Release) {
        release();
    } else {
        press();
    }
    // A tap has already gone through the press branch. Moving release is fine here, since only the
    // Release action calls it directly and that never reaches this line.
    if (action == PressAction::Tap) c.After(1, std::move(release));
}

class WaitStep : public ScriptStep {
public:
    double seconds = 0;
    long long frames = -1;  // counts frames instead when 0 or more
    bool Run(StepContext& c) override {
        // Not done until the count or time is reached, so "frames": 0 ends at the first call. If
        // the frame times of one second add up to 0.9999995, the slack lifts the sum past 1 and no
        // extra frame is spent.
        return frames >= 0 ? c.frames() >= frames : c.elapsed() + kSlack >= seconds;
    }
};

class AxisStep : public ScriptStep {
public:
    std::string name;
    float value = 0;
    bool clear = false;
    bool Run(StepContext&) override {
        // The step never takes a value back by itself; a script does that with a later step that
        // has "clear" set.
        if (clear) {
            InputFeed::ClearAxis(name);
        } else {
            InputFeed::SetAxis(name, value);
        }
        return true;
    }
};

class KeyStep : public ScriptStep {
public:
    KeyCode key = KeyCode::None;
    PressAction action = PressAction::Tap;
    bool Run(StepContext& c) override {
        // Copied so that the lambdas hold the value and not this step: the release runs a frame
        // later, when the step has already reported that it is done.
        const KeyCode k = key;
        Apply(
            c, action, [k] { InputFeed::PressKey(k); }, [k] { InputFeed::ReleaseKey(k); });
        return true;
    }
};

class ButtonStep : public ScriptStep {
public:
    int button = 0;
    PressAction action = PressAction::Tap;
    bool Run(StepContext& c) override {
        // A copy for the same reason as in KeyStep: the release outlasts this call.
        const int b = button;
        Apply(
            c, action, [b] { InputFeed::PressMouseButton(b); },
            [b] { InputFeed::ReleaseMouseButton(b); });
        return true;
    }
};

class MouseStep : public ScriptStep {
public:
    Vector2 position;
    bool Run(StepContext&) override {
        InputFeed::SetMousePosition(position);
        return true;
    }
};

class TapStep : public ScriptStep {
public:
    Vector2 position;
    bool Run(StepContext& c) override {
        InputFeed::BeginTouch(kScriptFinger, position);
        // The lambda captures nothing, as the finger id is a constant, so it does not depend on
        // the step still being there.
        c.After(1, [] { InputFeed::EndTouch(kScriptFinger); });
        return true;
    }
};

/// A finger down at `from` in the step's first frame, moved towards `to` each frame
/// after, lifted the frame after it arrives.
class DragStep : public ScriptStep {
public:
    Vector2 from;
    Vector2 to;
    double seconds = 0.25;
    bool Run(StepContext& c) override {
        // frames() is 0 only in the step's first frame. Returning false keeps the step going, so
        // the moves start one frame after the touch.
        if (c.frames() == 0) {
            InputFeed::BeginTouch(kScriptFinger, from);
            return false;
        }
        // With 0.25 seconds, an elapsed time of 0.1 gives 0.4, and 0.3 is capped at 1 so that the
        // finger stops exactly on the end point. A duration of 0 would divide by zero, so it
        // counts as arrived.
        const double t = seconds <= 0 ? 1.0 : std::min(1.0, c.elapsed() / seconds);
        // Moved before the test for arrival, so that the last frame also feeds its position.
        InputFeed::MoveTouch(kScriptFinger, Vector2::Lerp(from, to, static_cast<float>(t)));
        if (t < 1.0) return false;
        // Lifted a frame later, so the touch spends one frame at the end point before it ends.
        c.After(1, [] { InputFeed::EndTouch(kScriptFinger); });
        return true;
    }
};

}  // namespace

std::unique_ptr<ScriptStep> ReadWaitStep(StepFields& f) {
    auto s = std::make_unique<WaitStep>();
    // "frames" wins when it is present; "seconds" is then not read at all.
    if (f.Has("frames")) {
        double frames = 0;
        if (!f.Number("frames", frames, "\"frames\" is a whole number of 0 or more"))
            return nullptr;
        // The range is tested before the cast, because converting a double that does not fit a
        // long long is undefined. Up to 1e15 a double still holds every whole number exactly, so
        // the comparison catches fractions: 2.5 becomes 2 and is refused.
        if (frames < 0 || frames > 1e15 ||
            frames != static_cast<double>(static_cast<long long>(frames))) {
            f.Refuse("\"frames\" is a whole number of 0 or more");
            return nullptr;
        }
        s->frames = static_cast<long long>(frames);
    } else if (!f.Number("seconds", s->seconds,
                         "wait needs \"seconds\" (0 or more) or \"frames\"") ||
               s->seconds < 0) {
        f.Refuse("wait needs \"seconds\" (0 or more) or \"frames\"");
        return nullptr;
    }
    return s;
}

std::unique_ptr<ScriptStep> ReadAxisStep(StepFields& f) {
    auto s = std::make_unique<AxisStep>();
    if (!f.Text("name", s->name, "axis needs a \"name\"")) return nullptr;
    // Checked while the script is read, so a misspelled axis is refused here instead of being fed
    // to the input later.
    if (!Input::IsAxisName(s->name)) {
        f.Refuse("unknown axis '" + s->name +
                 "' (Horizontal, Vertical, Horizontal2, Mouse X, Mouse Y, Mouse ScrollWheel)");
        return nullptr;
    }
    if (!f.OptionalFlag("clear", s->clear)) return nullptr;
    double v = 0;
    // "value" is required only without "clear"; with it the value is not read and stays 0.
    if (!s->clear && !f.Number("value", v, "axis needs a \"value\" or \"clear\": true"))
        return nullptr;
    s->value = static_cast<float>(v);
    return s;
}

std::unique_ptr<ScriptStep> ReadKeyStep(StepFields& f) {
    auto s = std::make_unique<KeyStep>();
    std::string name;
    if (!f.Text("key", name, "key needs a \"key\" name")) return nullptr;
    auto key = ParseKeyCode(name);
    // The emptiness test must come before the dereference. None is refused too, because there is
    // no key to press.
    if (!key || *key == KeyCode::None) {
        f.Refuse("unknown key '" + name + "'");
        return nullptr;
    }
    s->key = *key;
    if (!ReadAction(f, s->action)) return nullptr;
    return s;
}

std::unique_ptr<ScriptStep> ReadButtonStep(StepFields& f) {
    auto s = std::make_unique<ButtonStep>();
    // Serves both refusals below. The upper bound follows the constant: a count of 3 would read
    // 0..2.
    const std::string need = "button needs a \"button\", a mouse button number 0.." +
                             std::to_string(kMouseButtonCount - 1) +
                             " (named buttons such as Jump are pressed by their key)";
    double b = -1;
    if (!f.Number("button", b, need)) return nullptr;
    // Range first, so that the cast to int fits; then 1.5 becomes 1 and is refused as not whole.
    if (b < 0 || b >= kMouseButtonCount || b != static_cast<int>(b)) {
        f.Refuse(need);
        return nullptr;
    }
    s->button = static_cast<int>(b);
    if (!ReadAction(f, s->action)) return nullptr;
    return s;
}

std::unique_ptr<ScriptStep> ReadMouseStep(StepFields& f) {
    auto s = std::make_unique<MouseStep>();
    // Fills a Vector2 here, while the expect step reads a Vector3 through the same call.
    if (!f.Point("position", s->position, "mouse needs a \"position\" [x, y]")) return nullptr;
    return s;
}

std::unique_ptr<ScriptStep> ReadTapStep(StepFields& f) {
    auto s = std::make_unique<TapStep>();
    if (!f.Point("position", s->position, "tap needs a \"position\" [x, y]")) return nullptr;
    return s;
}

std::unique_ptr<ScriptStep> ReadDragStep(StepFields& f) {
    auto s = std::make_unique<DragStep>();
    const std::string need = "drag needs \"from\" and \"to\" points [x, y]";
    if (!f.Point("from", s->from, need) || !f.Point("to", s->to, need)) return nullptr;
    // Without "seconds" the step keeps its 0.25. Zero is accepted because Run treats it as
    // arriving in the frame after the touch.
    if (!f.OptionalNumber("seconds", s->seconds, "\"seconds\" is 0 or more") || s->seconds < 0) {
        f.Refuse("\"seconds\" is 0 or more");
        return nullptr;
    }
    return s;
}

}  // namespace engine
