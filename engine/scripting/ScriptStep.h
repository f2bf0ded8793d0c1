#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

/// What a running step sees of its script: time since it began, deferred actions,
/// failures and the end of the script.
class StepContext {
public:
    virtual ~StepContext() = default;
    /// Seconds of script time since the step began (0 in its first frame).
    virtual double elapsed() const = 0;
    /// Frames since the step began (0 in its first frame).
    virtual long long frames() const = 0;
    /// Runs `action` before the frame `frames` (1 or more) frames from now.
    virtual void After(long long frames, std::function<void()> action) = 0;
    /// Counts a failure of this step and logs `why` with the step's index.
    virtual void Fail(const std::string& why) = 0;
    /// Ends the script after this step: no later step runs.
    virtual void End() = 0;
};

/// One step of a script, as read from its file.
class ScriptStep {
public:
    virtual ~ScriptStep() = default;
    /// True when the step is over; false to run it again before the next frame.
    virtual bool Run(StepContext& context) = 0;
};

/// One step's JSON object as a reader takes it: typed reads of its keys that note the
/// first problem in `error`, and a check that no key was left unread.
class StepFields {
public:
    explicit StepFields(const nlohmann::json& step) : step_(step) {}

    bool Has(const char* key) const { return step_.contains(key); }
    /// A required key; false (with the error set) when missing or of another kind.
    bool Text(const char* key, std::string& out, const std::string& need);
    bool Number(const char* key, double& out, const std::string& need);
    bool Point(const char* key, Vector2& out, const std::string& need);
    bool Point(const char* key, Vector3& out, const std::string& need);
    /// A key that may be left out: `out` keeps its value then.
    bool OptionalText(const char* key, std::string& out, const std::string& need);
    bool OptionalNumber(const char* key, double& out, const std::string& need);
    bool OptionalFlag(const char* key, bool& out);
    /// The raw value of a key that may be left out (null when absent).
    const nlohmann::json& Value(const char* key);

    /// Notes `why` unless an earlier problem is noted; returns false.
    bool Refuse(const std::string& why);
    /// Refuses a key the step's reader did not take; true when there is none.
    bool CheckAllRead();

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    const nlohmann::json& step_;
    std::set<std::string> read_{"do"};
    std::string error_;
};

/// Reads one step (an object with a "do" kind). Null, with the reason in `error`, when
/// it is no step this runner knows or its keys don't fit its kind.
std::unique_ptr<ScriptStep> ReadScriptStep(const nlohmann::json& step, std::string& error);

// One reader per step kind, in the files of their kind of step.
std::unique_ptr<ScriptStep> ReadWaitStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadAxisStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadKeyStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadButtonStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadMouseStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadTapStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadDragStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadWaitForStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadPressStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadTypeStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadSceneStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadSendStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadLogStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadQuitStep(StepFields& f);
std::unique_ptr<ScriptStep> ReadExpectStep(StepFields& f);

}  // namespace engine
