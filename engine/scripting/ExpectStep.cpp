// The script's check of game state: an object there or gone, where it is, and a
// component's field read through reflection.
#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "engine/scripting/ScriptStep.h"

namespace engine {

namespace {

using json = nlohmann::json;

/// Numbers match when they differ by no more than float rounding; others exactly.
bool SameValue(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        // The tolerance grows with the larger value but never drops below 1e-5: around 1000 it is
        // 0.01, around 0.1 it is still 0.00001.
        return std::abs(x - y) <= 1e-5 * std::max({1.0, std::abs(x), std::abs(y)});
    }
    // Numbers inside arrays or objects end up here too and get no tolerance.
    return a == b;
}

// ReadExpectStep fills the members and Run checks those that are set. Run finishes in a single
// call even when a check fails; the failure is reported through the context, not through the
// return value.
class ExpectStep : public ScriptStep {
public:
    std::string path;
    bool absent = false;
    std::optional<Vector3> position;
    double within = 0.5;
    // Null means that there is no field check.
    const TypeInfo* component = nullptr;
    std::string field;
    // Optional, so that a missing "equals" differs from one that is JSON null.
    std::optional<json> equals;
    std::optional<double> atLeast;
    std::optional<double> atMost;

    bool Run(StepContext& c) override {
        GameObject* found = GameObject::Find(path);
        if (absent) {
            if (found) c.Fail("expected '" + path + "' to be gone, it is there");
            return true;
        }
        if (!found) {
            c.Fail("expected '" + path + "' to exist");
            return true;
        }
        // Both checks run, so one step can report a wrong position and a wrong field.
        if (position) CheckPosition(c, *found);
        if (component) CheckField(c, *found);
        return true;
    }

private:
    void CheckPosition(StepContext& c, GameObject& go) const {
        const Vector3 at = go.transform()->position();
        const Vector3& p = *position;
        // Straight-line distance, with the limit included: an offset of (3, 4, 0) passes when
        // within is 5.
        if ((at - p).magnitude() <= within) return;
        c.Fail(fmt::format("expected '{}' within {} of ({}, {}, {}), it is at ({}, {}, {})", path,
                           within, p.x, p.y, p.z, at.x, at.y, at.z));
    }

    void CheckField(StepContext& c, GameObject& go) const {
        const std::string what = component->name() + "." + field;
        const Component* holder = nullptr;
        for (const auto& candidate : go.components()) {
            const TypeInfo* t = Reflection::TypeOf(*candidate);
            // Also accepts components derived from the named type. The first match is the one
            // examined, even if a later one would pass.
            if (t && t->IsA(*component)) {
                holder = candidate.get();
                break;
            }
        }
        if (!holder) {
            c.Fail("expected '" + path + "' to have a " + component->name());
            return;
        }
        const json value = Reflection::GetJson(*holder, field);
        if (equals && !SameValue(value, *equals)) {
            c.Fail(fmt::format("expected '{}' {} to be {}, it is {}", path, what, equals->dump(),
                               value.dump()));
        }
        // ReadFieldCheck allows bounds on numeric fields only, so the 0 is just a filler for the
        // other kinds.
        const double number = value.is_number() ? value.get<double>() : 0;
        // Written as "not at least" so that a NaN fails the check; number < *atLeast would let it
        // pass.
        if (atLeast && !(number >= *atLeast)) {
            c.Fail(fmt::format("expected '{}' {} to be at least {}, it is {}", path, what, *atLeast,
                               value.dump()));
        }
        if (atMost && !(number <= *atMost)) {
            c.Fail(fmt::format("expected '{}' {} to be at most {}, it is {}", path, what, *atMost,
                               value.dump()));
        }
    }
};

// A missing key is fine and leaves out empty. False means that the key is there but could not be
// read as a number.
bool ReadBound(StepFields& f, const char* key, std::optional<double>& out) {
    if (!f.Has(key)) return true;
    double v = 0;
    if (!f.Number(key, v, std::string("\"") + key + "\" is a number")) return false;
    out = v;
    return true;
}

/// "component", "field" and what the field must be.
bool ReadFieldCheck(StepFields& f, ExpectStep& s) {
    std::string typeName;
    if (!f.Text("component", typeName, "\"component\" names a component type")) return false;
    // Looked up while the script is read, so a wrong type name is refused before the step ever
    // runs.
    s.component = Reflection::Find(typeName);
    if (!s.component || !s.component->isComponent())
        return f.Refuse("unknown component type '" + typeName + "'");
    if (!f.Text("field", s.field, "a \"component\" check needs a \"field\" name")) return false;
    const FieldInfo* info = s.component->FindField(s.field);
    if (!info) return f.Refuse(typeName + " has no field '" + s.field + "'");
    if (f.Has("equals")) s.equals = f.Value("equals");
    if (!ReadBound(f, "atLeast", s.atLeast) || !ReadBound(f, "atMost", s.atMost)) return false;
    // Without this, a check that compares nothing would always pass.
    if (!s.equals && !s.atLeast && !s.atMost)
        return f.Refuse("a \"field\" check needs \"equals\", \"atLeast\" or \"atMost\"");
    const bool numeric = info->kind() == FieldKind::Int || info->kind() == FieldKind::Float;
    if ((s.atLeast || s.atMost) && !numeric)
        return f.Refuse(typeName + "." + s.field + " is not a number; use \"equals\"");
    return true;
}

}  // namespace

std::unique_ptr<ScriptStep> ReadExpectStep(StepFields& f) {
    auto s = std::make_unique<ExpectStep>();
    if (!f.Text("object", s->path, "expect needs an \"object\" path")) return nullptr;
    if (!f.OptionalFlag("absent", s->absent)) return nullptr;
    if (s->absent) {
        if (f.Has("position") || f.Has("component"))
            f.Refuse("an \"absent\" object has no \"position\" or \"component\" to check");
        // failed() picks up the refusal above. The explicit move is needed because s is inside a
        // conditional expression, where a plain return's implicit move does not apply.
        return f.failed() ? nullptr : std::move(s);
    }
    if (f.Has("position")) {
        Vector3 p;
        if (!f.Point("position", p, "\"position\" is a point [x, y, z]")) return nullptr;
        s->position = p;
        // Read only along with "position". Zero is allowed and asks for the exact point; no
        // distance could satisfy a negative value.
        if (!f.OptionalNumber("within", s->within, "\"within\" is metres, 0 or more") ||
            s->within < 0) {
            f.Refuse("\"within\" is metres, 0 or more");
            return nullptr;
        }
    }
    if (f.Has("component") && !ReadFieldCheck(f, *s)) return nullptr;
    return s;
}

}  // namespace engine
