/*
 * Runs skills through their whole life on a real player object: learning, casting, interruption,
 * cooldown, buffs, passive bonuses, upgrades and tooltips. A cast begins with StartCast and is
 * settled by later frames, so a test starts one, steps the clock and then compares mana, cooldown,
 * buffs and texts. Times are measured from the fixture's start, after the components have settled.
 * Skills and buffs refer to their definitions by name, so tests change names to reach the error
 * paths, and set levels, mana and health directly to reach the limits.
 */
#include "core/Skills.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BuffSkill.h"
#include "core/Health.h"
#include "core/Level.h"
#include "core/Mana.h"
#include "core/PlayerSkills.h"
#include "core/ScriptableSkill.h"
#include "core/tests/FloatingTextCapture.h"
#include "core/tests/TestSkills.h"
#include "engine/base/Time.h"
#include "engine/data/Resources.h"
#include "engine/scene/Runtime.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"

using namespace engine;

namespace {

// A quarter is exact in binary, so frame times add up without drift and a test can tell 1.75 from
// 2 exactly.
constexpr float kFrame = 0.25f;

// A player with health, mana, a bag and the test skills; t0 is when the test starts.
class SkillsTest : public ::testing::Test {
protected:
    // The skills come last because they are handed the health, mana and level made before them.
    // Mana recovery is off, so a change in mana can only come from a cast. Four frames pass before
    // the start time is taken, and texts shown during them are thrown away.
    void SetUp() override {
        Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/core/tests/SkillResources");
        texts = std::make_unique<FloatingTextCapture>();
        GameObject* go = GameObject::Create("Player");
        PlayerLook::player = go;
        health = go->AddComponent<Health>();
        mana = go->AddComponent<Mana>();
        mana->baseRecoveryPerTick = 0;
        bag = go->AddComponent<PlayerInventory>();
        bag->slots.resize(4);
        level = go->AddComponent<Level>();
        level->max = 10;
        skills = AddTestSkills(go, health, mana, level);
        Runtime::Get().StepFrames(4, kFrame);
        t0 = Time::time;
        texts->Take();
    }

    // The name must be one of the test skills, since the index is used unchecked. The reference
    // points into the player's list and lasts only as long as that list isn't resized.
    Skill& SkillNamed(const char* name) {
        return skills->skills[static_cast<size_t>(skills->GetSkillIndexByName(name))];
    }
    void Cast(const char* name) { skills->StartCast(skills->GetSkillIndexByName(name)); }
    /// Until `seconds` after the fixture's start.
    void StepUntil(float seconds) {
        // Counts from the fixture's start, not from now, so a second call with a smaller value
        // does nothing.
        while (Time::time < t0 + seconds)
            Runtime::Get().Step(kFrame);
    }
    // Pads to the bag's four slots, so the cases need to list only the filled ones.
    void SetBag(std::vector<ItemSlot> slots) {
        slots.resize(4);
        bag->slots = std::move(slots);
    }
    static ItemSlot Slot(const char* name, int amount) { return ItemSlot(Item(name), {}, amount); }

    std::unique_ptr<FloatingTextCapture> texts;
    Health* health = nullptr;
    Mana* mana = nullptr;
    PlayerInventory* bag = nullptr;
    Level* level = nullptr;
    PlayerSkills* skills = nullptr;
    float t0 = 0;
};

TEST_F(SkillsTest, NewSkillsAreLearnedByDefinitionAndUnknownNamesRaiseTheHint) {
    EXPECT_EQ(SkillNamed("Meditate").level, 1);
    const Skill unknown{};
    Skill missing = unknown;
    // Nothing is checked when the name is set; the definition is looked up on the first use, here
    // by the cast time.
    missing.name = "Fireball";
    try {
        (void)missing.castTime();
        FAIL() << "no error for an unknown skill";
    } catch (const KeyNotFoundError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "There is no ScriptableSkill with name=Fireball. Make sure that all "
                  "ScriptableSkills are in the Resources folder so they are loaded properly.");
    }
}

TEST_F(SkillsTest, CastNeedsLifeAndMoreManaThanItCosts) {
    struct Case {
        int health, mana;
        bool canCast;
    } cases[] = {{100, 11, true}, {100, 10, false}, {0, 100, false}, {1, 100, true}};
    // Meditate costs 10, and 10 mana isn't enough: the caster must have more than the cost. One
    // point of health is enough to count as alive.
    for (const Case& c : cases) {
        health->_current = c.health;
        mana->_current = c.mana;
        EXPECT_EQ(SkillNamed("Meditate").CanCast(skills), c.canCast) << c.health << " " << c.mana;
    }
    // The last case left health and mana sufficient, so the cooldown alone causes this refusal.
    SkillNamed("Meditate").cooldownEnd = Time::time + 1;
    EXPECT_FALSE(SkillNamed("Meditate").CanCast(skills));
}

TEST_F(SkillsTest, FinishedCastPaysManaAndCoolsDownOneSecondLonger) {
    mana->_current = 50;
    Cast("Meditate");
    // The index of the skill being cast; -1 means none.
    EXPECT_EQ(skills->current, 0);
    EXPECT_TRUE(SkillNamed("Meditate").IsCasting());
    StepUntil(1.75f);
    // Mana is paid when the cast finishes after 2 seconds, not when it starts.
    EXPECT_EQ(mana->current(), 50);
    StepUntil(2);
    EXPECT_EQ(skills->current, -1);
    EXPECT_EQ(mana->current(), 40);
    // Finished at 2, plus the skill's 5 seconds, plus the extra second: 8.
    EXPECT_FLOAT_EQ(SkillNamed("Meditate").cooldownEnd, t0 + 8);
    EXPECT_FALSE(SkillNamed("Meditate").IsReady());
    // Asking also tells the player, which is where the text checked next comes from.
    EXPECT_TRUE(skills->OnCoolDown(0));
    EXPECT_EQ(texts->TakeTexts(), std::vector<std::string>{"Meditate not ready"});
    StepUntil(8.25f);
    EXPECT_TRUE(SkillNamed("Meditate").IsReady());
    EXPECT_FALSE(skills->OnCoolDown(0));
}

TEST_F(SkillsTest, BlowDuringTheCastFizzlesIt) {
    mana->_current = 50;
    Cast("Meditate");
    StepUntil(1);
    // Takes effect in the next frame, at 1.25 seconds, and is cleared when the cast breaks off.
    // The mana is spent all the same.
    skills->attacked = true;
    Runtime::Get().Step(kFrame);
    EXPECT_EQ(skills->current, -1);
    EXPECT_FALSE(skills->attacked);
    EXPECT_EQ(mana->current(), 40);
    // The fizzle adds no extra second: cast at 0, fizzled at 1.25, ready at 6.25.
    EXPECT_FLOAT_EQ(SkillNamed("Meditate").cooldownEnd, t0 + 1.25f + 5);
    EXPECT_EQ(texts->TakeTexts(), std::vector<std::string>{"spell fizzled"});
}

TEST_F(SkillsTest, BlowInTheCastsLastTenthAndZeroCastTimeStillFinish) {
    mana->_current = 50;
    Cast("Quickcast");
    // The flag is up before the only frame of the cast, yet it can't interrupt, because there is
    // no cast time left to break into.
    skills->attacked = true;
    Runtime::Get().Step(kFrame);
    EXPECT_EQ(skills->current, -1);
    EXPECT_TRUE(skills->attacked);  // only an interrupted cast clears it
    // The second added after a finished cast applies even to a skill with no cooldown of its own.
    EXPECT_FLOAT_EQ(SkillNamed("Quickcast").cooldownEnd, Time::time + 1);
    EXPECT_TRUE(texts->TakeTexts().empty());
}

TEST_F(SkillsTest, DeadCasterFinishesWithoutEffectManaOrCooldown) {
    mana->_current = 50;
    bag->slots[0] = Slot("Herb", 2);
    bag->slots[1] = Slot("Ash", 1);
    Cast("StoneSkin");
    // Dies after the cast has started, so the check at the start has already passed and the one at
    // the end must catch it.
    health->_current = 0;
    Runtime::Get().Step(kFrame);
    EXPECT_EQ(skills->current, -1);
    EXPECT_EQ(mana->_current, 50);
    EXPECT_TRUE(skills->buffs.empty());
    EXPECT_EQ(bag->slots[0].amount, 2);
    // Still in the past, so no cooldown was started.
    EXPECT_LT(SkillNamed("StoneSkin").cooldownEnd, Time::time);
}

TEST_F(SkillsTest, ReagentsAreCountedWithRepeatsBeforeAnyIsTaken) {
    // StoneSkin takes two herbs and one ash. If each herb were checked on its own, a single herb
    // would satisfy both, so the needs are added up first. When they aren't met, the bag stays as
    // it was, including the ash that was there.
    struct Case {
        const char* name;
        std::vector<ItemSlot> bag;
        bool buffed;
        std::vector<int> left;  // amounts of the bag's first slots afterwards
    } cases[] = {
        {"all there", {Slot("Herb", 3), Slot("Ash", 1)}, true, {1, 0}},
        {"split over slots", {Slot("Herb", 1), Slot("Ash", 1), Slot("Herb", 1)}, true, {0, 0, 0}},
        {"one herb for two", {Slot("Herb", 1), Slot("Ash", 1)}, false, {1, 1}},
        {"no ash", {Slot("Herb", 2)}, false, {2}},
    };
    for (const Case& c : cases) {
        SetBag(c.bag);
        skills->buffs.clear();
        mana->_current = 50;
        // Undoes the cooldown left by a successful round, which would otherwise block the next
        // cast.
        SkillNamed("StoneSkin").cooldownEnd = 0;
        Cast("StoneSkin");
        Runtime::Get().Step(kFrame);
        EXPECT_EQ(skills->buffs.size(), c.buffed ? 1u : 0u) << c.name;
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(bag->slots[i].amount, c.left[i]) << c.name << " slot " << i;
        // A refused cast costs nothing and can be tried again at once.
        EXPECT_EQ(mana->current(), c.buffed ? 40 : 50) << c.name;
        EXPECT_EQ(SkillNamed("StoneSkin").IsReady(), !c.buffed) << c.name;
    }
}

TEST_F(SkillsTest, RecastBuffKeepsItsPlaceAndRestartsAtTheNewLevel) {
    auto& stoneSkin = dynamic_cast<BuffSkill&>(ScriptableSkill::Get("StoneSkin"));
    skills->AddOrRefreshBuff(Buff(stoneSkin, 1));
    EXPECT_EQ(skills->GetDefenseBonus(), 3);
    Buff other = Buff(stoneSkin, 1);
    // A second entry behind the first makes the order visible: a refresh that removed and appended
    // would put StoneSkin last.
    other.name = "Other";
    other.buffTimeEnd = t0 + 1000;
    skills->buffs.push_back(other);
    StepUntil(4);
    skills->AddOrRefreshBuff(Buff(stoneSkin, 2));
    ASSERT_EQ(skills->buffs.size(), 2u);
    EXPECT_EQ(skills->buffs[0].name, "StoneSkin");
    // The time restarts from the recast at 4 with level 2's 15 seconds, so it ends at 19. The
    // checks at 18.75 and 19.25 lie one frame either side.
    EXPECT_FLOAT_EQ(skills->buffs[0].buffTimeEnd, t0 + 4 + 15);
    EXPECT_EQ(skills->GetBuffIndexByName("Other"), 1);
    // Taken out before the bonuses are summed, because its name belongs to no definition and the
    // lookup would throw.
    skills->buffs.pop_back();
    EXPECT_EQ(skills->GetDefenseBonus(), 5);
    StepUntil(18.75f);
    EXPECT_EQ(skills->buffs.size(), 1u);
    StepUntil(19.25f);
    EXPECT_TRUE(skills->buffs.empty());
    EXPECT_EQ(skills->GetDefenseBonus(), 0);
}

TEST_F(SkillsTest, LearnedPassivesAndBuffsAddTheirBonuses) {
    // The energies here were made before the skills and don't count their bonuses, so
    // the maxima are the bases: 10 health, 10 mana. Fractions round half to even.
    health->baseHealth = {10, 0};
    mana->baseMana = {10, 0};
    // At level 1 the recovery is 2.5, which rounds to 2, and at level 2 it is 3.5, which rounds to
    // 4. Rounding halves up would give 3 for the first. Level 0 means not learned and adds
    // nothing.
    struct Case {
        int level;
        int healthBonus;
        int recovery;
    } cases[] = {{0, 0, 0}, {1, 5, 2}, {2, 10, 4}};  // 0.25 × 10, 0.35 × 10
    for (const Case& c : cases) {
        SkillNamed("Meditate").level = c.level;
        EXPECT_EQ(skills->GetHealthBonus(0), c.healthBonus) << c.level;
        EXPECT_EQ(skills->GetHealthRecoveryBonus(), c.recovery) << c.level;
    }
    // A buff counts whatever its kind: StoneSkin's mana fraction 0.35 gives 4.
    SkillNamed("Meditate").level = 0;
    auto& stoneSkin = dynamic_cast<BuffSkill&>(ScriptableSkill::Get("StoneSkin"));
    skills->AddOrRefreshBuff(Buff(stoneSkin, 1));
    EXPECT_EQ(skills->GetManaRecoveryBonus(), 4);
    EXPECT_EQ(skills->GetDefenseBonus(), 3);
    EXPECT_EQ(skills->GetHealthRecoveryBonus(), 0);
    // A buff whose skill is no longer registered is a data fault that says so.
    skills->buffs[0].name = "Gone";
    EXPECT_THROW(skills->GetDefenseBonus(), KeyNotFoundError);
}

TEST_F(SkillsTest, UpgradesNeedLevelExperienceAndThePredecessor) {
    Skill& meditate = SkillNamed("Meditate");  // level 1 of 3; level 2 needs level 3, 2 exp
    skills->skillExperience = 2;
    level->current = 2;
    EXPECT_FALSE(skills->CanUpgrade(meditate));
    level->current = 3;
    EXPECT_TRUE(skills->CanUpgrade(meditate));
    skills->skillExperience = 1;
    EXPECT_FALSE(skills->CanUpgrade(meditate));

    // StoneSkin needs Meditate at level 2.
    skills->skillExperience = 100;
    level->current = 10;
    EXPECT_FALSE(skills->CanUpgrade(SkillNamed("StoneSkin")));
    // Takes the 2 experience from 100 and also unlocks StoneSkin, whose only unmet need was
    // Meditate's level.
    skills->Upgrade(0);
    EXPECT_EQ(SkillNamed("Meditate").level, 2);
    EXPECT_EQ(skills->skillExperience, 98);
    EXPECT_TRUE(skills->HasLearnedWithLevel("Meditate", 2));
    EXPECT_TRUE(skills->CanUpgrade(SkillNamed("StoneSkin")));

    skills->Upgrade(0);
    EXPECT_EQ(SkillNamed("Meditate").level, 3);
    EXPECT_FALSE(skills->CanUpgrade(SkillNamed("Meditate")));  // at its maximum
    // A dead player can't upgrade: StoneSkin met its conditions a moment ago and now stays at
    // level 1.
    health->_current = 0;
    skills->Upgrade(1);
    EXPECT_EQ(SkillNamed("StoneSkin").level, 1);

    skills->OnLevelUp();
    // Two upgrades at 2 each leave 96, so neither the refused upgrade nor the level-up changed the
    // experience.
    EXPECT_EQ(skills->skillExperience, 96);
    EXPECT_EQ(texts->TakeTexts(), std::vector<std::string>{"Level Up"});
}

TEST_F(SkillsTest, TooltipsFillTheKindsPlaceholdersAndTheUpgradeLines) {
    EXPECT_EQ(SkillNamed("Meditate").ToolTip(),
              "Meditate +5 hp, 25%/s, speed 0.00\n<i>Upgrade:</i>\n<i>  Required Level: 3</i>\n"
              "<i>  Required Skill Exp.: 2</i>\n");
    // An unlearned skill shows the values of its first level but leaves out the upgrade lines.
    SkillNamed("Meditate").level = 0;
    EXPECT_EQ(SkillNamed("Meditate").ToolTip(), "Meditate +5 hp, 25%/s, speed 0.00");
    auto& stoneSkin = dynamic_cast<BuffSkill&>(ScriptableSkill::Get("StoneSkin"));
    // A buff shows the numbers of the level it was cast at, here level 2, and has no upgrade
    // lines.
    EXPECT_EQ(Buff(stoneSkin, 2).ToolTip(), "StoneSkin +5 def for 15s");
}

}  // namespace
