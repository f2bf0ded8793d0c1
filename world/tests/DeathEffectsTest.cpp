/*
 * Checks what happens to bodies around death, how a small animal flees, and how a delayed spin
 * speeds up. Each test builds its object by hand, steps fixed frames and compares exact times or
 * rates, so a changed delay or step size shows up at once. The death effects are also run through
 * a second life, because they are reused after a respawn and must start again from a whole,
 * resting body.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/tests/FrameStepping.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/tests/NavigationTestUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "world/RotateObject.h"
#include "world/UseRigidbodyDuringDeath.h"
#include "world/dissolver.h"
#include "world/wildLife.h"

using namespace engine;

namespace {

using stepping::Frame;
using stepping::Frames;
using stepping::Seconds;

TEST(DissolverTest, TheBodyFadesAfterItsDelayAndShowsWholeAgainForTheNextLife) {
    Material source;
    GameObject* go = GameObject::Create("Wolf");
    auto* body = go->AddComponent<MeshRenderer>();
    auto* fade = go->AddComponent<dissolver>();
    // `Rend` and `Mat` are filled side by side, one source material for one renderer.
    fade->Rend.emplace_back(body);
    fade->Mat.emplace_back(&source);
    Frame();
    ASSERT_NE(body->sharedMaterial().get(), &source) << "each body gets a material of its own";
    // Looks the material up at each call, so it reads the body's own copy and not `source`.
    auto power = [&] { return body->sharedMaterial()->GetFloat("_DissolvePower"); };

    fade->disso();  // a delay of 0 waits a whole second
    // 49 frames, one short of a second; two more take it past the delay.
    Seconds(0.98f);
    EXPECT_FALSE(fade->dsv);
    Frames(2);
    EXPECT_TRUE(fade->dsv);
    Frames(50);
    EXPECT_LT(power(), 0.6f);
    fade->disso();
    EXPECT_EQ(fade->amount, 1) << "a second death starts over from whole";
    // 260 frames are 5.2 s: one second of delay, then 4.2 s for the fall from 1 to -1.
    Frames(260);
    EXPECT_EQ(fade->amount, -1);
    EXPECT_FALSE(fade->dsv);
    EXPECT_NEAR(power(), -1, 0.011f);
    EXPECT_EQ(source.GetFloat("_DissolvePower"), 0) << "the asset itself is never faded";

    fade->resetAmount();
    // The material is whole again at once, with no frame stepped in between.
    EXPECT_EQ(power(), 1);
    fade->disso();
    Seconds(1.5f);
    EXPECT_LT(power(), 1) << "and the next death fades it again";
}

TEST(UseRigidbodyDuringDeathTest, TheBodyFallsAtDeathRestsAfterwardsAndComesBackAtRespawn) {
    GameObject* go = GameObject::Create("Zombie");
    go->transform()->SetPosition({2, 1, 3});
    // A quarter turn about y points forward along +x, so the push shows up in x.
    go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    go->AddComponent<BoxCollider>();
    auto* body = go->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    auto* fall = go->AddComponent<UseRigidbodyDuringDeath>();
    fall->rigidBody = body;
    // The pose is set before this first frame; it is the one OnRespawn is expected to bring back.
    Frame();

    fall->OnDeath();
    EXPECT_FALSE(body->isKinematic());
    // 0.2 s of free movement, enough for a push of over 0.1 m and a visible fall.
    Frames(10);
    const Vector3 fallen = go->transform()->position();
    EXPECT_GT(fallen.x, 2.1f) << "pushed along its forward direction";
    EXPECT_LT(fallen.y, 1);
    fall->OnDeathTimeElapsed();
    EXPECT_TRUE(body->isKinematic());

    fall->OnRespawn();
    EXPECT_EQ(go->transform()->position(), Vector3(2, 1, 3));
    EXPECT_LT(Quaternion::Angle(go->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 1e-3f);

    fall->resetPositionWhenRespawning = false;
    // With the reset off, the body has to stay wherever it was put.
    go->transform()->SetPosition({9, 9, 9});
    fall->OnRespawn();
    EXPECT_EQ(go->transform()->position(), Vector3(9, 9, 9));
}

// A deer on open ground and the player walking up to it.
class WildLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(navtest::AddBuilt({navtest::Ground(-20, -20, 20, 20)}));
        controller = std::make_unique<RuntimeAnimatorController>();
        controller->AddLayer("Base");
        controller->AddParameter("walk", AnimatorControllerParameterType::Bool);
        controller->AddParameter("gethit", AnimatorControllerParameterType::Trigger);
        controller->AddParameter("die", AnimatorControllerParameterType::Trigger);
        player = GameObject::Create("Player");
        GameObject* go = GameObject::Create("Deer");
        go->AddComponent<NavMeshAgent>();
        animator = go->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller.get());
        deer = go->AddComponent<wildLife>();
        // Wired before the first frame, so the animal has its player from the start.
        deer->player = player;
        Frame();
    }
    std::unique_ptr<RuntimeAnimatorController> controller;
    GameObject* player = nullptr;
    Animator* animator = nullptr;
    wildLife* deer = nullptr;
};

TEST_F(WildLifeTest, TheAnimalFleesOnlyFromAPlayerNearerThanItsDistance) {
    player->transform()->SetPosition({4, 0, 0});
    Frame();
    EXPECT_FALSE(animator->GetBool("walk")) << "exactly 4 m away is not too near";

    // About 3.16 m away. The flight goes to the opposite side of the animal at the origin: {3, 0,
    // 1} becomes {-3, 0, -1}.
    player->transform()->SetPosition({3, 0, 1});
    Frame();
    EXPECT_TRUE(animator->GetBool("walk"));
    EXPECT_LT(Vector3::Distance(deer->agent->destination(), {-3, 0, -1}), 0.1f)
        << "the player's place mirrored through the animal";

    player->transform()->SetPosition({15, 0, 15});
    Frame();
    EXPECT_FALSE(animator->GetBool("walk")) << "even while the agent may still be running";
}

TEST_F(WildLifeTest, HitsAndDeathFireTheirTriggers) {
    deer->getHit();
    // Read without a frame in between, and the controller has no transition that would use the
    // trigger up.
    EXPECT_TRUE(animator->GetBool("gethit"));
    deer->die();
    EXPECT_TRUE(animator->GetBool("die"));
}

TEST(RotateObjectTest, TheSpinWaitsForItsDelayThenEasesTowardsItsTarget) {
    GameObject* go = GameObject::Create("Wheel");
    auto* spin = go->AddComponent<RotateObject>();
    spin->RotateOffset = {0, 10, 0};
    spin->m_delay = 0.5f;
    // 24 frames, one short of the delay.
    Seconds(0.48f);
    EXPECT_EQ(go->transform()->rotation(), Quaternion::identity);
    Frame();  // the delay is up at 0.5 s
    // Each frame the spin moves 2 % of the way towards 10 degrees a frame.
    EXPECT_NEAR(spin->RotateMulti.y, 0.2f, 1e-5f);
    Frames(2);
    // Each step keeps 98 % of the gap to 10. After three steps the spin is about 0.588, after 0.2
    // and 0.396.
    EXPECT_NEAR(spin->RotateMulti.y, 10 - 10 * 0.98f * 0.98f * 0.98f, 1e-4f);
    // The three steps add up to about 1.18 degrees.
    EXPECT_GT(go->transform()->eulerAngles().y, 0.5f);
}

}  // namespace
