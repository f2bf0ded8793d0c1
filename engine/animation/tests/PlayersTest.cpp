/*
 * Plays clips with Animation and timelines with PlayableDirector, then checks that player settings
 * come through scene records and through Instantiate. Playback is tested both by direct Advance
 * calls, which jump to a chosen time, and by the Runtime's frame loop. Clips, assets and
 * controllers are locals handed over by address, and copies point at the same ones, so they have
 * to outlive their use by the components.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/animation/PlayableDirector.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/scene/ObjectFile.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

// Counts the events that reach the object; the handler takes no argument, so the event's
// parameters are not looked at.
class Waver : public Behaviour {
public:
    int waves = 0;
    void Wave() { ++waves; }

protected:
    void DeclareMessages(MessageTable& t) const override { t.On("Wave", &Waver::Wave); }
};

class PlayersTest : public ::testing::Test {};

}  // namespace

TEST_F(PlayersTest, LegacyClipsPlayStopAndLoop) {
    AnimationClip open("Open", 1.0f);
    AnimationClip spin("Spin", 0.5f, true);
    AnimationEvent e;
    e.time = 0.25f;
    e.functionName = "Wave";
    spin.AddEvent(e);

    GameObject* door = GameObject::Create("Door");
    // Kept inactive until the clip is set, because automatic play happens on activation and needs
    // a default clip by then.
    door->SetActive(false);
    auto* waver = door->AddComponent<Waver>();
    auto* anim = door->AddComponent<Animation>();
    anim->SetClip(&open);
    anim->AddClip(&spin, "Spin");
    door->SetActive(true);  // plays the default clip automatically
    EXPECT_TRUE(anim->IsPlaying("Open"));
    // SetClip also lists the default clip under its own name, so it counts along with Spin.
    EXPECT_EQ(anim->GetClipCount(), 2);

    anim->Advance(0.6f);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_FLOAT_EQ((*anim)["Open"]->normalizedTime(), 0.6f);
    // This brings the total to 1.2 s, past the 1 s end. The clip stops and its time goes back to 0
    // instead of staying at the end.
    anim->Advance(0.6f);
    EXPECT_FALSE(anim->isPlaying()) << "a Once clip stops at its end";
    EXPECT_FLOAT_EQ(anim->GetState("Open")->time, 0);

    EXPECT_TRUE(anim->Play("Spin"));
    // A failed Play returns false and leaves Spin running, as the checks below rely on.
    EXPECT_FALSE(anim->Play("Nope"));
    anim->Advance(1.1f);  // two loops and a bit: the event at 0.25 and 0.75
    EXPECT_TRUE(anim->IsPlaying("Spin"));
    // The next pass would reach the event at 1.25 s, beyond the 1.1 s played.
    EXPECT_EQ(waver->waves, 2);
    anim->Play("Open");
    EXPECT_FALSE(anim->IsPlaying("Spin")) << "playing one clip stops the others";
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());

    // Through the frame loop.
    anim->Play("Open");
    // Ten frames of 0.05 s make 0.5 s, counted from 0 because Stop and Play came before.
    Runtime::Get().StepFrames(10, 0.05f);
    EXPECT_NEAR(anim->GetState("Open")->time, 0.5f, 1e-4f);
}

TEST_F(PlayersTest, DirectorRunsItsTimelineToTheEnd) {
    PlayableAsset intro("Intro", 1.0);
    GameObject* go = GameObject::Create("Cutscene");
    auto* director = go->AddComponent<PlayableDirector>();
    std::vector<std::string> log;
    director->played.Add([&](PlayableDirector*) { log.push_back("played"); });
    director->paused.Add([&](PlayableDirector*) { log.push_back("paused"); });
    director->stopped.Add([&](PlayableDirector*) { log.push_back("stopped"); });

    director->playableAsset = &intro;
    director->Play();
    EXPECT_EQ(director->state(), PlayState::Playing);
    EXPECT_DOUBLE_EQ(director->duration(), 1.0);
    Runtime::Get().StepFrames(10, 0.05f);
    EXPECT_NEAR(director->time(), 0.5, 1e-4);
    director->Pause();
    // The same ten frames that moved the time to 0.5 must leave it there while paused.
    Runtime::Get().StepFrames(10, 0.05f);
    EXPECT_NEAR(director->time(), 0.5, 1e-4);
    director->Resume();
    // 0.5 + 0.6 passes the 1.0 s duration, so the director stops by itself and rewinds to 0.
    director->Advance(0.6);
    EXPECT_EQ(director->state(), PlayState::Paused) << "wrap mode None stops at the end";
    EXPECT_DOUBLE_EQ(director->time(), 0);
    // Resume reports "played" again, and reaching the end reports "stopped" without a "paused",
    // although the state then reads Paused.
    EXPECT_EQ(log, (std::vector<std::string>{"played", "paused", "played", "stopped"}));

    director->extrapolationMode = DirectorWrapMode::Hold;
    director->Play();
    // Hold pins the time at the duration and the director still counts as playing.
    director->Advance(5);
    EXPECT_EQ(director->state(), PlayState::Playing);
    EXPECT_DOUBLE_EQ(director->time(), 1.0);
    // Hold never ended playback, so it is stopped here to let the loop case start from 0; 2.25 s
    // is then two loops and 0.25.
    director->Stop();
    director->extrapolationMode = DirectorWrapMode::Loop;
    director->Play();
    director->Advance(2.25);
    EXPECT_NEAR(director->time(), 0.25, 1e-9);
}

TEST_F(PlayersTest, SceneRecordsSetPlayerFields) {
    const auto records = nlohmann::json::parse(R"([{"name": "Npc", "components": [
        {"type": "Animator", "fields": {"speed": 1.5, "updateMode": "UnscaledTime"}},
        {"type": "Animation", "fields": {"playAutomatically": false, "wrapMode": "Loop"}},
        {"type": "PlayableDirector", "fields": {"extrapolationMode": "Hold", "initialTime": 2}}]}])");
    const auto roots = ObjectFile::ReadLive(records, nullptr, "test");
    // An assertion that ends the test, since roots[0] is read next.
    ASSERT_EQ(roots.size(), 1u);
    GameObject* npc = roots[0];
    EXPECT_FLOAT_EQ(npc->GetComponent<Animator>()->speed, 1.5f);
    // Enum fields are written by name in the record and arrive as the matching value; the whole
    // number given for initialTime arrives as a double.
    EXPECT_EQ(npc->GetComponent<Animator>()->updateMode, AnimatorUpdateMode::UnscaledTime);
    EXPECT_FALSE(npc->GetComponent<Animation>()->playAutomatically);
    EXPECT_EQ(npc->GetComponent<Animation>()->wrapMode, WrapMode::Loop);
    EXPECT_EQ(npc->GetComponent<PlayableDirector>()->extrapolationMode, DirectorWrapMode::Hold);
    EXPECT_DOUBLE_EQ(npc->GetComponent<PlayableDirector>()->initialTime, 2);
}

TEST_F(PlayersTest, CopiesCarryEverySetting) {
    RuntimeAnimatorController controller;
    controller.AddLayer("Base");
    controller.AddState(0, "Idle", 1.0f);
    AnimationClip spin("Spin", 0.5f, true);
    PlayableAsset intro("Intro", 1.0);

    GameObject* npc = GameObject::Create("Npc");
    GameObject* grip = GameObject::Create("Grip");
    grip->transform()->SetParent(npc->transform(), false);
    // Inactive before the players are added, so none of them starts before the copy is made.
    npc->SetActive(false);
    auto* animator = npc->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(&controller);
    animator->speed = 0.5f;
    animator->fireEvents = false;
    animator->SetBoneName(HumanBodyBones::RightHand, "Grip");
    auto* anim = npc->AddComponent<Animation>();
    anim->playAutomatically = false;
    anim->wrapMode = WrapMode::PingPong;
    anim->SetClip(&spin);
    auto* director = npc->AddComponent<PlayableDirector>();
    director->playableAsset = &intro;
    director->playOnAwake = false;
    director->initialTime = 0.25;

    GameObject* copy = Object::Instantiate(npc);
    auto* a = copy->GetComponent<Animator>();
    EXPECT_EQ(a->runtimeAnimatorController().get(), &controller);
    EXPECT_FLOAT_EQ(a->speed, 0.5f);
    EXPECT_FALSE(a->fireEvents);
    // The bone name is what gets copied: the copy finds the Grip below itself, not the one under
    // the original.
    EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::RightHand), copy->transform()->Find("Grip"));
    auto* legacy = copy->GetComponent<Animation>();
    EXPECT_FALSE(legacy->playAutomatically);
    EXPECT_EQ(legacy->wrapMode, WrapMode::PingPong);
    // The clip is shared, not cloned, and the copy also has a state for it under the clip's name.
    EXPECT_EQ(legacy->clip().get(), &spin);
    EXPECT_NE(legacy->GetState("Spin"), nullptr);
    auto* d = copy->GetComponent<PlayableDirector>();
    EXPECT_EQ(d->playableAsset.get(), &intro);
    EXPECT_FALSE(d->playOnAwake);
    EXPECT_DOUBLE_EQ(d->initialTime, 0.25);
}

// A clip added under a name of its own, with its state's settings, survives a copy.
TEST_F(PlayersTest, CopiedLegacyClipsKeepTheirNamesAndStateSettings) {
    AnimationClip spin("Spin", 0.5f, true);
    GameObject* npc = GameObject::Create("Npc");
    npc->SetActive(false);
    auto* anim = npc->AddComponent<Animation>();
    anim->playAutomatically = false;
    // The name differs from the clip's own, so a copy that listed clips by their own names would
    // fail the lookup below.
    anim->AddClip(&spin, "Twirl");
    // Speed and wrap mode are set on the state, not on the clip or the component, so they have to
    // be copied state by state.
    anim->GetState("Twirl")->speed = 2;
    anim->GetState("Twirl")->wrapMode = WrapMode::Loop;

    auto* legacy = Object::Instantiate(npc)->GetComponent<Animation>();
    AnimationState* twirl = legacy->GetState("Twirl");
    ASSERT_NE(twirl, nullptr);
    EXPECT_FLOAT_EQ(twirl->speed, 2);
    EXPECT_EQ(twirl->wrapMode, WrapMode::Loop);
}
