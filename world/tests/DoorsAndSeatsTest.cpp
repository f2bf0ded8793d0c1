/*
 * Builds small scenes, steps the engine frame by frame and checks how doors, seats, timeline
 * triggers, a camera shake, delayed switching, a breakable crate and a mesh swap respond. A common
 * fixture makes the tagged player; the door and timeline fixtures extend it with sounds or a
 * preferences file. Tests move the player by setting its position, fire mouse callbacks directly
 * on a component, let time pass, then read transforms, public fields, captured texts and the audio
 * log. Log, preferences and PlayerLook::player are shared statics, so set-up points them at this
 * test's data before anything is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/tests/FloatingTextCapture.h"
#include "core/tests/FrameStepping.h"
#include "engine/animation/Animator.h"
#include "engine/animation/PlayableDirector.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/data/Preferences.h"
#include "engine/data/tests/TempFolder.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Instantiation.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/CharacterKinetrax.h"
#include "player/PlayerLook.h"
#include "ui/GameStateManager.h"
#include "world/EarthQuakeCame.h"
#include "world/Enablerr.h"
#include "world/chairSit.h"
#include "world/colliderCheck.h"
#include "world/openDoor.h"
#include "world/playableTrigger.h"
#include "world/swapMesh.h"

using namespace engine;

namespace {

using stepping::Frame;
using stepping::Seconds;

// The player standing at `at`, with a controller and an animator that knows the two
// resting poses.
class WorldScriptsTest : public ::testing::Test {
protected:
    // The closing Frame lets the new components run their start-up, and Take then empties the text
    // capture, so a test sees just the messages it causes itself. A derived SetUp has to call this
    // one first because it relies on the player and capture made here.
    void SetUp() override {
        Random::InitState(5);
        texts = std::make_unique<FloatingTextCapture>();
        controller = std::make_unique<RuntimeAnimatorController>();
        controller->AddLayer("Base");
        controller->AddParameter("Sitting", AnimatorControllerParameterType::Bool);
        controller->AddParameter("Sleeping", AnimatorControllerParameterType::Bool);

        player = GameObject::Create("Player");
        player->SetTag("Player");
        player->AddComponent<CapsuleCollider>();
        player->AddComponent<Rigidbody>();
        kinetrax = player->AddComponent<Kinetrax::CharacterKinetrax>();
        // The animator sits on a child while the controller script sits on the player, so code
        // that looks for the animator on the player object alone would not find it.
        GameObject* model = GameObject::Create("Model");
        model->transform()->SetParent(player->transform(), false);
        animator = model->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller.get());
        PlayerLook::player = player;
        Frame();
        texts->Take();
    }

    // The rig stands away from the origin so that local and world positions differ: a local (0.5,
    // 1.5, -3) is (5.5, 6.5, 2) in the world. A shake that mixed up the two spaces would then fail
    // to return to rest.
    void PlaceTheCameraAt(const Vector3& local) {
        GameObject* rig = GameObject::Create("Rig");
        rig->transform()->SetPosition({5, 5, 5});
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        cam->transform()->SetParent(rig->transform(), false);
        cam->transform()->SetLocalPosition(local);
    }

    // Calls the callbacks straight on the component, with no pointer, ray or frame in between. Any
    // limit on distance seen through Tap therefore comes from the script itself, and two taps in a
    // row happen at the same game time.
    static void Tap(Behaviour* b) {
        EngineCallbacks::MouseEnter(*b);
        EngineCallbacks::MouseUp(*b);
        EngineCallbacks::MouseExit(*b);
    }

    std::unique_ptr<FloatingTextCapture> texts;
    // Owns the controller that the animator is given as a raw pointer, so it has to stay alive for
    // as long as the animator is stepped. The plain pointers below it refer to objects of the
    // scene and are not deleted here.
    std::unique_ptr<RuntimeAnimatorController> controller;
    GameObject* player = nullptr;
    Kinetrax::CharacterKinetrax* kinetrax = nullptr;
    Animator* animator = nullptr;
};

// ---- doors ----

class DoorTest : public WorldScriptsTest {
protected:
    void SetUp() override {
        WorldScriptsTest::SetUp();
        openSound = std::make_unique<AudioClip>("DoorOpen", 1.0f);
        closeSound = std::make_unique<AudioClip>("DoorClose", 1.0f);
        // Cleared last, so the play counts in the tests start from zero whatever ran before.
        AudioLog::Clear();
    }
    // Makes a closed door at the origin. The test never assigns doorC, so the Frame before
    // returning gives the door the chance to fill it in before tests read it.
    openDoor* Door(bool gate = false, bool locked = false) {
        GameObject* go = GameObject::Create(gate ? "Portcullis" : "Door");
        go->AddComponent<BoxCollider>()->SetSize({1, 2, 0.2f});
        go->AddComponent<AudioSource>();
        auto* d = go->AddComponent<openDoor>();
        d->openAud = openSound.get();
        d->closeAud = closeSound.get();
        d->isGate = gate;
        d->locked = locked;
        // For a gate this number is a height in metres rather than an angle: the portcullis test
        // expects it to stop at y = 3, while a hinged door turns to 90 degrees.
        d->doorOpenAngle = gate ? 3 : 90;
        d->doorCloseAngle = 0;
        d->smooth = 2;
        Frame();
        return d;
    }
    // Doors are left at the origin, so the x coordinate is also the distance to the door.
    void Stand(float metres) { player->transform()->SetPosition({metres, 0, 0}); }

    std::unique_ptr<AudioClip> openSound, closeSound;
};

TEST_F(DoorTest, ATapOpensTheDoorOnlyFromWithinEightMetres) {
    struct Case {
        float metres;
        bool opens;
    };
    // 7.9 opens and exactly 8.0 does not, which pins the comparison as strictly less than eight.
    for (const Case c : {Case{7.9f, true}, Case{8.0f, false}}) {
        SCOPED_TRACE(c.metres);
        openDoor* door = Door();
        Stand(c.metres);
        Tap(door);
        EXPECT_EQ(door->open, c.opens);
        EXPECT_EQ(door->doorC->isTrigger(), c.opens) << "an open door lets the player through";
        EXPECT_EQ(AudioLog::Count("DoorOpen"), c.opens ? 1 : 0);
        // Both the door and the log go before the next case; otherwise the sound of the 7.9 m door
        // would still be counted when the 8.0 m case expects none.
        Object::DestroyImmediate(door->gameObject());
        AudioLog::Clear();
    }
}

// Time runs from the first tap: the second comes at 1 s and is refused, and the check after
// another 3.1 s falls at 4.1 s, just past the lock-out. With smooth at 2, a steady two degrees a
// second would have reached only about 8 by then, so for a hinged door smooth cannot be a speed in
// degrees.
TEST_F(DoorTest, TapsDuringTheLockOutAreIgnoredAndTheDoorSwingsUntilItEnds) {
    openDoor* door = Door();
    Stand(2);
    Tap(door);
    Seconds(1);
    Tap(door);
    EXPECT_TRUE(door->open) << "a second tap within 4 s does nothing";
    Seconds(3.1f);
    const float swung = door->transform()->localEulerAngles().y;
    EXPECT_NEAR(swung, 90, 1) << "the swing has gone almost all the way in 4 s";
    EXPECT_FALSE(door->do1);
    Seconds(1);
    // Exact equality is intended: a door still easing towards 90 would differ by a tiny amount, so
    // this shows that the motion has stopped and not merely slowed.
    EXPECT_EQ(door->transform()->localEulerAngles().y, swung)
        << "the motion ended with the lock-out";

    Tap(door);
    EXPECT_FALSE(door->open);
    EXPECT_FALSE(door->doorC->isTrigger());
    EXPECT_EQ(AudioLog::Count("DoorClose"), 1);
    Seconds(4);
    // An angle just below zero can be read back as 359.9. DeltaAngle folds that to a difference of
    // 0.1, where a plain comparison with 0 would fail.
    EXPECT_NEAR(std::abs(Math::DeltaAngle(door->transform()->localEulerAngles().y, 0)), 0, 1);
}

// At 2 m/s the gate is near 2 m after one second. Another second would carry it to 4 m, but the
// open height caps it at 3, hence the loose tolerance on the way and the tight one at the end.
TEST_F(DoorTest, APortcullisSlidesUpToItsOpenHeightAtMostSmoothMetresASecond) {
    openDoor* gate = Door(true);
    Stand(2);
    Tap(gate);
    Seconds(1);
    EXPECT_NEAR(gate->transform()->localPosition().y, 2, 0.05f);
    Seconds(1);
    EXPECT_NEAR(gate->transform()->localPosition().y, 3, 1e-4f) << "and stops there";
    EXPECT_EQ(gate->transform()->localEulerAngles(), Vector3::zero);
}

// Both taps fall at the same moment, so one message shows that a locked door starts the lock-out
// too. Take empties the capture, which makes the last check count the message after 4.1 s alone.
TEST_F(DoorTest, ALockedDoorAnswersLockedOncePerLockOut) {
    openDoor* door = Door(false, true);
    Stand(2);
    Tap(door);
    Tap(door);
    const auto shown = texts->Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Locked");
    EXPECT_EQ(shown[0].color, Color::red);
    EXPECT_FALSE(door->open);
    Seconds(4.1f);
    Tap(door);
    EXPECT_EQ(texts->TakeTexts(), std::vector<std::string>{"Locked"});
}

// ---- seats ----

TEST_F(WorldScriptsTest, AChairSeatsThePlayerOnlyFromCloseBy) {
    struct Case {
        float metres;
        bool sits;
    };
    // The refused distance has to come first. Sitting down sets the Sitting flag and disables the
    // capsule, and nothing in the loop undoes that, so the other order would make the 2.9 m case
    // fail.
    for (const Case c : {Case{2.9f, false}, Case{2.8f, true}}) {
        SCOPED_TRACE(c.metres);
        GameObject* go = GameObject::Create("Chair");
        go->transform()->SetPosition({10, 0, 10});
        // A yaw of 90 turns the chair's forward from +z to +x. Expecting the player to face
        // Vector3::right therefore shows that the facing was taken from the chair and not left at
        // its default.
        go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
        auto* chair = go->AddComponent<chairSit>();
        player->transform()->SetPosition({10 + c.metres, 0, 10});
        Tap(chair);
        EXPECT_EQ(animator->GetBool("Sitting"), c.sits);
        EXPECT_EQ(kinetrax->m_CapsuleCollider->enabled(), !c.sits);
        if (c.sits) {
            EXPECT_EQ(player->transform()->position(), Vector3(10, 0, 10));
            EXPECT_LT(Vector3::Distance(player->transform()->forward(), Vector3::right), 1e-4f);
        }
        Object::DestroyImmediate(go);
    }
}

TEST_F(WorldScriptsTest, ABedLaysThePlayerDownHalfATurnFromTheBedsOwnFacing) {
    for (const float yaw : {0.0f, 90.0f}) {
        SCOPED_TRACE(yaw);
        // Set on each pass so that the later check proves the bed clears it; without this the flag
        // would be false already.
        animator->SetBool("Sitting", true);
        GameObject* go = GameObject::Create("Bed");
        go->transform()->SetPosition({4, 0, 4});
        go->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
        auto* bed = go->AddComponent<chairSit>();
        bed->isBed = true;
        player->transform()->SetPosition({5, 0, 4});
        Tap(bed);
        EXPECT_TRUE(animator->GetBool("Sleeping"));
        EXPECT_FALSE(animator->GetBool("Sitting"));
        EXPECT_FALSE(kinetrax->m_CapsuleCollider->enabled());
        // The offset (0, 0.7, 0.45) from the bed at (4, 0, 4) is the same for both yaws, so it
        // runs along the world axes and does not turn with the bed. The facing, checked next, does
        // turn.
        EXPECT_LT(Vector3::Distance(player->transform()->position(), {4, 0.7f, 4.45f}), 1e-5f);
        EXPECT_LT(Vector3::Distance(player->transform()->forward(), -go->transform()->forward()),
                  1e-4f);
        // The squared length must stay 1, since a rotation changed component by component can lose
        // its unit length and then distort what it turns.
        const Quaternion r = player->transform()->rotation();
        EXPECT_NEAR(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w, 1, 1e-5f);
        Object::DestroyImmediate(go);
        // Lying down disabled the capsule; enabling it again makes the next yaw prove the
        // switch-off afresh.
        kinetrax->m_CapsuleCollider->SetEnabled(true);
    }
}

// ---- timelines ----

class TimelineTest : public WorldScriptsTest {
protected:
    // Preferences go to a file in the test's own folder, so markers are neither read from nor
    // written to the usual one. The player starts 50 m out along x, clear of the trigger boxes,
    // which all stand on the z axis.
    void SetUp() override {
        WorldScriptsTest::SetUp();
        Preferences::SetFilePath(folder.At("prefs.json"));
        asset = std::make_unique<PlayableAsset>("Intro", 2.0);
        player->transform()->SetPosition({50, 0, 0});
    }
    playableTrigger* Trigger(int id, bool always = false) {
        GameObject* go = GameObject::Create("Timeline " + std::to_string(id));
        // Ids spread the triggers along z, ten metres apart: id 0 is at the origin and id 7 at z =
        // 70. The boxes are 2 m wide, so neighbours do not overlap.
        go->transform()->SetPosition({0, 0, static_cast<float>(id) * 10});
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({2, 2, 2});
        box->SetIsTrigger(true);
        auto* t = go->AddComponent<playableTrigger>();
        t->playableDirector = go->AddComponent<PlayableDirector>();
        t->playableDirector->playableAsset = asset.get();
        t->timeLineID = id;
        t->always = always;
        Frame();
        return t;
    }
    // Walks in and out again; true when the timeline started.
    bool WalkThrough(playableTrigger* t) {
        // Stopping first means that Playing can only come from this entry. The state is read while
        // the player is still inside, and the last Frame lets the exit register so that the next
        // call counts as a new entry.
        t->playableDirector->Stop();
        player->transform()->SetPosition(t->transform()->position());
        Frame();
        const bool played = t->playableDirector->state() == PlayState::Playing;
        player->transform()->SetPosition({50, 0, 0});
        Frame();
        return played;
    }
    // What a new game does to the markers.
    static void NewGameReset() {
        for (int i = 0; i < 50; ++i)
            Preferences::SetInt(playableTrigger::Key(i), 0);
    }

    TempFolder folder;
    std::unique_ptr<PlayableAsset> asset;
};

TEST_F(TimelineTest, ATimelinePlaysOncePerGameAlsoAcrossASaveAndAgainAfterANewGame) {
    // Id 0 is what a trigger holds when nobody set one; the new game writes the same 0.
    for (const int id : {7, 0}) {
        SCOPED_TRACE(id);
        NewGameReset();
        // The trigger is made after the reset, so its marker is 0 when it starts. For id 0 a
        // marker holding just the id would look the same as an unplayed one, yet the second walk
        // has to be refused there as well.
        playableTrigger* t = Trigger(id);
        EXPECT_TRUE(WalkThrough(t));
        EXPECT_FALSE(WalkThrough(t));
        if (id == 7) {
            EXPECT_EQ(Preferences::GetInt("TL7"), 7) << "the marker saves already hold";
        }
        ASSERT_TRUE(Preferences::Save());
        // Reload takes the values back from the file, so the next walk tests what was saved and
        // not what was still in memory.
        Preferences::Reload();
        EXPECT_FALSE(WalkThrough(t)) << "still spent after saving and loading";
        NewGameReset();
        EXPECT_TRUE(WalkThrough(t));
        Object::DestroyImmediate(t->gameObject());
    }
}

TEST_F(TimelineTest, AnAlwaysTriggerPlaysOnEveryEntry) {
    playableTrigger* t = Trigger(3, true);
    EXPECT_TRUE(WalkThrough(t));
    EXPECT_TRUE(WalkThrough(t));
}

// ---- small scripts ----

TEST_F(WorldScriptsTest, AShakeWithTheDefaultsLastsASecondAndPutsTheCameraBack) {
    const Vector3 rest{0.5f, 1.5f, -3};
    PlaceTheCameraAt(rest);
    auto* shake = GameObject::Create("Quake")->AddComponent<EarthQuakeCame>();
    Frame();
    Transform* cam = Camera::main()->transform();

    shake->ShakeCam();
    Frame();
    EXPECT_NE(cam->localPosition(), rest);
    EXPECT_LE(Vector3::Distance(cam->localPosition(), rest), 0.7f + 1e-5f);
    Seconds(0.5f);
    // Must neither extend the shake nor take the displaced camera as its new rest. The shake still
    // runs at about 0.95 s and is over by about 1.05 s; a restart here would have lasted until
    // about 1.5 s.
    shake->ShakeCam();  // a second quake in the middle of the first
    Seconds(0.45f);
    EXPECT_TRUE(shake->shouldShake);
    Seconds(0.1f);
    EXPECT_FALSE(shake->shouldShake);
    EXPECT_EQ(cam->localPosition(), rest);
    // The script's duration has to be back at its full value, or the following shake would end at
    // once.
    EXPECT_EQ(shake->duration, 1);

    shake->ShakeCam();
    Seconds(1.1f);
    EXPECT_EQ(cam->localPosition(), rest) << "the next shake comes back to the same rest";
}

TEST_F(WorldScriptsTest, AnEnablerSwitchesItsObjectOnLaterOrWhenThePlayerArrives) {
    GameObject* later = GameObject::Create("Later");
    later->SetActive(false);
    auto* timed = GameObject::Create("Timed")->AddComponent<Enablerr>();
    timed->gO = later;
    timed->enableOnStart = true;

    GameObject* atOnce = GameObject::Create("AtOnce");
    atOnce->SetActive(false);
    GameObject* zone = GameObject::Create("Arrival");
    zone->transform()->SetPosition({30, 0, 0});
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({2, 2, 2});
    box->SetIsTrigger(true);
    zone->AddComponent<Enablerr>()->gO = atOnce;
    player->transform()->SetPosition({-30, 0, 0});
    Frame();

    // The two waits bracket the delay: nothing at 0.9 s, done by 5.1 s, whichever moment between
    // one and five seconds is drawn.
    Seconds(0.9f);
    EXPECT_FALSE(later->activeSelf()) << "never sooner than a second";
    Seconds(4.2f);
    EXPECT_TRUE(later->activeSelf()) << "and no later than five";

    player->transform()->SetPosition({30, 0, 0});
    Frame();
    Frame();
    EXPECT_TRUE(atOnce->activeSelf());
    // The zone removes itself once it has switched its object on, so it works for a single
    // arrival.
    EXPECT_EQ(GameObject::Find("Arrival"), nullptr);
}

TEST_F(WorldScriptsTest, ABrokenContainerLeavesItsRemainsAndCounts) {
    auto remains = Instantiation::NewTemplateRoot("Shards");
    GameObject* go = GameObject::Create("Crate");
    go->transform()->SetPosition({1, 2, 3});
    auto* crate = go->AddComponent<colliderCheck>();
    crate->crushPrefab = remains.get();
    crate->rend = go->AddComponent<MeshRenderer>();
    crate->collide = go->AddComponent<BoxCollider>();
    // The counter is static and may already hold a value, so the test checks the difference.
    const int before = GameStateManager::containersBrokenS;

    crate->KillSelf();
    GameObject* shards = GameObject::Find("Shards");
    ASSERT_NE(shards, nullptr);
    EXPECT_EQ(shards->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(GameStateManager::containersBrokenS, before + 1);
    // The crate object itself remains after breaking; it is hidden and made passable by disabling
    // these two components.
    EXPECT_FALSE(crate->rend->enabled());
    EXPECT_FALSE(crate->collide->enabled());
}

TEST_F(WorldScriptsTest, ATapSwapsBetweenTheClosedAndTheOpenShape) {
    Mesh closed, opened;
    GameObject* go = GameObject::Create("Cupboard");
    auto* filter = go->AddComponent<MeshFilter>();
    auto* swap = go->AddComponent<swapMesh>();
    swap->mesh1 = &closed;
    swap->mesh2 = &opened;
    // No tap has happened yet, and the first one must show mesh2, so the script has to start out
    // in the closed state.
    Frame();
    Tap(swap);
    EXPECT_EQ(filter->sharedMesh().get(), &opened);
    EXPECT_TRUE(swap->open);
    Tap(swap);
    EXPECT_EQ(filter->sharedMesh().get(), &closed);
    EXPECT_FALSE(swap->open);
}

}  // namespace
