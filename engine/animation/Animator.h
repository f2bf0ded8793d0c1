#pragma once

#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class Transform;

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
enum class AvatarIKHint { LeftKnee, RightKnee, LeftElbow, RightElbow };
enum class AnimatorUpdateMode { Normal, AnimatePhysics, UnscaledTime };
enum class AnimatorCullingMode { AlwaysAnimate, CullUpdateTransforms, CullCompletely };

/// The bones of a humanoid rig, in the usual order.
enum class HumanBodyBones {
    Hips,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftToes,
    RightToes,
    LeftEye,
    RightEye,
    Jaw,
    LeftThumbProximal,
    LeftThumbIntermediate,
    LeftThumbDistal,
    LeftIndexProximal,
    LeftIndexIntermediate,
    LeftIndexDistal,
    LeftMiddleProximal,
    LeftMiddleIntermediate,
    LeftMiddleDistal,
    LeftRingProximal,
    LeftRingIntermediate,
    LeftRingDistal,
    LeftLittleProximal,
    LeftLittleIntermediate,
    LeftLittleDistal,
    RightThumbProximal,
    RightThumbIntermediate,
    RightThumbDistal,
    RightIndexProximal,
    RightIndexIntermediate,
    RightIndexDistal,
    RightMiddleProximal,
    RightMiddleIntermediate,
    RightMiddleDistal,
    RightRingProximal,
    RightRingIntermediate,
    RightRingDistal,
    RightLittleProximal,
    RightLittleIntermediate,
    RightLittleDistal,
    UpperChest,
    LastBone
};

/// A layer's current state as GetCurrentAnimatorStateInfo reports it.
struct AnimatorStateInfo {
    /// Hash of "<layer name>.<state name>".
    int fullPathHash = 0;
    int shortNameHash = 0;
    int tagHash = 0;
    /// Loops done plus the fraction of the current one (keeps growing past 1).
    float normalizedTime = 0;
    /// Seconds of one pass at speed 1.
    float length = 0;
    /// The state's speed times its speed parameter.
    float speed = 1;
    /// The animator's own playback speed.
    float speedMultiplier = 1;
    bool loop = false;

    /// True for the state's own name or its "<layer>.<state>" path.
    bool IsName(std::string_view name) const;
    bool IsTag(std::string_view tag) const;
};

struct AnimatorClipInfo {
    Ref<AnimationClip> clip;
    float weight = 1;
};

/// Look-at weights as SetLookAtWeight received them (each 0..1).
struct LookAtWeights {
    float weight = 0;
    float body = 0;
    float head = 1;
    float eyes = 0;
    float clamp = 0.5f;
};

/// Plays a RuntimeAnimatorController: parameters, a state per layer with its time,
/// transitions, clip events, and the inverse-kinematics pass.
///
/// Once a frame, in the animation phase, every enabled animator advances by
/// Time::deltaTime × speed: each layer's state moves on, the clip events it passes
/// are sent to the object (SendMessage), then at most one transition per layer is
/// taken (triggers its conditions use are cleared). Afterwards, for each layer with
/// its IK pass on, the object's behaviours get their IK callback; goals, hints and
/// the look-at set there can be read back. Changes of state are immediate headless.
///
/// Unknown parameter names and kinds that don't match are logged and ignored.
class Animator : public SwitchableComponent {
public:
    /// The id of a parameter or state name (stable for the run and between runs).
    static int StringToHash(std::string_view name);

    Ref<RuntimeAnimatorController> runtimeAnimatorController() const { return controller_; }
    /// Binds the new controller at once: default states, parameter defaults.
    void SetRuntimeAnimatorController(const Ref<RuntimeAnimatorController>& controller);

    /// Multiplies playback; 0 pauses, negative plays backwards.
    float speed = 1;
    bool applyRootMotion = false;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
    /// Keeps states and parameters when disabled (otherwise re-enabling starts afresh).
    bool keepAnimatorStateOnDisable = false;
    bool fireEvents = true;

    // ---- parameters ----
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    /// Moves towards value smoothly, reaching it in about dampTime seconds over calls
    /// made each frame with that frame's deltaTime.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    void SetFloat(int id, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name);
    float GetFloat(int id);
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name);
    int GetInteger(int id);
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    /// Also reads triggers (true while set).
    bool GetBool(std::string_view name);
    bool GetBool(int id);
    /// Set until a transition that tests it is taken, or ResetTrigger.
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    const std::vector<AnimatorControllerParameter>& parameters();
    int parameterCount() { return static_cast<int>(parameters().size()); }

    // ---- layers and states ----
    int layerCount();
    /// Empty for a bad index.
    std::string GetLayerName(int layer);
    /// -1 when no layer has that name.
    int GetLayerIndex(std::string_view name);
    float GetLayerWeight(int layer);
    void SetLayerWeight(int layer, float weight);
    /// An empty info for a bad layer or an animator without a controller.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    /// Blends are immediate, so there is never a next state.
    AnimatorStateInfo GetNextAnimatorStateInfo(int /*layer*/) { return {}; }
    bool IsInTransition(int /*layer*/) const { return false; }
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer);
    bool HasState(int layer, int stateId);

    /// Switches the layer's state. layer -1 picks the first layer with that state. The
    /// default normalizedTime keeps a state that is already playing where it is and
    /// starts any other at 0. Unknown states are logged.
    void Play(std::string_view stateName, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    void Play(int stateNameHash, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    /// Seconds instead of normalised time.
    void PlayInFixedTime(std::string_view stateName, int layer = -1, float fixedTime = 0);
    /// Like Play; the blend itself is immediate headless.
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = -std::numeric_limits<float>::infinity());
    void CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration,
                              int layer = -1, float fixedTimeOffset = 0);

    /// Back to the default states and the parameters' default values.
    void Rebind();
    /// Advances by `deltaTime` seconds now (already scaled; speed applies on top).
    void Update(float deltaTime);
    bool isInitialized() const { return bound_; }

    // ---- inverse kinematics (set in the IK callback) ----
    void SetIKPosition(AvatarIKGoal goal, const Vector3& position);
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation);
    /// Weights are clamped to 0..1.
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    Quaternion GetIKRotation(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetIKHintPosition(AvatarIKHint hint, const Vector3& position);
    void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
    Vector3 GetIKHintPosition(AvatarIKHint hint) const;
    float GetIKHintPositionWeight(AvatarIKHint hint) const;
    void SetLookAtPosition(const Vector3& position) { lookAtPosition_ = position; }
    void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1,
                         float eyesWeight = 0, float clampWeight = 0.5f);
    const Vector3& lookAtPosition() const { return lookAtPosition_; }
    const LookAtWeights& lookAtWeights() const { return lookAt_; }

    // ---- humanoid bones ----
    /// The transform below this object named as the bone's map entry (by default the
    /// bone's own name, "LeftHand"); null when there is none.
    Transform* GetBoneTransform(HumanBodyBones bone) const;
    void SetBoneName(HumanBodyBones bone, std::string name);
    /// Headless there is no root motion.
    Vector3 deltaPosition() const { return Vector3::zero; }
    Quaternion deltaRotation() const { return Quaternion::identity; }

    /// The animation phase's work for every enabled animator (the area's frame hook).
    static void AdvanceAll();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnCopied(const Component& source) override;

private:
    struct Condition {
        AnimatorConditionMode mode;
        int parameter;  // index into params_
        float threshold;
    };
    struct Transition {
        int destination;
        std::vector<Condition> conditions;
        bool hasExitTime;
        float exitTime;
        float offset;
        bool canTransitionToSelf;
    };
    struct State {
        std::string name;
        int shortHash;
        int fullHash;
        int tagHash;
        Ref<AnimationClip> clip;
        float length;  // seconds; 1 for an empty state
        bool loop;
        float speed;
        int speedParameter;  // -1: none
        std::vector<Transition> transitions;
    };
    struct Layer {
        std::string name;
        float weight;
        bool ik;
        int defaultState;
        std::vector<State> states;
        std::vector<Transition> any;
        // playback
        int current = -1;
        double time = 0;    // seconds into the state, unwrapped
        bool fresh = true;  // nothing played yet since entering: events at the start fire
        int version = 0;    // bumped by every change of state
    };
    struct Param {
        std::string name;
        AnimatorControllerParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
        float velocity = 0;  // for damped floats
    };
    struct IKGoal {
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0;
        float rotationWeight = 0;
    };
    struct IKHint {
        Vector3 position;
        float weight = 0;
    };

    void EnsureBound();
    void Bind();
    Param* FindParam(int id, AnimatorControllerParameterType type, bool triggerReadsAsBool = false);
    /// The state's speed times its speed parameter.
    float StateSpeed(const State& s) const;
    void AdvanceLayer(size_t index, float deltaTime);
    bool ConditionsHold(const Transition& t) const;
    bool ExitTimeReached(const Transition& t, double fromNormalized, double toNormalized,
                         bool includeFrom) const;
    void Enter(Layer& layer, int state, float normalizedTime);
    bool GoTo(int stateHash, int layer, float normalizedTime, bool fixedTime);
    void RunIKPass();

    Ref<RuntimeAnimatorController> controller_;
    bool bound_ = false;
    std::vector<Layer> layers_;
    std::vector<Param> params_;
    std::unordered_map<int, int> paramIndex_;  // name hash -> params_ index
    std::vector<AnimatorControllerParameter> paramList_;
    std::array<IKGoal, 4> goals_{};
    std::array<IKHint, 4> hints_{};
    Vector3 lookAtPosition_;
    LookAtWeights lookAt_;
    std::unordered_map<int, std::string> boneNames_;
    int versionCounter_ = 0;  // source of Layer::version: unique across rebinds
};

}  // namespace engine
