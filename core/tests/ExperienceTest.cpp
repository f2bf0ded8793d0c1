/*
 * These tests check how experience points turn into levels, what death costs, what a kill pays,
 * and how attributes use the level. The fixture joins an Experience to a Level on one player and
 * counts level-up events. A level needs ten times its number in points, and SetCurrent spends
 * points level by level until the rest fits or the top level is reached. Tests that only need a
 * starting amount write the field directly, which raises no level.
 */
#include <gtest/gtest.h>

#include "core/Experience.h"
#include "core/Level.h"
#include "core/PlayerAttribute.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

class ExperienceTest : public ::testing::Test {
protected:
    void SetUp() override {
        player = GameObject::Create("player");
        level = player->AddComponent<Level>();
        exp = player->AddComponent<Experience>();
        exp->level = level;
        exp->onLevelUp.Add([this] { ++levelUps; });
    }

    GameObject* player = nullptr;
    Level* level = nullptr;
    Experience* exp = nullptr;
    int levelUps = 0;
};

TEST_F(ExperienceTest, LargeGainRaisesSeveralLevels) {
    level->max = 5;
    // Level 1 takes 10 and level 2 takes 20 of the 35 points, leaving 5 at level 3, with one event
    // for each level gained.
    exp->SetCurrent(35);
    EXPECT_EQ(level->current, 3);
    EXPECT_EQ(exp->current(), 5);
    EXPECT_EQ(exp->max(), 30);
    EXPECT_EQ(levelUps, 2);
}

TEST_F(ExperienceTest, TopLevelCapsPointsAtMax) {
    level->max = 5;
    level->current = 5;
    exp->_current = 40;
    exp->SetCurrent(140);
    EXPECT_EQ(level->current, 5);
    // At the top level there is nothing to spend points on, so 140 is cut to the maximum of 5 × 10
    // = 50.
    EXPECT_EQ(exp->current(), 50);
    EXPECT_EQ(levelUps, 0);
}

TEST_F(ExperienceTest, LossesNeverGoBelowZeroOrLowerTheLevel) {
    level->max = 5;
    level->current = 2;
    exp->_current = 3;
    exp->SetCurrent(-10);
    EXPECT_EQ(exp->current(), 0);
    EXPECT_EQ(level->current, 2);
}

TEST_F(ExperienceTest, DeathLossRoundsHalfToEven) {
    level->max = 10;
    struct Case {
        int level;
        int64_t before;
        int64_t after;
    };
    // max 20 → loss 1.0; max 30 → 1.5 → 2; max 50 → 2.5 → 2
    for (const Case c : {Case{2, 3, 2}, Case{3, 10, 8}, Case{5, 10, 8}}) {
        level->current = c.level;
        exp->_current = c.before;
        // The loss is 5 % of the level's maximum, not of the points held.
        exp->OnDeath();
        EXPECT_EQ(exp->current(), c.after) << "level " << c.level;
    }
}

TEST_F(ExperienceTest, BalancedRewards) {
    struct Case {
        int attacker, victim;
        int64_t reward, expected;
    };
    const Case cases[] = {
        {5, 8, 15, 20},    // 1.3 × 15 = 19.5 → 20
        {8, 5, 15, 10},    // 0.7 × 15 = 10.5 → 10
        {20, 10, 15, 0},   // ten or more below pays nothing
        {10, 40, 15, 30},  // at most double
        {3, 3, 7, 7},
    };
    for (const auto& c : cases) {
        // Each level of difference shifts the reward by a tenth, and the shift stops at ten levels
        // either way. Halves go to the even neighbour, which is why 19.5 rises to 20 but 10.5
        // falls to 10.
        EXPECT_EQ(Experience::BalanceReward(c.reward, c.attacker, c.victim), c.expected)
            << c.attacker << " vs " << c.victim;
    }
}

TEST_F(ExperienceTest, KillPaysTheVictimsBalancedReward) {
    level->max = 10;
    auto* wolf = GameObject::Create("wolf");
    wolf->AddComponent<ExperienceReward>()->amount = 15;
    wolf->AddComponent<Level>()->current = 4;  // three above the player
    // Three levels above gives 1.3 × 15 = 19.5, rounded to 20; 10 of these pay for level 2 and 10
    // remain.
    exp->OnKilledEnemy(wolf);
    EXPECT_EQ(level->current, 2);  // 20 points: level 1 needs 10
    EXPECT_EQ(exp->current(), 10);
    exp->OnKilledEnemy(GameObject::Create("rock"));  // no reward: nothing
    EXPECT_EQ(exp->current(), 10);
}

TEST_F(ExperienceTest, AttributeBonusesRoundTheSinglePrecisionProduct) {
    auto* str = player->AddComponent<Strength>();
    str->level = level;
    struct Case {
        int points, base, expected;
    };
    // A point is worth 1 % of the base: 5 points on 10 give 0.5, which rounds to 0, and 1 point on
    // 150 gives 1.5, which rounds to 2.
    for (const Case c : {Case{5, 100, 5}, Case{5, 10, 0}, Case{1, 150, 2}}) {
        str->value = c.points;
        EXPECT_EQ(str->GetHealthBonus(c.base), c.expected) << c.points << " on " << c.base;
    }
}

TEST_F(ExperienceTest, PointsSpendableCountsEveryAttribute) {
    level->current = 4;
    auto* s = player->AddComponent<Strength>();
    auto* i = player->AddComponent<Intelligence>();
    auto* d = player->AddComponent<Dexterity>();
    for (PlayerAttribute* a : std::initializer_list<PlayerAttribute*>{s, i, d})
        a->level = level;
    s->value = 2;
    i->value = 1;
    // Level 4 grants 4 points and 2 + 1 are spent across the attributes, so asking any of them
    // gives 1.
    EXPECT_EQ(d->PointsSpendable(), 1);
    s->value = 5;
    // Overspending is reported as a negative number rather than cut to 0: 4 - (5 + 1) = -2.
    EXPECT_EQ(s->PointsSpendable(), -2);
}

}  // namespace
