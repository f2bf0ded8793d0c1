/*
 * Plays the state machines a controller describes. Bind turns the controller's names into hashes
 * and indices and fills the parameter and layer tables; public calls that need those tables go
 * through EnsureBound first. Once a frame AdvanceAll calls Update on a snapshot of the enabled
 * animators, which moves the layers on in index order, sends clip events, takes transitions and
 * then runs the IK callbacks. Event handlers and callbacks can change states, rebind or destroy
 * the animator in the middle of this, so playback checks its own Ref, bound_ and the layer
 * versions after calling out.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/animation/AnimationFrame.h"
#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/math/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

ROLVEX_REFLECT_ENUM(AnimatorUpdateMode, Normal, AnimatePhysics, UnscaledTime);
ROLVEX_REFLECT_ENUM(AnimatorCullingMode, AlwaysAnimate, CullUpdateTransforms, CullCompletely);
// The controller goes through its setter rather than a plain field, so assigning it by reflection
// also binds it.
static const auto animatorType =
    Reflect<Animator>("Animator")
        .Base<SwitchableComponent>()
        .Property("runtimeAnimatorController", &Animator::runtimeAnimatorController,
                  &Animator::SetRuntimeAnimatorController)
        .Field("speed", &Animator::speed)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("updateMode", &Animator::updateMode)
        .Field("cullingMode", &Animator::cullingMode)
        .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable)
        .Field("fireEvents", &Animator::fireEvents);

namespace {

// Raw pointers to the animators AdvanceAll drives. OnEnable adds and OnDisable removes, and the
// two must stay paired or the list keeps a stale pointer. Being a function-local static, the list
// exists as soon as anything first asks for it.
std::vector<Animator*>& Enabled() {
    static std::vector<Animator*> list;
    return list;
}

// Default object names, indexed by the numeric value of HumanBodyBones, so the order here must
// follow that enum exactly; UpperChest therefore comes after the fingers.
const char* const kBoneNames[] = {"Hips",
                                  "LeftUpperLeg",
                                  "RightUpperLeg",
                                  "LeftLowerLeg",
                                  "RightLowerLeg",
                                  "LeftFoot",
                                  "RightFoot",
                                  "Spine",
                                  "Chest",
                                  "Neck",
                                  "Head",
                                  "LeftShoulder",
                                  "RightShoulder",
                                  "LeftUpperArm",
                                  "RightUpperArm",
                                  "LeftLowerArm",
                                  "RightLowerArm",
                                  "LeftHand",
                                  "RightHand",
                                  "LeftToes",
                                  "RightToes",
                                  "LeftEye",
                                  "RightEye",
                                  "Jaw",
                                  "LeftThumbProximal",
                                  "LeftThumbIntermediate",
                                  "LeftThumbDistal",
                                  "LeftIndexProximal",
                                  "LeftIndexIntermediate",
                                  "LeftIndexDistal",
                                  "LeftMiddleProximal",
                                  "LeftMiddleIntermediate",
                                  "LeftMiddleDistal",
                                  "LeftRingProximal",
                                  "LeftRingIntermediate",
                                  "LeftRingDistal",
                                  "LeftLittleProximal",
                                  "LeftLittleIntermediate",
                                  "LeftLittleDistal",
                                  "RightThumbProximal",
                                  "RightThumbIntermediate",
                                  "RightThumbDistal",
                                  "RightIndexProximal",
                                  "RightIndexIntermediate",
                                  "RightIndexDistal",
                                  "RightMiddleProximal",
                                  "RightMiddleIntermediate",
                                  "RightMiddleDistal",
                                  "RightRingProximal",
                                  "RightRingIntermediate",
                                  "RightRingDistal",
                                  "RightLittleProximal",
                                  "RightLittleIntermediate",
                                  "RightLittleDistal",
                                  "UpperChest"};
// Catches a missing or extra name at compile time, but not two names in the wrong order.
static_assert(std::size(kBoneNames) == static_cast<size_t>(HumanBodyBones::LastBone));

const char* TypeName(AnimatorControllerParameterType t) {
    switch (t) {
        case AnimatorControllerParameterType::Float:
            return "Float";
        case AnimatorControllerParameterType::Int:
            return "Int";
        case AnimatorControllerParameterType::Bool:
            return "Bool";
        case AnimatorControllerParameterType::Trigger:
            return "Trigger";
    }
    return "?";
}

// Depth-first search below root; root itself is not tested. With duplicate names the first one met
// wins, and a child's whole subtree is searched before its next sibling.
Transform* FindByName(Transform* root, const std::string& name) {
    for (Transform* child : root->children()) {
        if (child->gameObject()->name() == name) return child;
        if (Transform* found = FindByName(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

// ---- hashing ------------------------------------------------------------------------------

int Animator::StringToHash(std::string_view name) {
    // CRC-32 (IEEE), so ids are the same in every run and on every machine.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        // Each entry is the result of pushing one byte value through eight shift steps, so the
        // loop over the name needs one lookup per character instead of eight steps.
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : name)
        crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (crc >> 8);
    // The top bit may be set, so ids can be negative; don't use a negative id to mean "none".
    return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

// Compares hashes, not text. For a state Run in layer Base both "Run" and "Base.Run" match.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const {
    return Animator::StringToHash(tag) == tagHash;
}

// ---- binding ------------------------------------------------------------------------------

void Animator::SetRuntimeAnimatorController(const Ref<RuntimeAnimatorController>& controller) {
    controller_ = controller;
    // Clearing the flag makes EnsureBound bind again even when the same controller is set twice,
    // which resets states and parameters.
    bound_ = false;
    EnsureBound();
}

// Lazy binding: lets parameters and states be used before the animator was ever enabled. Without a
// controller each call runs Bind again, which just leaves the tables empty and bound_ false.
void Animator::EnsureBound() {
    if (bound_ && controller_) return;
    Bind();
}

void Animator::Rebind() {
    Bind();
}

// Rebuilds all tables from the controller, dropping play positions, set triggers and damping
// velocities. Pointers and references into params_ or layers_ are invalid afterwards. Parameters
// are compiled before layers, because transitions and speed parameters are stored as indices into
// params_.
void Animator::Bind() {
    layers_.clear();
    params_.clear();
    paramIndex_.clear();
    paramList_.clear();
    bound_ = false;
    const RuntimeAnimatorController* c = controller_.get();
    if (!c) return;
    bound_ = true;
    // This copy keeps duplicate declarations, so it can be longer than params_; don't use
    // positions in one as indices into the other.
    paramList_ = c->parameters;
    for (const auto& p : c->parameters) {
        const int hash = StringToHash(p.name);
        // The test is on the hash, so a later parameter whose different name happened to hash
        // alike would be dropped as well.
        if (paramIndex_.contains(hash)) {
            Debug::LogWarningFormat(
                "Animator {}: parameter \"{}\" is declared twice; the first counts", name(),
                p.name);
            continue;
        }
        Param param;
        param.name = p.name;
        param.type = p.type;
        param.f = p.defaultFloat;
        param.i = p.defaultInt;
        // Triggers start unset whatever their defaultBool says.
        param.b = p.type == AnimatorControllerParameterType::Bool && p.defaultBool;
        // The size before push_back is the index the new parameter is about to get.
        paramIndex_.emplace(hash, static_cast<int>(params_.size()));
        params_.push_back(std::move(param));
    }
    auto paramOf = [this](const std::string& n) {
        auto it = paramIndex_.find(StringToHash(n));
        return it == paramIndex_.end() ? -1 : it->second;
    };

    for (const auto& src : c->layers) {
        Layer layer;
        layer.name = src.name;
        layer.weight = src.defaultWeight;
        layer.ik = src.iKPass;
        // The first state is the fallback default; -1 marks a layer without states, which
        // AdvanceLayer and the state queries skip.
        layer.defaultState = src.states.empty() ? -1 : 0;
        // Finds a state by exact name within this layer, so a transition cannot lead to another
        // layer. The first of several equal names wins.
        auto stateOf = [&src](const std::string& n) {
            for (size_t i = 0; i < src.states.size(); ++i) {
                if (src.states[i].name == n) return static_cast<int>(i);
            }
            return -1;
        };
        // Resolves a transition's names to indices. A transition that cannot work is kept with -1
        // in it instead of being dropped, and ConditionsHold then refuses it.
        auto compile = [&](const AnimatorStateTransition& t, const std::string& from) {
            Transition out{stateOf(t.destinationState), {}, t.hasExitTime, t.exitTime, t.offset,
                           t.canTransitionToSelf};
            if (out.destination < 0) {
                Debug::LogWarningFormat(
                    "Animator {}: transition from {} to unknown state \"{}\" ignored", name(), from,
                    t.destinationState);
            }
            for (const auto& cond : t.conditions) {
                const int p = paramOf(cond.parameter);
                if (p < 0) {
                    Debug::LogWarningFormat(
                        "Animator {}: transition from {} tests unknown parameter \"{}\"; it never "
                        "holds",
                        name(), from, cond.parameter);
                }
                // Pushed even when the parameter is unknown: leaving the condition out would
                // loosen the transition, and one with no other condition could fire on exit time
                // alone.
                out.conditions.push_back({cond.mode, p, cond.threshold});
            }
            return out;
        };
        for (const auto& s : src.states) {
            State st;
            st.name = s.name;
            st.shortHash = StringToHash(s.name);
            // The layer name is part of the path, so equal state names in two layers share
            // shortHash but differ in fullHash.
            st.fullHash = StringToHash(src.name + "." + s.name);
            st.tagHash = StringToHash(s.tag);
            st.clip = s.motion;
            const AnimationClip* clip = s.motion.get();
            // An empty state, or a clip without length, runs on a one-second clock so
            // that normalised time still moves.
            st.length = clip && clip->length() > 0 ? clip->length() : 1.0f;
            // Length and loop are copied from the clip here, so st.length and st.loop keep these
            // values until the next Bind even if the clip is changed.
            st.loop = clip && clip->isLooping;
            st.speed = s.speed;
            // An unknown speed parameter ends up as -1, the same as none, and the state then runs
            // at its plain speed.
            st.speedParameter = s.speedParameter.empty() ? -1 : paramOf(s.speedParameter);
            for (const auto& t : s.transitions)
                st.transitions.push_back(compile(t, s.name));
            layer.states.push_back(std::move(st));
        }
        for (const auto& t : src.anyStateTransitions)
            layer.any.push_back(compile(t, "any state"));
        if (!src.defaultState.empty()) {
            const int d = stateOf(src.defaultState);
            if (d < 0) {
                // The layer still works after this warning, starting in its first state.
                Debug::LogWarningFormat("Animator {}: default state \"{}\" does not exist", name(),
                                        src.defaultState);
            } else {
                layer.defaultState = d;
            }
        }
        layer.current = layer.defaultState;
        // The counter is not reset by Bind, so a rebuilt layer never has the number AdvanceLayer
        // remembered from before the rebuild.
        layer.version = ++versionCounter_;
        layers_.push_back(std::move(layer));
    }
}

// ---- lifecycle ----------------------------------------------------------------------------

void Animator::OnEnable() {
    // Installed from here, so the frame hook exists as soon as one animator is enabled. If the
    // state was kept on disable, bound_ is still true and playback goes on where it stopped.
    AnimationFrame::Install();
    Enabled().push_back(this);
    EnsureBound();
}

void Animator::OnDisable() {
    std::erase(Enabled(), this);
    // Only marks the tables as stale. They are rebuilt by the next call to EnsureBound, which may
    // be a getter used while the animator is still disabled.
    if (!keepAnimatorStateOnDisable) bound_ = false;
}

// Bone names are not among the reflected members, so a copy has to take them over here. The cast
// relies on source being an Animator.
void Animator::OnCopied(const Component& source) {
    boneNames_ = static_cast<const Animator&>(source).boneNames_;
}

void Animator::AdvanceAll() {
    // Events can enable, disable or destroy animators, which would change Enabled() during the
    // loop. Going over a copy of Refs avoids that: a destroyed or disabled animator is skipped,
    // and one enabled during the pass is first advanced by the next one.
    std::vector<Ref<Animator>> all(Enabled().begin(), Enabled().end());
    for (const auto& ref : all) {
        Animator* a = ref.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        // Only UnscaledTime picks another clock; AnimatePhysics advances by deltaTime here just
        // like Normal.
        const float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime
                                                                           : Time::deltaTime;
        a->Update(dt);
    }
}

// ---- parameters ---------------------------------------------------------------------------

Animator::Param* Animator::FindParam(int id, AnimatorControllerParameterType type,
                                     bool triggerReadsAsBool) {
    // Binding comes first, so the pointer returned belongs to the current tables. It stays valid
    // until the next Bind and should not be kept beyond the call that asked for it.
    EnsureBound();
    auto it = paramIndex_.find(id);
    if (it == paramIndex_.end()) {
        Debug::LogWarningFormat("Animator {}: parameter with id {} does not exist", name(), id);
        return nullptr;
    }
    Param& p = params_[static_cast<size_t>(it->second)];
    // The type must match exactly, with one exception asked for by GetBool: a trigger may be read
    // as a bool. SetBool does not ask for it, so setting a trigger that way is logged and ignored.
    const bool ok = p.type == type ||
                    (triggerReadsAsBool && p.type == AnimatorControllerParameterType::Trigger &&
                     type == AnimatorControllerParameterType::Bool);
    if (!ok) {
        Debug::LogWarningFormat("Animator {}: parameter \"{}\" is a {}, not a {}", name(), p.name,
                                TypeName(p.type), TypeName(type));
        return nullptr;
    }
    return &p;
}

void Animator::SetFloat(std::string_view n, float value) {
    SetFloat(StringToHash(n), value);
}
void Animator::SetFloat(int id, float value) {
    if (Param* p = FindParam(id, AnimatorControllerParameterType::Float)) {
        p->f = value;
        // Drops speed left from damped calls, so a later damped SetFloat starts from rest at the
        // new value.
        p->velocity = 0;
    }
}
void Animator::SetFloat(std::string_view n, float value, float dampTime, float deltaTime) {
    SetFloat(StringToHash(n), value, dampTime, deltaTime);
}
void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
    Param* p = FindParam(id, AnimatorControllerParameterType::Float);
    if (!p) return;
    // Without a damp time the value jumps to its target, even if no time has passed. With a damp
    // time but no elapsed time, value and velocity stay as they are.
    if (dampTime <= 0 || deltaTime <= 0) {
        if (dampTime <= 0) {
            p->f = value;
            p->velocity = 0;
        }
        return;
    }
    // The velocity is kept in the parameter between calls, so the movement stays smooth when the
    // target changes from frame to frame.
    p->f = Math::SmoothDamp(p->f, value, p->velocity, dampTime, Math::Infinity, deltaTime);
}
float Animator::GetFloat(std::string_view n) {
    return GetFloat(StringToHash(n));
}
float Animator::GetFloat(int id) {
    const Param* p = FindParam(id, AnimatorControllerParameterType::Float);
    return p ? p->f : 0.0f;
}
void Animator::SetInteger(std::string_view n, int value) {
    SetInteger(StringToHash(n), value);
}
void Animator::SetInteger(int id, int value) {
    if (Param* p = FindParam(id, AnimatorControllerParameterType::Int)) p->i = value;
}
int Animator::GetInteger(std::string_view n) {
    return GetInteger(StringToHash(n));
}
int Animator::GetInteger(int id) {
    const Param* p = FindParam(id, AnimatorControllerParameterType::Int);
    return p ? p->i : 0;
}
void Animator::SetBool(std::string_view n, bool value) {
    SetBool(StringToHash(n), value);
}
void Animator::SetBool(int id, bool value) {
    if (Param* p = FindParam(id, AnimatorControllerParameterType::Bool)) p->b = value;
}
bool Animator::GetBool(std::string_view n) {
    return GetBool(StringToHash(n));
}
bool Animator::GetBool(int id) {
    const Param* p = FindParam(id, AnimatorControllerParameterType::Bool, true);
    return p && p->b;
}
void Animator::SetTrigger(std::string_view n) {
    SetTrigger(StringToHash(n));
}
void Animator::SetTrigger(int id) {
    // A trigger stays set across frames until a taken transition that tests it, ResetTrigger or a
    // new Bind clears it.
    if (Param* p = FindParam(id, AnimatorControllerParameterType::Trigger)) p->b = true;
}
void Animator::ResetTrigger(std::string_view n) {
    ResetTrigger(StringToHash(n));
}
void Animator::ResetTrigger(int id) {
    if (Param* p = FindParam(id, AnimatorControllerParameterType::Trigger)) p->b = false;
}
const std::vector<AnimatorControllerParameter>& Animator::parameters() {
    EnsureBound();
    return paramList_;
}

// ---- layers and states --------------------------------------------------------------------

int Animator::layerCount() {
    EnsureBound();
    return static_cast<int>(layers_.size());
}

std::string Animator::GetLayerName(int layer) {
    EnsureBound();
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].name
                                              : std::string();
}

int Animator::GetLayerIndex(std::string_view n) {
    EnsureBound();
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (layers_[i].name == n) return static_cast<int>(i);
    }
    return -1;
}

float Animator::GetLayerWeight(int layer) {
    EnsureBound();
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}

// The weight is stored for reading back; AdvanceLayer does not look at it, so a layer at weight 0
// still advances, fires events and takes transitions.
void Animator::SetLayerWeight(int layer, float weight) {
    EnsureBound();
    if (layer < 0 || layer >= layerCount()) {
        Debug::LogWarningFormat("Animator {}: layer {} does not exist", name(), layer);
        return;
    }
    layers_[static_cast<size_t>(layer)].weight = Math::Clamp01(weight);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    EnsureBound();
    AnimatorStateInfo info;
    // Set before the early returns, so even the info for a bad layer carries the animator's speed.
    info.speedMultiplier = speed;
    if (layer < 0 || layer >= layerCount()) return info;
    const Layer& l = layers_[static_cast<size_t>(layer)];
    if (l.current < 0) return info;
    const State& s = l.states[static_cast<size_t>(l.current)];
    info.fullPathHash = s.fullHash;
    info.shortNameHash = s.shortHash;
    info.tagHash = s.tagHash;
    // Reports the clip's own length, which can be 0, while the division below uses the state's
    // clock, which is never 0.
    info.length = s.clip ? s.clip->length() : 1.0f;
    info.loop = s.loop;
    info.speed = StateSpeed(s);
    // At 3 seconds into a 2-second state this gives 1.5: one pass done and half of the next.
    info.normalizedTime = static_cast<float>(l.time / s.length);
    return info;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) {
    EnsureBound();
    if (layer < 0 || layer >= layerCount()) return {};
    const Layer& l = layers_[static_cast<size_t>(layer)];
    if (l.current < 0) return {};
    const State& s = l.states[static_cast<size_t>(l.current)];
    if (!s.clip) return {};
    // Just one clip plays per layer, as changes of state are immediate, so its weight is the full
    // 1.
    return {AnimatorClipInfo{s.clip, 1.0f}};
}

bool Animator::HasState(int layer, int stateId) {
    EnsureBound();
    if (layer < 0 || layer >= layerCount()) return false;
    for (const State& s : layers_[static_cast<size_t>(layer)].states) {
        if (s.shortHash == stateId || s.fullHash == stateId) return true;
    }
    return false;
}

// Makes state current at normalizedTime, where 0.25 in a 2-second state means 0.5 seconds. The
// index must be valid for the layer. Negative infinity is the marker for "no time given".
void Animator::Enter(Layer& layer, int state, float normalizedTime) {
    const bool same = state == layer.current;
    const State& s = layer.states[static_cast<size_t>(state)];
    layer.current = state;
    if (std::isinf(normalizedTime) && normalizedTime < 0) {
        // Leaves time, fresh and version untouched, so calling Play every frame neither restarts
        // the state nor repeats its start events.
        if (same) return;  // keep playing where it is
        normalizedTime = 0;
    }
    layer.time = static_cast<double>(normalizedTime) * s.length;
    layer.fresh = true;
    // The new number tells an AdvanceLayer call further up the stack that its layer has moved on.
    layer.version = ++versionCounter_;
}

// Enters the first state matching by short or full hash. A negative layer searches all layers in
// order; an index past the end matches nothing and returns false.
bool Animator::GoTo(int stateHash, int layer, float time, bool fixedTime) {
    EnsureBound();
    for (size_t li = 0; li < layers_.size(); ++li) {
        if (layer >= 0 && static_cast<size_t>(layer) != li) continue;
        Layer& l = layers_[li];
        for (size_t si = 0; si < l.states.size(); ++si) {
            const State& s = l.states[si];
            if (s.shortHash != stateHash && s.fullHash != stateHash) continue;
            // Enter expects normalised time: 1.5 seconds in a 3-second state is passed as 0.5 and
            // multiplied back to 1.5.
            Enter(l, static_cast<int>(si), fixedTime ? time / s.length : time);
            return true;
        }
    }
    return false;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!GoTo(StringToHash(stateName), layer, normalizedTime, false)) {
        Debug::LogWarningFormat("Animator {}: state \"{}\" could not be found", name(), stateName);
    }
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
    if (!GoTo(stateNameHash, layer, normalizedTime, false)) {
        Debug::LogWarningFormat("Animator {}: state with id {} could not be found", name(),
                                stateNameHash);
    }
}

void Animator::PlayInFixedTime(std::string_view stateName, int layer, float fixedTime) {
    if (!GoTo(StringToHash(stateName), layer, fixedTime, true)) {
        Debug::LogWarningFormat("Animator {}: state \"{}\" could not be found", name(), stateName);
    }
}

// The duration is unused, so the target state is current as soon as this returns.
void Animator::CrossFade(std::string_view stateName, float /*normalizedTransitionDuration*/,
                         int layer, float normalizedTimeOffset) {
    Play(stateName, layer, normalizedTimeOffset);
}

// The default offset of 0 is a finite time, so fading to the state already playing restarts it,
// unlike CrossFade with its default.
void Animator::CrossFadeInFixedTime(std::string_view stateName, float /*fixedTransitionDuration*/,
                                    int layer, float fixedTimeOffset) {
    PlayInFixedTime(stateName, layer, fixedTimeOffset);
}

// ---- playback -----------------------------------------------------------------------------

float Animator::StateSpeed(const State& s) const {
    return s.speed *
           (s.speedParameter >= 0 ? params_[static_cast<size_t>(s.speedParameter)].f : 1.0f);
}

bool Animator::ConditionsHold(const Transition& t) const {
    // Covers a transition to an unknown state, so the callers below never pass -1 to Enter.
    if (t.destination < 0) return false;
    for (const Condition& c : t.conditions) {
        if (c.parameter < 0) return false;
        const Param& p = params_[static_cast<size_t>(c.parameter)];
        // For Greater and Less, a set bool or trigger counts as 1 and an unset one as 0.
        const float value = p.type == AnimatorControllerParameterType::Float ? p.f
                            : p.type == AnimatorControllerParameterType::Int
                                ? static_cast<float>(p.i)
                                : (p.b ? 1.0f : 0.0f);
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                holds = p.b;
                break;
            case AnimatorConditionMode::IfNot:
                holds = !p.b;
                break;
            case AnimatorConditionMode::Greater:
                holds = value > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = value < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // Compared as whole numbers: the threshold is a float in the controller, and 3.0
                // here tests for 3.
                holds = p.i == static_cast<int>(c.threshold);
                break;
            case AnimatorConditionMode::NotEqual:
                holds = p.i != static_cast<int>(c.threshold);
                break;
        }
        if (!holds) return false;
    }
    // Also reached with no conditions at all; the exit time then decides alone.
    return true;
}

// Tells whether this step, in normalised time, reaches the transition's exit point; both ends come
// from AdvanceLayer.
bool Animator::ExitTimeReached(const Transition& t, double from, double to,
                               bool includeFrom) const {
    if (!t.hasExitTime) return true;
    // From 1 up the exit is a single point, and it stays reached: an exit time of 2.5 in a
    // 2-second state holds from 5 seconds on, so the transition can wait there for its conditions.
    if (t.exitTime >= 1) return to >= t.exitTime;
    // Below 1 the exit comes round once a loop, at exitTime + k for whole k >= 0.
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    // Starts one loop early so that rounding cannot skip a candidate. With exitTime 0.75 and a
    // step from 1.7 to 1.8, k is 1, the candidates are 0.75 and 1.75, and 1.75 lies within the
    // step.
    const double k = std::ceil(lo - t.exitTime);
    for (double e = t.exitTime + std::max(0.0, k - 1); e <= hi; e += 1) {
        // The start of a step was already covered as the end of the previous one, so it counts
        // only on the first step after entering. Conditions must hold in the very step that
        // crosses the point, or the transition waits for the next loop.
        const bool afterStart = includeFrom ? e >= lo : e > lo;
        if (e >= 0 && afterStart) return true;
    }
    return false;
}

// One step of one layer: move the time, send the events passed, then take at most one transition.
// deltaTime already includes the animator's speed, so only the state's speed is applied here.
void Animator::AdvanceLayer(size_t index, float deltaTime) {
    Layer& l = layers_[index];
    if (l.current < 0) return;
    const State& s = l.states[static_cast<size_t>(l.current)];
    const double from = l.time;
    const double to = from + static_cast<double>(deltaTime) * StateSpeed(s);
    const bool includeFrom = l.fresh;
    // Stored before any event is sent: handlers then read the new time, and a time set by a
    // handler's Play is not overwritten afterwards.
    l.time = to;
    l.fresh = false;
    const int version = l.version;

    if (fireEvents) {
        if (const AnimationClip* clip = s.clip.get()) {
            Ref<Animator> self(this);
            GameObject* go = gameObject();
            clip->ForEachEventPassed(from, to, includeFrom, s.loop, [&](const AnimationEvent& e) {
                // Once a handler switches the state or rebinds, the remaining events of the old
                // state are not sent. The Ref is tested first because layers_ is gone if the
                // animator was destroyed.
                if (self && layers_.size() > index && layers_[index].version == version)
                    SendAnimationEvent(*go, e);
            });
            if (!self || layers_.size() <= index) return;
        }
    }
    // A handler that changed the state has decided this frame for the layer.
    if (layers_[index].version != version) return;

    // An unchanged version also means layers_ was not rebuilt, since Bind numbers every layer
    // anew, so the current state is still the one that was advanced.
    Layer& layer = layers_[index];
    const State& state = layer.states[static_cast<size_t>(layer.current)];
    const double fromN = from / state.length;
    const double toN = to / state.length;
    // Takes the transition if it may go now. Conditions are tested before anything is cleared, so
    // a refused transition leaves its triggers set for a later one.
    auto take = [&](const Transition& t) {
        if (!ConditionsHold(t) || !ExitTimeReached(t, fromN, toN, includeFrom)) return false;
        // A transition with neither exit time nor conditions has nothing to start it and is never
        // taken.
        if (!t.hasExitTime && t.conditions.empty()) return false;
        for (const Condition& c : t.conditions) {
            // ConditionsHold has already ruled out the index -1. Parameters are shared by all
            // layers, so a trigger used up here is already unset for the layers advanced after
            // this one.
            Param& p = params_[static_cast<size_t>(c.parameter)];
            if (p.type == AnimatorControllerParameterType::Trigger) p.b = false;
        }
        // A finite offset restarts the state, also one that re-enters itself.
        Enter(layer, t.destination, t.offset);
        return true;
    };
    // Transitions from any state come before the state's own, and within each list the first one
    // that can go wins, so the order in the controller is the priority.
    for (const Transition& t : layer.any) {
        if (!t.canTransitionToSelf && t.destination == layer.current) continue;
        if (take(t)) return;
    }
    for (const Transition& t : state.transitions) {
        if (take(t)) return;
    }
}

void Animator::Update(float deltaTime) {
    EnsureBound();
    if (!bound_) return;
    // An event handler may destroy this animator, so the Ref must be tested before any member is
    // touched again.
    Ref<Animator> self(this);
    const float dt = deltaTime * speed;
    for (size_t i = 0; i < layers_.size(); ++i) {
        AdvanceLayer(i, dt);
        // bound_ turns false when a handler disables the animator without keeping its state; the
        // remaining layers and the IK pass are then skipped.
        if (!self || !bound_) return;
    }
    RunIKPass();
}

void Animator::RunIKPass() {
    bool any = false;
    for (const Layer& l : layers_)
        any |= l.ik;
    // Leaves before the reset below, so without an IK layer, goals set from elsewhere keep their
    // values.
    if (!any) return;
    // IK is set afresh in every pass; whatever isn't set this frame is off.
    goals_ = {};
    hints_ = {};
    // The weights return to their defaults, but lookAtPosition_ is kept from earlier frames.
    lookAt_ = LookAtWeights{};
    // Collected up front as Refs, since a callback can add or destroy components while the loop
    // runs.
    std::vector<Ref<Behaviour>> receivers;
    for (Behaviour* b : gameObject()->GetComponents<Behaviour>())
        receivers.emplace_back(b);
    Ref<Animator> self(this);
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (!layers_[i].ik) continue;
        for (const auto& r : receivers) {
            Behaviour* b = r.get();
            // All IK layers write to the same goals, so where two callbacks set the same one, the
            // later write is what can be read back.
            if (b && b->isActiveAndEnabled()) EngineCallbacks::AnimatorIK(*b, static_cast<int>(i));
            if (!self) return;
        }
        if (i >= layers_.size()) return;
    }
}

// ---- inverse kinematics -----------------------------------------------------------------

void Animator::SetIKPosition(AvatarIKGoal goal, const Vector3& position) {
    // The enum value is the index, and goals_ has one slot for each of the four goals; hints_
    // works the same way for the hints.
    goals_[static_cast<size_t>(goal)].position = position;
}
void Animator::SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation) {
    goals_[static_cast<size_t>(goal)].rotation = rotation;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    goals_[static_cast<size_t>(goal)].positionWeight = Math::Clamp01(weight);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    goals_[static_cast<size_t>(goal)].rotationWeight = Math::Clamp01(weight);
}
Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    return goals_[static_cast<size_t>(goal)].position;
}
Quaternion Animator::GetIKRotation(AvatarIKGoal goal) const {
    return goals_[static_cast<size_t>(goal)].rotation;
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return goals_[static_cast<size_t>(goal)].positionWeight;
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return goals_[static_cast<size_t>(goal)].rotationWeight;
}
void Animator::SetIKHintPosition(AvatarIKHint hint, const Vector3& position) {
    hints_[static_cast<size_t>(hint)].position = position;
}
void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float weight) {
    hints_[static_cast<size_t>(hint)].weight = Math::Clamp01(weight);
}
Vector3 Animator::GetIKHintPosition(AvatarIKHint hint) const {
    return hints_[static_cast<size_t>(hint)].position;
}
float Animator::GetIKHintPositionWeight(AvatarIKHint hint) const {
    return hints_[static_cast<size_t>(hint)].weight;
}
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight) {
    // Filled by position, so the order must match the fields of LookAtWeights: weight, body, head,
    // eyes, clamp.
    lookAt_ = {Math::Clamp01(weight), Math::Clamp01(bodyWeight), Math::Clamp01(headWeight),
               Math::Clamp01(eyesWeight), Math::Clamp01(clampWeight)};
}

// ---- bones --------------------------------------------------------------------------------

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    // LastBone is just the count, one past the end of kBoneNames.
    if (bone == HumanBodyBones::LastBone) return nullptr;
    auto it = boneNames_.find(static_cast<int>(bone));
    // A name set with SetBoneName replaces the default completely; the default is not tried when
    // the custom name finds nothing. The hierarchy is searched on each call, so keep the result if
    // it is needed often.
    const std::string name =
        it != boneNames_.end() ? it->second : kBoneNames[static_cast<size_t>(bone)];
    return FindByName(transform(), name);
}

void Animator::SetBoneName(HumanBodyBones bone, std::string boneName) {
    if (bone == HumanBodyBones::LastBone) return;
    boneNames_[static_cast<int>(bone)] = std::move(boneName);
}

}  // namespace engine
