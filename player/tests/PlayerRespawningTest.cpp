/*
 * Drives death, respawn and the camera's colour gradings through a small scene built anew for each
 * test. Setting health to zero raises onEmpty, which moves the player to layer 24 and swaps the
 * living grading for the dead one; touching the respawn trigger while dead reverses both and
 * refills the energies to half. The camera's own contact with the water trigger overrides that
 * pair until it leaves. Trigger contacts need a frame to be noticed, so the tests move objects
 * through helpers that step one, while a change of health is checked at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Breath.h"
#include "core/Endurance.h"
#include "core/Health.h"
#include "core/Hunger.h"
#include "core/Mana.h"
#include "core/tests/FrameStepping.h"
#include "engine/base/LogCapture.h"
#include "engine/kits/colourgrading/ColourGrading.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Instantiation.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/PlayerLook.h"
#include "player/PlayerRespawning.h"
#include "player/WhichLut.h"

using namespace engine;

namespace {

using stepping::Frame;

// Size 2 around the position reaches one unit each way: the respawn trigger at x = 10 covers 9 to
// 11, so a player at x = 0 stands clear of it. The tag doubles as the object's name.
BoxCollider* Trigger(const std::string& tag, const Vector3& at) {
    GameObject* go = GameObject::Create(tag);
    go->SetTag(tag);
    go->transform()->SetPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({2, 2, 2});
    box->SetIsTrigger(true);
    return box;
}

// The player with all five energies (health at 101), a camera with the three colour
// gradings and its own trigger collider, a respawn trigger and a pool of water.
class PlayerRespawningTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 50, 0});
        cam->AddComponent<Camera>();
        // A body of its own lets the camera notice the water.
        cam->AddComponent<BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
        cam->AddComponent<Rigidbody>()->SetIsKinematic(true);
        alive = cam->AddComponent<ColourGrading>();
        dead = cam->AddComponent<ColourGrading>();
        dead->SetEnabled(false);
        water = cam->AddComponent<ColourGrading>();
        water->SetEnabled(false);
        lut = cam->AddComponent<WhichLut>();
        lut->aliveLUT = alive;
        lut->deadLUT = dead;
        lut->underWater = water;

        // The fixture owns the template through effect; respawning is only handed the raw pointer,
        // so the template has to outlive its use there.
        effect = Instantiation::NewTemplateRoot("RespawnEffect");

        player = GameObject::Create("Hero");
        player->SetTag("Player");
        player->SetLayer(8);
        PlayerLook::player = player;
        player->AddComponent<CapsuleCollider>();
        player->AddComponent<Rigidbody>()->SetIsKinematic(true);
        health = player->AddComponent<Health>();
        health->baseHealth = {101, 0};
        player->AddComponent<Mana>();
        player->AddComponent<Endurance>();
        player->AddComponent<Hunger>();
        player->AddComponent<Breath>();
        respawning = player->AddComponent<PlayerRespawning>();
        respawning->health = health;
        respawning->rP = effect.get();
        respawning->onRespawn.AddListener(respawning, &PlayerRespawning::OnRespawn);
        health->onEmpty.AddListener(health, &Health::hasDied);
        health->onEmpty.AddListener(respawning, &PlayerRespawning::OnDeath);

        // baseHealth was set after the component was added, so the current value is brought up to
        // the new maximum of 101 here.
        health->SetCurrent(health->max());
        Trigger("Respawn", {10, 1, 0});
        Trigger("Water", {0, 50, 10});
        Frame();
    }

    void WalkTo(const Vector3& at) {
        player->transform()->SetPosition(at);
        Frame();
    }
    // lut sits on the camera object, so its transform moves the camera together with its collider.
    void CameraTo(const Vector3& at) {
        lut->transform()->SetPosition(at);
        Frame();
    }

    ColourGrading* alive = nullptr;
    ColourGrading* dead = nullptr;
    ColourGrading* water = nullptr;
    WhichLut* lut = nullptr;
    std::unique_ptr<GameObject> effect;
    GameObject* player = nullptr;
    Health* health = nullptr;
    PlayerRespawning* respawning = nullptr;
};

TEST_F(PlayerRespawningTest, ADeadPlayerAtARespawnTriggerComesBackWithHalfItsEnergies) {
    // The living walk through without effect.
    WalkTo({10, 1, 0});
    EXPECT_EQ(health->current(), 101);
    // Steps out again so that the dead player later enters the trigger afresh.
    WalkTo({0, 1, 0});

    health->SetCurrent(0);
    EXPECT_EQ(player->layer(), 24);
    EXPECT_FALSE(alive->enabled());
    EXPECT_TRUE(dead->enabled());

    LogCapture log;
    WalkTo({10, 1, 0});
    EXPECT_EQ(player->layer(), 8);
    EXPECT_TRUE(alive->enabled());
    EXPECT_FALSE(dead->enabled());
    EXPECT_TRUE(log.Contains("Hero respawned"));
    EXPECT_EQ(health->current(), 50) << "half of 101, rounded down";
    for (Energy* e : player->GetComponents<Energy>())
        EXPECT_EQ(e->current(), e->max() / 2);
    GameObject* made = GameObject::Find("RespawnEffect");
    ASSERT_TRUE(made) << "the respawn effect plays where the player is";
    EXPECT_EQ(made->transform()->position(), player->transform()->position());
}

TEST_F(PlayerRespawningTest, WaterGradingWinsAndLeavingItShowsLifeOrDeath) {
    CameraTo({0, 50, 10});
    EXPECT_TRUE(water->enabled());
    EXPECT_FALSE(alive->enabled());
    EXPECT_TRUE(lut->underWaterB);

    // Dying under water keeps the water look; leaving the water shows death.
    health->SetCurrent(0);
    EXPECT_FALSE(dead->enabled());
    CameraTo({0, 50, 0});
    EXPECT_FALSE(water->enabled());
    EXPECT_TRUE(dead->enabled());
    EXPECT_FALSE(alive->enabled());

    // The dead look flickers: a new contrast between -0.4 and -0.3 every 21 frames.
    for (int i = 0; i < 25; ++i)
        Frame();
    // 25 frames outlast one 21-frame interval, so a new contrast has been drawn before the range
    // is checked.
    EXPECT_GE(dead->contrast, -0.4f);
    EXPECT_LE(dead->contrast, -0.3f);

    // Called directly, without walking to the trigger; the dip in and out of the water then makes
    // the camera choose again, this time the living grading.
    respawning->OnRespawn();
    CameraTo({0, 50, 10});
    CameraTo({0, 50, 0});
    EXPECT_TRUE(alive->enabled());
    EXPECT_FALSE(dead->enabled());
}

}  // namespace
