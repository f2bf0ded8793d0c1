// Script steps that act on the game itself: waitFor, press, type, scene, send, log, quit.
#include <fmt/format.h>

#include "engine/base/Debug.h"
#include "engine/data/Application.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scripting/ScriptRunner.h"
#include "engine/scripting/ScriptStep.h"

namespace engine {

namespace {

// Polled once per frame until the object turns up. The lookup comes before the time check, so a
// timeout of 0 still gets one look. Running out of time is a failure but also ends the step, so
// the script goes on.
class WaitForStep : public ScriptStep {
public:
    std::string path;
    double timeout = 10;
    bool Run(StepContext& c) override {
        if (GameObject::Find(path)) return true;
        // The clock is a sum of frame lengths and can land a hair short: with a timeout of 0.1, an
        // elapsed time of 0.0999995 counts as reached instead of costing another frame.
        if (c.elapsed() + 1e-6 < timeout) return false;
        c.Fail(fmt::format("'{}' did not appear within {} s", path, timeout));
        return true;
    }
};

/// Presses an element or types into a field through the UI driver.
class UiStep : public ScriptStep {
public:
    bool press = true;
    std::string path;
    std::string text;
    bool Run(StepContext& c) override {
        // Looked up when the step runs, not when it is read, so a driver installed after Load
        // still serves.
        UiDriver* ui = ScriptRunner::uiDriver();
        if (!ui) {
            c.Fail(std::string(press ? "press" : "type") +
                   " is not available yet: no UI driver is installed");
            return true;
        }
        std::string error;
        const bool ok = press ? ui->Press(path, error) : ui->Type(path, text, error);
        // A driver may return false and leave the reason empty; a general text is logged then.
        if (!ok) c.Fail(error.empty() ? "the UI refused" : error);
        return true;
    }
};

class SceneStep : public ScriptStep {
public:
    std::string name;
    bool Run(StepContext& c) override {
        if (!SceneManager::LoadScene(name)) c.Fail("scene '" + name + "' did not load");
        return true;
    }
};

/// A message by name to every component of an object, as a wired event sends it: a way
/// to act where the game has no button yet (the save that the menu will call).
class SendStep : public ScriptStep {
public:
    std::string path;
    std::string message;
    bool Run(StepContext& c) override {
        GameObject* go = GameObject::Find(path);
        if (!go) {
            c.Fail(fmt::format("send: there is no object '{}'", path));
            return true;
        }
        // The outcome of the call is not checked, so a name no component answers is no failure; a
        // missing object is.
        go->SendMessage(message);
        return true;
    }
};

class LogStep : public ScriptStep {
public:
    std::string text;
    bool Run(StepContext&) override {
        Debug::Log(text);
        return true;
    }
};

// Both calls matter: without End the runner would go straight on to the later steps in the same
// pass, and without Quit the script would stop while the game ran on.
class QuitStep : public ScriptStep {
public:
    bool Run(StepContext& c) override {
        Application::Quit();
        c.End();
        return true;
    }
};

}  // namespace

std::unique_ptr<ScriptStep> ReadWaitForStep(StepFields& f) {
    auto s = std::make_unique<WaitForStep>();
    if (!f.Text("object", s->path, "waitFor needs an \"object\" path")) return nullptr;
    // OptionalNumber has noted its own refusal by then; the Refuse below is for a number such as
    // -1, which reads well but is out of range.
    if (!f.OptionalNumber("timeout", s->timeout, "\"timeout\" is seconds, 0 or more") ||
        s->timeout < 0) {
        f.Refuse("\"timeout\" is seconds, 0 or more");
        return nullptr;
    }
    return s;
}

std::unique_ptr<ScriptStep> ReadPressStep(StepFields& f) {
    auto s = std::make_unique<UiStep>();
    if (!f.Text("path", s->path, "press needs an object \"path\"")) return nullptr;
    return s;
}

// The path stays empty when the key is left out, and the driver takes that as the focused field.
std::unique_ptr<ScriptStep> ReadTypeStep(StepFields& f) {
    auto s = std::make_unique<UiStep>();
    s->press = false;
    if (!f.Text("text", s->text, "type needs a \"text\"") ||
        !f.OptionalText("path", s->path, "\"path\" is an object path"))
        return nullptr;
    return s;
}

std::unique_ptr<ScriptStep> ReadSceneStep(StepFields& f) {
    auto s = std::make_unique<SceneStep>();
    if (!f.Text("name", s->name, "scene needs a \"name\"")) return nullptr;
    return s;
}

std::unique_ptr<ScriptStep> ReadSendStep(StepFields& f) {
    auto s = std::make_unique<SendStep>();
    if (!f.Text("object", s->path, "send needs an \"object\" path") ||
        !f.Text("message", s->message, "send needs a \"message\" name"))
        return nullptr;
    return s;
}

std::unique_ptr<ScriptStep> ReadLogStep(StepFields& f) {
    auto s = std::make_unique<LogStep>();
    if (!f.Text("text", s->text, "log needs a \"text\"")) return nullptr;
    return s;
}

std::unique_ptr<ScriptStep> ReadQuitStep(StepFields&) {
    return std::make_unique<QuitStep>();
}

}  // namespace engine
