/*
 * Tests Combat from the outside: its attributes and rolled values, blows, status effects and
 * training through use. Fighter builds a combatant whose numbers are all known, the test calls
 * Combat directly or through Blow, and the runtime is stepped so that delayed work can run.
 * Results are read from Health, from event listeners, from the captured floating texts and from
 * Preferences. Random outcomes are pinned by seeds, or by bounds that hold for every roll.
 */
#include "core/Combat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/DamageArea.h"
#include "core/Experience.h"
#include "core/Health.h"
#include "core/Level.h"
#include "core/PlayerAttribute.h"
#include "core/PlayerSkills.h"
#include "core/tests/FloatingTextCapture.h"
#include "engine/base/Random.h"
#include "engine/data/Application.h"
#include "engine/data/Preferences.h"
#include "engine/data/tests/TempFolder.h"
#include "engine/kits/vegetation/VegetationInstance.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Runtime.h"
#include "player/PlayerLook.h"
#include "player/PlayerMountUsage.h"
#include "world/Monster.h"

using namespace engine;

namespace {

// A component, so that Combat can find it on the fighter's own object. All three bonuses start at
// 0 and change nothing until a test sets them.
class TestCombatBonus : public Behaviour, public ICombatBonus {
public:
    int damageBonus = 0, defenseBonus = 0, magicBonus = 0;
    int GetDamageBonus() override { return damageBonus; }
    int GetDefenseBonus() override { return defenseBonus; }
    int GetMagicDamageBonus() override { return magicBonus; }
};

// Frames of a quarter second keep every status time exact.
constexpr float kFrame = 0.25f;

using Shown = FloatingTextCapture::Shown;

// Decides what Fighter adds: a Player gets PlayerLook, a Creature gets Monster and the onMonster
// flag, a Thing gets neither. Things can still strike and be struck, but get no statuses.
enum class Kind { Player, Creature, Thing };

class CombatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The storage path is set before any fighter exists, so values that Combat loads or saves
        // stay in this test's own folder. The fixed seed makes every unseeded roll below repeat
        // from run to run.
        Application::SetPersistentDataPath(folder.path());
        Random::InitState(1234);
        texts = std::make_unique<FloatingTextCapture>();
        Runtime::Get().Step(kFrame);
    }

    // A started fighter whose attributes are all 0, so that every rolled value is
    // exactly its level-based sum: set baseDefense to {9, 0} for a defence of 9.
    Combat* Fighter(const char* name, Kind kind, int health = 100) {
        GameObject* go = GameObject::Create(name);
        // Kept inactive until the components, the level reference and the kind are all in place,
        // so that nothing starts on a half-built fighter.
        go->SetActive(false);
        go->AddComponent<Level>()->max = 20;
        auto* h = go->AddComponent<Health>();
        h->health = h;
        auto* c = go->AddComponent<Combat>();
        c->level = go->GetComponent<Level>();
        c->onMonster = kind == Kind::Creature;
        if (kind == Kind::Creature) go->AddComponent<Monster>();
        if (kind == Kind::Player) go->AddComponent<PlayerLook>();
        go->SetActive(true);
        Runtime::Get().Step(kFrame);
        // Health and attributes are written after the step, because starting the components may
        // fill them with values of their own. Both sets are cleared, the level-based ones and the
        // working ones, since a rolled value adds the two together.
        h->_current = health;
        for (LevelBasedInt* v : {&c->baseStength, &c->baseIntelligence, &c->baseDexterity,
                                 &c->baseDamage, &c->baseDefense})
            *v = {0, 0};
        for (LevelBasedFloat* v : {&c->baseCourage, &c->baseMagic, &c->baseLoyalty, &c->baseFocus,
                                   &c->baseCrafting, &c->baseTaming, &c->baseLuck})
            *v = {0, 0};
        for (float* v : Working(c))
            *v = 0;
        return c;
    }

    // The order is that of the columns in RolledValuesStayWithinTheirBounds, which writes its
    // cases through this list by index. Reordering one without the other would put numbers into
    // the wrong attributes.
    static std::vector<float*> Working(Combat* c) {
        return {&c->baseStength1, &c->baseIntelligence1, &c->baseDexterity1, &c->baseDamage1,
                &c->baseDefense1, &c->baseCourage1,      &c->baseMagic1,     &c->baseLoyalty1,
                &c->baseFocus1,   &c->baseCrafting1,     &c->baseTaming1,    &c->baseLuck1};
    }

    std::vector<Shown> TakeTexts() { return texts->Take(); }
    std::vector<std::string> TakeTextStrings() { return texts->TakeTexts(); }

    // Strikes the point (0, 1, 0) with the normal (0, 0, 1); HitEffectFacesAgainstTheNormal
    // depends on both. The tests step the runtime after each call before they read the outcome,
    // even when wait is 0.
    void Blow(Combat* attacker, Combat* target, int amount, float wait = 0,
              Collider* collider = nullptr) {
        Blow(attacker, target->gameObject(), amount, wait, collider);
    }
    void Blow(Combat* attacker, GameObject* target, int amount, float wait = 0,
              Collider* collider = nullptr) {
        attacker->DealDamageAt(target, amount, Vector3(0, 1, 0), Vector3(0, 0, 1), collider, false,
                               false, false, false, false, 0, wait, "Sword");
    }

    // The cast cuts off part frames, so s should be a multiple of 0.25: 3.75 s gives 15 frames,
    // but 0.3 s gives one frame and moves time by only 0.25 s.
    void Seconds(float s) { Runtime::Get().StepFrames(static_cast<int>(s / kFrame), kFrame); }

    TempFolder folder;
    std::unique_ptr<FloatingTextCapture> texts;
};

// ---- attributes ---------------------------------------------------------------------

TEST_F(CombatTest, PlayerStartsFromTheStoreWithItsDefaults) {
    Combat* p = Fighter("player", Kind::Player);
    // Fighter has just set the working values to 0, so the 3s below can only come from this call.
    // Nothing was stored beforehand, which makes them the defaults.
    p->updateSkills();
    EXPECT_EQ(p->baseDamage1, 3);
    EXPECT_EQ(p->baseDefense1, 3);
    for (float v : {p->baseCourage1, p->baseMagic1, p->baseLoyalty1, p->baseFocus1,
                    p->baseCrafting1, p->baseTaming1, p->baseLuck1})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(p->maxSkills, 400);
    for (bool b : {p->courageIncrease, p->MagicIncrease, p->LoyaltyIncrease, p->FocusIncrease,
                   p->CraftingIncrease, p->TamingIncrease, p->LuckIncrease})
        EXPECT_TRUE(b);
    for (bool b : {p->courageLocked, p->MagicLocked, p->LoyaltyLocked, p->FocusLocked,
                   p->CraftingLocked, p->TamingLocked, p->LuckLocked})
        EXPECT_FALSE(b);
}

// The store is filled before the fighter is made. Defence has no stored value and must keep its
// default of 3, which shows that each key falls back by itself.
TEST_F(CombatTest, PlayerReadsStoredValuesAndItsAttributePoints) {
    Preferences::SetFloat("baseDamage1", 7.5f);
    Preferences::SetFloat("baseLuck1", 12.25f);
    Preferences::SetFloat("maxSkills1", 10);
    Preferences::SetInt("MagicIncrease", 0);
    Preferences::SetInt("FocusIncrease", 2);  // only 1 reads as true
    Preferences::SetInt("TamingLocked", 1);
    Preferences::SetInt("courageLocked", 2);
    Combat* p = Fighter("player", Kind::Player);
    auto* level = p->GetComponent<Level>();
    int points = 4;
    // The list order fixes the points: Strength gets 4, Intelligence 5 and Dexterity 6. These
    // three working values come from components on the player and not from the store.
    for (PlayerAttribute* a :
         {static_cast<PlayerAttribute*>(p->gameObject()->AddComponent<Strength>()),
          static_cast<PlayerAttribute*>(p->gameObject()->AddComponent<Intelligence>()),
          static_cast<PlayerAttribute*>(p->gameObject()->AddComponent<Dexterity>())}) {
        a->level = level;
        a->value = points++;
    }
    p->updateSkills();
    EXPECT_EQ(p->baseDamage1, 7.5f);
    EXPECT_EQ(p->baseDefense1, 3);
    EXPECT_EQ(p->baseLuck1, 12.25f);
    EXPECT_EQ(p->maxSkills, 10);
    EXPECT_EQ(p->baseStength1, 4);
    EXPECT_EQ(p->baseIntelligence1, 5);
    EXPECT_EQ(p->baseDexterity1, 6);
    EXPECT_FALSE(p->MagicIncrease);
    EXPECT_FALSE(p->FocusIncrease);
    EXPECT_TRUE(p->LoyaltyIncrease);
    EXPECT_TRUE(p->TamingLocked);
    EXPECT_FALSE(p->courageLocked);
}

// At level 1 each offset lies between -4 and 3, so damage lies between 10 - 8 = 2 and 10 + 6 = 16.
// At level 3 the offsets run from -6 to 5, which gives -2 to 20.
TEST_F(CombatTest, CreatureAttributesCarryTwoRandomOffsets) {
    struct Case {
        int level;
        int lo, hi;  // base damage 10 with two offsets from -level-3 to level+2
    };
    for (const Case c : {Case{1, 2, 16}, Case{3, -2, 20}}) {
        std::set<int> seen;
        for (uint32_t seed = 0; seed < 200; ++seed) {
            Random::InitState(seed);
            GameObject* go = GameObject::Create("creature");
            go->SetActive(false);
            auto* level = go->AddComponent<Level>();
            level->max = 10;
            level->current = c.level;
            auto* combat = go->AddComponent<Combat>();
            combat->level = level;
            combat->onMonster = true;
            combat->baseDamage = {10, 0};
            combat->baseMagic = {7, 0};
            go->SetActive(true);
            Runtime::Get().Step(kFrame);
            const int damage = static_cast<int>(combat->baseDamage1);
            EXPECT_GE(damage, c.lo);
            EXPECT_LE(damage, c.hi);
            // The offsets are added to the level-based base value itself, which was 10 before the
            // start, and the working value follows it.
            EXPECT_EQ(combat->baseDamage1, static_cast<float>(combat->baseDamage.baseValue));
            EXPECT_EQ(combat->baseMagic1, 7);  // magic is not randomised
            seen.insert(damage);
            Object::DestroyImmediate(go);
        }
        // At level 1 a single offset has only 8 possible values, and so has one offset counted
        // twice. More than 8 different results therefore need two separate draws.
        EXPECT_GT(seen.size(), 8u) << "level " << c.level;
    }
}

// The template is never activated, so the copy starts from the values set here. Plain values must
// carry over, while the level reference must lead to the copy's own Level and not to the
// template's. ourHealth is not assigned anywhere in this test, so Combat has to find it for
// itself.
TEST_F(CombatTest, CreatureCopiesStartFromTheTemplatesValues) {
    GameObject* tmpl = GameObject::Create("wolf");
    tmpl->SetActive(false);
    auto* level = tmpl->AddComponent<Level>();
    level->max = 5;
    level->current = 2;
    tmpl->AddComponent<Health>();
    auto* c = tmpl->AddComponent<Combat>();
    c->level = level;
    c->onMonster = true;
    c->canBeburning = true;
    c->baseMagic = {4, 1};
    c->skillAmount = 7;

    GameObject* copy = Object::Instantiate(tmpl, Vector3(), Quaternion::identity);
    copy->SetActive(true);
    Runtime::Get().Step(kFrame);
    auto* cc = copy->GetComponent<Combat>();
    EXPECT_TRUE(cc->onMonster);
    EXPECT_TRUE(cc->canBeburning);
    EXPECT_EQ(cc->skillAmount, 7);
    EXPECT_EQ(cc->level.get(), copy->GetComponent<Level>());
    EXPECT_EQ(cc->ourHealth.get(), copy->GetComponent<Health>());
    EXPECT_EQ(cc->baseMagic1, 5);  // 4 + 1 × (2 − 1), not randomised
}

// Checks 300 rolls of each kind against bounds worked out separately from the weights. The main
// attribute counts 0.15 to 0.3, the second 0.3 to 0.5 and the others 0.11 to 0.15 each. Crafting
// and taming are in no list: the 1000s in the third case would push each roll over its upper bound
// if they counted.
TEST_F(CombatTest, RolledValuesStayWithinTheirBounds) {
    struct Case {
        // strength, intelligence, dexterity, damage, defence, courage, magic, loyalty,
        // focus, crafting, taming, luck
        float a[12];
        int bonus;  // every kind of combat bonus, and the level-based extra
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{4, 5, 6, 3, 3, 0, 0, 0, 0, 0, 0, 0}, 2},
        {{10, 20, 30, 40, 50, 60, 70, 80, 90, 1000, 1000, 100}, 5},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0},
    };
    Combat* c = Fighter("fighter", Kind::Player);
    auto* bonus = c->gameObject()->AddComponent<TestCombatBonus>();
    // Loads the working values, so it has to run before the cases write theirs.
    c->updateSkills();
    for (const Case& k : cases) {
        for (size_t i = 0; i < 12; ++i)
            *Working(c)[i] = k.a[i];
        bonus->damageBonus = bonus->defenseBonus = bonus->magicBonus = k.bonus;
        // The level-based extra of a magic roll comes from baseIntelligence, not from baseMagic,
        // which is not set here. In the first case all attributes and bonuses are 0, so each of
        // the three rolls must be exactly 1.
        c->baseDamage = c->baseIntelligence = c->baseDefense = {1, 0};
        const float str = k.a[0], intel = k.a[1], dex = k.a[2], dmg = k.a[3], def = k.a[4],
                    cou = k.a[5], mag = k.a[6], loy = k.a[7], foc = k.a[8], luck = k.a[11];
        // Rounds the sum first and then adds the whole-number extras. For damage in the second
        // case: low is 0.45 + 1.2 + 14 × 0.11 = 3.19 → 3, high is 0.9 + 2 + 14 × 0.15 = 5, and
        // with 2 + 1 added the range is 6 to 8.
        auto bounds = [](float main, float second, std::initializer_list<float> rest, int add) {
            float lo = main * 0.15f + second * 0.3f, hi = main * 0.3f + second * 0.5f;
            for (float v : rest) {
                lo += v * 0.11f;
                hi += v * 0.15f;
            }
            return std::pair{Math::RoundToInt(lo) + add, Math::RoundToInt(hi) + add};
        };
        const int add = k.bonus + 1;
        const auto dBounds = bounds(dmg, str, {def, cou, dex, foc, intel, mag, luck, loy}, add);
        const auto mBounds = bounds(mag, intel, {dmg, str, def, cou, dex, foc, luck, loy}, add);
        const auto fBounds = bounds(def, dex, {dmg, str, cou, foc, intel, mag, luck, loy}, add);
        const int maxDamage = c->maxDamage();
        std::set<int> damages;
        for (int i = 0; i < 300; ++i) {
            const int d = c->damage(), m = c->magicDamage(), f = c->defense();
            damages.insert(d);
            ASSERT_GE(d, dBounds.first);
            ASSERT_LE(d, dBounds.second);
            ASSERT_GE(m, mBounds.first);
            ASSERT_LE(m, mBounds.second);
            ASSERT_GE(f, fBounds.first);
            ASSERT_LE(f, fBounds.second);
        }
        // Rolling must not disturb the displayed maximum.
        EXPECT_EQ(c->maxDamage(), maxDamage);
        // Rolls have to vary exactly when the bounds leave room for it, so a damage() stuck on one
        // legal value fails too.
        EXPECT_EQ(damages.size() > 1, dBounds.first != dBounds.second);
    }
}

TEST_F(CombatTest, DisplayValuesRoundHalvesToEven) {
    struct Case {
        float damage, dexterity;
        int maxDamage, maxdefense;
    };
    const Case cases[] = {
        {5, 0, 2, 1},   // 0.3 × 5 = 1.5 → 2; 0.15 × 5 = 0.75 → 1
        {15, 0, 4, 2},  // 4.5 → 4; 2.25 → 2
        {0, 3, 0, 2},   // 0.15 × 3 = 0.45 → 0; 0.5 × 3 = 1.5 → 2
        {0, 5, 1, 2},   // 0.75 → 1; 2.5 → 2
        {0, 7, 1, 4},   // 1.05 → 1; 3.5 → 4
    };
    Combat* c = Fighter("fighter", Kind::Player);
    // An odd base shows that the attributes are rounded before the base is added. With damage 15,
    // 4.5 → 4 and then 4 + 3 = 7; rounding the whole sum would turn 7.5 into 8 and leave 5 after
    // the subtraction.
    c->baseDamage = c->baseDefense = {3, 0};
    for (const Case& k : cases) {
        c->baseDamage1 = k.damage;
        c->baseDexterity1 = k.dexterity;
        EXPECT_EQ(c->maxDamage() - 3, k.maxDamage) << k.damage << " " << k.dexterity;
        EXPECT_EQ(c->maxdefense() - 3, k.maxdefense) << k.damage << " " << k.dexterity;
    }
}

// ---- blows --------------------------------------------------------------------------

TEST_F(CombatTest, BlowLessDefenceFloatsInRed) {
    // The multiplier belongs to the DamageArea on the collider that was struck, here a head
    // parented to the target, so it takes effect only because the collider is passed to Blow. With
    // all attributes 0, the target's defence is exactly the case's number.
    struct Case {
        float multiplier;
        int blow, defence, dealt;
    };
    const Case cases[] = {
        {1, 5, 9, 1},     // never less than 1
        {1, 20, 9, 11},   //
        {1.5f, 3, 0, 4},  // 4.5 → 4
        {0.5f, 5, 0, 2},  // 2.5 → 2
        {1.5f, 5, 0, 8},  // 7.5 → 8
        {1.5f, 3, 2, 2},
    };
    Combat* attacker = Fighter("player", Kind::Player);
    Combat* target = Fighter("creature", Kind::Creature);
    auto* head = GameObject::Create("head");
    head->transform()->SetParent(target->transform());
    auto* collider = head->AddComponent<BoxCollider>();
    auto* area = head->AddComponent<DamageArea>();
    auto* health = target->GetComponent<Health>();
    TakeTexts();
    for (const Case& k : cases) {
        // Refilled for each case, so that every loss is measured from 50 and the target can't die
        // along the way.
        health->_current = 50;
        target->baseDefense = {k.defence, 0};
        area->multiplier = k.multiplier;
        Blow(attacker, target, k.blow, 0, collider);
        Runtime::Get().Step(kFrame);
        EXPECT_EQ(health->current(), 50 - k.dealt) << k.multiplier << " × " << k.blow;
        const std::vector<Shown> shown = TakeTexts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "-" + std::to_string(k.dealt));
        EXPECT_EQ(shown[0].color, Color::red);
    }
    // The attacker remembers whom it struck.
    EXPECT_EQ(attacker->otherHealth.get(), health);
    EXPECT_EQ(attacker->otherCombat.get(), target);
}

// The attacked flag is raised and lowered within one step, so looking at it between steps would
// never show it. The listener runs while the damage is being dealt and records the flag at that
// moment.
TEST_F(CombatTest, WindUpDelaysTheBlowAndFlagsTheTargetForItsStepOnly) {
    Combat* attacker = Fighter("player", Kind::Player);
    Combat* target = Fighter("creature", Kind::Creature, 50);
    auto* skills = target->gameObject()->AddComponent<PlayerSkills>();
    std::vector<bool> attackedDuringStep;
    target->onReceivedDamage.AddListener(
        [&](GameObject*, int) { attackedDuringStep.push_back(skills->attacked); });

    Blow(attacker, target, 10, 1.0f);
    // One frame short of the wind-up: the blow must not have landed yet. The next quarter second
    // completes the full second.
    Seconds(0.75f);
    EXPECT_EQ(target->GetComponent<Health>()->current(), 50);
    EXPECT_FALSE(skills->attacked);
    Seconds(0.25f);
    EXPECT_EQ(target->GetComponent<Health>()->current(), 40);
    EXPECT_EQ(attackedDuringStep, std::vector<bool>{true});
    EXPECT_FALSE(skills->attacked);
}

// The target has 3 health and takes a blow of 5. The event reports 5, so the damage is not cut
// down to the health that was left. A second blow on the dead target must raise no event and show
// no text, or one victim could count as several kills.
TEST_F(CombatTest, KillingBlowRaisesReceivedDamageThenKill) {
    Combat* attacker = Fighter("player", Kind::Player);
    Combat* target = Fighter("creature", Kind::Creature, 3);
    std::vector<std::string> events;
    target->onReceivedDamage.AddListener([&](GameObject* by, int dealt) {
        events.push_back("received " + by->name() + " " + std::to_string(dealt));
    });
    attacker->onKilledEnemy.AddListener(
        [&](GameObject* victim) { events.push_back("killed " + victim->name()); });
    Blow(attacker, target, 5);
    Runtime::Get().Step(kFrame);
    EXPECT_EQ(events, (std::vector<std::string>{"received player 5", "killed creature"}));
    TakeTexts();

    Blow(attacker, target, 5);
    Runtime::Get().Step(kFrame);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(TakeTexts().empty());
}

// Each round builds a new target and takes away one thing that damage needs. A flag left set after
// such a blow would stay on the target, so it is checked in every round.
TEST_F(CombatTest, TargetsThatTakeNoDamageStillLoseTheAttackedFlag) {
    enum Setup { NoHealth, NoCombat, Invincible, Dead };
    Combat* attacker = Fighter("player", Kind::Player);
    for (Setup s : {NoHealth, NoCombat, Invincible, Dead}) {
        Combat* target = Fighter("creature", Kind::Creature, 40);
        GameObject* go = target->gameObject();
        auto* skills = go->AddComponent<PlayerSkills>();
        int received = 0;
        target->onReceivedDamage.AddListener([&](GameObject*, int) { ++received; });
        if (s == NoHealth) Object::DestroyImmediate(go->GetComponent<Health>());
        // From here on target is a dangling pointer in this round. The lines below use it only in
        // the other rounds, and the blow is aimed at the game object instead.
        if (s == NoCombat) Object::DestroyImmediate(target);
        if (s == Invincible) target->invincible = true;
        if (s == Dead) go->GetComponent<Health>()->_current = 0;
        TakeTexts();
        Blow(attacker, go, 10);
        Runtime::Get().Step(kFrame);
        EXPECT_EQ(received, 0) << s;
        EXPECT_TRUE(TakeTexts().empty()) << s;
        EXPECT_FALSE(skills->attacked) << s;
        // Health is missing in the NoHealth round, so there is nothing to compare there.
        if (auto* h = go->GetComponent<Health>()) {
            EXPECT_EQ(h->current(), s == Dead ? 0 : 40);
        }
        Object::DestroyImmediate(go);
    }
}

// The target has Health and Combat and could be hurt, but passing an instance as the last argument
// sends the blow to the vegetation. Health, texts and the attacked flag must all stay as they
// were.
TEST_F(CombatTest, BlowOnVegetationLeavesTheTargetsCastAlone) {
    Combat* attacker = Fighter("player", Kind::Player);
    Combat* target = Fighter("terrain", Kind::Thing, 40);
    auto* skills = target->gameObject()->AddComponent<PlayerSkills>();
    TakeTexts();
    // A used-up instance: the blow only removes it.
    const auto tree = std::make_shared<VegetationInstance>();
    attacker->DealDamageAt(target->gameObject(), 10, Vector3(), Vector3::up, nullptr, false, false,
                           false, false, false, 0, 0, "Axe", tree);
    Runtime::Get().Step(kFrame);
    EXPECT_FALSE(skills->attacked);
    EXPECT_EQ(target->GetComponent<Health>()->current(), 40);
    EXPECT_TRUE(TakeTexts().empty());
}

TEST_F(CombatTest, TargetDestroyedDuringTheWindUpIsSkipped) {
    Combat* attacker = Fighter("player", Kind::Player);
    Combat* target = Fighter("creature", Kind::Creature);
    target->gameObject()->AddComponent<PlayerSkills>();
    TakeTexts();
    Blow(attacker, target, 10, 0.5f);
    // The attacker lives on, so the waiting blow still comes due at 0.5 s and has to notice that
    // its target is gone. The second that follows runs well past that moment.
    Object::DestroyImmediate(target->gameObject());
    Seconds(1);
    EXPECT_TRUE(TakeTexts().empty());
}

// The trap has no Experience component, and an attempt to reward it must not cut the blow short.
// With no defence each of the 30 blows takes 1, so 100 - 30 = 70; any other figure means a blow
// was lost or counted twice.
TEST_F(CombatTest, AttackerWithoutExperienceDealsEveryBlow) {
    // Luck and focus high enough that most blows try to give experience.
    Combat* trap = Fighter("trap", Kind::Thing);
    trap->baseLuck1 = trap->baseFocus1 = 100;
    Combat* target = Fighter("creature", Kind::Creature, 100);
    for (int i = 0; i < 30; ++i) {
        Blow(trap, target, 1);
        Runtime::Get().Step(kFrame);
    }
    EXPECT_EQ(target->GetComponent<Health>()->current(), 70);

    // The same odds do raise a player's experience; a creature never gains any.
    struct Case {
        Kind kind;
        bool gains;
    };
    // The target enters with 70 health and loses 20 more over both cases, so it is alive for every
    // blow.
    for (const Case k : {Case{Kind::Player, true}, Case{Kind::Creature, false}}) {
        Combat* attacker = Fighter("attacker", k.kind);
        auto* exp = attacker->gameObject()->AddComponent<Experience>();
        exp->_max = {1000, 0};
        attacker->baseLuck1 = attacker->baseFocus1 = 100;
        for (int i = 0; i < 10; ++i) {
            Blow(attacker, target, 1);
            Runtime::Get().Step(kFrame);
        }
        EXPECT_EQ(exp->current() > 0, k.gains);
    }
}

TEST_F(CombatTest, HitEffectFacesAgainstTheNormal) {
    Combat* attacker = Fighter("player", Kind::Player);
    Combat* target = Fighter("creature", Kind::Creature);
    auto* effect = GameObject::Create("Sparks");
    effect->AddComponent<DamageArea>();  // something to find the copy by
    target->onDamageEffect = effect;
    Blow(attacker, target, 10);
    Runtime::Get().Step(kFrame);
    // Finds the scene's original and the copy made by the blow. The test relies on the original
    // coming first and the copy second.
    std::vector<DamageArea*> areas = Runtime::Get().FindObjectsOfType<DamageArea>();
    ASSERT_EQ(areas.size(), 2u);
    Transform* copy = areas[1]->transform();
    EXPECT_NEAR((copy->position() - Vector3(0, 1, 0)).magnitude(), 0, 1e-5f);
    // Blow passes the normal (0, 0, 1), so the copy has to face (0, 0, -1).
    EXPECT_NEAR((copy->forward() - Vector3(0, 0, -1)).magnitude(), 0, 1e-5f);
}

// ---- status effects -----------------------------------------------------------------

struct StatusCase {
    // One row describes a status through pointers to Combat's members, so a single test body can
    // check all of them. The name is also the text that appears when the status starts.
    const char* name;
    bool Combat::*flag;
    bool Combat::*permission;
    Ref<GameObject> Combat::*display;
    float Combat::*windowEnd;  // null for the stun
    int blow;
    // What is left of the blow is cut to a whole number, not rounded: 10 - 2.1 = 7.9 gives 7, and
    // 10 - 0.3 = 9.7 gives 9. The stun deals nothing, hence its 0.
    int perTick;  // health lost at 4 s
};

const StatusCase kStatuses[] = {
    {"stunned", &Combat::stunned, &Combat::canBestunned, &Combat::stunnedParti, nullptr, 10, 0},
    {"poisoned", &Combat::sickened, &Combat::canBesickened, &Combat::sickenedParti,
     &Combat::SistartTime, 10, 7},  // 10 − 2.1
    {"poisoned", &Combat::sickened, &Combat::canBesickened, &Combat::sickenedParti,
     &Combat::SistartTime, 1, 1},  // 1 − 2.1 cuts to −1, which ticks as 1
    {"confused", &Combat::confused, &Combat::canBeconfused, &Combat::confusedParti,
     &Combat::CstartTime, 10, 9},  // 10 − 0.3
    {"bleeding", &Combat::bleeding, &Combat::canBebleeding, &Combat::bleedingParti,
     &Combat::BstartTime, 10, 9},
    {"burning", &Combat::burning, &Combat::canBeburning, &Combat::burningParti,
     &Combat::BustartTime, 10, 9},
};

// Turns a row into the five switches that checkStatu takes, in the same order. Exactly one comes
// out true, so the status under test is the only candidate.
void Ask(const StatusCase& s, bool& stuns, bool& sickens, bool& confuses, bool& bleeds,
         bool& burns) {
    stuns = s.flag == &Combat::stunned;
    sickens = s.flag == &Combat::sickened;
    confuses = s.flag == &Combat::confused;
    bleeds = s.flag == &Combat::bleeding;
    burns = s.flag == &Combat::burning;
}

TEST_F(CombatTest, CreatureStatusesStartTickAndEndOnTime) {
    // With a player of 0 intelligence and dexterity the base is 6: 4.5 s, one tick at 4 s.
    Fighter("player", Kind::Player);
    for (const StatusCase& s : kStatuses) {
        Combat* f = Fighter("creature", Kind::Creature, 100);
        auto* display = GameObject::Create("display");
        // Starts hidden, so that only the status itself can have made it visible below.
        display->SetActive(false);
        f->*s.display = display;
        f->*s.permission = true;
        auto* health = f->GetComponent<Health>();
        bool st, si, co, bl, bu;
        Ask(s, st, si, co, bl, bu);
        TakeTexts();
        const float t0 = Time::time;
        f->checkStatu(health, f, st, si, co, bl, bu, 100, s.blow);
        EXPECT_TRUE(f->*s.flag) << s.name;
        EXPECT_TRUE(display->activeSelf());
        if (s.windowEnd) {
            // The window runs 25 s from the start, although the status ends after 4.5 s. The two
            // times are separate, and neither follows from the other.
            EXPECT_EQ(f->*s.windowEnd, t0 + 25);
        }
        auto shown = TakeTexts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, s.name);
        EXPECT_EQ(shown[0].color, Color::blue);

        Seconds(3.75f);
        EXPECT_EQ(health->current(), 100) << s.name;
        Seconds(0.25f);  // 4 s
        EXPECT_EQ(health->current(), 100 - s.perTick) << s.name << " " << s.blow;
        if (s.perTick) {
            shown = TakeTexts();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, "-" + std::to_string(s.perTick));
            EXPECT_EQ(shown[0].color, Color::blue);
        }
        Seconds(0.25f);
        EXPECT_TRUE(f->*s.flag) << s.name;
        Seconds(0.25f);  // 4.5 s
        EXPECT_FALSE(f->*s.flag) << s.name;
        EXPECT_FALSE(display->activeSelf());
        EXPECT_EQ(TakeTextStrings(), std::vector<std::string>{"recovered"});
        // Carries on to 14.5 s, past the 12 s at which a longer status ticks a second time.
        // Nothing more may be lost once the status is over.
        Seconds(10);
        EXPECT_EQ(health->current(), 100 - s.perTick) << s.name;
        Object::DestroyImmediate(f->gameObject());
    }
}

// A status lasts three quarters of its base, so 15.5 gives 11.625 s and 18.5 gives 13.875 s. That
// range lies across the second tick at 12 s, so some runs must tick once and others twice.
TEST_F(CombatTest, PlayerStatusLastsByItsLevel) {
    // Level 10: base 15.5 to 18.5, so 11.625 to 13.875 s, ticking at 4 s and, when it
    // lasts that long, at 12 s.
    std::set<int> tickCounts;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        Random::InitState(seed);
        Combat* p = Fighter("player", Kind::Player, 100);
        // Raised after the fighter has started, so the length has to be read from the level when
        // the status begins.
        p->GetComponent<Level>()->current = 10;
        p->canBebleeding = true;
        auto* health = p->GetComponent<Health>();
        const float t0 = Time::time;
        p->checkStatu(health, p, false, false, false, true, false, 100, 10);
        int ticks = 0;
        int last = 100;
        // The 20 s limit ends the loop if a status never stops; the check on the end time then
        // fails instead of the test hanging.
        while (p->bleeding && Time::time < t0 + 20) {
            Runtime::Get().Step(kFrame);
            if (health->current() != last) {
                ++ticks;
                last = health->current();
                const float at = Time::time - t0;
                // Exact comparison works because times built from quarter seconds have no rounding
                // error as floats.
                EXPECT_TRUE(at == 4 || at == 12) << at;
            }
        }
        const float end = Time::time - t0;
        EXPECT_GE(end, 11.625f);
        // An end is seen only at the first frame at or after it: a status of 13.8 s is noticed at
        // 14 s. The upper bound therefore gets one frame more.
        EXPECT_LT(end, 13.875f + kFrame);
        EXPECT_EQ(ticks, end >= 12 ? 2 : 1) << end;
        tickCounts.insert(ticks);
        Object::DestroyImmediate(p->gameObject());
    }
    EXPECT_EQ(tickCounts.size(), 2u);  // the seeds reach both endings
}

TEST_F(CombatTest, StunThrowsThePlayerOffItsMount) {
    Combat* p = Fighter("player", Kind::Player);
    p->canBestunned = true;
    auto* riding = p->gameObject()->AddComponent<PlayerMountUsage>();
    riding->mount = GameObject::Create("horse");
    // No step follows the call, so both the stun and the dismount must be done by the time
    // checkStatu returns.
    p->checkStatu(p->GetComponent<Health>(), p, true, false, false, false, false, 100, 5);
    EXPECT_TRUE(p->stunned);
    EXPECT_FALSE(riding->mount);
}

// Statuses are tried in a fixed order, stun before bleeding. A candidate that can't start is
// passed over without using up the roll, while one that can start takes the only roll, hit or
// miss.
TEST_F(CombatTest, OneRollForTheFirstStatusThatMayStart) {
    Combat* f = Fighter("creature", Kind::Creature);
    auto* health = f->GetComponent<Health>();
    // Stops the routines as well as clearing the flags, since the routine of an earlier status
    // would otherwise still be waiting to end it.
    auto reset = [&] {
        f->StopAllCoroutines();
        f->stunned = f->sickened = f->confused = f->bleeding = f->burning = false;
    };
    f->canBestunned = f->canBebleeding = true;

    // Chance 0 never starts anything; 100 always starts the first candidate.
    for (int i = 0; i < 100; ++i)
        f->checkStatu(health, f, true, true, true, true, true, 0, 5);
    EXPECT_FALSE(f->stunned || f->bleeding);
    f->checkStatu(health, f, true, false, false, true, false, 100, 5);
    EXPECT_TRUE(f->stunned);
    EXPECT_FALSE(f->bleeding);
    // A status already running, or one this fighter can't get, passes the roll on.
    f->checkStatu(health, f, true, false, false, true, false, 100, 5);
    EXPECT_TRUE(f->bleeding);
    reset();
    f->canBestunned = false;
    f->checkStatu(health, f, true, false, false, true, false, 100, 5);
    EXPECT_TRUE(f->bleeding);

    // A missed roll ends the blow's chances: the later status is never tried.
    f->canBestunned = true;
    int stuns = 0;
    // At a chance of 50 the stun has to hit in some rounds and miss in others. Bleeding must stay
    // off in all of them: after a hit the roll is spent, and after a miss there is no second try.
    for (int i = 0; i < 40; ++i) {
        reset();
        f->checkStatu(health, f, true, false, false, true, false, 50, 5);
        EXPECT_FALSE(f->bleeding);
        stuns += f->stunned;
    }
    EXPECT_GT(stuns, 0);
    EXPECT_LT(stuns, 40);

    // Only creatures and the player get statuses.
    Combat* crate = Fighter("crate", Kind::Thing);
    crate->canBestunned = true;
    crate->checkStatu(crate->GetComponent<Health>(), crate, true, false, false, false, false, 100,
                      5);
    EXPECT_FALSE(crate->stunned);
}

TEST_F(CombatTest, StatusOfAFighterDestroyedMidwayEndsQuietly) {
    Combat* owner = Fighter("owner", Kind::Creature);
    Combat* other = Fighter("other", Kind::Creature);
    other->canBeburning = true;
    // The routine runs on owner but burns other, so destroying other does not stop it. It resumes
    // later and has to cope with a fighter that no longer exists. The flag is already set on the
    // next line without a step, so the routine runs up to its first wait at once.
    owner->StartCoroutine(owner->endBurn(other, 10));
    EXPECT_TRUE(other->burning);
    Seconds(1);
    Object::DestroyImmediate(other->gameObject());
    TakeTexts();
    Seconds(5);
    EXPECT_TRUE(TakeTexts().empty());

    // A fighter destroyed while its own status runs takes the routine with it.
    Combat* f = Fighter("creature", Kind::Creature);
    f->canBebleeding = true;
    f->checkStatu(f->GetComponent<Health>(), f, false, false, false, true, false, 100, 10);
    Seconds(1);
    Object::Destroy(f->gameObject());
    Seconds(5);
    EXPECT_TRUE(TakeTexts().empty());
}

// killPartis goes by the display objects. Bleeding has one, so it ends and is hidden; burning has
// only its flag, so it stays on. The routine of the ended bleeding must not announce a recovery
// later.
TEST_F(CombatTest, KillPartisEndsOnlyTheShownStatuses) {
    Combat* f = Fighter("creature", Kind::Creature);
    f->canBebleeding = f->canBeburning = true;
    auto* blood = GameObject::Create("blood");
    f->bleedingParti = blood;
    f->checkStatu(f->GetComponent<Health>(), f, false, false, false, true, false, 100, 10);
    f->burning = true;  // shown by nothing
    ASSERT_TRUE(blood->activeSelf());
    f->killPartis();
    EXPECT_FALSE(f->bleeding);
    EXPECT_FALSE(blood->activeSelf());
    EXPECT_TRUE(f->burning);
    TakeTexts();
    Seconds(5);
    for (const std::string& t : TakeTextStrings())
        EXPECT_NE(t, "recovered");
}

// ---- training -----------------------------------------------------------------------

class TrainingTest : public CombatTest {
protected:
    // Each training test starts with a player holding the defaults: the seven trained attributes
    // at 0 and rising, none locked, and 400 points in the pool.
    void SetUp() override {
        CombatTest::SetUp();
        p = Fighter("player", Kind::Player);
        p->updateSkills();
        TakeTexts();
    }
    // An attribute that is neither rising nor locked decays. The lock is off by default, so
    // clearing the rising flag is enough.
    void Decaying(bool Combat::*increase) { p->*increase = false; }
    Combat* p = nullptr;
};

// Luck 0 lets rolls of 0 to 4 raise the attribute, luck 100 rolls of 0 to 19. Each round draws the
// roll to learn it, then seeds again so that adjustSkill draws the same number. This holds only
// while the rise roll is the first draw that adjustSkill makes.
TEST_F(TrainingTest, RiseChanceFollowsLuck) {
    struct Case {
        float luck;
        int below;  // rolls under this rise
    };
    for (const Case k : {Case{0, 5}, Case{100, 20}}) {
        p->baseLuck1 = k.luck;
        int rises = 0;
        for (uint32_t seed = 0; seed < 300; ++seed) {
            Random::InitState(seed);
            const int r = Random::Range(0, 100);
            Random::InitState(seed);
            const float before = p->baseMagic1;
            p->adjustSkill("Magic");
            const bool rose = p->baseMagic1 > before;
            ASSERT_EQ(rose, r < k.below) << "luck " << k.luck << " roll " << r;
            rises += rose;
        }
        EXPECT_GT(rises, 0);
    }
    EXPECT_FLOAT_EQ(Preferences::GetFloat("baseMagic1"), p->baseMagic1);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("maxSkills1"), p->maxSkills);
    // Every rise moves 0.01 from the pool to the attribute, so their sum stays at the 400 the
    // player began with. The tolerance covers float error from many small steps.
    EXPECT_NEAR(p->maxSkills + p->baseMagic1, 400, 1e-3f);
    const std::vector<Shown> shown = TakeTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text, "Magic has increased by 0.01");
    EXPECT_EQ(shown[0].color, Color::grey);
}

// Uses the same trick of seeding twice. Crafting is the only attribute that decays here, so the
// first draw in checkDecrease must be its own. Rolls under 15 lower it at luck 0, and rolls under
// 30 at luck 100.
TEST_F(TrainingTest, DecayChanceFollowsLuck) {
    struct Case {
        float luck;
        int below;
    };
    Decaying(&Combat::CraftingIncrease);
    for (const Case k : {Case{0, 15}, Case{100, 30}}) {
        p->baseLuck1 = k.luck;
        for (uint32_t seed = 0; seed < 300; ++seed) {
            // Reset each round, so that a value below 50 can only come from this round's roll.
            p->baseCrafting1 = 50;
            Random::InitState(seed);
            const int r = Random::Range(0, 100);
            Random::InitState(seed);
            p->checkDecrease();
            ASSERT_EQ(p->baseCrafting1 < 50, r < k.below) << "luck " << k.luck << " roll " << r;
        }
    }
    EXPECT_FLOAT_EQ(Preferences::GetFloat("baseCrafting1"), p->baseCrafting1);
    const std::vector<Shown> shown = TakeTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text, "Crafting has decreased by 0.01");
    EXPECT_EQ(shown[0].color, Color::grey);
}

// The limits are tested before a step, not after it. At 99.995 a rise is still allowed and ends at
// 100.005, where no further one is. Going down, 0.015 passes 0.005 and stops at -0.005, less than
// one step below 0.
TEST_F(TrainingTest, RiseCanPassOneHundredOnceAndDecayCanPassZeroOnce) {
    p->baseTaming1 = 99.995f;
    for (int i = 0; i < 2000 && p->baseTaming1 < 100; ++i)
        p->adjustSkill("Taming");
    EXPECT_NEAR(p->baseTaming1, 100.005f, 1e-4f);
    const float top = p->baseTaming1;
    for (int i = 0; i < 500; ++i)
        p->adjustSkill("Taming");
    EXPECT_EQ(p->baseTaming1, top);

    Decaying(&Combat::LoyaltyIncrease);
    p->baseLoyalty1 = 0.015f;
    for (int i = 0; i < 500; ++i)
        p->checkDecrease();
    EXPECT_LE(p->baseLoyalty1, 0);
    EXPECT_GT(p->baseLoyalty1, -0.01f);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("baseLoyalty1"), p->baseLoyalty1);
}

TEST_F(TrainingTest, NothingRisesWithoutARisingMatchOrAPool) {
    struct Case {
        const char* name;
        float pool;
        bool locked, rising;
    };
    const Case cases[] = {
        {"Nothing", 400, false, true},   // not an attribute
        {"Focus", 400, true, false},     // frozen
        {"Focus", 0, false, true},       // empty pool
        {"Strength", 400, false, true},  // not trained by use
    };
    // Luck 100 gives the best odds, 20 in 100, so 200 calls without a rise mean that it is barred
    // and not just unlucky.
    p->baseLuck1 = 100;
    p->LuckLocked = true;
    for (const Case& k : cases) {
        p->maxSkills = k.pool;
        p->FocusLocked = k.locked;
        p->FocusIncrease = k.rising;
        p->baseFocus1 = 10;
        for (int i = 0; i < 200; ++i)
            p->adjustSkill(k.name);
        EXPECT_EQ(p->baseFocus1, 10) << k.name;
        EXPECT_EQ(p->maxSkills, k.pool) << k.name;
    }
    // A name that matches nothing still runs the decay pass.
    Decaying(&Combat::MagicIncrease);
    p->baseMagic1 = 1;
    p->maxSkills = 400;
    for (int i = 0; i < 100; ++i)
        p->adjustSkill("Nothing");
    EXPECT_LT(p->baseMagic1, 1);
    // What an attribute loses goes back to the pool, which can therefore grow beyond 400.
    EXPECT_GT(p->maxSkills, 400);
}

// One attribute is set to rise and one to decay, so both directions are tried on a creature and
// must leave it unchanged.
TEST_F(TrainingTest, CreaturesNeitherTrainNorDecay) {
    Combat* c = Fighter("creature", Kind::Creature);
    c->MagicIncrease = true;
    c->baseMagic1 = 5;
    c->baseCourage1 = 5;  // decaying: neither flag set
    c->maxSkills = 400;
    for (int i = 0; i < 300; ++i) {
        c->adjustSkill("Magic");
        c->adjustSkill("Courage");
    }
    EXPECT_EQ(c->baseMagic1, 5);
    EXPECT_EQ(c->baseCourage1, 5);
    // A creature must not write to the player's store. The key is missing even though the player
    // from SetUp has loaded its attributes, so loading alone saves nothing either.
    EXPECT_FALSE(Preferences::HasKey("baseMagic1"));
}

}  // namespace
