/*
 * Looks up a step's "do" kind in a table and hands its JSON object to that kind's reader, wrapped
 * in StepFields. The typed reads share two pieces of state: the first error noted and the set of
 * keys asked for. A step is accepted when the reader returned one, no error was noted and the
 * object holds no key outside that set, so a misspelt optional key is refused instead of ignored.
 */
#include "engine/scripting/ScriptStep.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace engine {

using json = nlohmann::json;

bool StepFields::Refuse(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
}

const json& StepFields::Value(const char* key) {
    static const json kNull;
    // Asking for a key is what marks it, whatever its value. A reader that leaves a key unasked
    // makes CheckAllRead refuse scripts that have it.
    read_.insert(key);
    auto it = step_.find(key);
    return it == step_.end() ? kNull : *it;
}

bool StepFields::Text(const char* key, std::string& out, const std::string& need) {
    const json& v = Value(key);
    if (!v.is_string()) return Refuse(need);
    out = v.get<std::string>();
    return true;
}

namespace {

/// A number a float can hold: every number of a step ends up as one, or as a count.
bool IsFloat(const json& v) {
    // The test is made as a double, before the value is narrowed: 1e39 is a valid JSON number but
    // past the float limit of about 3.4e38.
    return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

bool ReadFloats(const json& v, float* out, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!IsFloat(v[i])) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

}  // namespace

bool StepFields::Number(const char* key, double& out, const std::string& need) {
    const json& v = Value(key);
    if (!IsFloat(v)) return Refuse(need);
    out = v.get<double>();
    return true;
}

bool StepFields::Point(const char* key, Vector2& out, const std::string& need) {
    return ReadFloats(Value(key), &out.x, 2) || Refuse(need);
}

bool StepFields::Point(const char* key, Vector3& out, const std::string& need) {
    return ReadFloats(Value(key), &out.x, 3) || Refuse(need);
}

bool StepFields::OptionalText(const char* key, std::string& out, const std::string& need) {
    // Only an absent key is skipped. A key present with null goes to Text and is refused, unlike
    // in OptionalFlag, where null counts as left out.
    return !Has(key) ? (Value(key), true) : Text(key, out, need);
}

bool StepFields::OptionalNumber(const char* key, double& out, const std::string& need) {
    return !Has(key) ? (Value(key), true) : Number(key, out, need);
}

bool StepFields::OptionalFlag(const char* key, bool& out) {
    const json& v = Value(key);
    if (v.is_null()) return true;
    if (!v.is_boolean()) return Refuse(std::string("\"") + key + "\" is true or false");
    out = v.get<bool>();
    return true;
}

bool StepFields::CheckAllRead() {
    for (const auto& [key, value] : step_.items()) {
        if (!read_.contains(key)) return Refuse("unknown key \"" + key + "\"");
    }
    return true;
}

namespace {

using Reader = std::unique_ptr<ScriptStep> (*)(StepFields&);

// A new kind needs a row here besides its reader's declaration. The name must match "do" exactly,
// case included.
constexpr std::pair<std::string_view, Reader> kReaders[] = {
    {"wait", ReadWaitStep}, {"waitFor", ReadWaitForStep}, {"axis", ReadAxisStep},
    {"key", ReadKeyStep},   {"button", ReadButtonStep},   {"mouse", ReadMouseStep},
    {"tap", ReadTapStep},   {"drag", ReadDragStep},       {"press", ReadPressStep},
    {"type", ReadTypeStep}, {"scene", ReadSceneStep},     {"expect", ReadExpectStep},
    {"send", ReadSendStep}, {"log", ReadLogStep},         {"quit", ReadQuitStep},
};

}  // namespace

std::unique_ptr<ScriptStep> ReadScriptStep(const json& step, std::string& error) {
    if (!step.is_object() || !step.contains("do") || !step["do"].is_string()) {
        error = "a step is an object with a \"do\" kind";
        return nullptr;
    }
    const std::string kind = step["do"].get<std::string>();
    for (const auto& [name, read] : kReaders) {
        if (name != kind) continue;
        StepFields fields(step);
        std::unique_ptr<ScriptStep> s = read(fields);
        // The error is checked even when a step came back, so a reader that ignored a failed read
        // can't let it through. CheckAllRead comes last, as its answer means something only once
        // the reader is done.
        if (s && !fields.failed() && fields.CheckAllRead()) return s;
        error = fields.failed() ? fields.error() : "could not be read";
        return nullptr;
    }
    error = "unknown step kind '" + kind + "'";
    return nullptr;
}

}  // namespace engine
