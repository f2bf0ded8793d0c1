#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

/// How scripts reach the user interface. UiScriptDriver::Install installs the real
/// one with ScriptRunner::SetUiDriver; until then "press" and "type" steps fail as not
/// available. Paths are object paths as GameObject::Find takes them
/// ("Canvas/StartMenu/NewGame").
class UiDriver {
public:
    virtual ~UiDriver() = default;
    /// Clicks the element as a pointer would (down, up, click). False, with the reason
    /// in `error`, when there is no such element or it can't be pressed now.
    virtual bool Press(const std::string& path, std::string& error) = 0;
    /// Focuses the input field at `path` (the focused one when empty), replaces its
    /// text with `text` as typed and ends the edit. False, with the reason, otherwise.
    virtual bool Type(const std::string& path, const std::string& text, std::string& error) = 0;
};

/// Plays a script of timed input steps into the game, as the headless runner's
/// --script does. A script is a JSON list of steps run in order; each step runs as
/// soon as the one before it is over, and only "wait", "waitFor" and "drag" take time:
///
///   {"do": "wait", "seconds": 1.5}            or {"do": "wait", "frames": 3}
///   {"do": "waitFor", "object": "Canvas/Menu", "timeout": 10}  (active object exists)
///   {"do": "axis", "name": "Horizontal", "value": 1}   ("clear": true gives it back)
///   {"do": "key", "key": "Space", "action": "press" | "release" | "tap"}
///   {"do": "button", "button": 0, "action": "press" | "release" | "tap"}  (mouse)
///   {"do": "mouse", "position": [x, y]}        screen pixels, origin bottom-left
///   {"do": "tap", "position": [x, y]}          a finger down now, up next frame
///   {"do": "drag", "from": [x, y], "to": [x, y], "seconds": 0.5}
///   {"do": "press", "path": "Canvas/StartMenu/NewGame"}      (through the UI driver)
///   {"do": "type", "text": "Hero", "path": "Canvas/Create/Name"}  (path optional)
///   {"do": "scene", "name": "Town 1"}          loads a scene (single)
///   {"do": "expect", "object": "Player"}       fails the run when it isn't there
///   {"do": "expect", "object": "Player", "position": [0, 1, 10], "within": 0.5}
///                                              ... or is farther than that (metres) from it
///   {"do": "expect", "object": "Wolf", "absent": true}        ... or when it is there
///   {"do": "expect", "object": "Player", "component": "Experience", "field": "level",
///    "equals": 2}                              ... or when the field (read through
///                                              reflection) differs; numbers may take
///                                              "atLeast" and "atMost" instead
///   {"do": "log", "text": "reached the world"}
///   {"do": "quit"}                             ends the game and the script
///
/// Reading refuses what can't be meant: an unknown kind, key, axis name (the names
/// Input knows), key name, component type or field. A step that fails when it runs (an
/// element not found, a timeout, an expectation) is logged as an error with its index
/// and counted; the script goes on. Steps after "quit" don't run.
class ScriptRunner {
public:
    ScriptRunner();
    ~ScriptRunner();

    /// Replaces the script. False, with the reason (naming the step), when it doesn't
    /// read; nothing is kept then.
    bool Load(const nlohmann::json& script, std::string& error);
    bool LoadFile(const std::string& path, std::string& error);

    /// Runs what is due; call once before each frame, with that frame's length.
    void BeforeFrame(float frameSeconds);
    /// Every step has run and no release is owed.
    bool finished() const;
    /// The step the script is at, as "step 3 (expect)"; empty once every step has run.
    std::string currentStep() const;
    /// Steps that failed so far.
    int failures() const { return failures_; }
    size_t stepCount() const;

    /// The process-wide UI driver; null removes it.
    static void SetUiDriver(std::shared_ptr<UiDriver> driver);
    static UiDriver* uiDriver();

private:
    class Context;
    struct Entry;

    std::vector<Entry> steps_;
    size_t next_ = 0;
    double clock_ = 0;        // seconds of script time, advanced before each frame
    long long frame_ = 0;     // frames seen
    double stepStarted_ = 0;  // when the current step began
    long long stepStartFrame_ = 0;
    bool stepRunning_ = false;
    std::vector<std::pair<long long, std::function<void()>>> deferred_;  // frame, action
    int failures_ = 0;
};

}  // namespace engine
