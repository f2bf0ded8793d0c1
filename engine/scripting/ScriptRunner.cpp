/*
 * Turns a JSON list into steps and plays them against a frame counter and a clock that BeforeFrame
 * moves on. A step gets a Context through which it reads its own age, books later actions and
 * reports failures, while the runner keeps the index. Load comes first, then one BeforeFrame per
 * frame until finished() is true. The UI driver is held apart from the runners, in one slot for
 * the process.
 */
#include "engine/scripting/ScriptRunner.h"

#include "engine/base/Debug.h"
#include "engine/io/File.h"
#include "engine/io/JsonText.h"
#include "engine/scripting/ScriptStep.h"

namespace engine {

using json = nlohmann::json;

struct ScriptRunner::Entry {
    std::string kind;
    std::unique_ptr<ScriptStep> step;
};

/// The running step's view of the runner.
class ScriptRunner::Context : public StepContext {
public:
    explicit Context(ScriptRunner& r) : r_(r) {}
    double elapsed() const override { return r_.clock_ - r_.stepStarted_; }
    long long frames() const override { return r_.frame_ - r_.stepStartFrame_; }
    void After(long long frames, std::function<void()> action) override {
        // The due frame is absolute: booked in frame 2 with a count of 1, the action runs at the
        // start of the pass for frame 3.
        r_.deferred_.emplace_back(r_.frame_ + frames, std::move(action));
    }
    void Fail(const std::string& why) override {
        ++r_.failures_;
        // next_ moves on only after Run returns, so during a step it is still that step's index.
        Debug::LogError("Script step " + std::to_string(r_.next_) + ": " + why);
    }
    void End() override { ended = true; }

    bool ended = false;

private:
    ScriptRunner& r_;
};

namespace {

std::shared_ptr<UiDriver>& driverSlot() {
    static std::shared_ptr<UiDriver> driver;
    return driver;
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

std::string ScriptRunner::currentStep() const {
    if (next_ >= steps_.size()) return {};
    return "step " + std::to_string(next_) + " (" + steps_[next_].kind + ")";
}

bool ScriptRunner::Load(const json& script, std::string& error) {
    if (!script.is_array()) {
        error = "a script is a JSON list of steps";
        return false;
    }
    // Collected aside and moved in once the whole list has read, so a refusal at step 5 leaves
    // steps_ and the counters untouched.
    std::vector<Entry> steps;
    for (size_t i = 0; i < script.size(); ++i) {
        std::string why;
        std::unique_ptr<ScriptStep> step = ReadScriptStep(script[i], why);
        const bool named =
            script[i].is_object() && script[i].contains("do") && script[i]["do"].is_string();
        const std::string kind = named ? script[i]["do"].get<std::string>() : "";
        if (!step) {
            error = "step " + std::to_string(i) + (named ? " (" + kind + ")" : "") + ": " + why;
            return false;
        }
        steps.push_back({kind, std::move(step)});
    }
    // clock_ and frame_ run on over a reload. Ages are differences, and clearing stepRunning_
    // makes the first new step stamp a fresh start.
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
    std::optional<json> script = JsonText::Parse(*text, error);
    if (!script) {
        error = path + ": " + error;
        return false;
    }
    if (!Load(*script, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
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
    Context context(*this);
    // Steps that finish at once follow one another within the pass. The guard caps a pass at 10000
    // of them; the rest go on next frame.
    for (int guard = 0; next_ < steps_.size() && guard < 10000; ++guard) {
        if (!stepRunning_) {
            stepRunning_ = true;
            stepStarted_ = clock_;
            stepStartFrame_ = frame_;
        }
        if (!steps_[next_].step->Run(context)) break;  // still going; again next frame
        stepRunning_ = false;
        ++next_;
        // Jumping to the end skips the later steps, but owed releases stay queued and finished()
        // waits for them.
        if (context.ended) next_ = steps_.size();
    }
    // Moved on last, so a step sees an age of 0 throughout its first pass.
    ++frame_;
    clock_ += frameSeconds;
}

void ScriptRunner::SetUiDriver(std::shared_ptr<UiDriver> driver) {
    driverSlot() = std::move(driver);
}

UiDriver* ScriptRunner::uiDriver() {
    return driverSlot().get();
}

}  // namespace engine
