/*
 * Drives an Animator through a small controller built in code and checks state changes, normalised
 * time, animation events, the IK pass, bone lookup and the JSON reader. The fixture puts a
 * Receiver and an Animator on one GameObject; events and IK callbacks reach the Receiver, and
 * tests compare what it recorded. Most steps call Update by hand with chosen times so the expected
 * result can be worked out, while a few go through the Runtime's frame loop. The fixture owns the
 * controller and passes its address to the Animator, so clips and layers changed by one test do
 * not reach the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/base/LogCapture.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

/// Records the animation events and IK callbacks it gets.
class Receiver : public Behaviour {
public:
    std::vector<std::string> calls;
    std::vector<int> ikLayers;
    bool setHand = true;

    void Footstep(int foot) { calls.push_back("Footstep " + std::to_string(foot)); }
    void Say(std::string text) { calls.push_back("Say " + text); }
    void Land() { calls.push_back("Land"); }

protected:
    // Links the functionName of an event to a handler. The handler's argument type picks the event
    // field it gets: Footstep receives intParameter, Say receives stringParameter, and Land takes
    // nothing.
    void DeclareMessages(MessageTable& t) const override {
        t.On("Footstep", &Receiver::Footstep);
        t.On("Say", &Receiver::Say);
        t.On("Land", &Receiver::Land);
    }
    void OnAnimatorIK(int layer) override {
        ikLayers.push_back(layer);
        auto* animator = GetComponent<Animator>();
        // Only the hand goal is conditional, so a test can leave it out of a later pass while the
        // hint and look-at are still set.
        if (setHand) {
            animator->SetIKPosition(AvatarIKGoal::RightHand, {1, 2, 3});
            animator->SetIKPositionWeight(AvatarIKGoal::RightHand, 0.75f);
            animator->SetIKRotationWeight(AvatarIKGoal::RightHand, 2);  // clamped
        }
        animator->SetIKHintPosition(AvatarIKHint::RightElbow, {0, 1, 0});
        animator->SetIKHintPositionWeight(AvatarIKHint::RightElbow, 1);
        animator->SetLookAtPosition({0, 0, 999});
        animator->SetLookAtWeight(1, 0, 0, 0, 1);
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    // Builds the whole controller before the animator gets it. Idle leads to Jump on the trigger,
    // or to Attack when Weapon is 2 and Speed is above 0.5; Jump returns to Idle by exit time;
    // Dead leads to Die from any state. Attack and Die have no transitions of their own.
    void SetUp() override {
        controller.AddParameter("Speed", AnimatorControllerParameterType::Float);
        controller.AddParameter("Jump", AnimatorControllerParameterType::Trigger);
        controller.AddParameter("Dead", AnimatorControllerParameterType::Bool);
        controller.AddParameter("Weapon", AnimatorControllerParameterType::Int);
        controller.AddLayer("Base Layer");
        // The arguments after the name are the clip length in seconds and whether it loops. No
        // default state is named here; the tests start in Idle, the first one added.
        controller.AddState(0, "Idle", 1.0f, true);
        controller.AddState(0, "Jump", 0.5f, false);
        controller.AddState(0, "Die", 2.0f, false);
        controller.AddState(0, "Attack", 1.0f, false);
        controller.AddTransition(0, "Idle", "Jump").When(AnimatorConditionMode::If, "Jump");
        controller.AddTransition(0, "Idle", "Attack")
            .When(AnimatorConditionMode::Equals, "Weapon", 2)
            .When(AnimatorConditionMode::Greater, "Speed", 0.5f);
        // Held by reference so the edits below reach the controller's own transition. Exit time is
        // normalised: 1 means one full pass, which is 0.5 s for Jump.
        auto& back = controller.AddTransition(0, "Jump", "Idle");
        back.hasExitTime = true;
        back.exitTime = 1;
        // Dead stays true after it has fired, so without canTransitionToSelf = false the condition
        // would hold again on the next update and restart Die.
        controller.AddAnyStateTransition(0, "Die")
            .When(AnimatorConditionMode::If, "Dead")
            .canTransitionToSelf = false;

        go = GameObject::Create("Hero");
        receiver = go->AddComponent<Receiver>();
        animator = go->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(&controller);
    }

    bool In(const char* state) { return animator->GetCurrentAnimatorStateInfo(0).IsName(state); }
    // Gives access to the state's clip so tests can add events to it; the state keeps it. The name
    // must be a state of layer 0, as the result of FindState is used without a null check.
    AnimationClip* Clip(const char* state) { return controller.FindState(0, state)->motion.get(); }

    RuntimeAnimatorController controller;
    GameObject* go = nullptr;
    Receiver* receiver = nullptr;
    Animator* animator = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    EXPECT_TRUE(In("Idle"));
    animator->SetTrigger("Jump");
    animator->Update(0.1f);
    EXPECT_TRUE(In("Jump"));
    // GetBool also reads triggers, which is how the tests see whether one is still pending.
    EXPECT_FALSE(animator->GetBool("Jump")) << "the transition took the trigger";

    animator->Update(0.6f);  // past the jump's end: back by exit time
    EXPECT_TRUE(In("Idle"));
    // Idle is the state that listens for Jump, so a trigger left over from the first pass would
    // show up here as a second jump.
    animator->Update(0.1f);
    EXPECT_TRUE(In("Idle")) << "a consumed trigger does not fire again";

    // A trigger no transition looks at stays set until reset.
    animator->Play("Die");
    // Die has no outgoing transitions and the any-state one looks at Dead, so nothing here uses up
    // the trigger.
    animator->SetTrigger("Jump");
    animator->Update(0.1f);
    EXPECT_TRUE(animator->GetBool("Jump"));
    animator->ResetTrigger("Jump");
    EXPECT_FALSE(animator->GetBool("Jump"));
}

TEST_F(AnimatorTest, ConditionsAnyStateAndIds) {
    const int weapon = Animator::StringToHash("Weapon");
    EXPECT_EQ(weapon, Animator::StringToHash("Weapon"));
    EXPECT_NE(weapon, Animator::StringToHash("weapon"));
    // Weapon alone is not enough: Speed is still at its starting value, which does not pass the
    // Greater 0.5 condition.
    animator->SetInteger(weapon, 2);
    animator->Update(0.1f);
    EXPECT_TRUE(In("Idle")) << "both conditions must hold";
    animator->SetFloat("Speed", 0.6f);
    animator->Update(0.1f);
    EXPECT_TRUE(In("Attack"));

    // Attack has no transition to Die, so this change can only come from the any-state one.
    animator->SetBool("Dead", true);
    animator->Update(0.1f);
    EXPECT_TRUE(In("Die"));
    // Dead is still true during the next update. A restart of Die would bring the time back, so a
    // larger value shows the state kept running.
    const float t = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    animator->Update(0.1f);
    EXPECT_TRUE(In("Die"));
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, t)
        << "an any-state transition that may not re-enter its own state leaves it running";
    // IsName takes the bare state name as well as the path with the layer in front.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Die"));

    LogCapture log;
    animator->SetFloat("Missing", 1);
    animator->SetBool("Speed", true);  // wrong kind
    // One warning for the unknown name and one for the bool written to a float. The refused write
    // leaves Speed at the 0.6 set earlier.
    EXPECT_EQ(log.WarningCount(), 2);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.6f);
}

TEST_F(AnimatorTest, NormalisedTimeSpeedAndDamping) {
    animator->speed = 2;
    // 0.25 s at speed 2 is 0.5 s of a 1 s clip, so 0.5. The later 0.5 s step adds 1.0 and gives
    // 1.5, not wrapped back to 0.5.
    animator->Update(0.25f);
    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_NEAR(info.normalizedTime, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(info.length, 1);
    EXPECT_TRUE(info.loop);
    animator->Update(0.5f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-6f)
        << "normalised time counts the loops";

    // The longer overload takes a damp time and a time step and moves only part of the way to the
    // target. One 1/60 s step stays below half; the 120 further steps make 2 s, twenty damp times,
    // enough to settle within 0.001.
    animator->SetFloat("Speed", 1, 0.1f, 1.0f / 60);
    const float first = animator->GetFloat("Speed");
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 0.5f);
    for (int i = 0; i < 120; ++i)
        animator->SetFloat("Speed", 1, 0.1f, 1.0f / 60);
    EXPECT_NEAR(animator->GetFloat("Speed"), 1, 1e-3f);

    // Through the frame loop: the animation phase advances by deltaTime x speed.
    animator->speed = 1;
    // The explicit time of 0 restarts Idle, which is already playing; without it the old time
    // would be kept. Six frames of 0.05 s then give 0.3.
    animator->Play("Idle", 0, 0);
    Runtime::Get().StepFrames(6, 0.05f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-4f);
}

TEST_F(AnimatorTest, PlayKeepsOrRestartsAndRebindResets) {
    animator->Play("Jump");
    // 0.25 s into the 0.5 s Jump clip is a normalised time of 0.5.
    animator->Update(0.25f);
    animator->Play("Jump");
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-6f)
        << "playing the current state again keeps its time";
    animator->Play("Jump", 0, 0);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    // The time here is in seconds, not normalised: 1 s into the 2 s Die clip gives 0.5.
    animator->PlayInFixedTime("Die", 0, 1);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    LogCapture log;
    // An unknown state is logged by name and the current state stays as it was.
    animator->Play("Fly");
    EXPECT_TRUE(log.Contains("Fly"));
    EXPECT_TRUE(In("Die"));

    animator->SetBool("Dead", true);
    // Rebind goes back to the starting state and puts parameters back to their defaults, with no
    // Update needed in between.
    animator->Rebind();
    EXPECT_TRUE(In("Idle"));
    EXPECT_FALSE(animator->GetBool("Dead"));
}

// Event at 0.4 s of the 1 s looping idle clip.
TEST_F(AnimatorTest, EventFiresOncePerPass) {
    AnimationEvent e;
    e.time = 0.4f;
    e.functionName = "Footstep";
    e.intParameter = 1;
    Clip("Idle")->AddEvent(e);

    struct Case {
        const char* what;
        std::vector<float> steps;
        size_t calls;
    };
    // A step covers the time after its start up to and including its end, so an event on a
    // boundary belongs to the step that reaches it. 0.2 + 0.2 lands on 0.4 and fires; the next
    // step starts there and does not fire again. 0.9 then 0.6 ends at 1.5 and passes both 0.4 and
    // 1.4, giving two calls. 0.3 then 1.0 ends at 1.3, short of 1.4, giving one.
    const Case cases[] = {
        {"steps landing exactly on it", {0.2f, 0.2f, 0.2f}, 1},
        {"a step jumping over it", {0.5f}, 1},
        {"stopping just short", {0.2f, 0.19f}, 0},
        {"a step wrapping the loop onto the next pass", {0.9f, 0.6f}, 2},
        {"a step crossing a whole loop", {0.3f, 1.0f}, 1},
        {"paused at it", {0.4f, 0.0f, 0.0f}, 1},
    };
    for (const Case& c : cases) {
        // The event was added once, before the loop; restarting the state and clearing the record
        // keeps the cases independent.
        animator->Play("Idle", 0, 0);
        receiver->calls.clear();
        for (float dt : c.steps)
            animator->Update(dt);
        EXPECT_EQ(receiver->calls.size(), c.calls) << c.what;
        for (const std::string& call : receiver->calls)
            EXPECT_EQ(call, "Footstep 1") << c.what;
    }
}

TEST_F(AnimatorTest, EventsAtTheStartAndArguments) {
    AnimationClip* jump = Clip("Jump");
    // The time is left at its default, which places this event at the start of the clip.
    AnimationEvent start;
    start.functionName = "Say";
    start.stringParameter = "hup";
    jump->AddEvent(start);
    AnimationEvent end;
    end.time = 0.5f;
    end.functionName = "Land";
    jump->AddEvent(end);
    // The Receiver declares no such message, so this event must pass without a record and without
    // holding back the later Land.
    AnimationEvent nobody;
    nobody.time = 0.25f;
    nobody.functionName = "NobodyAnswers";
    jump->AddEvent(nobody);

    animator->SetTrigger("Jump");
    animator->Update(0.1f);  // Idle -> Jump
    animator->Update(0.3f);  // [0, 0.3]: the start event and the unanswered one
    // Land sits exactly at the clip's end, so it has to fire in the same update that leaves Jump
    // by exit time.
    animator->Update(0.3f);  // (0.3, 0.6]: the end, then back to Idle
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Say hup", "Land"}));
    EXPECT_TRUE(In("Idle"));
    animator->fireEvents = false;
    animator->Play("Jump", 0, 0);
    // The step crosses the whole 0.5 s clip, yet the record stays at the two earlier calls.
    animator->Update(0.6f);
    EXPECT_EQ(receiver->calls.size(), 2u);
}

TEST_F(AnimatorTest, IKPassRecordsGoalsHintsAndLookAt) {
    controller.layers[0].iKPass = true;
    controller.AddLayer("Arms", true);
    controller.AddState(1, "Hold", 1, true);
    // The layers were changed after SetUp handed over the controller, so the animator is rebound
    // before the frame runs.
    animator->Rebind();
    Runtime::Get().Step(1.0f / 60);
    // The callback comes once for each layer with its IK pass on, in layer order.
    EXPECT_EQ(receiver->ikLayers, (std::vector<int>{0, 1}));
    EXPECT_EQ(animator->GetIKPosition(AvatarIKGoal::RightHand), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.75f);
    EXPECT_FLOAT_EQ(animator->GetIKRotationWeight(AvatarIKGoal::RightHand), 1);
    EXPECT_FLOAT_EQ(animator->GetIKHintPositionWeight(AvatarIKHint::RightElbow), 1);
    EXPECT_EQ(animator->lookAtPosition(), Vector3(0, 0, 999));
    EXPECT_FLOAT_EQ(animator->lookAtWeights().head, 0);
    EXPECT_FLOAT_EQ(animator->lookAtWeights().clamp, 1);

    // Weights do not carry over between frames: a callback has to set its goal again in each pass
    // to keep it on.
    receiver->setHand = false;
    Runtime::Get().Step(1.0f / 60);
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0)
        << "a goal not set in this frame's pass is off";
}

TEST_F(AnimatorTest, BoneTransformsByName) {
    GameObject* hips = GameObject::Create("Hips");
    hips->transform()->SetParent(go->transform());
    GameObject* hand = GameObject::Create("rig:RightHand");
    hand->transform()->SetParent(hips->transform());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Hips), hips->transform());
    // Hips was found by its plain name, but the prefixed hand needs an explicit bone name. The
    // hand is a grandchild, so the search goes below direct children.
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::RightHand), nullptr);
    animator->SetBoneName(HumanBodyBones::RightHand, "rig:RightHand");
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::RightHand), hand->transform());
}

TEST(AnimatorControllerJson, ReadsAControllerAndNamesWhatIsWrong) {
    Runtime::Get().Reset();
    // Swing is listed before Idle and refers to it, so transition targets may name later states,
    // and "default" decides the start rather than list order.
    const auto data = nlohmann::json::parse(R"({
        "name": "Hero",
        "parameters": [{"name": "Attack", "type": "Trigger"},
                       {"name": "Speed", "type": "Float", "default": 0.5}],
        "clips": [{"name": "idle", "length": 2, "loop": true,
                   "events": [{"time": 1, "function": "Footstep", "int": 2}]},
                  {"name": "swing", "length": 0.8}],
        "layers": [{"name": "Base Layer", "ikPass": true, "default": "Idle",
                    "states": [{"name": "Swing", "clip": "swing",
                                "transitions": [{"to": "Idle", "exitTime": 1}]},
                               {"name": "Idle", "clip": "idle", "speedParameter": "Speed",
                                "transitions": [{"to": "Swing", "conditions":
                                    [{"mode": "If", "parameter": "Attack"}]}]}]}]
    })");
    std::string error;
    auto c = RuntimeAnimatorController::FromJson(data, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->animationClips().size(), 2u);

    GameObject* go = GameObject::Create("Hero");
    auto* a = go->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(c.get());
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.5f);
    a->Update(1);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-6f)
        << "speed parameter 0.5 on a 2 s clip";
    // This transition has no exit time, so it fires at once although Idle is only a quarter
    // through.
    a->SetTrigger("Attack");
    a->Update(0.1f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Swing"));

    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each document breaks one rule, and the reader must refuse all of it with a reason containing
    // the given text. Among them, Equals is refused on a Float parameter, and 1.5 is refused for
    // an int rather than rounded.
    const Case bad[] = {
        {R"({"parameters": [{"name": "A", "type": "Vector"}]})", "Vector"},
        {R"({"parameters": [{"name": "A", "type": "Bool"}, {"name": "A", "type": "Int"}]})",
         "twice"},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "clip": "nope"}]}]})", "nope"},
        {R"({"layers": [{"name": "L", "states": [{"name": "S",
             "transitions": [{"to": "T"}]}]}]})",
         "\"T\""},
        {R"({"parameters": [{"name": "F", "type": "Float"}],
             "layers": [{"name": "L", "states": [{"name": "S", "transitions": [{"to": "S",
             "conditions": [{"mode": "Equals", "parameter": "F"}]}]}]}]})",
         "does not fit"},
        {R"({"clips": [{"name": "c", "length": -1}]})", "negative"},
        {R"({"clips": [{"name": "c", "events": [{"function": "F", "int": 1.5}]}]})",
         "whole number"},
        {R"({"layers": "none"})", "list"},
        {R"([1, 2])", "object"},
    };
    for (const Case& b : bad) {
        // Declared inside the loop so text from an earlier case cannot satisfy the search.
        std::string why;
        EXPECT_EQ(RuntimeAnimatorController::FromJson(nlohmann::json::parse(b.json), why), nullptr)
            << b.json;
        EXPECT_NE(why.find(b.mentions), std::string::npos) << why;
    }
    Runtime::Get().Reset();
}
