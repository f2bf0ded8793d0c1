#include "engine/scripting/ScriptRunner.h"

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "engine/base/Debug.h"
#include "engine/data/Application.h"
#include "engine/data/SceneManager.h"
#include "engine/input/InputFeed.h"
#include "engine/io/File.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

using json = nlohmann::json;

enum class StepKind {
    Wait,
    WaitFor,
    Axis,
    Key,
    Button,
    Mouse,
    Tap,
    Drag,
    Press,
    Type,
    Scene,
    Expect,
    Log,
    Quit
};
enum class PressAction { Press, Release, Tap };

struct ScriptRunner::Step {
    size_t index = 0;
    StepKind kind = StepKind::Wait;
    double seconds = 0;
    long long frames = -1;
    std::string name;  // axis, scene, object path, text
    std::string text;
    float value = 0;
    bool clear = false;
    KeyCode key = KeyCode::None;
    int button = 0;
    PressAction action = PressAction::Tap;
    Vector2 from;
    Vector2 to;
    bool checkPosition = false;  // expect: also where the object is
    Vector3 position;
    double within = 0.5;
};

namespace {

std::shared_ptr<UiDriver>& driverSlot() {
    static std::shared_ptr<UiDriver> driver;
    return driver;
}

// Fingers used by scripted taps and drags, clear of low ids a front end might use.
constexpr int kScriptFinger = 9;

bool ReadPoint(const json& j, Vector2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = Vector2(j[0].get<float>(), j[1].get<float>());
    return true;
}

/// Reads one step; empty error when fine.
std::string ParseStep(const json& j, ScriptRunner::Step& s) {
    if (!j.is_object() || !j.contains("do") || !j["do"].is_string())
        return "a step is an object with a \"do\" kind";
    const std::string kind = j["do"].get<std::string>();
    auto number = [&](const char* key, double& out) -> bool {
        if (!j.contains(key)) return false;
        if (!j[key].is_number()) return false;
        out = j[key].get<double>();
        return true;
    };
    auto text = [&](const char* key, std::string& out) -> bool {
        if (!j.contains(key) || !j[key].is_string()) return false;
        out = j[key].get<std::string>();
        return true;
    };
    auto action = [&]() -> std::string {
        if (!j.contains("action")) return {};
        const std::string a = j["action"].is_string() ? j["action"].get<std::string>() : "";
        if (a == "press") {
            s.action = PressAction::Press;
        } else if (a == "release") {
            s.action = PressAction::Release;
        } else if (a == "tap") {
            s.action = PressAction::Tap;
        } else {
            return "\"action\" is press, release or tap";
        }
        return {};
    };
    if (kind == "wait") {
        s.kind = StepKind::Wait;
        double frames = 0;
        if (number("frames", frames)) {
            if (frames < 0 || frames != static_cast<long long>(frames))
                return "\"frames\" is a whole number of 0 or more";
            s.frames = static_cast<long long>(frames);
        } else if (!number("seconds", s.seconds) || s.seconds < 0) {
            return "wait needs \"seconds\" (0 or more) or \"frames\"";
        }
    } else if (kind == "waitFor") {
        s.kind = StepKind::WaitFor;
        if (!text("object", s.name)) return "waitFor needs an \"object\" path";
        s.seconds = 10;
        if (j.contains("timeout") && (!number("timeout", s.seconds) || s.seconds < 0))
            return "\"timeout\" is seconds, 0 or more";
    } else if (kind == "axis") {
        s.kind = StepKind::Axis;
        if (!text("name", s.name)) return "axis needs a \"name\"";
        s.clear = j.contains("clear") && j["clear"].is_boolean() && j["clear"].get<bool>();
        double v = 0;
        if (!s.clear && !number("value", v)) return "axis needs a \"value\" or \"clear\": true";
        s.value = static_cast<float>(v);
    } else if (kind == "key") {
        s.kind = StepKind::Key;
        std::string name;
        if (!text("key", name)) return "key needs a \"key\" name";
        auto key = ParseKeyCode(name);
        if (!key || *key == KeyCode::None) return "unknown key '" + name + "'";
        s.key = *key;
        if (auto e = action(); !e.empty()) return e;
    } else if (kind == "button") {
        s.kind = StepKind::Button;
        double b = -1;
        if (!number("button", b) || b < 0 || b >= kMouseButtonCount || b != static_cast<int>(b))
            return "button needs a \"button\" number 0.." + std::to_string(kMouseButtonCount - 1);
        s.button = static_cast<int>(b);
        if (auto e = action(); !e.empty()) return e;
    } else if (kind == "mouse" || kind == "tap") {
        s.kind = kind == "mouse" ? StepKind::Mouse : StepKind::Tap;
        if (!j.contains("position") || !ReadPoint(j["position"], s.to))
            return kind + " needs a \"position\" [x, y]";
    } else if (kind == "drag") {
        s.kind = StepKind::Drag;
        if (!j.contains("from") || !ReadPoint(j["from"], s.from) || !j.contains("to") ||
            !ReadPoint(j["to"], s.to))
            return "drag needs \"from\" and \"to\" points [x, y]";
        s.seconds = 0.25;
        if (j.contains("seconds") && (!number("seconds", s.seconds) || s.seconds < 0))
            return "\"seconds\" is 0 or more";
    } else if (kind == "press") {
        s.kind = StepKind::Press;
        if (!text("path", s.name)) return "press needs an object \"path\"";
    } else if (kind == "type") {
        s.kind = StepKind::Type;
        if (!text("text", s.text)) return "type needs a \"text\"";
        if (j.contains("path") && !text("path", s.name)) return "\"path\" is an object path";
    } else if (kind == "scene") {
        s.kind = StepKind::Scene;
        if (!text("name", s.name)) return "scene needs a \"name\"";
    } else if (kind == "expect") {
        s.kind = StepKind::Expect;
        if (!text("object", s.name)) return "expect needs an \"object\" path";
        if (j.contains("position")) {
            const json& p = j["position"];
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
                !p[2].is_number())
                return "\"position\" is a point [x, y, z]";
            s.checkPosition = true;
            s.position = Vector3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
            if (j.contains("within") && (!number("within", s.within) || s.within < 0))
                return "\"within\" is metres, 0 or more";
        }
    } else if (kind == "log") {
        s.kind = StepKind::Log;
        if (!text("text", s.text)) return "log needs a \"text\"";
    } else if (kind == "quit") {
        s.kind = StepKind::Quit;
    } else {
        return "unknown step kind '" + kind + "'";
    }
    return {};
}

}  // namespace

ScriptRunner::ScriptRunner() = default;
ScriptRunner::~ScriptRunner() = default;

size_t ScriptRunner::stepCount() const {
    return steps_.size();
}

bool ScriptRunner::finished() const {
    return next_ >= steps_.size() && deferred_.empty();
}

bool ScriptRunner::Load(const json& script, std::string& error) {
    if (!script.is_array()) {
        error = "a script is a JSON list of steps";
        return false;
    }
    std::vector<Step> steps;
    for (size_t i = 0; i < script.size(); ++i) {
        Step s;
        s.index = i;
        if (std::string why = ParseStep(script[i], s); !why.empty()) {
            error = "step " + std::to_string(i) + ": " + why;
            return false;
        }
        steps.push_back(std::move(s));
    }
    steps_ = std::move(steps);
    next_ = 0;
    stepRunning_ = false;
    deferred_.clear();
    failures_ = 0;
    return true;
}

bool ScriptRunner::LoadFile(const std::string& path, std::string& error) {
    auto text = File::ReadAllText(path, &error);
    if (!text) return false;
    json script = json::parse(*text, nullptr, false);
    if (script.is_discarded()) {
        error = path + ": not valid JSON";
        return false;
    }
    if (!Load(script, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void ScriptRunner::Fail(const Step& step, const std::string& why) {
    ++failures_;
    Debug::LogError("Script step " + std::to_string(step.index) + ": " + why);
}

void ScriptRunner::BeforeFrame(float frameSeconds) {
    // Releases owed from the previous frames go first, so a tap spans one frame.
    for (auto it = deferred_.begin(); it != deferred_.end();) {
        if (it->first <= frame_) {
            auto action = std::move(it->second);
            it = deferred_.erase(it);
            action();
        } else {
            ++it;
        }
    }
    for (int guard = 0; next_ < steps_.size() && guard < 10000; ++guard) {
        if (!Run(steps_[next_])) break;  // still going; again next frame
        ++next_;
        stepRunning_ = false;
    }
    ++frame_;
    clock_ += frameSeconds;
}

bool ScriptRunner::Run(Step& s) {
    if (!stepRunning_) {
        stepRunning_ = true;
        stepStarted_ = clock_;
        stepStartFrame_ = frame_;
    }
    const double elapsed = clock_ - stepStarted_;
    // Float frame times add up unevenly; this much slack keeps "wait 1 s" at 60 frames.
    constexpr double kSlack = 1e-6;
    // Keys and mouse buttons: a tap releases on the next frame, so it spans exactly one.
    auto pressOrRelease = [&](std::function<void()> press, std::function<void()> release) {
        if (s.action == PressAction::Release) {
            release();
        } else {
            press();
        }
        if (s.action == PressAction::Tap) deferred_.emplace_back(frame_ + 1, std::move(release));
    };
    switch (s.kind) {
        case StepKind::Wait:
            if (s.frames >= 0) return frame_ - stepStartFrame_ >= s.frames;
            return elapsed + kSlack >= s.seconds;
        case StepKind::WaitFor:
            if (GameObject::Find(s.name)) return true;
            if (elapsed + kSlack >= s.seconds) {
                Fail(s,
                     "'" + s.name + "' did not appear within " + std::to_string(s.seconds) + " s");
                return true;
            }
            return false;
        case StepKind::Axis:
            if (s.clear) {
                InputFeed::ClearAxis(s.name);
            } else {
                InputFeed::SetAxis(s.name, s.value);
            }
            return true;
        case StepKind::Key: {
            const KeyCode key = s.key;
            pressOrRelease([key] { InputFeed::PressKey(key); },
                           [key] { InputFeed::ReleaseKey(key); });
            return true;
        }
        case StepKind::Button: {
            const int b = s.button;
            pressOrRelease([b] { InputFeed::PressMouseButton(b); },
                           [b] { InputFeed::ReleaseMouseButton(b); });
            return true;
        }
        case StepKind::Mouse:
            InputFeed::SetMousePosition(s.to);
            return true;
        case StepKind::Tap:
            InputFeed::BeginTouch(kScriptFinger, s.to);
            deferred_.emplace_back(frame_ + 1, [] { InputFeed::EndTouch(kScriptFinger); });
            return true;
        case StepKind::Drag: {
            if (frame_ == stepStartFrame_) {
                InputFeed::BeginTouch(kScriptFinger, s.from);
                return false;
            }
            const double t = s.seconds <= 0 ? 1.0 : std::min(1.0, elapsed / s.seconds);
            InputFeed::MoveTouch(kScriptFinger, Vector2::Lerp(s.from, s.to, static_cast<float>(t)));
            if (t < 1.0) return false;
            deferred_.emplace_back(frame_ + 1, [] { InputFeed::EndTouch(kScriptFinger); });
            return true;
        }
        case StepKind::Press:
        case StepKind::Type: {
            UiDriver* ui = uiDriver();
            if (!ui) {
                Fail(s, std::string(s.kind == StepKind::Press ? "press" : "type") +
                            " is not available yet: no UI driver is installed");
                return true;
            }
            std::string error;
            const bool ok = s.kind == StepKind::Press ? ui->Press(s.name, error)
                                                      : ui->Type(s.name, s.text, error);
            if (!ok) Fail(s, error.empty() ? "the UI refused" : error);
            return true;
        }
        case StepKind::Scene:
            if (!SceneManager::LoadScene(s.name)) Fail(s, "scene '" + s.name + "' did not load");
            return true;
        case StepKind::Expect: {
            GameObject* found = GameObject::Find(s.name);
            if (!found) {
                Fail(s, "expected '" + s.name + "' to exist");
                return true;
            }
            if (s.checkPosition) {
                const Vector3 at = found->transform()->position();
                if ((at - s.position).magnitude() > s.within)
                    Fail(s, fmt::format(
                                "expected '{}' within {} of ({}, {}, {}), it is at ({}, {}, {})",
                                s.name, s.within, s.position.x, s.position.y, s.position.z, at.x,
                                at.y, at.z));
            }
            return true;
        }
        case StepKind::Log:
            Debug::Log(s.text);
            return true;
        case StepKind::Quit:
            Application::Quit();
            return true;
    }
    return true;
}

void ScriptRunner::SetUiDriver(std::shared_ptr<UiDriver> driver) {
    driverSlot() = std::move(driver);
}

UiDriver* ScriptRunner::uiDriver() {
    return driverSlot().get();
}

}  // namespace engine
