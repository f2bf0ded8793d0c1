/*
 * Checks that a category's cooldown is kept as an end time and read back as the seconds left,
 * never below zero.
 */
#include <gtest/gtest.h>

#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "player/Player.h"

using namespace engine;

TEST(PlayerCooldownTest, EndTimesPerCategory) {
    Runtime::Get().Reset();
    auto* player = GameObject::Create("p")->AddComponent<Player>();
    EXPECT_EQ(Player::player.get(), player->gameObject());
    EXPECT_EQ(player->GetItemCooldown("potion"), 0);  // never used

    Time::time = 10;
    player->SetItemCooldown("potion", 2);
    struct Case {
        float at;
        float left;
    };
    // Used at 10 for 2 seconds, the end is 12: at 10.5 there are 1.5 left, and at 30 the result is
    // 0, not -18. The clock stays at 30 afterwards.
    for (const Case c : {Case{10.5f, 1.5f}, Case{12, 0}, Case{30, 0}}) {
        Time::time = c.at;
        EXPECT_FLOAT_EQ(player->GetItemCooldown("potion"), c.left) << c.at;
    }
    player->SetItemCooldown("potion", 0);
    EXPECT_EQ(player->GetItemCooldown("potion"), 0);
    player->SetItemCooldown("potion", 5);
    player->SetItemCooldown("potion", 1);  // the later use replaces the end time
    EXPECT_FLOAT_EQ(player->GetItemCooldown("potion"), 1);
    Runtime::Get().Reset();
}
