#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "building/BuildingPlacer11.h"
#include "building/tests/BuildingFixture.h"
#include "core/Health.h"
#include "engine/input/InputFeed.h"
#include "engine/math/Ray.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Screen.h"
#include "engine/ui/GUI.h"
#include "persistence/SaveGame.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "player/Storage.h"
#include "world/ItemDrop.h"

using namespace engine;

namespace {

const Vector3 kParked(-999, -999, -999);

// The content's parts in the tool's first slot, a flat buildable terrain, a living
// player with a four-slot bag, and the main camera with the closed tool, 8 m up and
// looking down at the origin.
class BuildToolTest : public BuildingFixture {
protected:
    void SetUp() override {
        BuildingFixture::SetUp();
        SaveGame::storages.clear();
        BuildableTerrain();
        player = GameObject::Create("Player");
        PlayerLook::player = player;
        player->AddComponent<Player>();
        health = player->AddComponent<Health>();
        bag = player->AddComponent<PlayerInventory>();
        bag->slots.resize(4);

        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPositionAndRotation({0, 8, 0}, Quaternion::Euler(90, 0, 0));
        camera = cam->AddComponent<Camera>();
        tool = cam->AddComponent<BuildingPlacer11>();
        tool->SetEnabled(false);
        tool->playerCamera = camera;
        tool->buildingsCategories.resize(1);
        for (const char* part :
             {"WoodenFoundation", "WoodenWall", "WoodenFloor", "WoodenDoorFrame", "WoodenChest"}) {
            tool->buildingsCategories[0].buildings.push_back(
                Resources::Load<GameObject>(std::string("Templates/Building/") + part));
        }
        // Tints with a material, so that they show on the preview.
        tool->canBePlacedMat.material = tool->cantBePlacedMat.material =
            Resources::Load<Material>("Materials/Drop");
        for (const char* name : {"Cycle", "Rotate", "Cancel"}) {
            buttons.push_back(GameObject::Create(name));
            buttons.back()->SetActive(false);
            tool->cycleButtons.push_back(buttons.back());
        }
        Frame();
    }
    void TearDown() override {
        SaveGame::storages.clear();
        PlayerLook::player = nullptr;
        BuildingFixture::TearDown();
    }

    /// Uses the building item in bag slot 0.
    void UseItem() { bag->UseItem(0); }
    /// One tap of the primary button: down and up within the next frame, which lasts
    /// `seconds`.
    static void Tap(float seconds = kFrame) {
        InputFeed::PressMouseButton(0);
        InputFeed::ReleaseMouseButton(0);
        Runtime::Get().Step(seconds);
    }
    static ItemSlot Slot(const std::string& name, int amount) {
        return ItemSlot(Item(name), Vector3::zero, amount);
    }
    int Held(const std::string& name) const {
        int n = 0;
        for (const ItemSlot& s : bag->slots) {
            if (!s.empty() && s.item.name == name) n += s.amount;
        }
        return n;
    }
    static int DropsOf(const std::string& name) {
        int n = 0;
        for (const ItemDrop* d : FindObjectsOfType<ItemDrop>()) {
            if (d->item.name == name) n += d->amount;
        }
        return n;
    }
    bool ButtonsShown() const {
        for (GameObject* b : buttons) {
            if (!b->activeSelf()) return false;
        }
        return true;
    }
    static int Parts(const std::string& name) {
        int n = 0;
        for (const BaseBuilding* b : FindObjectsOfType<BaseBuilding>())
            n += b->gameObject()->name() == name;
        return n;
    }
    /// Opens the tool on a foundation and lets the preview settle on the ground (the
    /// collision condition needs a frame to see what it overlaps).
    BaseBuilding* AimedFoundation() {
        bag->slots[0] = Slot("WoodenFoundation", 2);
        UseItem();
        Frames(2);
        return tool->currentBuilding.get();
    }
    static void Frames(int n) { Runtime::Get().StepFrames(n, kFrame); }

    GameObject* player = nullptr;
    Health* health = nullptr;
    PlayerInventory* bag = nullptr;
    Camera* camera = nullptr;
    BuildingPlacer11* tool = nullptr;
    std::vector<GameObject*> buttons;
};

TEST_F(BuildToolTest, TheLookRayPassesEightyFivePixelsAboveTheScreenCentre) {
    Screen::SetResolution(1081, 2341, false);
    const Ray expected = camera->ScreenPointToRay({540, 1255, 0});
    const Ray ray = tool->ray();
    EXPECT_LT((ray.origin - expected.origin).magnitude(), 1e-4f);
    EXPECT_LT((ray.direction - expected.direction).magnitude(), 1e-5f);
}

// The item opens the tool on a preview that waits out of sight; the first frame whose
// ray meets the ground moves it there, tinted green, and a double tap places it.
TEST_F(BuildToolTest, ABuildingItemPlacesOnePartByDoubleTapAndClosesTheTool) {
    bag->slots[0] = Slot("WoodenFoundation", 2);
    UseItem();
    ASSERT_TRUE(tool->enabled());
    EXPECT_TRUE(ButtonsShown());
    EXPECT_EQ(bag->slots[0].amount, 1);
    BaseBuilding* preview = tool->currentBuilding.get();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->gameObject()->name(), "WoodenFoundation");
    EXPECT_EQ(preview->transform()->position(), kParked);

    Frames(2);
    EXPECT_NEAR(preview->transform()->position().y, 0, 1e-3f);
    EXPECT_NEAR(preview->transform()->position().x, 0, 1e-3f);
    EXPECT_EQ(preview->latestMaterialData.color, Color(0, 1, 0, 1));

    Tap();
    Tap(0.4f);
    EXPECT_FALSE(preview->isBeingPlaced());
    EXPECT_TRUE(preview->hasGroup());
    EXPECT_FALSE(tool->enabled());
    EXPECT_FALSE(tool->currentBuilding);
    EXPECT_EQ(tool->currentSlot(), -1);
    for (GameObject* b : buttons)
        EXPECT_FALSE(b->activeSelf()) << b->name();
    Frame();
    EXPECT_EQ(Parts("WoodenFoundation"), 1);
    EXPECT_EQ(Held("WoodenFoundation"), 1);  // only the unit that was placed is spent
}

TEST_F(BuildToolTest, OnlyTwoTapsWithinTheDelayOutsideTheInterfacePlace) {
    struct Case {
        const char* what;
        float gap;
        bool secondOverInterface;
        bool placed;
    };
    for (const Case& c : {Case{"0.4 s apart", 0.4f, false, true},
                          Case{"exactly the delay apart", 0.5f, false, false},
                          Case{"the second tap on the interface", 0.25f, true, false}}) {
        SCOPED_TRACE(c.what);
        BaseBuilding* preview = AimedFoundation();
        ASSERT_TRUE(preview);
        Tap();
        // Frames that end exactly `gap` after the first tap (0.25 s steps add up
        // without rounding).
        Runtime::Get().Step(c.gap == 0.5f ? 0.25f : c.gap / 2);
        if (c.secondOverInterface) GUIUtility::hotControl = 1;
        Tap(c.gap == 0.5f ? 0.25f : c.gap / 2);
        GUIUtility::hotControl = 0;
        EXPECT_EQ(preview->isPlaced(), c.placed);
        if (tool->enabled()) tool->cancell();
        Frame();
    }
}

TEST_F(BuildToolTest, ADoubleTapOnARedPreviewDoesNotPlaceAndTheNextTapStartsAfresh) {
    // A rock where the foundation would stand (beside the look ray) turns it red.
    GameObject* rock = Spawn(Box("Rock", {1.5f, 0.3f, 1}, {1, 1, 1}));
    BaseBuilding* preview = AimedFoundation();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->latestMaterialData.color, Color(1, 0, 0, 1));
    Tap();
    Tap();
    EXPECT_TRUE(preview->isBeingPlaced());

    // Clear ground again: one tap is only the first of a new pair.
    Object::DestroyImmediate(rock);
    Frames(2);
    EXPECT_EQ(preview->latestMaterialData.color, Color(0, 1, 0, 1));
    Tap();
    EXPECT_TRUE(preview->isBeingPlaced());
    Tap();
    EXPECT_TRUE(preview->isPlaced());
}

// Every way of closing the tool without placing gives the unit the item's use took
// back: into the bag, or beside the player when the bag is full. Only while the world
// itself goes away is nothing laid into it.
enum class Closing { CancelButton, Death, CyclingPastTheEnd, SwitchedOff, LeavingTheWorld };

struct ClosingCase {
    const char* what;
    Closing way;
    bool bagFull;
    int inBag;
    int lying;
};

class BuildToolClosingTest : public BuildToolTest,
                             public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(BuildToolClosingTest, GivesThePartBack) {
    const ClosingCase& c = GetParam();
    BaseBuilding* preview = AimedFoundation();
    ASSERT_TRUE(preview);
    if (c.bagFull) {
        for (ItemSlot& s : bag->slots)
            s = Slot("Wood", 1);
    }
    switch (c.way) {
        case Closing::CancelButton:
            tool->cancell();
            break;
        case Closing::Death:
            health->_current = 0;
            Frame();
            break;
        case Closing::CyclingPastTheEnd:
            tool->ids = {0, 9};  // an item naming a part the slot doesn't have
            tool->cycle(true);
            break;
        case Closing::SwitchedOff:
            tool->SetEnabled(false);
            break;
        case Closing::LeavingTheWorld:
            Object::DestroyImmediate(tool->gameObject());
            tool = nullptr;
            break;
    }
    Frame();
    EXPECT_EQ(Held("WoodenFoundation"), c.inBag);
    EXPECT_EQ(DropsOf("WoodenFoundation"), c.lying);
    EXPECT_EQ(Parts("WoodenFoundation"), 0);  // the preview is gone
    if (tool) {
        EXPECT_FALSE(tool->currentBuilding);
        EXPECT_EQ(tool->currentSlot(), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BuildToolClosingTest,
    ::testing::Values(ClosingCase{"cancel", Closing::CancelButton, false, 2, 0},
                      ClosingCase{"cancel, full bag", Closing::CancelButton, true, 0, 1},
                      ClosingCase{"death", Closing::Death, false, 2, 0},
                      ClosingCase{"death, full bag", Closing::Death, true, 0, 1},
                      ClosingCase{"cycling", Closing::CyclingPastTheEnd, false, 2, 0},
                      ClosingCase{"cycling, full bag", Closing::CyclingPastTheEnd, true, 0, 1},
                      ClosingCase{"switched off", Closing::SwitchedOff, false, 2, 0},
                      ClosingCase{"switched off, full bag", Closing::SwitchedOff, true, 0, 1},
                      ClosingCase{"leaving", Closing::LeavingTheWorld, false, 2, 0},
                      ClosingCase{"leaving, full bag", Closing::LeavingTheWorld, true, 0, 0}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(BuildToolTest, CancellingClosesTheButtonsAndTheTool) {
    AimedFoundation();
    tool->cancell();
    EXPECT_FALSE(tool->enabled());
    for (GameObject* b : buttons)
        EXPECT_FALSE(b->activeSelf()) << b->name();
}

TEST_F(BuildToolTest, CyclingWrapsAroundTheItemsParts) {
    AimedFoundation();
    tool->ids = {0};
    tool->cycle(true);
    EXPECT_EQ(tool->listId, 0);
    tool->cycle(false);
    EXPECT_EQ(tool->listId, 0);

    tool->ids = {0, 1, 2};
    tool->cycle(false);
    EXPECT_EQ(tool->listId, 2);
    ASSERT_TRUE(tool->currentBuilding);
    EXPECT_EQ(tool->currentBuilding->gameObject()->name(), "WoodenFloor");
    tool->cycle(true);
    EXPECT_EQ(tool->listId, 0);
    EXPECT_EQ(tool->currentBuilding->gameObject()->name(), "WoodenFoundation");
    Frame();
    EXPECT_EQ(Parts("WoodenFloor"), 0);  // each step replaces the preview
    EXPECT_EQ(Parts("WoodenFoundation"), 1);
}

TEST_F(BuildToolTest, ChoosingTheSameSlotAgainMakesAFreshPreview) {
    BaseBuilding* first = AimedFoundation();
    ASSERT_TRUE(first);
    ASSERT_NE(first->transform()->position(), kParked);
    tool->SetCurrentSlot(0);
    BaseBuilding* fresh = tool->currentBuilding.get();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, first);
    EXPECT_EQ(fresh->transform()->position(), kParked);
    Frame();
    EXPECT_NE(fresh->transform()->position(), kParked);
    EXPECT_EQ(Parts("WoodenFoundation"), 1);

    tool->cancell();
    tool->SetCurrentId(3);  // no slot chosen: nothing happens
    EXPECT_EQ(tool->currentId(), 0);
    EXPECT_FALSE(tool->currentBuilding);
}

TEST_F(BuildToolTest, TheRotateButtonTurnsByTheAccumulatedYaw) {
    BaseBuilding* preview = AimedFoundation();
    ASSERT_TRUE(preview);
    for (int i = 0; i < 3; ++i)
        tool->HandleRotation();
    Frame();
    EXPECT_NEAR(preview->transform()->eulerAngles().y, 270, 1e-3f);
    tool->HandleRotation();
    EXPECT_EQ(tool->currentRotation.y, 360);

    // The next preview starts unturned; its first press goes to 360 + 90, not 0 + 90.
    tool->cancell();
    tool->HandleRotation();  // nothing to turn: the yaw stays
    bag->slots[0] = Slot("WoodenWall", 1);
    UseItem();
    tool->currentBuilding->rotationAmount = 45;
    tool->HandleRotation();
    EXPECT_EQ(tool->currentRotation.y, 405);
    EXPECT_NEAR(tool->currentBuilding->transform()->eulerAngles().y, 45, 1e-3f);
}

TEST_F(BuildToolTest, DestroyModeBringsDownTheBuildingUnderTheRay) {
    BaseBuilding* foundation = AimedFoundation();
    ASSERT_TRUE(foundation);
    Tap();
    Tap();
    ASSERT_TRUE(foundation->isPlaced());

    // Too far: 8 m up, the foundation is beyond the 5 m ray.
    bag->slots[0] = Slot("DemolitionHammer", 1);
    UseItem();
    EXPECT_TRUE(tool->enabled());
    Frame();
    EXPECT_TRUE(tool->enabled());
    EXPECT_FALSE(tool->isDestroyButtonPressed);
    EXPECT_FALSE(ButtonsShown());
    EXPECT_TRUE(foundation);

    // Close by: the next frame brings it down and closes the tool; its item is left.
    camera->transform()->SetPosition({0, 3, 0});
    Frame();
    EXPECT_EQ(tool->currentlyInspectedBuilding(), foundation);
    UseItem();
    Frame();
    EXPECT_FALSE(tool->enabled());
    Frame();
    EXPECT_EQ(Parts("WoodenFoundation"), 0);
    EXPECT_EQ(DropsOf("WoodenFoundation"), 1);
    EXPECT_EQ(bag->slots[0].amount, 1);  // the hammer is kept
}

// A container is shut while it is a preview and opens once placed, whether the tool
// placed it or the save's load did (which places parts itself).
TEST_F(BuildToolTest, APlacedChestOpensItsStorageAndRegisters) {
    bag->slots[0] = Slot("WoodenChest", 1);
    UseItem();
    ASSERT_TRUE(tool->currentBuilding);
    auto* storage = tool->currentBuilding->GetComponentInChildren<Storage>(true);
    ASSERT_TRUE(storage);
    EXPECT_FALSE(storage->enabled());
    Frames(2);
    EXPECT_TRUE(SaveGame::storages.empty());
    tool->PlaceBuilding();
    EXPECT_TRUE(storage->enabled());
    Frame();
    EXPECT_TRUE(storage->IsRegistered());

    // Rebuilt without the tool, as the load does: made, put in place, placed.
    auto* loaded =
        SpawnContent("Templates/Building/WoodenChest", {5, 0, 5})->GetComponent<BaseBuilding>();
    auto* loadedStorage = loaded->GetComponentInChildren<Storage>(true);
    EXPECT_FALSE(loadedStorage->enabled());
    loaded->PlaceBuilding();
    Frame();
    EXPECT_TRUE(loadedStorage->IsRegistered());
    EXPECT_EQ(SaveGame::storages.size(), 2u);
}

}  // namespace
