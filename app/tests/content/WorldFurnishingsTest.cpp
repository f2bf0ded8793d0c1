// The world scene's door, bed, plant and the furnace's fire work where they stand.

#include <gtest/gtest.h>

#include <string>

#include "app/tests/content/WorldSceneFixture.h"
#include "core/Health.h"
#include "engine/render/Light.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/FlickerEffectLight.h"
#include "player/HealthZoneEffect.h"
#include "player/PlayerLook.h"
#include "world/Plant.h"
#include "world/chairSit.h"
#include "world/openDoor.h"

namespace engine {
namespace {

// At this step 60 frames are one second of game time, so the 240 frames for the door are 4 seconds
// and the 90 in the fire 1.5.
constexpr float kFrame = 1.0f / 60;

class WorldFurnishingsTest : public WorldSceneFixture {
protected:
    void SetUp() override {
        // The base loads the scene and steps it once; only then is there a player to find.
        WorldSceneFixture::SetUp();
        player = GameObject::FindWithTag("Player");
        ASSERT_TRUE(player);
    }
    GameObject* player = nullptr;
};

TEST_F(WorldFurnishingsTest, TheDoorOpensAndTheBedLaysThePlayerDown) {
    auto* door = The<openDoor>("Cottage Door");
    ASSERT_TRUE(door);
    ASSERT_TRUE(door->doorC);
    // Set by hand, as no pointer input is played here; Tap is then called directly.
    door->isOver = true;
    door->Tap();
    EXPECT_TRUE(door->open) << "the player starts within reach";
    Runtime::Get().StepFrames(240, kFrame);
    EXPECT_GT(door->transform()->localEulerAngles().y, 80);

    auto* bed = The<chairSit>("Bed");
    ASSERT_TRUE(bed);
    EXPECT_TRUE(bed->isBed);
    // Puts the player one unit beside the bed first, so the tap doesn't depend on where the door
    // part left them.
    player->transform()->SetPosition(bed->transform()->position() + Vector3(1, 0, 0));
    bed->isOver = true;
    bed->Tap();
    EXPECT_TRUE(bed->opC);
    // No frame is stepped after Tap, so Tap itself must have moved the player. The tolerance only
    // absorbs float rounding.
    EXPECT_LT(Vector3::Distance(player->transform()->position(),
                                bed->transform()->position() + Vector3(0, 0.7f, 0.45f)),
              1e-4f);
}

TEST_F(WorldFurnishingsTest, ThePlantGrowsAndTheFurnaceFireFlickersAndBurns) {
    auto* plant = The<Plant>("Herb Plant");
    ASSERT_TRUE(plant);
    EXPECT_EQ(plant->StageId, 0);
    EXPECT_TRUE(plant->Plants);
    // Taken before the second of growth, as the test compares heights and not a fixed size.
    const float start = plant->transform()->localScale().y;
    Runtime::Get().StepFrames(60, kFrame);
    EXPECT_GT(plant->transform()->localScale().y, start);

    auto* fire = The<HealthZoneEffect>("Furnace Fire");
    ASSERT_TRUE(fire);
    ASSERT_TRUE(fire->combat);
    auto* light = The<Light>("Furnace Fire");
    ASSERT_TRUE(light && The<FlickerEffectLight>("Furnace Fire"));
    int switches = 0;
    bool was = light->enabled();
    auto* health = player->GetComponent<Health>();
    ASSERT_TRUE(health);
    const int before = health->current();
    player->transform()->SetPosition(fire->transform()->position());
    for (int i = 0; i < 90; ++i) {
        // Put back before every step, so that movement during the last one can't carry the player
        // out of the fire.
        player->transform()->SetPosition(fire->transform()->position());
        Runtime::Get().Step(kFrame);
        // Adds 1 for each frame that ends with the light in another state than the frame before:
        // on, off, on counts 2.
        switches += light->enabled() != was;
        was = light->enabled();
    }
    // Two changes mean the light left its first state and came back to it, which a light that goes
    // out once would not do.
    EXPECT_GE(switches, 2);
    EXPECT_LT(health->current(), before) << "a second in the fire burns";
}

}  // namespace
}  // namespace engine
