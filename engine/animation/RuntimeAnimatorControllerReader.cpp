/*
 * Turns a controller's JSON into a RuntimeAnimatorController, or into null plus an error text that
 * names the place. FromJson creates the controller and hands it to a ControllerReader, which works
 * down from whole sections to single conditions, while a small Reader checks and fetches the
 * fields. Parameters and clips are read before layers, because states and conditions refer to them
 * by name through two lookup maps. A false result at any depth runs straight up to FromJson, which
 * then drops the half-filled controller.
 */
#include "engine/animation/RuntimeAnimatorController.h"

// Reading an animator controller from its JSON file: parameters, clips with their
// events, then layers with their states, transitions and conditions.

#include <cmath>
#include <cstdint>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using nlohmann::json;

/// Reading helpers that stop at the first problem and say where it is.
struct Reader {
    // The caller's string, which must outlive the reader. Only Fail writes it, so it is left as it
    // was when reading succeeds.
    std::string& error;

    // Returns false so that a check can report and leave in one statement. Callers must stop on
    // false, or a later failure would overwrite the first message.
    bool Fail(const std::string& where, const std::string& what) {
        error = where + ": " + what;
        return false;
    }
    // A missing optional key leaves `out` alone, so whatever the caller put there beforehand is
    // the default. Number and Bool treat a missing key the same way.
    bool String(const json& o, const char* key, const std::string& where, std::string& out,
                bool required) {
        auto it = o.find(key);
        if (it == o.end())
            return required ? Fail(where, std::string("missing \"") + key + "\"") : true;
        if (!it->is_string()) return Fail(where, std::string("\"") + key + "\" must be a string");
        out = it->get<std::string>();
        return true;
    }
    bool Number(const json& o, const char* key, const std::string& where, float& out) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return Fail(where, std::string("\"") + key + "\" must be a finite number");
        out = it->get<float>();
        return true;
    }
    bool Bool(const json& o, const char* key, const std::string& where, bool& out) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        if (!it->is_boolean())
            return Fail(where, std::string("\"") + key + "\" must be true or false");
        out = it->get<bool>();
        return true;
    }
    // A missing list yields the shared empty one, so callers can loop over `out` without a null
    // check. It is static because the pointer is used after this method returns.
    bool Array(const json& o, const char* key, const std::string& where, const json*& out) {
        static const json empty = json::array();
        auto it = o.find(key);
        out = &empty;
        if (it == o.end()) return true;
        if (!it->is_array()) return Fail(where, std::string("\"") + key + "\" must be a list");
        out = &*it;
        return true;
    }
    // Has to come before the field helpers: find() on a JSON value that is not an object just
    // reports "not found", so a list or a number would pass for an object with all its optional
    // keys left out.
    bool Object(const json& o, const std::string& where) {
        return o.is_object() ? true : Fail(where, "must be an object");
    }
};

bool ParseType(const std::string& text, AnimatorControllerParameterType& out) {
    static const std::map<std::string, AnimatorControllerParameterType> names{
        {"Float", AnimatorControllerParameterType::Float},
        {"Int", AnimatorControllerParameterType::Int},
        {"Bool", AnimatorControllerParameterType::Bool},
        {"Trigger", AnimatorControllerParameterType::Trigger}};
    auto it = names.find(text);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

bool ParseMode(const std::string& text, AnimatorConditionMode& out) {
    static const std::map<std::string, AnimatorConditionMode> names{
        {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
        {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
    auto it = names.find(text);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

// Keeps a condition from testing a parameter in a way its type has no meaning for. Floats get no
// Equals or NotEqual, ints take those as well as Greater and Less, and a trigger is tested like a
// bool.
bool ModeFits(AnimatorConditionMode mode, AnimatorControllerParameterType type) {
    using M = AnimatorConditionMode;
    using T = AnimatorControllerParameterType;
    switch (type) {
        case T::Bool:
        case T::Trigger:
            return mode == M::If || mode == M::IfNot;
        case T::Float:
            return mode == M::Greater || mode == M::Less;
        case T::Int:
            return mode != M::If && mode != M::IfNot;
    }
    return false;
}

/// Reads one controller, a section at a time; every step stops at the first
/// problem, with `error` naming where it is.
class ControllerReader {
public:
    ControllerReader(std::string& error, RuntimeAnimatorController& c) : r_{error}, c_(c) {}

    bool Read(const json& data) {
        if (!r_.Object(data, "controller")) return false;
        std::string name;
        if (!r_.String(data, "name", "controller", name, false)) return false;
        if (!name.empty()) c_.SetName(name);
        // The order matters: ReadLayers looks names up in params_ and clips_, which the first two
        // calls fill. && stops at the first section that fails.
        return ReadParameters(data) && ReadClips(data) && ReadLayers(data);
    }

private:
    bool ReadParameters(const json& data) {
        const json* list = nullptr;
        if (!r_.Array(data, "parameters", "controller", list)) return false;
        for (size_t i = 0; i < list->size(); ++i) {
            if (!ReadParameter((*list)[i], "parameter " + std::to_string(i))) return false;
        }
        return true;
    }

    bool ReadParameter(const json& p, const std::string& where) {
        std::string pname, type;
        if (!r_.Object(p, where) || !r_.String(p, "name", where, pname, true) ||
            !r_.String(p, "type", where, type, true))
            return false;
        // The empty type is a placeholder that ParseType replaces on the next line. `made` points
        // into the controller's vector and stays valid because nothing more is added to it in this
        // method.
        AnimatorControllerParameter& made = c_.AddParameter(pname, {});
        if (!ParseType(type, made.type))
            return r_.Fail(where, "type \"" + type + "\" is not Float, Int, Bool or Trigger");
        if (!params_.emplace(pname, made.type).second)
            return r_.Fail(where, "\"" + pname + "\" is declared twice");
        auto def = p.find("default");
        if (def == p.end()) return true;
        // A float accepts any JSON number, so 1 is as good as 1.0. An int needs a number written
        // as an integer, so 1.0 is refused. Bools and triggers take true or false.
        const bool fits = made.type == AnimatorControllerParameterType::Float ? def->is_number()
                          : made.type == AnimatorControllerParameterType::Int
                              ? def->is_number_integer()
                              : def->is_boolean();
        if (!fits) return r_.Fail(where, "\"default\" does not fit the type " + type);
        if (made.type == AnimatorControllerParameterType::Float)
            made.defaultFloat = def->get<float>();
        if (made.type == AnimatorControllerParameterType::Int) made.defaultInt = def->get<int>();
        // Only Bool and Trigger can get here with a boolean, since the check above has turned away
        // the other pairings.
        if (def->is_boolean()) made.defaultBool = def->get<bool>();
        return true;
    }

    bool ReadClips(const json& data) {
        const json* list = nullptr;
        if (!r_.Array(data, "clips", "controller", list)) return false;
        for (size_t i = 0; i < list->size(); ++i) {
            if (!ReadClip((*list)[i], "clip " + std::to_string(i))) return false;
        }
        return true;
    }

    bool ReadClip(const json& cl, const std::string& where) {
        std::string cname;
        // What a clip gets when the file leaves these out: one second, played once. A length of 0
        // is accepted; only negative ones are refused below.
        float length = 1;
        bool loop = false;
        if (!r_.Object(cl, where) || !r_.String(cl, "name", where, cname, true) ||
            !r_.Number(cl, "length", where, length) || !r_.Bool(cl, "loop", where, loop))
            return false;
        if (length < 0) return r_.Fail(where, "\"length\" must not be negative");
        // The controller owns the clip. The map entry and the events added below work on the same
        // object through this pointer.
        AnimationClip* clip = c_.AddClip(cname, length, loop);
        if (!clips_.emplace(cname, clip).second)
            return r_.Fail(where, "\"" + cname + "\" is declared twice");
        const json* events = nullptr;
        if (!r_.Array(cl, "events", where, events)) return false;
        for (size_t k = 0; k < events->size(); ++k) {
            if (!ReadEvent((*events)[k], where + " event " + std::to_string(k), *clip))
                return false;
        }
        return true;
    }

    bool ReadEvent(const json& e, const std::string& where, AnimationClip& clip) {
        AnimationEvent ev;
        if (!r_.Object(e, where) || !r_.Number(e, "time", where, ev.time) ||
            !r_.String(e, "function", where, ev.functionName, true) ||
            !r_.Number(e, "float", where, ev.floatParameter) ||
            !r_.String(e, "string", where, ev.stringParameter, false))
            return false;
        if (auto it = e.find("int"); it != e.end()) {
            // The range is tested on the 64-bit value before narrowing: 3000000000 is above
            // INT32_MAX and is refused, where get<int>() alone would yield a different number.
            if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN ||
                it->get<int64_t>() > INT32_MAX)
                return r_.Fail(where, "\"int\" must be a whole number");
            ev.intParameter = it->get<int>();
        }
        clip.AddEvent(ev);
        return true;
    }

    bool ReadLayers(const json& data) {
        const json* list = nullptr;
        if (!r_.Array(data, "layers", "controller", list)) return false;
        for (size_t i = 0; i < list->size(); ++i) {
            if (!ReadLayer((*list)[i], "layer " + std::to_string(i))) return false;
        }
        return true;
    }

    // Fills a local layer and appends it to the controller only after its state names have been
    // checked. A layer without states passes as long as it names no default and has no any-state
    // transitions.
    bool ReadLayer(const json& l, const std::string& where) {
        AnimatorControllerLayer layer;
        if (!r_.Object(l, where) || !r_.String(l, "name", where, layer.name, true) ||
            !r_.Number(l, "weight", where, layer.defaultWeight) ||
            !r_.Bool(l, "ikPass", where, layer.iKPass) ||
            !r_.String(l, "default", where, layer.defaultState, false))
            return false;
        const json* states = nullptr;
        if (!r_.Array(l, "states", where, states)) return false;
        // Collected anew for each layer, so two layers may use the same state name, and a
        // transition cannot lead into another layer.
        std::set<std::string> names;
        for (size_t k = 0; k < states->size(); ++k) {
            AnimatorState state;
            if (!ReadState((*states)[k], where + " state " + std::to_string(k), names, state))
                return false;
            layer.states.push_back(std::move(state));
        }
        const json* any = nullptr;
        if (!r_.Array(l, "anyState", where, any)) return false;
        for (size_t m = 0; m < any->size(); ++m) {
            AnimatorStateTransition t;
            if (!ReadTransition((*any)[m], where + " any-state transition " + std::to_string(m), t))
                return false;
            layer.anyStateTransitions.push_back(std::move(t));
        }
        if (!CheckStateNames(layer, names, where)) return false;
        c_.layers.push_back(std::move(layer));
        return true;
    }

    // `where` grows on the way down, so an error gives the full path by index: a condition without
    // a mode may report `layer 0 state 2 transition 1 condition 0: missing "mode"`.
    bool ReadState(const json& s, const std::string& where, std::set<std::string>& names,
                   AnimatorState& state) {
        std::string clip;
        if (!r_.Object(s, where) || !r_.String(s, "name", where, state.name, true) ||
            !r_.String(s, "tag", where, state.tag, false) ||
            !r_.String(s, "clip", where, clip, false) ||
            !r_.Number(s, "speed", where, state.speed) ||
            !r_.String(s, "speedParameter", where, state.speedParameter, false))
            return false;
        if (!names.insert(state.name).second)
            return r_.Fail(where, "\"" + state.name + "\" is declared twice in the layer");
        // Without a clip name, or with an empty one, motion stays null, which stands for an empty
        // state. Several states may name the same clip and then share it.
        if (!clip.empty()) {
            auto found = clips_.find(clip);
            if (found == clips_.end()) return r_.Fail(where, "no clip named \"" + clip + "\"");
            state.motion = found->second;
        }
        // contains() is asked first so that operator[] runs only for names already present; on an
        // unknown name it would add an entry to params_.
        if (!state.speedParameter.empty() &&
            (!params_.contains(state.speedParameter) ||
             params_[state.speedParameter] != AnimatorControllerParameterType::Float)) {
            return r_.Fail(
                where, "speed parameter \"" + state.speedParameter + "\" is not a float parameter");
        }
        const json* ts = nullptr;
        if (!r_.Array(s, "transitions", where, ts)) return false;
        for (size_t m = 0; m < ts->size(); ++m) {
            AnimatorStateTransition t;
            if (!ReadTransition((*ts)[m], where + " transition " + std::to_string(m), t))
                return false;
            state.transitions.push_back(std::move(t));
        }
        return true;
    }

    bool ReadTransition(const json& t, const std::string& where, AnimatorStateTransition& out) {
        float exitTime = -1;
        if (!r_.Object(t, where) || !r_.String(t, "to", where, out.destinationState, true) ||
            !r_.Number(t, "exitTime", where, exitTime) ||
            !r_.Number(t, "duration", where, out.duration) ||
            !r_.Number(t, "offset", where, out.offset) ||
            !r_.Bool(t, "canTransitionToSelf", where, out.canTransitionToSelf))
            return false;
        // The presence of the key, not its value, turns the exit time on. With "exitTime": 0.75
        // the transition gets true and 0.75; without the key it keeps false and its default of 1,
        // and the local -1 is never stored.
        if (t.contains("exitTime")) {
            out.hasExitTime = true;
            out.exitTime = exitTime;
        }
        const json* conds = nullptr;
        if (!r_.Array(t, "conditions", where, conds)) return false;
        for (size_t k = 0; k < conds->size(); ++k) {
            AnimatorCondition cond;
            if (!ReadCondition((*conds)[k], where + " condition " + std::to_string(k), cond))
                return false;
            out.conditions.push_back(std::move(cond));
        }
        return true;
    }

    // The parameter must be one declared in the "parameters" section, and the mode must suit its
    // type. A missing threshold stays at 0.
    bool ReadCondition(const json& cd, const std::string& where, AnimatorCondition& cond) {
        std::string mode;
        if (!r_.Object(cd, where) || !r_.String(cd, "mode", where, mode, true) ||
            !r_.String(cd, "parameter", where, cond.parameter, true) ||
            !r_.Number(cd, "threshold", where, cond.threshold))
            return false;
        if (!ParseMode(mode, cond.mode)) return r_.Fail(where, "unknown mode \"" + mode + "\"");
        auto p = params_.find(cond.parameter);
        if (p == params_.end())
            return r_.Fail(where, "no parameter named \"" + cond.parameter + "\"");
        if (!ModeFits(cond.mode, p->second))
            return r_.Fail(where,
                           "mode " + mode + " does not fit parameter \"" + cond.parameter + "\"");
        return true;
    }

    // Every name a transition or the default points at must exist in the layer.
    bool CheckStateNames(const AnimatorControllerLayer& layer, const std::set<std::string>& names,
                         const std::string& where) {
        auto known = [&](const std::string& n) { return names.contains(n); };
        // An empty default is allowed and means the first state.
        if (!layer.defaultState.empty() && !known(layer.defaultState))
            return r_.Fail(where, "default state \"" + layer.defaultState + "\" does not exist");
        // Runs after all states are in, because a transition may point forward: state 0 "Idle" can
        // lead to "Run" even though "Run" is state 1. The message gives the state's name here
        // instead of its index.
        for (const auto& s : layer.states) {
            for (const auto& t : s.transitions) {
                if (!known(t.destinationState))
                    return r_.Fail(where + " state " + s.name,
                                   "transition to unknown state \"" + t.destinationState + "\"");
            }
        }
        for (const auto& t : layer.anyStateTransitions) {
            if (!known(t.destinationState))
                return r_.Fail(
                    where, "any-state transition to unknown state \"" + t.destinationState + "\"");
        }
        return true;
    }

    Reader r_;
    RuntimeAnimatorController& c_;
    // Types by parameter name, used to spot duplicates and then to check speed parameters and
    // conditions.
    std::map<std::string, AnimatorControllerParameterType> params_;
    // Clips by name for the states to look up. The pointers do not own; the clips belong to c_.
    std::map<std::string, AnimationClip*> clips_;
};

}  // namespace

// Reads into a fresh controller, so a failure part of the way leaves nothing behind: returning
// null destroys it together with the clips made so far. The reader refers to `error` and `*c` and
// is done with both on return.
std::unique_ptr<RuntimeAnimatorController> RuntimeAnimatorController::FromJson(const json& data,
                                                                               std::string& error) {
    auto c = std::make_unique<RuntimeAnimatorController>();
    ControllerReader reader(error, *c);
    if (!reader.Read(data)) return nullptr;
    return c;
}

}  // namespace engine
