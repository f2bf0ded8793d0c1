#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/Combat.h"
#include "core/Endurance.h"
#include "core/tests/FrameStepping.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/canRoll.h"

using namespace engine;

namespace {

using stepping::Frame;
using stepping::Seconds;

// The player floating in the air, facing +x (its right is -z), with a base defence of
// 5, endurance that does not recover by itself, and an animator with the dash and
// block parameters.
class DodgeBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = std::make_unique<RuntimeAnimatorController>();
        for (const char* f : {"DirX", "DirZ"})
            controller->AddParameter(f, AnimatorControllerParameterType::Float);
        for (const char* b : {"Blocking", "Dashing", "horizontalDashing"})
            controller->AddParameter(b, AnimatorControllerParameterType::Bool);
        controller->AddState(controller->AddLayer("Base"), "Idle", 1);

        player = GameObject::Create("Player");
        player->SetTag("Player");
        player->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
        player->AddComponent<CapsuleCollider>();
        body = player->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetMass(50);
        animator = player->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller.get());
        endurance = player->AddComponent<Endurance>();
        endurance->_recoveryPerTick = 0;
        combat = player->AddComponent<Combat>();
        combat->baseDefense = {5, 0};
        roll = player->AddComponent<canRoll>();
        Seconds(0.6f);  // the start-up dash end has made the body kinematic
    }

    static void Press(int button) {
        InputFeed::PressMouseButton(button);
        Frame();
    }
    static void Release(int button) {
        InputFeed::ReleaseMouseButton(button);
        Frame();
    }
    int Defense() const { return combat->baseDefense.baseValue; }

    std::unique_ptr<RuntimeAnimatorController> controller;
    GameObject* player = nullptr;
    Rigidbody* body = nullptr;
    Animator* animator = nullptr;
    Endurance* endurance = nullptr;
    Combat* combat = nullptr;
    canRoll* roll = nullptr;
};

TEST_F(DodgeBlockTest, ABlockRaisesDefenceAndDrainsEnduranceUntilItRunsLow) {
    ASSERT_TRUE(body->isKinematic());
    endurance->SetCurrent(5);
    Press(1);
    EXPECT_TRUE(roll->blocking);
    EXPECT_TRUE(animator->GetBool("Blocking"));
    EXPECT_EQ(Defense(), 80);
    Seconds(1.05f);
    EXPECT_EQ(endurance->current(), 3);
    EXPECT_TRUE(roll->blocking);
    EXPECT_EQ(Defense(), 80);
    // The check that finds less than 2 ends the block and gives the defence back...
    Seconds(1.05f);
    EXPECT_EQ(endurance->current(), 1);
    EXPECT_FALSE(roll->blocking);
    EXPECT_FALSE(animator->GetBool("Blocking"));
    EXPECT_EQ(Defense(), 5);
    // ...and the drain it started still takes its share, down to 0.
    Seconds(1.1f);
    EXPECT_EQ(endurance->current(), 0);
    Release(1);
    EXPECT_EQ(Defense(), 5);
}

TEST_F(DodgeBlockTest, OnlyAHeldBlockGivesTheDefenceBackOnRelease) {
    endurance->SetCurrent(10);
    Press(1);
    Release(1);
    EXPECT_FALSE(roll->blocking);
    EXPECT_EQ(Defense(), 5);

    // Without endurance a press blocks nothing, and its release leaves the defence
    // as it now is instead of bringing back the one saved by the earlier block.
    combat->baseDefense.baseValue = 9;
    endurance->SetCurrent(0);
    Press(1);
    EXPECT_FALSE(roll->blocking);
    Release(1);
    EXPECT_EQ(Defense(), 9);
}

TEST_F(DodgeBlockTest, ADashPushesTheWayTheCharacterMoves) {
    const Vector3 forward = player->transform()->forward();
    const Vector3 right = player->transform()->right();
    const struct {
        float dirX, dirZ;
        int endurance;
        Vector3 impulse;  // N·s
        const char* flag;
    } cases[] = {
        {0, 1, 4, forward * 200, "Dashing"},
        {0, 0, 9, forward * 200, "Dashing"},
        {1, 1, 4, right * 200, "horizontalDashing"},
        {-1, 0, 4, -right * 200, "horizontalDashing"},
        {0, -1, 4, -forward * (200 / 1.3f), "Dashing"},
        {0, 1, 3, Vector3::zero, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dirX << "," << c.dirZ << " with " << c.endurance);
        endurance->SetCurrent(c.endurance);
        animator->SetFloat("DirX", c.dirX);
        animator->SetFloat("DirZ", c.dirZ);
        InputFeed::PressKey(KeyCode::R);
        Frame();
        InputFeed::ReleaseKey(KeyCode::R);
        Frame();  // the impulse lands in this frame's physics step
        const Vector3 v = body->velocity() * body->mass();
        EXPECT_NEAR(v.x, c.impulse.x, 0.5f);
        EXPECT_NEAR(v.z, c.impulse.z, 0.5f);
        EXPECT_EQ(endurance->current(), c.flag ? c.endurance - 4 : c.endurance);
        if (c.flag) {
            EXPECT_TRUE(animator->GetBool(c.flag));
            EXPECT_FALSE(body->isKinematic());
        }
        Seconds(0.5f);
        EXPECT_TRUE(body->isKinematic());
        EXPECT_FALSE(animator->GetBool("Dashing"));
        EXPECT_FALSE(animator->GetBool("horizontalDashing"));
        body->SetVelocity(Vector3::zero);
    }
}

TEST_F(DodgeBlockTest, NoDashWhileBlocking) {
    endurance->SetCurrent(10);
    Press(1);
    InputFeed::PressKey(KeyCode::R);
    Frame();
    Frame();
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(endurance->current(), 10);
}

}  // namespace
