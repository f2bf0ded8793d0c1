/*
 * Tests how holding a mouse button narrows the cameras' field of view while a bow is in the left
 * hand. The fixture builds a small scene whose Zoom and equipment the tests share, HoldBow fills
 * or empties the hand, and each test then feeds presses through InputFeed, steps time with Seconds
 * and reads fieldOfView.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/tests/FrameStepping.h"
#include "engine/data/Resources.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/PlayerEquipment.h"
#include "player/Zoom.h"

using namespace engine;

namespace {

using stepping::Frame;
using stepping::Seconds;

// The main camera with a second camera below it, and the player's equipment with a
// bow (zoom 20, wait 2 s) that the test puts in the left hand or takes away.
class ZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/player/tests/PoseResources");
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        main = cam->AddComponent<Camera>();
        main->fieldOfView = 60;
        GameObject* overlay = GameObject::Create("Overlay");
        overlay->transform()->SetParent(cam->transform(), false);
        second = overlay->AddComponent<Camera>();
        second->fieldOfView = 60;

        GameObject* player = GameObject::Create("Player");
        player->SetTag("Player");
        equipment = player->AddComponent<PlayerEquipment>();
        // The slots must exist before HoldBow writes to one by its index.
        equipment->slots.resize(equipment->slotInfo.size());
        zoom = cam->AddComponent<Zoom>();
        zoom->leftHandequipment = zoom->rightHandequipment = zoom->bowEquipment = equipment;
        // One frame lets Zoom set itself up, since the first test reads its cameras and
        // originalFieldOfView straight away.
        Frame();
    }
    void HoldBow(bool held) {
        const int left = equipment->GetEquipmentTypeIndex("LeftHand");
        ASSERT_GE(left, 0);
        // Amount 0 keeps the item's name but makes the slot empty.
        equipment->slots[static_cast<size_t>(left)] = ItemSlot(Item("Bow"), {}, held ? 1 : 0);
    }

    Camera* main = nullptr;
    Camera* second = nullptr;
    PlayerEquipment* equipment = nullptr;
    Zoom* zoom = nullptr;
};

TEST_F(ZoomTest, AHeldTouchZoomsOnlyPastTheBowsWaitAndComesBackOnRelease) {
    EXPECT_EQ(zoom->cameras.size(), 2u);
    EXPECT_FLOAT_EQ(zoom->originalFieldOfView, 60);
    HoldBow(true);
    Frame();

    InputFeed::PressMouseButton(0);
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(main->fieldOfView, 60) << "still waiting";
    // Now 3 s in total, 1 s past the bow's wait of 2 s. The view may narrow to 60 - 20 = 40 at
    // most, with a little room for rounding.
    Seconds(1.5f);
    EXPECT_LT(main->fieldOfView, 59);
    EXPECT_GE(main->fieldOfView, 40 - 1e-3f);
    EXPECT_FLOAT_EQ(second->fieldOfView, main->fieldOfView) << "every camera follows";

    InputFeed::ReleaseMouseButton(0);
    Seconds(1);
    EXPECT_FLOAT_EQ(main->fieldOfView, 60);
    EXPECT_FLOAT_EQ(second->fieldOfView, 60);
}

TEST_F(ZoomTest, WithoutABowAHeldPressNeverZooms) {
    HoldBow(false);
    InputFeed::PressMouseButton(1);
    // Twice the bow's wait, so a zoom that ignored the empty hand would show.
    Seconds(4);
    EXPECT_FLOAT_EQ(main->fieldOfView, 60);
    InputFeed::PressMouseButton(0);
    Seconds(4);
    EXPECT_FLOAT_EQ(main->fieldOfView, 60);
}

}  // namespace
