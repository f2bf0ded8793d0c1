#include "engine/animation/RuntimeAnimatorController.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

namespace engine {

RuntimeAnimatorController::RuntimeAnimatorController() {
    SetName("AnimatorController");
}

RuntimeAnimatorController::~RuntimeAnimatorController() = default;

AnimatorControllerParameter& RuntimeAnimatorController::AddParameter(
    std::string name, AnimatorControllerParameterType type) {
    AnimatorControllerParameter p;
    p.name = std::move(name);
    p.type = type;
    parameters.push_back(std::move(p));
    return parameters.back();
}

int RuntimeAnimatorController::AddLayer(std::string name, bool iKPass) {
    AnimatorControllerLayer layer;
    layer.name = std::move(name);
    layer.iKPass = iKPass;
    layers.push_back(std::move(layer));
    return static_cast<int>(layers.size()) - 1;
}

AnimationClip* RuntimeAnimatorController::AddClip(std::string name, float length, bool loop) {
    clips_.push_back(std::make_unique<AnimationClip>(std::move(name), length, loop));
    return clips_.back().get();
}

AnimatorState& RuntimeAnimatorController::AddState(int layer, std::string name, float length,
                                                   bool loop, float speed) {
    assert(layer >= 0 && layer < static_cast<int>(layers.size()));
    AnimatorState s;
    s.motion = AddClip(name, length, loop);
    s.name = std::move(name);
    s.speed = speed;
    auto& states = layers[static_cast<size_t>(layer)].states;
    states.push_back(std::move(s));
    return states.back();
}

AnimatorState* RuntimeAnimatorController::FindState(int layer, std::string_view name) {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return nullptr;
    for (AnimatorState& s : layers[static_cast<size_t>(layer)].states) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

AnimatorStateTransition& RuntimeAnimatorController::AddTransition(int layer, std::string_view from,
                                                                  std::string to) {
    AnimatorState* s = FindState(layer, from);
    assert(s && "AddTransition from a state the layer has");
    AnimatorStateTransition t;
    t.destinationState = std::move(to);
    s->transitions.push_back(std::move(t));
    return s->transitions.back();
}

AnimatorStateTransition& RuntimeAnimatorController::AddAnyStateTransition(int layer,
                                                                          std::string to) {
    assert(layer >= 0 && layer < static_cast<int>(layers.size()));
    auto& list = layers[static_cast<size_t>(layer)].anyStateTransitions;
    AnimatorStateTransition t;
    t.destinationState = std::move(to);
    list.push_back(std::move(t));
    return list.back();
}

std::vector<AnimationClip*> RuntimeAnimatorController::animationClips() const {
    std::vector<AnimationClip*> out;
    std::set<const AnimationClip*> seen;
    for (const auto& layer : layers) {
        for (const auto& s : layer.states) {
            AnimationClip* c = s.motion.get();
            if (c && seen.insert(c).second) out.push_back(c);
        }
    }
    return out;
}

// ---- reading from JSON ------------------------------------------------------------------

namespace {

using nlohmann::json;

/// Reading helpers that stop at the first problem and say where it is.
struct Reader {
    std::string& error;

    bool Fail(const std::string& where, const std::string& what) {
        error = where + ": " + what;
        return false;
    }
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
    bool Array(const json& o, const char* key, const std::string& where, const json*& out) {
        static const json empty = json::array();
        auto it = o.find(key);
        out = &empty;
        if (it == o.end()) return true;
        if (!it->is_array()) return Fail(where, std::string("\"") + key + "\" must be a list");
        out = &*it;
        return true;
    }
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

}  // namespace

std::unique_ptr<RuntimeAnimatorController> RuntimeAnimatorController::FromJson(const json& data,
                                                                               std::string& error) {
    Reader r{error};
    auto c = std::make_unique<RuntimeAnimatorController>();
    if (!r.Object(data, "controller")) return nullptr;
    std::string name;
    if (!r.String(data, "name", "controller", name, false)) return nullptr;
    if (!name.empty()) c->SetName(name);

    std::map<std::string, AnimatorControllerParameterType> params;
    const json* list = nullptr;
    if (!r.Array(data, "parameters", "controller", list)) return nullptr;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& p = (*list)[i];
        const std::string where = "parameter " + std::to_string(i);
        std::string pname, type;
        if (!r.Object(p, where) || !r.String(p, "name", where, pname, true) ||
            !r.String(p, "type", where, type, true))
            return nullptr;
        AnimatorControllerParameter& made = c->AddParameter(pname, {});
        if (!ParseType(type, made.type)) {
            r.Fail(where, "type \"" + type + "\" is not Float, Int, Bool or Trigger");
            return nullptr;
        }
        if (!params.emplace(pname, made.type).second) {
            r.Fail(where, "\"" + pname + "\" is declared twice");
            return nullptr;
        }
        auto def = p.find("default");
        if (def != p.end()) {
            const bool fits = made.type == AnimatorControllerParameterType::Float ? def->is_number()
                              : made.type == AnimatorControllerParameterType::Int
                                  ? def->is_number_integer()
                                  : def->is_boolean();
            if (!fits) {
                r.Fail(where, "\"default\" does not fit the type " + type);
                return nullptr;
            }
            if (made.type == AnimatorControllerParameterType::Float)
                made.defaultFloat = def->get<float>();
            if (made.type == AnimatorControllerParameterType::Int)
                made.defaultInt = def->get<int>();
            if (def->is_boolean()) made.defaultBool = def->get<bool>();
        }
    }

    std::map<std::string, AnimationClip*> clips;
    if (!r.Array(data, "clips", "controller", list)) return nullptr;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& cl = (*list)[i];
        const std::string where = "clip " + std::to_string(i);
        std::string cname;
        float length = 1;
        bool loop = false;
        if (!r.Object(cl, where) || !r.String(cl, "name", where, cname, true) ||
            !r.Number(cl, "length", where, length) || !r.Bool(cl, "loop", where, loop))
            return nullptr;
        if (length < 0) {
            r.Fail(where, "\"length\" must not be negative");
            return nullptr;
        }
        AnimationClip* clip = c->AddClip(cname, length, loop);
        if (!clips.emplace(cname, clip).second) {
            r.Fail(where, "\"" + cname + "\" is declared twice");
            return nullptr;
        }
        const json* events = nullptr;
        if (!r.Array(cl, "events", where, events)) return nullptr;
        for (size_t k = 0; k < events->size(); ++k) {
            const json& e = (*events)[k];
            const std::string ewhere = where + " event " + std::to_string(k);
            AnimationEvent ev;
            if (!r.Object(e, ewhere) || !r.Number(e, "time", ewhere, ev.time) ||
                !r.String(e, "function", ewhere, ev.functionName, true) ||
                !r.Number(e, "float", ewhere, ev.floatParameter) ||
                !r.String(e, "string", ewhere, ev.stringParameter, false))
                return nullptr;
            if (auto it = e.find("int"); it != e.end()) {
                if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN ||
                    it->get<int64_t>() > INT32_MAX) {
                    r.Fail(ewhere, "\"int\" must be a whole number");
                    return nullptr;
                }
                ev.intParameter = it->get<int>();
            }
            clip->AddEvent(ev);
        }
    }

    auto readTransition = [&](const json& t, const std::string& where,
                              AnimatorStateTransition& out) {
        float exitTime = -1;
        if (!r.Object(t, where) || !r.String(t, "to", where, out.destinationState, true) ||
            !r.Number(t, "exitTime", where, exitTime) ||
            !r.Number(t, "duration", where, out.duration) ||
            !r.Number(t, "offset", where, out.offset) ||
            !r.Bool(t, "canTransitionToSelf", where, out.canTransitionToSelf))
            return false;
        if (t.contains("exitTime")) {
            out.hasExitTime = true;
            out.exitTime = exitTime;
        }
        const json* conds = nullptr;
        if (!r.Array(t, "conditions", where, conds)) return false;
        for (size_t k = 0; k < conds->size(); ++k) {
            const json& cd = (*conds)[k];
            const std::string cwhere = where + " condition " + std::to_string(k);
            AnimatorCondition cond;
            std::string mode;
            if (!r.Object(cd, cwhere) || !r.String(cd, "mode", cwhere, mode, true) ||
                !r.String(cd, "parameter", cwhere, cond.parameter, true) ||
                !r.Number(cd, "threshold", cwhere, cond.threshold))
                return false;
            if (!ParseMode(mode, cond.mode)) return r.Fail(cwhere, "unknown mode \"" + mode + "\"");
            auto p = params.find(cond.parameter);
            if (p == params.end())
                return r.Fail(cwhere, "no parameter named \"" + cond.parameter + "\"");
            if (!ModeFits(cond.mode, p->second))
                return r.Fail(
                    cwhere, "mode " + mode + " does not fit parameter \"" + cond.parameter + "\"");
            out.conditions.push_back(std::move(cond));
        }
        return true;
    };

    if (!r.Array(data, "layers", "controller", list)) return nullptr;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& l = (*list)[i];
        const std::string where = "layer " + std::to_string(i);
        AnimatorControllerLayer layer;
        if (!r.Object(l, where) || !r.String(l, "name", where, layer.name, true) ||
            !r.Number(l, "weight", where, layer.defaultWeight) ||
            !r.Bool(l, "ikPass", where, layer.iKPass) ||
            !r.String(l, "default", where, layer.defaultState, false))
            return nullptr;
        const json* states = nullptr;
        if (!r.Array(l, "states", where, states)) return nullptr;
        std::set<std::string> names;
        for (size_t k = 0; k < states->size(); ++k) {
            const json& s = (*states)[k];
            const std::string swhere = where + " state " + std::to_string(k);
            AnimatorState state;
            std::string clip;
            if (!r.Object(s, swhere) || !r.String(s, "name", swhere, state.name, true) ||
                !r.String(s, "tag", swhere, state.tag, false) ||
                !r.String(s, "clip", swhere, clip, false) ||
                !r.Number(s, "speed", swhere, state.speed) ||
                !r.String(s, "speedParameter", swhere, state.speedParameter, false))
                return nullptr;
            if (!names.insert(state.name).second) {
                r.Fail(swhere, "\"" + state.name + "\" is declared twice in the layer");
                return nullptr;
            }
            if (!clip.empty()) {
                auto found = clips.find(clip);
                if (found == clips.end()) {
                    r.Fail(swhere, "no clip named \"" + clip + "\"");
                    return nullptr;
                }
                state.motion = found->second;
            }
            if (!state.speedParameter.empty() &&
                (!params.contains(state.speedParameter) ||
                 params[state.speedParameter] != AnimatorControllerParameterType::Float)) {
                r.Fail(swhere,
                       "speed parameter \"" + state.speedParameter + "\" is not a float parameter");
                return nullptr;
            }
            const json* ts = nullptr;
            if (!r.Array(s, "transitions", swhere, ts)) return nullptr;
            for (size_t m = 0; m < ts->size(); ++m) {
                AnimatorStateTransition t;
                if (!readTransition((*ts)[m], swhere + " transition " + std::to_string(m), t))
                    return nullptr;
                state.transitions.push_back(std::move(t));
            }
            layer.states.push_back(std::move(state));
        }
        const json* any = nullptr;
        if (!r.Array(l, "anyState", where, any)) return nullptr;
        for (size_t m = 0; m < any->size(); ++m) {
            AnimatorStateTransition t;
            if (!readTransition((*any)[m], where + " any-state transition " + std::to_string(m), t))
                return nullptr;
            layer.anyStateTransitions.push_back(std::move(t));
        }
        // Every name a transition or the default points at must exist in the layer.
        auto known = [&](const std::string& n) { return names.contains(n); };
        if (!layer.defaultState.empty() && !known(layer.defaultState)) {
            r.Fail(where, "default state \"" + layer.defaultState + "\" does not exist");
            return nullptr;
        }
        for (const auto& s : layer.states) {
            for (const auto& t : s.transitions) {
                if (!known(t.destinationState)) {
                    r.Fail(where + " state " + s.name,
                           "transition to unknown state \"" + t.destinationState + "\"");
                    return nullptr;
                }
            }
        }
        for (const auto& t : layer.anyStateTransitions) {
            if (!known(t.destinationState)) {
                r.Fail(where,
                       "any-state transition to unknown state \"" + t.destinationState + "\"");
                return nullptr;
            }
        }
        c->layers.push_back(std::move(layer));
    }
    return c;
}

}  // namespace engine
