/*
 * Checks a spawner that fills the area around it while a player is inside its volume, the respawn
 * of dead creatures and a pathfinding setting. The fixture lays out ground and water, a creature
 * template and a player standing outside; a test adjusts the spawner, walks the player in and lets
 * time pass. From then on the spawner works in cycles: it drops entries of creatures that are
 * gone, probes for terrain and adds a creature while it is below its cap. The tests therefore wait
 * for several cycles, at least half a second each, before they count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Endurance.h"
#include "core/Health.h"
#include "core/Level.h"
#include "core/Mana.h"
#include "core/tests/FrameStepping.h"
#include "engine/base/Random.h"
#include "engine/kits/skyclock/SkyClock.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Instantiation.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "world/MobSpawner.h"
#include "world/NavMeshPathfindingIterationsPerFrame.h"
#include "world/OnDeathRespawn.h"

using namespace engine;

namespace {

using stepping::Frame;
using stepping::Seconds;

BoxCollider* Box(const std::string& name, const std::string& tag, const Vector3& centre,
                 const Vector3& size, bool trigger = false) {
    GameObject* go = GameObject::Create(name);
    // An empty tag leaves the object with its default tag.
    if (!tag.empty()) go->SetTag(tag);
    go->transform()->SetPosition(centre);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return box;
}

// A spawner at the origin over a square whose east half (x > 0) is terrain and whose
// west half is water, a wolf template with a health and a level, a still sky clock
// and a player that can walk in and out of the volume.
class SpawnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Spawn places are random; the fixed seed makes the share that falls on water the same in
        // each run.
        Random::InitState(5);
        // Both boxes have their top at y = 0 (-0.5 + 0.5 and -0.25 + 0.25), so the tag and not the
        // height tells terrain from water.
        Box("Ground", "Terrain", {2.5f, -0.5f, 0}, {5, 1, 10});
        Box("Lake", "Water", {-2.5f, -0.25f, 0}, {5, 0.5f, 10});

        clock = GameObject::Create("Sky")->AddComponent<SkyClock>();
        // With a day length of 0 the hour changes only through SetTime, however many seconds a
        // test steps.
        clock->dayLength = 0;
        clock->SetTime(22, 0);

        wolf = Instantiation::NewTemplateRoot("WolfTemplate");
        wolf->AddComponent<Health>()->baseHealth = {40, 0};
        wolf->AddComponent<Level>();
        wolf->AddComponent<MeshRenderer>();

        spawns = GameObject::Create("Spawns")->transform();
        // Starts hidden, so that a test can see the spawner show it when the player enters.
        spawns->gameObject()->SetActive(false);
        // The volume reaches above the probes, so a probe starts inside it.
        spawner = Box("Spawner", "", {0, 0, 0}, {10, 30, 10}, true)
                      ->gameObject()
                      ->AddComponent<MobSpawner>();
        spawner->monsterToSpawn = wolf.get();
        spawner->sParent = spawns;
        spawner->mobName = "Wolf";
        spawner->spawnRange = 5;
        spawner->levelOfMob = 3;
        spawner->waitTime = 0;

        player = GameObject::Create("Player");
        player->SetTag("Player");
        // The volume ends at x = 5, so the player begins outside and the first Enter is a real
        // entry.
        player->transform()->SetPosition({30, 0, 0});
        player->AddComponent<CapsuleCollider>();
        player->AddComponent<Rigidbody>()->SetIsKinematic(true);
        // This frame also starts the spawner, which moves its pause from waitTime to startingWait.
        // A test that wants another pause must set startingWait.
        Frame();
    }

    void Enter() {
        // x = 0 also lies inside when a test has moved the spawner to x = 2, where its volume
        // covers -3 to 7.
        player->transform()->SetPosition({0, 1, 0});
        Frame();
    }
    void Leave() {
        player->transform()->SetPosition({30, 1, 0});
        Frame();
    }
    // This is the length of the spawner's own list, which can still contain the dead.
    size_t Counted() const { return spawner->monstersSpawned.size(); }

    SkyClock* clock = nullptr;
    std::unique_ptr<GameObject> wolf;
    Transform* spawns = nullptr;
    MobSpawner* spawner = nullptr;
    GameObject* player = nullptr;
};

TEST_F(SpawnerTest, SpawnsLandOnTerrainOnlyAsConfigured) {
    // 80 cycles cannot reach a cap of 1000, so the terrain alone limits the number.
    spawner->numberOfMobsAtOnce = 1000;
    Enter();
    EXPECT_TRUE(spawner->usingA);
    EXPECT_TRUE(spawns->gameObject()->activeSelf());
    Seconds(40);  // 80 cycles, about half of them over the water

    // With about half of the probes over water, some 40 spawns are likely; the bounds leave wide
    // room on both sides.
    ASSERT_GT(Counted(), 20u);
    EXPECT_LT(Counted(), 70u) << "probes over the water spawn nothing";
    for (const auto& spawn : spawner->monstersSpawned) {
        ASSERT_TRUE(spawn);
        const Vector3 at = spawn->transform()->position();
        EXPECT_GE(at.x, 0) << "on terrain only";
        EXPECT_LE(std::abs(at.z), 5);
        EXPECT_NEAR(at.y, 0, 1e-4f) << "on the ground the probe found";
        EXPECT_EQ(spawn->name(), "Wolf");
        EXPECT_EQ(spawn->transform()->parent(), spawns);
        EXPECT_EQ(spawn->GetComponent<Level>()->current, 3);
        const float yaw = spawn->transform()->eulerAngles().y;
        EXPECT_NEAR(yaw, std::round(yaw), 1e-3f) << "whole degrees";
        EXPECT_LT(std::round(yaw), 180);
    }

    // Leaving hides the spawns and the loop idles.
    const size_t before = Counted();
    Leave();
    EXPECT_FALSE(spawner->usingA);
    EXPECT_FALSE(spawns->gameObject()->activeSelf());
    // Ten cycles' worth of time would add several spawns if the loop still worked.
    Seconds(5);
    EXPECT_EQ(Counted(), before);

    // A probe that finds anything but terrain first says no.
    EXPECT_TRUE(spawner->CheckRay({2, 10, 0}));
    EXPECT_FALSE(spawner->CheckRay({-2, 10, 0}));
    EXPECT_FALSE(spawner->CheckRay({2, 30, 0})) << "ground beyond the probe's reach";
}

TEST_F(SpawnerTest, WaitsHalfASecondFirstThenTheConfiguredPause) {
    spawner->numberOfMobsAtOnce = 1000;
    // The spawner has started: its configured pause sits in startingWait now.
    EXPECT_EQ(spawner->waitTime, 0);
    spawner->startingWait = 5;
    spawner->spawnRange = 0;  // every probe over the terrain
    spawner->transform()->SetPosition({2, 0, 0});
    // Lets the moved volume settle in its new place before the player walks in.
    Frame();
    Enter();
    Seconds(0.4f);
    EXPECT_EQ(Counted(), 0u);
    Seconds(0.2f);
    EXPECT_EQ(Counted(), 1u) << "first cycle 0.5 s after the entry";
    // 5.9 s after the entry, just short of the second cycle at 0.5 + 5.5 = 6.0 s. The next wait
    // passes it, to 6.2 s.
    Seconds(5.3f);
    EXPECT_EQ(Counted(), 1u);
    Seconds(0.3f);
    EXPECT_EQ(Counted(), 2u) << "then every 5.5 s";
}

TEST_F(SpawnerTest, TheCapCountsTheDeadUntilTheyAreGone) {
    spawner->numberOfMobsAtOnce = 3;
    spawner->spawnRange = 0;
    spawner->transform()->SetPosition({2, 0, 0});
    Frame();
    Enter();
    // Twenty cycles for three places: the count stops because of the cap, not for lack of time.
    Seconds(10);
    ASSERT_EQ(Counted(), 3u);

    // A dead spawn comes back by its own respawn; counting it meanwhile keeps the
    // population at the cap.
    GameObject* dead = spawner->monstersSpawned[0].get();
    dead->GetComponent<Health>()->SetCurrent(0);
    // Six cycles pass, and in none of them may a fourth creature appear to stand in for the dead
    // one.
    Seconds(3);
    EXPECT_EQ(Counted(), 3u);
    EXPECT_EQ(spawns->childCount(), 3);

    // A destroyed one is replaced.
    Object::Destroy(spawner->monstersSpawned[1].get());
    // Three cycles are enough to drop the destroyed entry and fill its place. The loop below makes
    // sure that no dead reference is still being counted.
    Seconds(1.5f);
    EXPECT_EQ(Counted(), 3u);
    EXPECT_EQ(spawns->childCount(), 3);
    for (const auto& s : spawner->monstersSpawned)
        EXPECT_TRUE(s);
}

TEST_F(SpawnerTest, NightOnlySpawnersRestByDayAndGoOnAtNight) {
    spawner->numberOfMobsAtOnce = 2;
    spawner->onlyAtNight = true;
    spawner->spawnRange = 0;
    spawner->transform()->SetPosition({2, 0, 0});
    Frame();

    const struct {
        int hour;
        bool spawns;
    } hours[] = {{6, true}, {7, false}, {12, false}, {18, false}, {19, true}};
    for (const auto& h : hours) {
        EXPECT_EQ(MobSpawner::IsDaytime(h.hour), !h.spawns) << h.hour;
    }

    clock->SetTime(12, 0);
    Enter();
    Seconds(3);
    EXPECT_EQ(Counted(), 0u);

    // The same loop spawns once night falls.
    clock->SetTime(19, 0);
    // The player has not left since noon, so no new entry starts this. Three cycles suffice for
    // the cap of two.
    Seconds(1.5f);
    ASSERT_EQ(Counted(), 2u);

    // Daylight sends the unhurt away; the hurt stay.
    Health* hurt = spawner->monstersSpawned[1]->GetComponent<Health>();
    // Five points below the maximum is enough to count as hurt.
    hurt->SetCurrent(hurt->max() - 5);
    clock->SetTime(12, 0);
    Seconds(0.6f);
    ASSERT_EQ(Counted(), 1u);
    // The hurt wolf was second in the list and moves to the front when the other entry is removed.
    EXPECT_EQ(spawner->monstersSpawned[0]->GetComponent<Health>(), hurt);
    // Gives the removed wolf's object a frame to leave the parent before the children are counted.
    Frame();
    EXPECT_EQ(spawns->childCount(), 1);
}

TEST_F(SpawnerTest, ATemplateWithoutLevelOrHealthIsRefused) {
    auto bare = Instantiation::NewTemplateRoot("Bare");
    spawner->monsterToSpawn = bare.get();
    spawner->spawnRange = 0;
    spawner->transform()->SetPosition({2, 0, 0});
    Frame();
    Enter();
    // Four cycles over solid terrain, so the missing components are what stops the spawn. No stray
    // copy may be left under the parent either.
    Seconds(2);
    EXPECT_EQ(Counted(), 0u);
    EXPECT_EQ(spawns->childCount(), 0);
}

TEST(OnDeathRespawnTest, HidesAfterDeathThenReturnsWithFullEnergies) {
    GameObject* go = GameObject::Create("Boar");
    auto* body = go->AddComponent<BoxCollider>();
    auto* look = go->AddComponent<MeshRenderer>();
    GameObject* tusk = GameObject::Create("Tusk");
    tusk->transform()->SetParent(go->transform());
    auto* tuskLook = tusk->AddComponent<MeshRenderer>();
    auto* health = go->AddComponent<Health>();
    health->baseHealth = {101, 0};
    auto* mana = go->AddComponent<Mana>();
    auto* respawn = go->AddComponent<OnDeathRespawn>();
    int hidden = 0, shown = 0;
    respawn->onDeathTimeElapsed.AddListener([&] { ++hidden; });
    respawn->onRespawn.AddListener([&] { ++shown; });
    // The respawn is told of the death through this listener, so without it nothing would hide or
    // return.
    health->onEmpty.AddListener(respawn, &OnDeathRespawn::OnDeath);
    Frame();

    // Mana is emptied too, otherwise the check for full mana at the end would pass without any
    // refill.
    mana->SetCurrent(0);
    health->SetCurrent(0);
    // The 30 s before hiding are tested from both sides: at 29.9 s the body is still seen, at 30.1
    // s it is gone, together with its child's renderer.
    Seconds(29.9f);
    EXPECT_TRUE(look->enabled());
    Seconds(0.2f);
    EXPECT_FALSE(look->enabled());
    EXPECT_FALSE(tuskLook->enabled());
    EXPECT_FALSE(body->enabled());
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(shown, 0);

    // 40.1 s after the death the creature is back, and each event has fired once.
    Seconds(10);
    EXPECT_TRUE(look->enabled());
    EXPECT_TRUE(tuskLook->enabled());
    EXPECT_TRUE(body->enabled());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(health->current(), 101);
    EXPECT_EQ(mana->current(), mana->max());
}

TEST(NavMeshPathfindingIterationsPerFrameTest, SetsTheSceneBudgetWhenCreated) {
    GameObject* go = GameObject::Create("Navigation");
    // The number is set while the object is inactive, so that it is in place when activation
    // copies it to the static NavMesh setting.
    go->SetActive(false);
    go->AddComponent<NavMeshPathfindingIterationsPerFrame>()->iterations = 250;
    go->SetActive(true);
    EXPECT_EQ(NavMesh::pathfindingIterationsPerFrame, 250);
}

}  // namespace
