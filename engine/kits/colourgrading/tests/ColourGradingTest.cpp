/*
 * Puts three gradings on one camera and checks that the list follows their enabled state while
 * keeping component order.
 */
#include <gtest/gtest.h>

#include "engine/kits/colourgrading/ColourGrading.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"

using namespace engine;

TEST(ColourGradingTest, TheCameraRecordsItsEnabledGradingsInOrder) {
    GameObject* go = GameObject::Create("Camera");
    auto* camera = go->AddComponent<Camera>();
    auto* alive = go->AddComponent<ColourGrading>();
    auto* dead = go->AddComponent<ColourGrading>();
    auto* water = go->AddComponent<ColourGrading>();
    alive->lookupTable = "Luts/Alive";
    dead->SetEnabled(false);

    auto active = ColourGrading::Active(*camera);
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0], alive);
    EXPECT_EQ(active[1], water);

    // Switching all three the other way must leave just the middle one, which shows that the list
    // is built from the current state and not from the first call.
    dead->SetEnabled(true);
    alive->SetEnabled(false);
    water->SetEnabled(false);
    active = ColourGrading::Active(*camera);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0], dead);
}
