/*
 * Checks two timed effects of a fire: a trigger zone that hits whoever stands in it once a second,
 * and a component that switches a light on and off at random waits. The zone tests create their
 * targets outside, move them in or out with a frame step so that the zone can notice, let game
 * time run and read the damage as lost health. The zone's list and its repeating flag show what is
 * left after someone leaves, is destroyed or the zone is disabled. The random generator is seeded
 * first, which makes a run repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/Combat.h"
#include "core/Health.h"
#include "core/Level.h"
#include "core/tests/FrameStepping.h"
#include "core/tests/PlainFighter.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/FlickerEffectLight.h"
#include "player/HealthZoneEffect.h"

using namespace engine;

namespace {

using stepping::Frame;
using stepping::Seconds;

// Far from the zone, and inside it.
const Vector3 kOutside{30, 0, 30};
const Vector3 kInside{0, 0, 0};

// A burning zone at the origin whose fighter rolls 0, so every blow deals exactly the
// minimum of 1 to a target without defence. Targets carry no look or creature brain,
// so no blow sets them burning and each hit shows as one point of health.
class HealthZoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Random::InitState(7);
        GameObject* go = GameObject::Create("Fire");
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({4, 4, 4});
        box->SetIsTrigger(true);
        zoneFighter = Fighter(go);
        zone = go->AddComponent<HealthZoneEffect>();
        zone->combat = zoneFighter;
        Frame();
        MakePlainFighter(zoneFighter);
    }

    static Combat* Fighter(GameObject* go) {
        go->AddComponent<Level>()->max = 10;
        auto* h = go->AddComponent<Health>();
        h->health = h;
        auto* c = go->AddComponent<Combat>();
        c->level = go->GetComponent<Level>();
        return c;
    }

    // A body with its collider on a child, as characters are built, standing outside.
    Health* Target(const std::string& name, const std::string& tag) {
        GameObject* go = GameObject::Create(name);
        go->SetTag(tag);
        go->transform()->SetPosition(kOutside);
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* body = GameObject::Create(name + " Body");
        body->transform()->SetParent(go->transform(), false);
        body->AddComponent<CapsuleCollider>()->SetRadius(0.3f);
        Combat* c = Fighter(go);
        Frame();
        MakePlainFighter(c);
        Health* h = go->GetComponent<Health>();
        // Written after MakePlainFighter so that it stands, and equal to the 100 that Lost()
        // subtracts from; changing one means changing both.
        h->_current = 100;
        return h;
    }
    // Setting the position alone tells the zone nothing; the frame after it lets the entry or exit
    // be noticed, so a test may check the zone's list right after the call.
    static void Move(Health* h, const Vector3& at) {
        h->transform()->SetPosition(at);
        Frame();
    }
    static int Lost(const Health* h) { return 100 - h->current(); }

    Combat* zoneFighter = nullptr;
    HealthZoneEffect* zone = nullptr;
};

TEST_F(HealthZoneTest, APlayerInsideTakesTheFirstHitASecondLaterThenOneASecond) {
    Health* player = Target("Player", "Player");
    Move(player, kInside);
    ASSERT_TRUE(zone->repeatingIsStarted);
    // Blows fall 1, 2 and 3 s after the entry. The waits add up to 0.9, 1.1 and 3.1 s, each 0.1 s
    // clear of a blow, so a frame of rounding cannot change the count.
    Seconds(0.9f);
    EXPECT_EQ(Lost(player), 0) << "no blow before the first second is up";
    Seconds(0.2f);
    EXPECT_EQ(Lost(player), 1);
    Seconds(2);
    EXPECT_EQ(Lost(player), 3);

    Move(player, kOutside);
    EXPECT_FALSE(zone->repeatingIsStarted);
    Seconds(3);
    EXPECT_EQ(Lost(player), 3) << "nobody is hit once out";
}

TEST_F(HealthZoneTest, OnlyPlayersAndZombiesAreTargets) {
    Health* zombie = Target("Zombie", "Zombie");
    Health* wolf = Target("Wolf", "Monster");
    Move(wolf, kInside);
    EXPECT_TRUE(zone->entitysInsideZone.empty());
    EXPECT_FALSE(zone->repeatingIsStarted);
    Move(zombie, kInside);
    Seconds(2.1f);
    EXPECT_EQ(Lost(zombie), 2);
    EXPECT_EQ(Lost(wolf), 0);
}

TEST_F(HealthZoneTest, TwoInsideAreHitInOrderOfEntryAndOneLeavingKeepsTheTick) {
    Health* first = Target("Player", "Player");
    Health* second = Target("Zombie", "Zombie");
    // Entered in the reverse of their creation order, so index 0 shows that the list follows entry
    // and not creation.
    Move(second, kInside);
    Move(first, kInside);
    ASSERT_EQ(zone->entitysInsideZone.size(), 2u);
    EXPECT_EQ(zone->entitysInsideZone[0], second);
    Seconds(1.1f);
    EXPECT_EQ(Lost(first), 1);
    EXPECT_EQ(Lost(second), 1);

    Move(second, kOutside);
    EXPECT_TRUE(zone->repeatingIsStarted);
    // About 2.1 s after the entries the second tick has passed. It finds only the one still
    // inside, hence 2 points lost against 1.
    Seconds(1);
    EXPECT_EQ(Lost(first), 2);
    EXPECT_EQ(Lost(second), 1);
}

TEST_F(HealthZoneTest, LeavingAndComingBackWithinASecondRestartsTheSchedule) {
    Health* player = Target("Player", "Player");
    Move(player, kInside);
    Seconds(0.6f);
    Move(player, kOutside);
    Move(player, kInside);
    // Now 1.4 s after the first entry but 0.8 s after the second. A tick left over from the first
    // would have struck at 1 s; 0.3 s more brings the new one due.
    Seconds(0.8f);
    EXPECT_EQ(Lost(player), 0) << "a second after the first entry, but not after the second";
    Seconds(0.3f);
    EXPECT_EQ(Lost(player), 1);
}

TEST_F(HealthZoneTest, ADisabledZoneForgetsWhoWasInside) {
    Health* stays = Target("Player", "Player");
    Health* comes = Target("Zombie", "Zombie");
    Move(stays, kInside);
    zone->SetEnabled(false);
    EXPECT_TRUE(zone->entitysInsideZone.empty());
    EXPECT_FALSE(zone->repeatingIsStarted);
    Seconds(2);
    EXPECT_EQ(Lost(stays), 0);

    // The list fills by entries. Enabling does not look for bodies already in the box, so one who
    // stayed put is not found again.
    zone->SetEnabled(true);
    Move(comes, kInside);
    Seconds(1.1f);
    EXPECT_EQ(Lost(comes), 1);
    EXPECT_EQ(Lost(stays), 0) << "who stood inside all along never entered anew";
}

TEST_F(HealthZoneTest, ATargetDestroyedInsideIsDroppedAndTheOthersStillBurn) {
    Health* gone = Target("Zombie", "Zombie");
    Health* stays = Target("Player", "Player");
    Move(gone, kInside);
    Move(stays, kInside);
    Object::Destroy(gone->gameObject());
    // The size is read only after the next tick, by which time the destroyed entry must be gone
    // without costing the other its blow.
    Seconds(1.1f);
    EXPECT_EQ(Lost(stays), 1);
    EXPECT_EQ(zone->entitysInsideZone.size(), 1u);

    Object::Destroy(stays->gameObject());
    Seconds(1);
    EXPECT_TRUE(zone->entitysInsideZone.empty());
    EXPECT_FALSE(zone->repeatingIsStarted) << "the zone rests once nobody is left";
}

TEST(FlickerEffectLightTest, TheLightSwitchesAfterEveryWaitAndStopsWhenDisabled) {
    Random::InitState(11);
    GameObject* go = GameObject::Create("Torch");
    auto* light = go->AddComponent<Light>();
    auto* flicker = go->AddComponent<FlickerEffectLight>();
    flicker->lightToFlicker = light;

    // Count the switches over 10 s and the longest time the light kept one state.
    int switches = 0;
    const float start = Time::time;
    // A first of -1 means no switch yet; if the light never switched, it would stay there and fail
    // the lower bound below.
    float since = 0, longest = 0, first = -1;
    bool was = light->enabled();
    for (int i = 0; i < 500; ++i) {
        Frame();
        since += stepping::kFrame;
        if (light->enabled() != was) {
            if (first < 0) first = Time::time - start;
            was = light->enabled();
            ++switches;
            longest = std::max(longest, since);
            since = 0;
        }
    }
    EXPECT_GE(first, 0.1f - 1e-4f) << "the first switch comes after the first wait";
    // Waits run from 0.1 to 0.5 s, and a switch can only show on a frame, which adds up to one
    // frame to the longest. At 0.5 s each, about 20 waits fit into 10 s, so random ones should
    // reach 20 easily.
    EXPECT_LE(longest, 0.5f + stepping::kFrame + 1e-4f);
    EXPECT_GE(switches, 20);

    flicker->SetEnabled(false);
    const bool frozen = light->enabled();
    Seconds(2);
    EXPECT_EQ(light->enabled(), frozen);

    flicker->SetEnabled(true);
    int again = 0;
    for (int i = 0; i < 50; ++i) {
        const bool before = light->enabled();
        Frame();
        again += light->enabled() != before;
    }
    EXPECT_GE(again, 2) << "enabling starts a new loop";
}

}  // namespace
