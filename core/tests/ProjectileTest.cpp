/*
 * Flies projectiles through the physics world and checks what they do to fighters, to each other
 * and to their own lifetime, then checks the skill that launches them. The first fixture builds a
 * caster far from the action, and its helpers add targets and shots. A test then advances time in
 * fixed steps and reads health, floating texts and which objects are left. The second fixture
 * extends it with skills, mana, reagents and a mount point, so its set-up must run after the
 * first. Shots may destroy themselves while time runs, so tests hold a Ref where they expect that.
 */
#include "core/Projectile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Combat.h"
#include "core/Health.h"
#include "core/Level.h"
#include "core/Mana.h"
#include "core/MeteorSwarmScript.h"
#include "core/PlayerSkills.h"
#include "core/ProjectileSkill.h"
#include "core/tests/FloatingTextCapture.h"
#include "core/tests/PlainFighter.h"
#include "engine/base/LogCapture.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/data/Resources.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Runtime.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "ui/GameStateManager.h"

using namespace engine;

namespace {

// Seconds per step, so a shot with speed 10 covers at most 0.2 units in each.
constexpr float kStep = 0.02f;

// Fighters and projectiles on the physics world. Every fighter's attributes are 0, so
// its rolled damage and defence are exactly its base values (1 and 0 by default, set
// to 0 here): a projectile then deals its own damage.
class ProjectileTest : public ::testing::Test {
protected:
    // The random generator is seeded before any fighter is made, so what they draw is the same in
    // each run. The text capture also exists before the first fighter. The caster stands 50 units
    // back, out of the way of shots fired near the origin.
    void SetUp() override {
        Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/core/tests/SkillResources");
        Random::InitState(7);
        texts = std::make_unique<FloatingTextCapture>();
        caster = Fighter("Caster", Vector3(0, 0, -50), 100);
        caster->gameObject()->SetTag("Player");
        PlayerLook::player = caster->gameObject();
        Runtime::Get().Step(kStep);
    }

    // The object stays inactive until its place, collider, health and combat are set, so it
    // doesn't go live half built. It returns a fighter that has already started, at the cost of
    // one step of game time, which also moves anything already in flight.
    Combat* Fighter(const char* name, const Vector3& at, int health) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        go->transform()->SetPosition(at);
        go->AddComponent<SphereCollider>()->SetRadius(0.5f);
        auto* h = go->AddComponent<Health>();
        auto* c = go->AddComponent<Combat>();
        c->onMonster = true;
        go->SetActive(true);
        // A creature's combat draws its attributes again at its start.
        Runtime::Get().Step(kStep);
        // Written to the field directly and only after the start step, so a fighter can begin at
        // any health, including 0 for a dead one.
        h->_current = health;
        MakePlainFighter(c);
        return c;
    }

    /// A trigger sphere on a kinematic body, flying along `direction`.
    Projectile* Shot(const char* name, const Vector3& at, const Vector3& direction, int damage) {
        // Inactive while it is filled in, so the projectile already has its body, caster,
        // direction and damage when it wakes.
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        go->transform()->SetPosition(at);
        auto* sphere = go->AddComponent<SphereCollider>();
        sphere->SetRadius(0.25f);
        sphere->SetIsTrigger(true);
        auto* body = go->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        auto* p = go->AddComponent<Projectile>();
        p->rigidBody = body;
        p->caster = caster->gameObject();
        // Not a unit vector: its length caps the travel of one step, so a direction of zero gives
        // a shot that hangs in place.
        p->direction = direction;
        p->damage = damage;
        p->speed = 10;
        go->SetActive(true);
        return p;
    }

    // Adding a half rounds to the nearest step count. Without it a quotient that lands just under
    // a whole number would be cut down and lose a step; 0.5 seconds gives 25 steps.
    void Seconds(float s) { Runtime::Get().StepFrames(static_cast<int>(s / kStep + 0.5f), kStep); }

    std::unique_ptr<FloatingTextCapture> texts;
    Combat* caster = nullptr;
};

TEST_F(ProjectileTest, FliesAlongItsDirectionAtItsSpeedAndFacesIt) {
    Projectile* p = Shot("Arrow", Vector3::zero, Vector3(10, 0, 0), 1);
    // 25 steps of 0.2 units each bring it to x = 5.
    Seconds(0.5f);
    EXPECT_NEAR(p->transform()->position().x, 5, 0.05f);
    EXPECT_NEAR(Vector3::Distance(p->transform()->forward(), Vector3(1, 0, 0)), 0, 1e-4f);
    // A direction shorter than a step's travel moves by its own length.
    Projectile* slow = Shot("Pebble", Vector3(0, 10, 0), Vector3(0, 0, 0.01f), 1);
    // Five steps of 0.01 give 0.05; at full speed it would have gone a whole unit.
    Seconds(0.1f);
    EXPECT_NEAR(slow->transform()->position().z, 0.05f, 1e-4f);
    // It ends itself after destroyAfter seconds whatever happens.
    const Ref<GameObject> arrow = p->gameObject();
    // The arrow has now flown for 10.2 seconds in all.
    Seconds(9.6f);
    EXPECT_FALSE(arrow);
}

TEST_F(ProjectileTest, HitsLivingTargetsThroughTheCastersCombatAndIsDestroyed) {
    // The living wolf loses 4 + 8 = 12 of its 50. The dead one stays at 0, yet it still uses up
    // the arrow.
    struct Case {
        const char* name;
        int health;
        int after;
    } cases[] = {{"alive", 50, 38}, {"dead", 0, 0}};
    for (const Case& c : cases) {
        Combat* target = Fighter("Wolf", Vector3(3, 0, 0), c.health);
        caster->baseDamage = {4, 0};  // the caster rolls 4, the arrow adds 8
        Projectile* arrow = Shot("Arrow", Vector3::zero, Vector3(10, 0, 0), 8);
        const Ref<GameObject> shot = arrow->gameObject();
        Seconds(0.5f);
        EXPECT_EQ(target->GetComponent<Health>()->current(), c.after) << c.name;
        EXPECT_FALSE(shot) << c.name;
        // Removed at once, because the next round puts its wolf in the same spot.
        Object::DestroyImmediate(target->gameObject());
        texts->Take();
    }
}

TEST_F(ProjectileTest, HealAndCureSupportTheFighterTheyTouch) {
    Combat* friendly = Fighter("Friend", Vector3(3, 0, 0), 90);
    Projectile* heal = Shot("Heal", Vector3::zero, Vector3(10, 0, 0), 20);
    heal->heals = true;
    Seconds(0.5f);
    EXPECT_EQ(friendly->GetComponent<Health>()->current(), 100);
    // The text names the shot's full 20, although the friend was only 10 short and its health
    // stops at 100.
    EXPECT_EQ(texts->TakeTexts(), std::vector<std::string>{"+20 hp"});
    // A heal that has landed isn't removed at once: it stops and switches its collider off, so it
    // can't touch anybody again.
    EXPECT_TRUE(heal->stop);
    EXPECT_FALSE(heal->GetComponent<Collider>()->enabled());

    GameObject* flames = GameObject::Create("Flames");
    // The effect object has to be linked before the cure, which is expected both to clear the flag
    // and to hide the flames.
    friendly->burningParti = flames;
    friendly->burning = true;
    Projectile* water = Shot("Water", Vector3(0, 0, 0), Vector3(10, 0, 0), 5);
    water->soothes = true;
    Seconds(0.5f);
    EXPECT_FALSE(friendly->burning);
    EXPECT_FALSE(flames->activeSelf());
    EXPECT_EQ(texts->TakeTexts(), std::vector<std::string>{"burning alleviated"});
}

TEST_F(ProjectileTest, SupportOnTheCastersSideThatCuresNothingWaitsOutItsTime) {
    Combat* ally = Fighter("Ally", Vector3(3, 0, 0), 100);
    // The same tag as the caster's puts the ally on the caster's side. It isn't burning, so the
    // water has nothing to cure.
    ally->gameObject()->SetTag("Player");
    Projectile* water = Shot("Water", Vector3::zero, Vector3(10, 0, 0), 5);
    water->soothes = true;
    const Ref<GameObject> shot = water->gameObject();
    Seconds(1);
    ASSERT_TRUE(shot);
    EXPECT_TRUE(water->stop);
    const Vector3 stoppedAt = shot->transform()->position();
    Seconds(1);
    // Stopped means it no longer moves, and the ally's full health shows that the water's 5 damage
    // wasn't dealt.
    EXPECT_EQ(shot->transform()->position(), stoppedAt);
    EXPECT_EQ(ally->GetComponent<Health>()->current(), 100);
    // This brings the total to 10.1 seconds, when the timer removes the shot after all.
    Seconds(8.1f);
    EXPECT_FALSE(shot);
}

TEST_F(ProjectileTest, ElementsReactOnceWithNearestOnePointFourTimesTheDamage) {
    GameObject* steam = GameObject::Create("Steam");
    auto* steamShot = steam->AddComponent<Projectile>();
    steamShot->hitParti = steam;  // cleared on the copy
    // The template is itself a live projectile in the scene, so it gets a lifetime long enough not
    // to run out during the test.
    steamShot->destroyAfter = 1000;
    // Finds the copies by name prefix and leaves out the template, which would otherwise count as
    // a reaction.
    auto reactions = [steam] {
        std::vector<Projectile*> out;
        for (Projectile* p : Runtime::Get().FindObjectsOfType<Projectile>()) {
            if (p->gameObject() != steam && p->gameObject()->name().starts_with("Steam"))
                out.push_back(p);
        }
        return out;
    };

    // Fire meets something flammable: both go, one reaction of nearest(10 × 1.4) = 14.
    Projectile* oil = Shot("Oil", Vector3(2, 0, 0), Vector3::zero, 3);
    oil->flammable = true;
    // Only the resting shot carries the reaction template, here and with the flames below. The
    // damage still comes from the fire's 10; the oil's 3 would have given 4.
    oil->hitParti2 = steam;
    Projectile* fire = Shot("Fire", Vector3::zero, Vector3(10, 0, 0), 10);
    fire->ignites = true;
    const Ref<GameObject> oilShot = oil->gameObject();
    const Ref<GameObject> fireShot = fire->gameObject();
    Seconds(0.3f);
    EXPECT_FALSE(oilShot);
    EXPECT_FALSE(fireShot);
    std::vector<Projectile*> made = reactions();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->damage, 14);
    EXPECT_EQ(made[0]->caster.get(), caster->gameObject());
    EXPECT_FALSE(made[0]->hitParti);
    // Cleared away so the count for the water part starts from zero.
    Object::DestroyImmediate(made[0]->gameObject());

    // Water quenches two fires in a row and reacts only the first time.
    Projectile* water = Shot("Water", Vector3(0, 5, 0), Vector3(10, 0, 0), 5);
    water->soothes = true;
    // Set 0.6 apart, the flames with radius 0.25 don't touch each other. The water reaches them
    // after about 0.05 and 0.11 seconds, both well inside the time stepped below.
    for (float x : {1.0f, 1.6f}) {
        Projectile* flame = Shot("Flame", Vector3(x, 5, 0), Vector3::zero, 3);
        flame->ignites = true;
        flame->hitParti2 = steam;
    }
    Seconds(0.25f);
    EXPECT_EQ(reactions().size(), 1u);
    EXPECT_TRUE(water->once2);
}

// ---- the skill that fires them ----

class ProjectileSkillTest : public ProjectileTest {
protected:
    // The caster has to exist first, and its attributes are already zeroed, so the two set here
    // are the only ones that matter. Mana recovery is off so that a cast's cost can be read
    // exactly. The last step lets the added components start before a test uses them.
    void SetUp() override {
        ProjectileTest::SetUp();
        GameObject* go = caster->gameObject();
        skills = go->AddComponent<PlayerSkills>();
        skills->health = go->GetComponent<Health>();
        skills->mana = go->AddComponent<Mana>();
        skills->mana->baseRecoveryPerTick = 0;
        bag = go->AddComponent<PlayerInventory>();
        bag->slots.resize(2);
        mount = GameObject::Create("Mount")->transform();
        mount->SetParent(go->transform());
        mount->SetLocalPosition(Vector3(0, 1, 0));
        skills->effectMount = mount;
        caster->baseMagic = {0, 0};
        caster->baseIntelligence = {6, 0};  // magic damage 6
        Runtime::Get().Step(kStep);
    }
    // Replaces the whole slot, so 0 leaves a slot named Ash with nothing in it.
    void GiveReagents(int n) { bag->slots[0] = ItemSlot(Item("Ash"), {}, n); }
    // Casting to a reference throws if the named skill is of another kind, so a wrong asset fails
    // here and not later on a null pointer.
    ProjectileSkill& Spell(const char* name) {
        return dynamic_cast<ProjectileSkill&>(ScriptableSkill::Get(name));
    }

    PlayerSkills* skills = nullptr;
    PlayerInventory* bag = nullptr;
    Transform* mount = nullptr;
};

TEST_F(ProjectileSkillTest, FiresFromTheMountTowardsTheLookPoint) {
    GiveReagents(1);
    // The counter is static and may carry over from other tests, so only its difference is
    // checked.
    const int castBefore = GameStateManager::spellsCastedS;
    const Vector3 lookAt = mount->position() + Vector3(0, 0, 20);
    // Called directly, without StartCast, which shows that applying the skill is what takes the
    // reagent.
    ASSERT_TRUE(Spell("Firebolt").Apply(skills, 1, lookAt));
    std::vector<Projectile*> fired;
    for (Projectile* p : Runtime::Get().FindObjectsOfType<Projectile>())
        fired.push_back(p);
    ASSERT_EQ(fired.size(), 1u);
    // No step has run since the cast, so the shot is still exactly at the mount.
    EXPECT_EQ(fired[0]->transform()->position(), mount->position());
    // The full vector from the mount to the look point, not shortened to length 1.
    EXPECT_EQ(fired[0]->direction, Vector3(0, 0, 20));
    EXPECT_EQ(fired[0]->damage, 6);
    EXPECT_EQ(fired[0]->caster.get(), caster->gameObject());
    // Passing true includes inactive children: the damage has to reach the script below the
    // projectile as well.
    EXPECT_EQ(fired[0]->GetComponentInChildren<MeteorSwarmScript>(true)->damage, 6);
    EXPECT_EQ(GameStateManager::spellsCastedS, castBefore + 1);
    EXPECT_EQ(bag->slots[0].amount, 0);
}

TEST_F(ProjectileSkillTest, LocationSpellWaitsForATapUntilThreeWholeSecondsPass) {
    GiveReagents(1);
    // Moves the clock off a whole second, so that dropping the fraction makes a difference. At
    // 1.76, for example, the deadline is 1 + 3 = 4, not 4.76.
    Seconds(1.7f);
    const float now = Time::time;
    ASSERT_TRUE(Spell("Blizzard").Apply(skills, 1, Vector3::zero));
    EXPECT_TRUE(PlayerLook::casting);
    EXPECT_TRUE(PlayerLook::markingRune);
    EXPECT_FALSE(PlayerLook::openingGate);
    // The cast only stores the template and damage for later; the last check confirms that nothing
    // was launched.
    EXPECT_EQ(PlayerLook::particle.get(), Spell("Blizzard").projectile.get());
    EXPECT_EQ(PlayerLook::damage, 6);
    EXPECT_EQ(PlayerLook::spellTime, static_cast<int>(now) + 3);
    EXPECT_TRUE(Runtime::Get().FindObjectsOfType<Projectile>().empty());
}

TEST_F(ProjectileSkillTest, RefusedCastsSaySoAndCostNothing) {
    LogCapture log;
    struct Case {
        const char* name;
        const char* spell;
        bool stunned;
        int reagents;
        std::vector<std::string> said;
        int reagentsLeft;
    } cases[] = {
        {"stunned", "Firebolt", true, 1, {"Stunned"}, 1},
        {"no reagents", "Firebolt", false, 0, {"Missing Reagents"}, 0},
        {"no template", "Dud", false, 1, {}, 1},
    };
    // These go through StartCast, unlike the tests above, because mana and cooldown are settled
    // around the skill's effect. Each refusal must leave both untouched.
    for (const Case& c : cases) {
        caster->stunned = c.stunned;
        GiveReagents(c.reagents);
        // A fresh skill each round, so no cooldown carries over and the index is always 0.
        skills->skills = {Skill(ScriptableSkill::Get(c.spell))};
        skills->mana->_current = 50;
        skills->StartCast(0);
        Runtime::Get().Step(kStep);
        EXPECT_EQ(texts->TakeTexts(), c.said) << c.name;
        EXPECT_EQ(skills->mana->current(), 50) << c.name;
        EXPECT_TRUE(skills->skills[0].IsReady()) << c.name;
        EXPECT_EQ(bag->slots[0].amount, c.reagentsLeft) << c.name;
        EXPECT_TRUE(Runtime::Get().FindObjectsOfType<Projectile>().empty()) << c.name;
    }
    // The missing template shows no text to the player; it is reported in the log instead, and the
    // reagent is kept.
    EXPECT_TRUE(log.Contains("Dud: missing projectile"));
}

}  // namespace
