#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/scene/Object.h"

namespace engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

/// If/IfNot test bools and triggers; Greater/Less floats and ints; Equals/NotEqual ints.
enum class AnimatorConditionMode {
    If = 1,
    IfNot = 2,
    Greater = 3,
    Less = 4,
    Equals = 6,
    NotEqual = 7
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

/// A way out of a state (or out of any state). It is taken when all its conditions
/// hold and, with an exit time, when the state's normalised time reaches it. A
/// transition with neither conditions nor exit time is never taken.
struct AnimatorStateTransition {
    std::string destinationState;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    /// Normalised time of the source state. Below 1 it is met once in every loop at
    /// that fraction; from 1 on, once the state's time has got there.
    float exitTime = 1;
    /// Normalised blend time; headless every change of state is immediate.
    float duration = 0;
    /// Normalised time the destination starts at.
    float offset = 0;
    /// Any-state transitions only: may re-enter the state that is already playing.
    bool canTransitionToSelf = true;

    AnimatorStateTransition& When(AnimatorConditionMode mode, std::string parameter,
                                  float threshold = 0) {
        conditions.push_back({mode, std::move(parameter), threshold});
        return *this;
    }
};

struct AnimatorState {
    std::string name;
    std::string tag;
    /// Null: an empty state, one second long.
    Ref<AnimationClip> motion;
    /// Multiplies playback; negative plays backwards.
    float speed = 1;
    /// When set, this float parameter multiplies the speed too.
    std::string speedParameter;
    std::vector<AnimatorStateTransition> transitions;
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1;
    /// The animator calls its object's behaviours' IK callback for this layer.
    bool iKPass = false;
    std::vector<AnimatorState> states;
    /// Empty: the first state.
    std::string defaultState;
    /// Checked before the current state's own transitions.
    std::vector<AnimatorStateTransition> anyStateTransitions;
};

/// A state machine for Animator: parameters and layers of states with transitions.
/// Built in code or read from JSON; animators read it when they are bound, so change
/// it before assigning it (or call Animator::Rebind after).
class RuntimeAnimatorController : public Object {
public:
    RuntimeAnimatorController();
    ~RuntimeAnimatorController() override;

    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    // ---- building in code; returned references last until the next change ----
    AnimatorControllerParameter& AddParameter(std::string name,
                                              AnimatorControllerParameterType type);
    /// Returns the new layer's index.
    int AddLayer(std::string name, bool iKPass = false);
    /// A state playing a clip of its own of `length` seconds (owned by the controller).
    AnimatorState& AddState(int layer, std::string name, float length, bool loop = true,
                            float speed = 1);
    AnimatorStateTransition& AddTransition(int layer, std::string_view from, std::string to);
    AnimatorStateTransition& AddAnyStateTransition(int layer, std::string to);
    /// A clip owned by the controller (events may be added to it).
    AnimationClip* AddClip(std::string name, float length, bool loop);
    /// Null when no state of the layer has that name.
    AnimatorState* FindState(int layer, std::string_view name);

    /// Every clip the states play, each once.
    std::vector<AnimationClip*> animationClips() const;

    /// Reads {"parameters": [{"name", "type": "Float|Int|Bool|Trigger", "default"}],
    /// "clips": [{"name", "length", "loop", "events": [{"time", "function", "int",
    /// "float", "string"}]}], "layers": [{"name", "weight", "ikPass", "default",
    /// "states": [{"name", "tag", "clip" (a clip name), "speed", "speedParameter",
    /// "transitions": [...]}], "anyState": [...]}]}; a transition is {"to",
    /// "conditions": [{"mode", "parameter", "threshold"}], "exitTime" (optional),
    /// "duration", "offset", "canTransitionToSelf"}. Null with `error` set (naming
    /// the place) when the data is malformed or refers to unknown names.
    static std::unique_ptr<RuntimeAnimatorController> FromJson(const nlohmann::json& data,
                                                               std::string& error);

private:
    std::vector<std::unique_ptr<AnimationClip>> clips_;
};

}  // namespace engine
