/*
 * Runs the components that pose and dress the player's body and reads back what they leave after a
 * stepped frame: IK goals and look-at weights on the animator, bone rotations, and materials,
 * layers and camera switches. A test adds its component to the still inactive player, fills in the
 * fields, and then calls Wake, which activates the player and steps one frame. Later changes to
 * fields or to the camera take effect through a further Frame call. The shoulder tests reuse the
 * same player and add equipment and two bones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/WeaponItem.h"
#include "core/tests/FrameStepping.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/AimScript.h"
#include "player/FirstPersonClipping.h"
#include "player/IKHandling.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerLook.h"
#include "player/ShouldersLookAt.h"

using namespace engine;

namespace {

using stepping::Frame;

// The player facing +x with a look whose camera hangs at head height looking along +z
// (its far look point is 999 m ahead), and an animator whose layer runs the IK pass.
// The look itself stays switched off: the tests place the camera.
class BodyHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture owns the controller and the animator is handed a raw pointer to it, so it
        // has to exist before the animator is set up.
        controller = std::make_unique<RuntimeAnimatorController>();
        controller->AddState(controller->AddLayer("Base", true), "Idle", 1);

        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 1.6f, 0});

        player = GameObject::Create("Player");
        // Inactive until Wake, so a test can fill in fields before its component sees its first
        // frame.
        player->SetActive(false);
        player->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
        look = player->AddComponent<PlayerLook>();
        look->SetEnabled(false);
        look->camera = camera;
        pivot = Child("FreeLook", {0, 1.6f, 0});
        look->freeLookParent = pivot;
        animator = player->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller.get());
    }
    // The position is set after parenting and in world space. With the player turned 90 degrees, a
    // world position of (0.3, 1.2, 0.4) becomes a local one of (-0.4, 1.2, 0.3).
    Transform* Child(const char* name, const Vector3& at) {
        Transform* t = GameObject::Create(name)->transform();
        t->SetParent(player->transform(), false);
        t->SetPosition(at);
        return t;
    }
    void Wake() {
        player->SetActive(true);
        // Set again after activation, so that the first frame runs on the fixture's camera
        // whatever activation left in the field.
        look->camera = camera;
        Frame();
    }
    // The offset is fixed along world +z, so this holds only while the camera is unrotated: (0,
    // 1.6, 999).
    Vector3 far() const { return camera->transform()->position() + Vector3(0, 0, 999); }

    std::unique_ptr<RuntimeAnimatorController> controller;
    Camera* camera = nullptr;
    GameObject* player = nullptr;
    PlayerLook* look = nullptr;
    Transform* pivot = nullptr;
    Animator* animator = nullptr;
};

TEST_F(BodyHelpersTest, HandsGoToTheirTargetsAndAHandWithoutOneIsLeftAlone) {
    auto* ik = player->AddComponent<IKHandling>();
    ik->animator = animator;
    ik->look = look;
    ik->rightHandTarget = Child("Grip", {0.3f, 1.2f, 0.4f});
    ik->rightHandWeight = 0.8f;
    ik->rightElbowTarget = Child("Elbow", {0.5f, 1.1f, -0.2f});
    Wake();
    EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.8f);
    EXPECT_EQ(animator->GetIKRotationWeight(AvatarIKGoal::RightHand), 0.8f);
    EXPECT_EQ(animator->GetIKPosition(AvatarIKGoal::RightHand), Vector3(0.3f, 1.2f, 0.4f));
    // The test sets no elbow weight; having a target is enough for a full hint weight.
    EXPECT_EQ(animator->GetIKHintPositionWeight(AvatarIKHint::RightElbow), 1);
    EXPECT_EQ(animator->GetIKHintPosition(AvatarIKHint::RightElbow), Vector3(0.5f, 1.1f, -0.2f));
    EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0);
    EXPECT_EQ(animator->GetIKHintPositionWeight(AvatarIKHint::LeftElbow), 0);
    EXPECT_EQ(animator->lookAtPosition(), far());

    // rightHandWeight is still 0.8 here, so the zeros below come from the missing targets alone.
    ik->rightHandTarget = nullptr;
    ik->rightElbowTarget = nullptr;
    Frame();
    EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0) << "off the same frame";
    EXPECT_EQ(animator->GetIKRotationWeight(AvatarIKGoal::RightHand), 0);
    EXPECT_EQ(animator->GetIKHintPositionWeight(AvatarIKHint::RightElbow), 0);
}

TEST_F(BodyHelpersTest, TheLookAtWeightsFollowTheirActivityFlags) {
    auto* ik = player->AddComponent<IKHandling>();
    ik->animator = animator;
    ik->look = look;
    ik->lookAtWeight = 0.9f;
    ik->lookAtEyesWeight = 0.4f;
    Wake();
    LookAtWeights w = animator->lookAtWeights();
    EXPECT_EQ(w.weight, 0.9f);
    // Body, head and clamp are not set by the test; these are the component's defaults.
    EXPECT_EQ(w.body, 1);
    EXPECT_EQ(w.head, 1);
    EXPECT_EQ(w.eyes, 0.4f);
    EXPECT_EQ(w.clamp, 0.3f);

    for (bool* flag : {&ik->lookAtBodyWeightActive, &ik->lookAtHeadWeightActive,
                       &ik->lookAtEyesWeightActive, &ik->lookAtClampWeightActive})
        *flag = false;
    Frame();
    w = animator->lookAtWeights();
    // Switching a part off leaves the overall weight alone. Clamp is the odd one: it goes to 1,
    // where the others go to 0.
    EXPECT_EQ(w.weight, 0.9f);
    EXPECT_EQ(w.body, 0);
    EXPECT_EQ(w.head, 0);
    EXPECT_EQ(w.eyes, 0);
    EXPECT_EQ(w.clamp, 1);

    ik->lookAtCameraDirection = false;
    Frame();
    EXPECT_EQ(animator->lookAtWeights().weight, 0);
}

// Shoulders with rest poses of their own, and the bare hands as the held item.
class ShouldersTest : public BodyHelpersTest {
protected:
    void SetUp() override {
        BodyHelpersTest::SetUp();
        equipment = player->AddComponent<PlayerEquipment>();
        // One slot for each slotInfo entry, all empty, so that the bare hands are what the player
        // holds.
        equipment->slots.resize(equipment->slotInfo.size());
        equipment->hands = &hands;
        left = Child("LeftShoulder", {-0.2f, 1.4f, 0});
        right = Child("RightShoulder", {0.2f, 1.4f, 0});
        // Rest poses relative to the player; the player stands turned at creation.
        left->SetLocalRotation(Quaternion::Euler(0, 0, 30));
        right->SetLocalRotation(Quaternion::Euler(0, 0, -30));
        shoulders = player->AddComponent<ShouldersLookAt>();
        shoulders->equipment = equipment;
        shoulders->look = look;
        shoulders->leftShoulder.bone = left;
        shoulders->rightShoulder.bone = right;
        // The two shoulders cover both modes: the right one aims exactly, the left one adds its
        // rest pose to the aim.
        shoulders->rightShoulder.addInitialRotation = false;
    }
    MeleeWeaponItem hands;
    PlayerEquipment* equipment = nullptr;
    Transform* left = nullptr;
    Transform* right = nullptr;
    ShouldersLookAt* shoulders = nullptr;
};

TEST_F(ShouldersTest, ShouldersTurnToTheLookPointOnTopOfTheirRestPoses) {
    hands.shoulderLookAtWhileHolding = true;
    Wake();
    // Measured while the player stood at 90 degrees, the rest pose would carry that turn as well
    // and be far from a plain 30 degree roll.
    EXPECT_LT(
        Quaternion::Angle(shoulders->leftShoulder.initialRotation, Quaternion::Euler(0, 0, 30)),
        1e-3f)
        << "the rest pose is taken with the player unturned";
    EXPECT_EQ(player->transform()->eulerAngles().y, 90.0f) << "and the player is turned back";

    const Vector3 toFar = (far() - right->position()).normalized();
    EXPECT_LT(Vector3::Distance(right->forward(), toFar), 1e-4f) << "exactly at the look point";
    // The rest pose is multiplied on the right, so the 30 degree roll is about the aimed direction
    // and not about a world axis.
    const Quaternion aimed = Quaternion::LookRotation(far() - left->position());
    EXPECT_LT(Quaternion::Angle(left->rotation(), aimed * Quaternion::Euler(0, 0, 30)), 0.01f);
}

TEST_F(ShouldersTest, ShouldersKeepTheirAnimatedPoseInFreeLookOrWhenTheItemDoesNotAsk) {
    // Each case has one reason to leave the shoulders alone: the item does not ask, or it asks
    // while the camera hangs under the free look pivot.
    struct Case {
        bool asks, freeLook;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.asks);
        hands.shoulderLookAtWhileHolding = c.asks;
        camera->transform()->SetParent(c.freeLook ? pivot : nullptr, true);
        // Only the first case wakes the player; the second goes on with the same one.
        if (!player->activeSelf()) Wake();
        // Stands in for the animator's pose. A shoulder that still aimed would replace it during
        // the next frame.
        right->SetLocalRotation(Quaternion::Euler(0, 0, -30));
        Frame();
        EXPECT_LT(Quaternion::Angle(right->localRotation(), Quaternion::Euler(0, 0, -30)), 1e-3f);
    }
}

TEST_F(BodyHelpersTest, AimingTurnsTheChestAlongTheCameraAndOnlyWhileSet) {
    Transform* chest = Child("Chest", {0, 1.3f, 0});
    auto* aim = player->AddComponent<AimScript>();
    aim->chest = chest;
    camera->transform()->SetRotation(Quaternion::Euler(-20, 30, 0));
    Wake();
    const Quaternion rest = chest->rotation();
    // The test assigns no camera to the component, which has to have found this one itself.
    EXPECT_EQ(aim->cam.get(), camera);
    Frame();
    EXPECT_EQ(chest->rotation(), rest);

    aim->aiming = true;
    Frame();
    // Only the forward axes are compared, so a roll about them would pass.
    EXPECT_LT(Vector3::Distance(chest->forward(), camera->transform()->forward()), 1e-4f);
}

TEST_F(BodyHelpersTest, FirstPersonHidesTheBodyAndRunsTheWeaponCamera) {
    // Layer names are the project's; this one is borrowed for the test and given back.
    const int noDepth = 29;
    // From the renaming to the restoring at the end there are only EXPECT checks: a failed ASSERT
    // would return early and leave the layer renamed for later tests.
    const std::string before = LayerMask::LayerToName(noDepth);
    LayerMask::SetLayerName(noDepth, "NoDepthInFirstPerson");
    Material skin, glass;
    auto* body = Child("Body", {0, 1, 0})->gameObject()->AddComponent<MeshRenderer>();
    body->SetSharedMaterial(&skin);
    auto* arms = Child("Arms", {0, 1.4f, 0})->gameObject()->AddComponent<MeshRenderer>();
    GameObject* weaponView = GameObject::Create("Weapon Camera");
    weaponView->SetTag("WeaponCamera");
    weaponView->transform()->SetParent(camera->transform(), false);
    auto* weaponCamera = weaponView->AddComponent<Camera>();

    auto* clip = player->AddComponent<FirstPersonClipping>();
    clip->look = look;
    clip->hideRenderers.emplace_back(body);
    clip->transparentMaterial = &glass;
    clip->disableArmsDepthCheck.emplace_back(arms);
    // The look is switched off, so the distance stays as written: 0 is first person, and 3 below
    // is third person.
    look->distance = 0;
    Wake();
    EXPECT_EQ(body->sharedMaterial().get(), &glass);
    EXPECT_TRUE(weaponCamera->enabled());
    EXPECT_EQ(arms->gameObject()->layer(), noDepth);

    look->distance = 3;
    Frame();
    // The component has to remember the material it replaced, as the test never hands it skin.
    EXPECT_EQ(body->sharedMaterial().get(), &skin) << "its own material back";
    EXPECT_FALSE(weaponCamera->enabled());
    EXPECT_EQ(arms->gameObject()->layer(), noDepth) << "in third person too";
    LayerMask::SetLayerName(noDepth, before);
}

}  // namespace
