/*
 * Builds a controller in code by appending parameters, layers, states and transitions to plain
 * vectors, and finds states again by name. Layers are addressed by index, so AddLayer comes before
 * AddState, and a state must exist before AddTransition can leave it. Clips live in clips_, while
 * states only refer to them.
 */
#include "engine/animation/RuntimeAnimatorController.h"

#include <cassert>
#include <set>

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

// Held by unique_ptr, so the returned pointer stays good when clips_ grows, unlike references into
// the vectors.
AnimationClip* RuntimeAnimatorController::AddClip(std::string name, float length, bool loop) {
    clips_.push_back(std::make_unique<AnimationClip>(std::move(name), length, loop));
    return clips_.back().get();
}

AnimatorState& RuntimeAnimatorController::AddState(int layer, std::string name, float length,
                                                   bool loop, float speed) {
    assert(layer >= 0 && layer < static_cast<int>(layers.size()));
    AnimatorState s;
    // Copies the name for the clip first, because the move on the next line gives it away. Clip
    // and state thus share one name.
    s.motion = AddClip(name, length, loop);
    s.name = std::move(name);
    s.speed = speed;
    auto& states = layers[static_cast<size_t>(layer)].states;
    states.push_back(std::move(s));
    return states.back();
}

// Linear search; with duplicate names the first in the list wins. A layer index out of range gives
// null too.
AnimatorState* RuntimeAnimatorController::FindState(int layer, std::string_view name) {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return nullptr;
    for (AnimatorState& s : layers[static_cast<size_t>(layer)].states) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

// The source state must exist already, but the destination is stored by name without a check, so
// it may be added later.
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

// Walks the states, not clips_, so a clip that no state plays is left out. The set drops repeats
// while the vector keeps the order of first use.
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

}  // namespace engine
