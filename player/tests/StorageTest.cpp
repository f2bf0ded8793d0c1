/*
 * Exercises chests from registration to destruction: double taps open the window on a chest, drags
 * and sorting rearrange its slots, and destroying it turns the content into item drops. A chest
 * takes its key from its position and gets its slots in the first frame it runs, so the tests step
 * a frame before filling them. The open window decides which chest the drags and sortStorage
 * reach, which is why those tests first open one by taps. Slots are compared as text, item name
 * and amount, with a dash for an empty one.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/Health.h"
#include "engine/base/LogCapture.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "persistence/SaveGame.h"
#include "player/Player.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "player/PlayerStorageUsage.h"
#include "player/Storage.h"
#include "player/tests/ContainerFixture.h"
#include "ui/UIStorage.h"
#include "world/ItemDrop.h"

using namespace engine;

namespace {

// The container fixture's player with two equipment slots and the storage usage, and
// chests made on demand.
class StorageTest : public ContainerFixture {
protected:
    StorageTest() : ContainerFixture("player/tests/BagResources") {}
    // The usage works on the health, bag and equipment it is given here, so equipment is added
    // first, and the fixture must already have made the player, its health and its bag.
    void AddUsages() override {
        equipment = player->AddComponent<PlayerEquipment>();
        equipment->slots.resize(2);
        usage = player->AddComponent<PlayerStorageUsage>();
        usage->health = health;
        usage->inventory = bag;
        usage->equipment = equipment;
    }

    // size must be set before Frame(), since the chest creates its slots during that first frame;
    // a test asking for 4 then gets indices 0 to 3.
    Storage* MakeChest(const Vector3& at, int size = 50) {
        GameObject* go = GameObject::Create("Chest");
        go->transform()->SetPosition(at);
        auto* chest = go->AddComponent<Storage>();
        chest->size = size;
        Frame();
        return chest;
    }
    PlayerEquipment* equipment = nullptr;
    PlayerStorageUsage* usage = nullptr;
};

TEST_F(StorageTest, AChestRegistersUnderItsPositionWithExactlyItsSlots) {
    Storage* chest = MakeChest({1.5f, 0, -2});
    // x, y and z are joined without a separator: 1.5, 0 and -2 give "1.5" + "0" + "-2".
    EXPECT_EQ(chest->ourName, "1.50-2");
    EXPECT_EQ(chest->slots.size(), 50u);
    EXPECT_TRUE(chest->IsRegistered());

    // A second chest on the same spot is refused and never takes over the key; its
    // destruction leaves the first one registered.
    LogCapture log;
    Storage* twin = MakeChest({1.5f, 0, -2});
    EXPECT_TRUE(log.Contains("A Storage with name 1.50-2 already exists."));
    EXPECT_FALSE(twin->IsRegistered());
    Object::DestroyImmediate(twin->gameObject());
    EXPECT_TRUE(chest->IsRegistered());
}

TEST_F(StorageTest, ADoubleTapWithinThreeUnitsOpensTheChest) {
    struct Case {
        const char* why;
        Vector3 at;
        float gap;
        bool opens;
    };
    const Case cases[] = {
        {"near, quick", {2.9f, 0, 0}, 0.2f, true},
        {"three units away", {3, 0, 0}, 0.2f, false},
        {"taps too slow", {1, 0, 0}, 0.7f, false},
    };
    for (const Case& c : cases) {
        // The window outlives each case, so its state is cleared; otherwise the chest opened in
        // the first case would make the later ones fail.
        window->open = false;
        window->storage = nullptr;
        Storage* chest = MakeChest(c.at);
        OpenByTaps(chest, c.gap);
        EXPECT_EQ(window->open, c.opens) << c.why;
        EXPECT_EQ(window->storage.get() == chest, c.opens) << c.why;
        EXPECT_EQ(window->panel->activeSelf(), c.opens) << c.why;
        window->panel->SetActive(false);
        Object::DestroyImmediate(chest->gameObject());
    }
}

TEST_F(StorageTest, TheWindowClosesWhenThePlayerWalksAway) {
    Storage* chest = MakeChest({1, 0, 0});
    OpenByTaps(chest, 0.1f);
    ASSERT_TRUE(window->open);
    // From x = 5 the chest at x = 1 is four units off, beyond the three that opening allows; the
    // frame lets the window notice.
    player->transform()->SetPosition({5, 0, 0});
    Frame();
    EXPECT_FALSE(window->open);
    EXPECT_FALSE(window->panel->activeSelf());
}

// Each drag starts from the slots the previous one left, so the steps can't be reordered. The
// numbers after the two slot kinds are the source index and the target index.
TEST_F(StorageTest, ChestDragsSwapSplitAndMerge) {
    Storage* chest = MakeChest({1, 0, 0}, 4);
    OpenByTaps(chest, 0.1f);
    ASSERT_TRUE(window->open);
    chest->slots[0] = Slot("Stone", 4);
    chest->slots[1] = Slot("Wood", 2);
    bag->slots[0] = Slot("Stone", 5);
    bag->slots[1] = Slot("Bread", 1);
    equipment->slots[0] = Slot("Wood", 1);

    usage->splitIT = true;
    Drag("StorageSlot", "StorageSlot", 0, 2);
    EXPECT_EQ(Text(chest->slots[0]) + " " + Text(chest->slots[2]), "Stonex2 Stonex2");
    EXPECT_FALSE(usage->splitIT);

    usage->splitIT = true;
    Drag("StorageSlot", "StorageSlot", 0, 1);
    EXPECT_EQ(Text(chest->slots[0]) + " " + Text(chest->slots[1]), "Stonex2 Woodx2")
        << "a split onto a filled slot does nothing";
    EXPECT_FALSE(usage->splitIT) << "but clears the toggle";

    Drag("StorageSlot", "StorageSlot", 2, 0);
    EXPECT_EQ(Text(chest->slots[0]) + " " + Text(chest->slots[2]), "Stonex4 -") << "merge";

    Drag("InventorySlot", "StorageSlot", 1, 0);
    EXPECT_EQ(Text(bag->slots[1]) + " " + Text(chest->slots[0]), "Stonex4 Breadx1")
        << "bag onto another item exchanges";
    Drag("StorageSlot", "InventorySlot", 1, 3);
    EXPECT_EQ(Text(chest->slots[1]) + " " + Text(bag->slots[3]), "- Woodx2");

    Drag("EquipmentSlot", "StorageSlot", 0, 0);
    EXPECT_EQ(Text(equipment->slots[0]) + " " + Text(chest->slots[0]), "Woodx1 Breadx1")
        << "equipment onto another item changes nothing";
    chest->slots[3] = Slot("Wood", 3);
    Drag("EquipmentSlot", "StorageSlot", 0, 3);
    EXPECT_EQ(Text(equipment->slots[0]) + " " + Text(chest->slots[3]), "- Woodx4");

    // Dead players move nothing.
    health->SetCurrent(0);
    // Slot 1 has been empty since the drag into the bag, so a living player would have moved the
    // Bread.
    Drag("StorageSlot", "StorageSlot", 0, 1);
    EXPECT_EQ(Text(chest->slots[0]), "Breadx1");
}

TEST_F(StorageTest, DragsReachNoChestWhileNoChestWindowIsOpen) {
    Storage* chest = MakeChest({1, 0, 0}, 4);
    chest->slots[0] = Slot("Stone", 3);
    window->storage = chest;  // last opened, but the window is closed
    window->open = false;
    Drag("StorageSlot", "StorageSlot", 0, 1);
    Drag("InventorySlot", "StorageSlot", 0, 0);
    EXPECT_EQ(Text(chest->slots[0]) + " " + Text(chest->slots[1]), "Stonex3 -");
}

TEST_F(StorageTest, SortingTheOpenChestLosesNothing) {
    Storage* chest = MakeChest({1, 0, 0}, 4);
    OpenByTaps(chest, 0.1f);
    chest->slots[0] = Slot("Wood", 2);
    chest->slots[1] = Slot("Stone", 1);
    chest->slots[3] = Slot("Wood", 3);
    usage->sortStorage();
    // Wood from slots 0 and 3 merges to 2 + 3 = 5, and the empty slots end up last.
    EXPECT_EQ(Text(chest->slots[0]) + " " + Text(chest->slots[1]) + " " + Text(chest->slots[2]) +
                  " " + Text(chest->slots[3]),
              "Stonex1 Woodx5 - -");
    // Stacks that can't fit back: the chest stays exactly as it was.
    chest->slots = {Slot("Stone", 1), Slot("Wood", 200), Slot("Stone", 2), Slot("Bread", 1)};
    // A copy, since sorting works on the slots themselves. Even with Stone merged to 3, Stone and
    // Bread need a slot each, which leaves two for 200 Wood.
    const auto before = chest->slots;
    usage->sortStorage();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(Text(chest->slots[i]), Text(before[i]));
}

TEST_F(StorageTest, ADestroyedChestLaysItsContentOutButQuittingKeepsIt) {
    Storage* chest = MakeChest({2, 0, 0}, 6);
    chest->slots[0] = Slot("Wood", 3);
    chest->slots[2] = Slot("Wood", 1);
    chest->slots[5] = Slot("Wood", 2);
    const std::string key = chest->ourName;
    Object::DestroyImmediate(chest->gameObject());
    // One drop per filled slot: the three Wood stacks aren't merged.
    EXPECT_EQ(Runtime::Get().FindObjectsOfType<ItemDrop>().size(), 3u);
    EXPECT_EQ(SaveGame::storages.count(key), 0u);

    Storage* kept = MakeChest({4, 0, 0}, 2);
    kept->slots[0] = Slot("Wood", 1);
    // Quitting has to come before the destruction, or the Wood would be laid out too; the count
    // stays at the first chest's three drops.
    Runtime::Get().Quit();
    Object::DestroyImmediate(kept->gameObject());
    EXPECT_EQ(Runtime::Get().FindObjectsOfType<ItemDrop>().size(), 3u) << "quitting drops nothing";
}

TEST_F(StorageTest, AChestSwitchedOffAtStartRegistersWhenFirstOpened) {
    GameObject* go = GameObject::Create("Placed Chest");
    go->transform()->SetPosition({1, 0, 1});
    // The switch comes first, as on the building templates, so it runs first.
    go->AddComponent<enableStorage>();
    auto* chest = go->AddComponent<Storage>();
    Frame();
    EXPECT_FALSE(chest->IsRegistered());
    EXPECT_FALSE(chest->enabled());
    OpenByTaps(chest, 0.1f);
    EXPECT_TRUE(chest->IsRegistered());
    EXPECT_EQ(chest->slots.size(), 50u);
}

}  // namespace
