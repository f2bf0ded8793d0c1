/*
 * Runs creatures in a live scene, stepped in fixed frames, and checks how they claim slots, chase,
 * attack, flee, die and respawn. The fixture builds the ground, the animator controller and a
 * player at the origin, and then wires each creature's parts and death handlers in code as a
 * template would in data. A test places creatures, steps time and reads their public state; there
 * is no mocking of the parts between a hit frame and the player's health. A second fixture keeps
 * the same player but loads its creatures from the content folder. The slot ring and the kill
 * quest are also called directly, without a creature.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Combat.h"
#include "core/Experience.h"
#include "core/Health.h"
#include "core/KillQuest.h"
#include "core/Level.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/base/LogCapture.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/data/Resources.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/tests/NavigationTestUtil.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/PlayerLook.h"
#include "ui/GameStateManager.h"
#include "ui/UIHud.h"
#include "world/AggroArea.h"
#include "world/GoldDrop.h"
#include "world/ItemDrop.h"
#include "world/Monster.h"
#include "world/PlayerQuests.h"
#include "world/SlotManager.h"
#include "world/dissolver.h"

using namespace engine;

namespace {

// Fifty frames make a second, so the times in the tests are multiples of 0.02 s.
constexpr float kFrame = 0.02f;

// A creature controller: idle, and an attack whose hit frame comes 0.5 s into a 1 s
// clip; every parameter the creature writes exists.
const char* const kController = R"({
    "parameters": [
        {"name": "MOVING", "type": "Bool"}, {"name": "Speed", "type": "Float"},
        {"name": "STUNNED", "type": "Bool"}, {"name": "ROTATING", "type": "Bool"},
        {"name": "ASLEEP", "type": "Bool"}, {"name": "AWAKENING", "type": "Trigger"},
        {"name": "DEAD", "type": "Bool"}, {"name": "DEAD2", "type": "Bool"},
        {"name": "Died1", "type": "Trigger"}, {"name": "Died2", "type": "Trigger"},
        {"name": "Attack1", "type": "Trigger"}, {"name": "Attack2", "type": "Trigger"},
        {"name": "Attack3", "type": "Trigger"}, {"name": "GetHit1", "type": "Trigger"},
        {"name": "GetHit2", "type": "Trigger"}, {"name": "GetHit3", "type": "Trigger"}],
    "clips": [{"name": "idle", "length": 1, "loop": true},
              {"name": "attack", "length": 1,
               "events": [{"time": 0.5, "function": "SendAttackDamage"}]}],
    "layers": [{"name": "Base Layer", "default": "Idle", "states": [
        {"name": "Idle", "clip": "idle", "transitions": [
            {"to": "Attack", "conditions": [{"mode": "If", "parameter": "Attack1"}]},
            {"to": "Attack", "conditions": [{"mode": "If", "parameter": "Attack2"}]},
            {"to": "Attack", "conditions": [{"mode": "If", "parameter": "Attack3"}]}]},
        {"name": "Attack", "clip": "attack", "transitions": [{"to": "Idle", "exitTime": 1}]}]}]
})";

// An aggregate, so that a test names just the fields it changes, as in `{.sleeps = true}`, and
// keeps the other defaults.
struct Options {
    bool sleeps = false;
    bool alwaysFlee = false;
    int health = 40;
    float respawnTime = 35;
    float attackInterval = 0.5f;
};

// A flat 120 m square of navigation mesh, the player at the origin with its ring of
// six slots, and creatures made on demand.
class CreatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the random choices repeat from run to run.
        Random::InitState(11);
        navtest::AddBuilt({navtest::Ground(-60, -60, 60, 60)});
        std::string error;
        controller = RuntimeAnimatorController::FromJson(nlohmann::json::parse(kController), error);
        // A fatal failure here leaves SetUp, and gtest then skips the test body, so no test runs
        // with a null controller.
        ASSERT_TRUE(controller) << error;

        GameObject* hudObject = GameObject::Create("HUD");
        hudObject->SetTag("HUD");
        hud = hudObject->AddComponent<UIHud>();

        player = GameObject::Create("Player");
        player->SetTag("Player");
        auto* capsule = player->AddComponent<CapsuleCollider>();
        capsule->SetCenter({0, 1, 0});
        playerHealth = player->AddComponent<Health>();
        slots = player->AddComponent<SlotManager>();
        player->AddComponent<Combat>();
        playerLevel = player->AddComponent<Level>();
        playerLevel->max = 10;
        experience = player->AddComponent<Experience>();
        experience->level = playerLevel;
        quests = player->AddComponent<PlayerQuests>();
        // A static pointer, so it has to be set again for the new player of each test.
        PlayerLook::player = player;
        Frame();
    }

    static void Frame() { Runtime::Get().Step(kFrame); }
    static void Seconds(float s) {
        // Adding a half rounds to the nearest frame. The cast alone truncates, and a float
        // quotient just under 175 for 3.5 s would lose a frame.
        Runtime::Get().StepFrames(static_cast<int>(s / kFrame + 0.5f), kFrame);
    }

    // Builds the creature part by part and hands the parts to Monster by pointer. Everything is
    // wired before the caller steps its next frame.
    Monster* MakeCreature(const Vector3& at, const Options& o = {},
                          const std::string& name = "Wolf") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* body = go->AddComponent<CapsuleCollider>();
        body->SetCenter({0, 1, 0});
        auto* h = go->AddComponent<Health>();
        h->baseHealth = {o.health, 0};
        // Stays "Wolf" even when `name` gives the object another name.
        h->nameOfMob = "Wolf";
        auto* c = go->AddComponent<Combat>();
        c->baseDamage = {6, 0};
        go->AddComponent<Level>();
        go->AddComponent<ExperienceReward>()->amount = 4;
        auto* agent = go->AddComponent<NavMeshAgent>();
        auto* animator = go->AddComponent<Animator>();
        // The fixture keeps ownership; all creatures of a test share this one controller.
        animator->SetRuntimeAnimatorController(controller.get());
        auto* body3d = go->AddComponent<MeshRenderer>();
        go->AddComponent<dissolver>();

        auto* m = go->AddComponent<Monster>();
        m->useMe = true;
        m->health = h;
        m->combat = c;
        m->collider = body;
        m->agent = agent;
        m->ren = body3d;
        m->sleeps = o.sleeps;
        m->alwaysFlee = o.alwaysFlee;
        m->respawnTime = o.respawnTime;
        m->attackInterval = o.attackInterval;
        // What the creature's template wires in data.
        h->onEmpty.AddListener(m, &Monster::PlayDead);
        // Both handlers hang on the same event, so emptying the health is all a test has to do to
        // kill a creature.
        h->onEmpty.AddListener(m, &Monster::OnDeath);
        // The lambda keeps a bare pointer to `m`, which sits on the same object as the Combat that
        // holds the listener. The damage amount is not needed and stays unnamed.
        c->onReceivedDamage.AddListener([m](GameObject* attacker, int) {
            m->OnReceivedDamage(attacker);
            m->PlayHurt();
        });
        return m;
    }

    // Distance on the ground plane. Height is dropped, so a creature at {0, 4, 15} is 15 m from a
    // player at the origin.
    static float Flat(const Vector3& a, const Vector3& b) {
        return Vector2(a.x - b.x, a.z - b.z).magnitude();
    }
    float ToPlayer(const Monster* m) const {
        return Flat(m->transform()->position(), player->transform()->position());
    }

    std::unique_ptr<RuntimeAnimatorController> controller;
    // Plain pointers, unlike Ref, are not cleared when their component is destroyed. The aggro
    // test destroys `playerHealth` and must not use it afterwards.
    UIHud* hud = nullptr;
    GameObject* player = nullptr;
    Health* playerHealth = nullptr;
    SlotManager* slots = nullptr;
    Level* playerLevel = nullptr;
    Experience* experience = nullptr;
    PlayerQuests* quests = nullptr;
};

TEST_F(CreatureTest, SlotRingPositionsAndReservations) {
    // Indices outside 0 to 5 are included on purpose: -1 and 6 must still give a point on the 2 m
    // ring.
    for (int i = -1; i < 7; ++i) {
        const Vector3 p = slots->GetSlotPosition(i);
        EXPECT_NEAR(Vector3::Distance(p, player->transform()->position()), 2.0f, 1e-5f) << i;
    }
    EXPECT_LT(Vector3::Distance(slots->GetSlotPosition(0), {0, 0, 2}), 1e-5f)
        << "slot 0 lies along +z";
    // Indices wrap around: one before slot 0 is slot 5.
    EXPECT_LT(Vector3::Distance(slots->GetSlotPosition(-1), slots->GetSlotPosition(5)), 1e-5f);

    GameObject* north = GameObject::Create("North");
    north->transform()->SetPosition({0, 0, 10});
    GameObject* other = GameObject::Create("Other");
    other->transform()->SetPosition({0, 0, 12});
    // Straight along +z from the centre, so slot 0 is the nearest.
    EXPECT_EQ(slots->Reserve(north), 0);
    EXPECT_EQ(slots->Reserve(other), 1) << "slots 1 and 5 tie; the lower index wins";

    // A creature standing on the centre has no direction: the lowest free slot.
    GameObject* centre = GameObject::Create("Centre");
    // Slots 0 and 1 are held by now, which makes 2 the lowest free one.
    EXPECT_EQ(slots->Reserve(centre), 2);

    // A destroyed holder's slot is free without a release; a release frees any slot.
    Object::DestroyImmediate(north);
    // No frame passes between the destruction and this check, so the slot has to notice a dead
    // holder by itself.
    EXPECT_FALSE(slots->IsTaken(0));
    slots->Release(1);
    slots->Release(99);  // outside the ring: ignored
    // After the releases only slot 2 is held, by `centre`. Five of these six creatures can get a
    // slot and the sixth can't.
    std::vector<GameObject*> six;
    for (int i = 0; i < 6; ++i)
        six.push_back(GameObject::Create("C" + std::to_string(i)));
    // A set drops duplicates, so a size of 5 proves that no slot was handed out twice. The check
    // for -1 rules out a refusal counted as a slot.
    std::set<int> taken;
    for (int i = 0; i < 5; ++i)
        taken.insert(slots->Reserve(six[i]));
    EXPECT_EQ(taken.size(), 5u);
    EXPECT_EQ(taken.count(-1), 0u);
    EXPECT_EQ(slots->Reserve(six[5]), -1) << "six slots, six holders";
}

TEST_F(CreatureTest, ASleeperWakesAndChasesWhenThePlayerComesWithinFollowDistance) {
    Monster* m = MakeCreature({0, 0, 30}, {.sleeps = true});
    Seconds(1);
    EXPECT_EQ(m->state, "ASLEEP");
    EXPECT_FALSE(m->target) << "30 m is beyond the follow distance of 20 m";

    // The gap shrinks from 30 m to 16 m, inside the follow distance of 20 m.
    player->transform()->SetPosition({0, 0, 14});
    Seconds(1);
    EXPECT_EQ(m->target.get(), player);
    EXPECT_TRUE(m->awakening);
    EXPECT_EQ(m->state, "ASLEEP");
    // Waking takes time: the creature has its target after 1 s but still counts as asleep, and
    // must be awake 4.5 s after the player came near.
    Seconds(3.5f);
    EXPECT_TRUE(m->awake);
    const float before = ToPlayer(m);
    Seconds(2);
    // Closing more than 3 m in 2 s needs an average above 1.5 m/s.
    EXPECT_LT(ToPlayer(m), before - 3) << "it runs at the player once awake";
    EXPECT_NE(m->slot, -1);
}

TEST_F(CreatureTest, AChaserTakesTheFreeSlotNearestToItAndAttacksOnTheHitFrameOnly) {
    Monster* m = MakeCreature({12, 0, 0}, {.attackInterval = 1.5f});
    // From +x the ring's facing point lies between slots 1 (60°) and 2 (120°).
    Frame();
    Frame();
    // The facing point is {2, 0, 0}. Slots 1 and 2 lie near {1.73, 0, 1} and {1.73, 0, -1},
    // equally far from it, and the lower index wins the tie.
    EXPECT_EQ(m->slot, 1);
    const int full = playerHealth->current();
    // Walk to the slot and start fighting; every drop of health must come 0.5 s after
    // an attack started, and attacks at least the interval apart.
    std::vector<float> attacks;
    std::vector<float> hits;
    float lastAttackTime = m->attackTime;
    int lastHealth = full;
    // 600 frames are 12 s, which covers the walk and several attacks.
    for (int f = 0; f < 600; ++f) {
        Frame();
        // A changed `attackTime` marks the start of an attack. Attacks and hits are both stamped
        // after the frame, so their differences are comparable.
        if (m->attackTime != lastAttackTime) {
            attacks.push_back(Time::time);
            lastAttackTime = m->attackTime;
        }
        if (playerHealth->current() != lastHealth) {
            hits.push_back(Time::time);
            lastHealth = playerHealth->current();
        }
    }
    // At 1.5 s apart, about eight attacks would fit into 12 s. Four are enough here because the
    // walk to the slot uses up part of the time.
    ASSERT_GE(attacks.size(), 4u);
    // Without a hit the loop over `hits` would check nothing and pass.
    ASSERT_FALSE(hits.empty());
    for (size_t i = 1; i < attacks.size(); ++i) {
        // The millisecond of slack absorbs float error in the summed frame times.
        EXPECT_GE(attacks[i] - attacks[i - 1], 1.5f - 1e-3f);
    }
    // A hit may belong to any recorded attack, so one match is enough. With an attack at 3.00 s, a
    // hit at 3.52 s passes and one at 3.30 s fails; the window around 0.5 s leaves room for whole
    // frames.
    for (float hit : hits) {
        bool afterAnAttack = false;
        for (float a : attacks)
            afterAnAttack |= hit - a > 0.45f && hit - a < 0.6f;
        EXPECT_TRUE(afterAnAttack) << "health dropped at " << hit << " s, off the hit frame";
    }
    EXPECT_LT(playerHealth->current(), full);
}

TEST_F(CreatureTest, AWeakCreatureFleesAtHalfItsWalkingSpeed) {
    Monster* m = MakeCreature({0, 0, 6}, {.health = 40});
    Frame();
    // 8 of a base health of 40 is a fifth.
    m->health->SetCurrent(8);
    Seconds(0.5f);
    EXPECT_EQ(m->state, "FLEE");
    EXPECT_EQ(m->slot, -1) << "a fleeing creature holds no slot";
    EXPECT_FLOAT_EQ(m->agent->speed, 0.5f);
    const float before = ToPlayer(m);
    Seconds(3);
    // At 0.5 m/s the creature covers at most about 1.5 m in 3 s, so a gain of 1 m is close to what
    // it can reach.
    EXPECT_GT(ToPlayer(m), before + 1);
}

TEST_F(CreatureTest, DeathCreditsTheKillAndRespawnBringsItHomeWithFullHealth) {
    // An entry whose definition is gone is reported and doesn't stop the death.
    quests->quests.push_back(Quest{});
    // The name has to be set by hand, since a default Quest has no definition to take it from. The
    // log message below is expected to quote it.
    quests->quests.back().name = "NotRegistered";

    Monster* m = MakeCreature({0, 0, 10}, {.respawnTime = 5});
    const Vector3 home = m->transform()->position();
    Seconds(2);
    ASSERT_NE(m->slot, -1);
    // Remembered now because death sets `m->slot` back to -1.
    const int held = m->slot;
    const int64_t xpBefore = experience->current();
    float diedAt = 0;
    {
        LogCapture log;
        // The death handlers run inside this call: the log, the state and the slot are all checked
        // below without stepping a frame.
        m->health->SetCurrent(0);
        diedAt = Time::time;
        EXPECT_TRUE(log.Contains("There is no ScriptableQuest with name=NotRegistered"));
    }
    EXPECT_EQ(m->state, "DEAD");
    EXPECT_FALSE(slots->IsTaken(held)) << "the dead give their slot back at once";
    EXPECT_EQ(m->slot, -1);
    EXPECT_GT(experience->current(), xpBefore);
    EXPECT_EQ(GameStateManager::enemiesDefeatedS, 1);
    EXPECT_FALSE(m->collider->enabled());

    // 745 frames, which end 0.1 s before the respawn is due.
    Seconds(14.9f);
    EXPECT_EQ(m->state, "DEAD") << "10 s plus the respawn time of 5 s";
    // Stops at the first frame in which the creature is no longer dead, so the time measured next
    // is exact to the frame. The limit of 20 frames makes a missing respawn fail instead of
    // looping forever.
    for (int f = 0; f < 20 && m->state == "DEAD"; ++f)
        Frame();
    EXPECT_NEAR(Time::time - diedAt, 15.0f, 0.05f);
    EXPECT_EQ(m->state, "IDLE");
    EXPECT_EQ(m->health->current(), m->health->max());
    EXPECT_LT(Flat(m->transform()->position(), home), 0.1f);
    EXPECT_TRUE(m->collider->enabled());
}

TEST_F(CreatureTest, KillQuestsCountMatchingKillsUpToTheirAmount) {
    KillQuest quest;
    quest.SetName("WolfHunt");
    GameObject* wolfTemplate = GameObject::Create("Wolf");
    // The template and the victim below are separate objects that share just their name, so a kill
    // can count only through the name.
    quest.killTarget = wolfTemplate;
    quest.killAmount = 3;
    quests->quests.push_back(Quest(quest));
    GameObject* wolf = GameObject::Create("Wolf");
    GameObject* bear = GameObject::Create("wolf");
    // Five kills against an amount of three: the count reaches 3 and the last two leave it there.
    for (int i = 0; i < 5; ++i)
        quest.OnKilled(player, 0, wolf);
    quest.OnKilled(player, 0, bear);
    EXPECT_EQ(quests->quests[0].field0, 3) << "a fourth kill counts no more; names match exactly";
    EXPECT_TRUE(quest.IsFulfilled(player, quests->quests[0]));
}

TEST_F(CreatureTest, SevenCreaturesShareSixSlotsAndTheSeventhWaitsForARelease) {
    std::vector<Monster*> pack;
    for (int i = 0; i < 7; ++i) {
        // 0.9 rad is about 52°, so seven creatures stand almost evenly around a circle of 12 m.
        const float a = static_cast<float>(i) * 0.9f;
        pack.push_back(MakeCreature({12 * std::sin(a), 0, 12 * std::cos(a)}));
    }
    Seconds(1);
    int holding = 0;
    // Which creature misses out is not fixed by the test; it takes whichever one has no slot.
    Monster* waiting = nullptr;
    for (Monster* m : pack) {
        if (m->slot != -1) {
            ++holding;
        } else {
            waiting = m;
        }
    }
    EXPECT_EQ(holding, 6);
    // Fatal, because the pointer is used from here on.
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->state, "IDLE") << "no free slot: it waits";
    Seconds(1);
    EXPECT_EQ(waiting->slot, -1);

    // Any creature but the waiting one will do, since all the others hold a slot.
    Monster* victim = pack[0] == waiting ? pack[1] : pack[0];
    victim->health->SetCurrent(0);
    Frame();
    Frame();
    EXPECT_NE(waiting->slot, -1) << "the dead creature's slot went to the one waiting";
}

TEST_F(CreatureTest, AnAggroAreaOffersOnlyThePlayerAndForgetsIt) {
    Monster* m = MakeCreature({0, 0, 40});
    // MakeCreature turns `useMe` on. This test turns it off for both creatures and expects
    // `target` to stay empty until the area has met the player.
    m->useMe = false;
    GameObject* volume = GameObject::Create("Aggro");
    // Passing false keeps the local pose, so the volume moves onto the creature at z = 40. Keeping
    // its world pose would leave it at the origin, around the player.
    volume->transform()->SetParent(m->transform(), false);
    auto* sphere = volume->AddComponent<SphereCollider>();
    sphere->SetRadius(6);
    sphere->SetIsTrigger(true);
    auto* area = volume->AddComponent<AggroArea>();
    area->owner = m;

    // Trigger volumes hear of bodies.
    player->AddComponent<Rigidbody>()->SetIsKinematic(true);
    // Another creature walks in first: it is not cached, and nothing is offered.
    Monster* other = MakeCreature({0, 0, 38});
    other->useMe = false;
    other->gameObject()->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Seconds(0.2f);
    EXPECT_FALSE(area->hp);
    EXPECT_FALSE(m->target);

    // 3 m from the owner, so the player is now inside the sphere as well.
    player->transform()->SetPosition({0, 0, 37});
    Seconds(0.2f);
    EXPECT_EQ(area->hp.get(), playerHealth);
    EXPECT_EQ(m->target.get(), player);

    Object::DestroyImmediate(playerHealth);
    // Checked without a frame in between: the reference itself reads as empty once its component
    // is gone.
    EXPECT_FALSE(area->hp) << "a destroyed health is forgotten";
}

TEST_F(CreatureTest, ACreatureOffTheMeshWaitsAndPutsItselfBackOnIt) {
    // Capturing starts before the creature is made, so errors from its set-up count too.
    LogCapture log;
    // 4 m above the ground, where the agent has no mesh under it at the start.
    Monster* m = MakeCreature({0, 4, 15});
    Seconds(1);
    EXPECT_TRUE(m->agent->isOnNavMesh());
    EXPECT_EQ(log.ErrorCount(), 0) << (log.entries().empty() ? "" : log.entries()[0].message);
    Seconds(2);
    // The start was 15 m away on the ground plane, so less than 14 shows that it has moved towards
    // the player.
    EXPECT_LT(ToPlayer(m), 14) << "and then chases as usual";
}

TEST_F(CreatureTest, NamesAndStatsTexts) {
    Monster* m = MakeCreature({0, 0, 50});
    const struct {
        int len;
        int syllables;
    } cases[] = {{3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}};
    // The expected number of syllables is half of `len`, rounded up: 3 and 4 give 2, 5 and 6 give
    // 3, 7 gives 4.
    const std::string vowels = "aeiouy";
    for (const auto& c : cases) {
        const std::string name = m->GenerateName(c.len);
        // Three characters of suffix and at least one letter. A shorter name would make `size() -
        // 3` wrap around or leave `word` empty, so this check is fatal.
        ASSERT_GE(name.size(), 4u);
        EXPECT_EQ(name.substr(name.size() - 3), " : ");
        // std::isupper is undefined for negative values, which a plain char can hold; hence the
        // cast.
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
        // Every syllable ends in a vowel run.
        const std::string word = name.substr(0, name.size() - 3);
        int runs = 0;
        for (size_t i = 0; i < word.size(); ++i) {
            const bool vowel = vowels.find(word[i]) != std::string::npos;
            const bool nextVowel =
                i + 1 < word.size() && vowels.find(word[i + 1]) != std::string::npos;
            // A run is counted at its last vowel, so neighbouring vowels count once: "Waelo" has
            // two runs, "ae" and "o".
            if (vowel && !nextVowel) ++runs;
        }
        EXPECT_EQ(runs, c.syllables) << name;
    }
    m->bleeds = true;
    m->burns = true;
    // The flags come first, because the text is put together in this call.
    m->Buildstats();
    // rfind with position 0 looks only at the start of the text, which makes this a prefix check.
    EXPECT_EQ(m->MonsterStats.rfind("Wolf\nLevel : 1\nStrength : 1\n", 0), 0u) << m->MonsterStats;
    EXPECT_NE(m->MonsterStats.find("\nFocus : 1\n"), std::string::npos);
    EXPECT_NE(m->MonsterStats.find("Inflicts Bleeding.\nIgnites.\n"), std::string::npos);
}

}  // namespace

namespace {

// The content's own creatures, wired as their templates say, against the fixture's
// player (its content template needs the whole controller set-up).
class ContentCreatureTest : public CreatureTest {
protected:
    // The base set-up builds the ground and the player; after it, Resources reads from the source
    // tree's content folder.
    void SetUp() override {
        CreatureTest::SetUp();
        Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/content/Resources");
    }
    Monster* Spawn(const std::string& path, const Vector3& at) {
        auto original = Resources::Load<GameObject>(path);
        EXPECT_TRUE(original) << path;
        // EXPECT_TRUE doesn't leave the function, so a missing template returns null here and the
        // callers stop on their own ASSERT_NE.
        if (!original) return nullptr;
        return Object::Instantiate(original.get(), at, Quaternion::identity)
            ->GetComponent<Monster>();
    }
};

TEST_F(ContentCreatureTest, TheWolfHuntsBitesOnItsHitFrameAndDropsLootWhenKilled) {
    LogCapture log;
    Monster* wolf = Spawn("Templates/Creatures/Wolf", {0, 0, 15});
    ASSERT_NE(wolf, nullptr);
    const int full = playerHealth->current();
    Seconds(12);
    EXPECT_NE(wolf->nameOf, "") << "wolves get a generated name";
    EXPECT_LT(playerHealth->current(), full) << "its bites land through the animation's hit frame";
    EXPECT_NE(wolf->slot, -1);

    // The player strikes back until it dies: the wired handlers run.
    auto* playerCombat = player->GetComponent<Combat>();
    // Ends as soon as the wolf is dead; the limit of 100 blows keeps a wolf that never dies from
    // hanging the test.
    for (int i = 0; i < 100 && wolf->health->current() > 0; ++i) {
        playerCombat->DealDamageAt(wolf->gameObject(), 50, wolf->transform()->position(),
                                   Vector3::up, wolf->collider.get(), false, false, false, false,
                                   false, 0, 0, "Sword");
        Seconds(0.1f);
    }
    EXPECT_EQ(wolf->health->current(), 0);
    EXPECT_EQ(wolf->state, "DEAD");
    EXPECT_EQ(wolf->slot, -1);
    EXPECT_EQ(GameStateManager::enemiesDefeatedS, 1);
    // Loot is given a second to appear after the death.
    Seconds(1);
    // Either kind is enough: this fails only when there are neither items nor gold.
    EXPECT_FALSE(Runtime::Get().FindObjectsOfType<ItemDrop>().empty() &&
                 Runtime::Get().FindObjectsOfType<GoldDrop>().empty())
        << "it drops its loot";
    EXPECT_EQ(log.ErrorCount(), 0) << (log.entries().empty() ? "" : log.entries()[0].message);
}

TEST_F(ContentCreatureTest, TheDeerNeverAttacksAndRunsFromThePlayer) {
    Monster* deer = Spawn("Templates/Creatures/Deer", {0, 0, 5});
    ASSERT_NE(deer, nullptr);
    const int full = playerHealth->current();
    // The deer starts 5 m away and has to be more than 6 m away after 3 s.
    Seconds(3);
    EXPECT_EQ(playerHealth->current(), full);
    EXPECT_GT(ToPlayer(deer), 6) << "it flees";
    EXPECT_EQ(deer->slot, -1);
}

}  // namespace
