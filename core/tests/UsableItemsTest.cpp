#include <gtest/gtest.h>

#include <memory>

#include "building/BaseBuilding.h"
#include "building/BuildingPlacer11.h"
#include "core/BuildingItem.h"
#include "core/EquipmentItem.h"
#include "core/Health.h"
#include "core/Hunger.h"
#include "core/Mana.h"
#include "core/PotionItem.h"
#include "core/tests/FloatingTextCapture.h"
#include "core/tests/SlotTexts.h"
#include "engine/data/Resources.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "player/Player.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"

using namespace engine;

namespace {

constexpr float kFrame = 0.02f;

// A player with a four-slot bag and three equipment slots: the left hand, the weapon
// hand and the ammunition, so the conflict rules play between two hands.
class UsableItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/core/tests/UsableResources");
        texts = std::make_unique<FloatingTextCapture>();
        MakePlayer();
        Runtime::Get().Step(kFrame);
    }

    void MakePlayer() {
        GameObject* go = GameObject::Create("Player");
        go->AddComponent<PlayerLook>();
        player = go->AddComponent<Player>();
        bag = go->AddComponent<PlayerInventory>();
        bag->slots.resize(4);
        eq = go->AddComponent<PlayerEquipment>();
        eq->slotInfo.resize(3);
        eq->slotInfo[0].requiredCategory = "LeftHand";
        eq->slotInfo[1].requiredCategory = "Weapon";
        eq->slotInfo[2].requiredCategory = "Ammo";
        eq->slots.resize(3);
        health = go->AddComponent<Health>();
        mana = go->AddComponent<Mana>();
        hunger = go->AddComponent<Hunger>();
    }

    static ItemSlot Slot(const std::string& name, int amount) {
        return ItemSlot(Item(name), {}, amount);
    }
    template <class T = UsableItem>
    static T& Def(const std::string& name) {
        auto* d = dynamic_cast<T*>(&ScriptableItem::Get(name));
        EXPECT_NE(d, nullptr) << name;
        return *d;
    }
    void UseFromBag(int index) {
        auto& item = Def(bag->slots[static_cast<size_t>(index)].item.name);
        if (item.CanUse(*bag, index) == Usability::Usable) item.Use(*bag, index);
    }

    std::unique_ptr<FloatingTextCapture> texts;
    Player* player = nullptr;
    PlayerInventory* bag = nullptr;
    PlayerEquipment* eq = nullptr;
    Health* health = nullptr;
    Mana* mana = nullptr;
    Hunger* hunger = nullptr;
};

TEST_F(UsableItemsTest, ConflictRulesPushBackTheHeldItemsTheyName) {
    struct Case {
        const char* held0;
        const char* held1;
        const char* used;
        std::vector<std::string> equipment;
        std::vector<std::string> bag;
    };
    const Case cases[] = {
        // rule 1: a sword sends the bow back; the sword's bag slot takes the empty hand
        {"HuntingBow", nullptr, "Sword", {"-", "Swordx1", "-"}, {"-", "HuntingBowx1", "-", "-"}},
        // rule 2 by "bow" inside the name: the held sword goes back
        {nullptr, "Sword", "Crossbow", {"Crossbowx1", "-", "-"}, {"-", "Swordx1", "-", "-"}},
        // rule 2 also lists spears
        {nullptr,
         "IronSpear",
         "HuntingBow",
         {"HuntingBowx1", "-", "-"},
         {"-", "IronSpearx1", "-", "-"}},
        // rule 3: a spear sends the shield back
        {"WoodenShield",
         nullptr,
         "IronSpear",
         {"-", "IronSpearx1", "-"},
         {"-", "WoodenShieldx1", "-", "-"}},
        // rule 4: a shield sends the spear back
        {nullptr,
         "IronSpear",
         "WoodenShield",
         {"WoodenShieldx1", "-", "-"},
         {"-", "IronSpearx1", "-", "-"}},
        // a sword and a shield go together
        {"WoodenShield",
         nullptr,
         "Sword",
         {"WoodenShieldx1", "Swordx1", "-"},
         {"-", "-", "-", "-"}},
        // no conflict, same slot: the axe swaps into the bag slot the sword left
        {nullptr, "IronAxe", "Sword", {"-", "Swordx1", "-"}, {"IronAxex1", "-", "-", "-"}},
        // a torch names no rule of its own but rule 4: nothing held conflicts
        {nullptr, "Sword", "Torch", {"Torchx1", "Swordx1", "-"}, {"-", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        eq->slots = {c.held0 ? Slot(c.held0, 1) : ItemSlot(),
                     c.held1 ? Slot(c.held1, 1) : ItemSlot(), ItemSlot()};
        bag->slots = {Slot(c.used, 1), ItemSlot(), ItemSlot(), ItemSlot()};
        UseFromBag(0);
        EXPECT_EQ(SlotTexts(eq->slots), c.equipment) << c.used;
        EXPECT_EQ(SlotTexts(bag->slots), c.bag) << c.used;
    }
}

TEST_F(UsableItemsTest, PushedBackItemsTopUpStacksFirstAndKeepTheirPlace) {
    eq->slots[0] = ItemSlot(Item("HuntingBow"), Vector3(1, 2, 3), 1);
    bag->slots = {Slot("Sword", 1), Slot("Wood", 3), ItemSlot(), ItemSlot()};
    UseFromBag(0);
    EXPECT_EQ(SlotTexts(bag->slots),
              (std::vector<std::string>{"-", "Woodx3", "HuntingBowx1", "-"}));
    EXPECT_EQ(bag->slots[2].location, Vector3(1, 2, 3));
    EXPECT_EQ(eq->slots[0].item.name, "HuntingBow");  // an emptied slot keeps its name
    EXPECT_EQ(eq->slots[0].location, Vector3(1, 2, 3));
}

TEST_F(UsableItemsTest, AFullBagRefusesTheWholeEquipAndSaysSo) {
    // Two held items conflict with the spear; only one would fit.
    eq->slots = {Slot("WoodenShield", 1), ItemSlot(), ItemSlot()};
    eq->slots.push_back(Slot("Torch", 1));
    eq->slotInfo.push_back({});
    eq->slotInfo[3].requiredCategory = "Belt";
    bag->slots = {Slot("IronSpear", 1), ItemSlot(), Slot("Wood", 10), Slot("Wood", 10)};
    texts->Take();
    UseFromBag(0);
    EXPECT_EQ(SlotTexts(eq->slots),
              (std::vector<std::string>{"WoodenShieldx1", "-", "-", "Torchx1"}));
    EXPECT_EQ(SlotTexts(bag->slots),
              (std::vector<std::string>{"IronSpearx1", "-", "Woodx10", "Woodx10"}));
    const auto shown = texts->Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Inventory is full");
    EXPECT_EQ(shown[0].color, Color::red);
}

TEST_F(UsableItemsTest, AmmunitionTopsUpTheWornStackWithoutSwapping) {
    eq->slots[2] = Slot("Arrows", 30);
    bag->slots[1] = Slot("Arrows", 40);
    UseFromBag(1);
    EXPECT_EQ(eq->slots[2].amount, 50);
    EXPECT_EQ(bag->slots[1].amount, 20);
    EXPECT_EQ(bag->slots[1].item.name, "Arrows");
}

TEST_F(UsableItemsTest, EquippingShowsTheWornModel) {
    auto* hand = GameObject::Create("hand");
    eq->slotInfo[1].location = hand->transform();
    auto* model = GameObject::Create("SwordModel");
    Def<EquipmentItem>("Sword").modelPrefab = model;
    bag->slots[0] = Slot("Sword", 1);
    UseFromBag(0);
    ASSERT_EQ(hand->transform()->childCount(), 1);
    EXPECT_EQ(hand->transform()->GetChild(0)->gameObject()->name(), "SwordModel");

    // Taking it off again (an axe swaps in without a model) removes the shown one.
    bag->slots[0] = Slot("IronAxe", 1);
    UseFromBag(0);
    EXPECT_EQ(hand->transform()->childCount(), 0);

    // Two changes within one frame still leave one model.
    UseFromBag(0);
    bag->slots[0] = Slot("IronAxe", 1);
    UseFromBag(0);
    UseFromBag(0);
    Runtime::Get().Step(kFrame);
    EXPECT_EQ(hand->transform()->childCount(), 1);
}

TEST_F(UsableItemsTest, CachedPlayerComponentsAreFoundAgainForANewPlayer) {
    eq->slots[0] = Slot("HuntingBow", 1);
    bag->slots[0] = Slot("Sword", 1);
    UseFromBag(0);
    ASSERT_EQ(eq->slots[1].item.name, "Sword");

    Object::DestroyImmediate(bag->gameObject());
    MakePlayer();
    Runtime::Get().Step(kFrame);
    eq->slots[0] = Slot("HuntingBow", 1);
    bag->slots[0] = Slot("Sword", 1);
    UseFromBag(0);
    EXPECT_EQ(SlotTexts(eq->slots), (std::vector<std::string>{"-", "Swordx1", "-"}));
    EXPECT_EQ(SlotTexts(bag->slots), (std::vector<std::string>{"-", "HuntingBowx1", "-", "-"}));
}

TEST_F(UsableItemsTest, CanUseAnswers) {
    struct Case {
        const char* item;
        Usability bag;
        Usability equipment;
    };
    const Case cases[] = {
        {"Sword", Usability::Usable, Usability::Usable},  // a hand not cooling down
        {"WoodenShield", Usability::Usable, Usability::Never},
        {"Ring", Usability::Never, Usability::Never},  // no slot takes "Finger"
        {"HealthPotion", Usability::Usable, Usability::Usable},
        {"Elixir", Usability::Usable, Usability::Usable},
        {"Foundation", Usability::Usable, Usability::Usable},
        {"Hammer", Usability::Usable, Usability::Usable},
        {"Blueprint", Usability::Never, Usability::Never},  // a part item without ids
    };
    for (const auto& c : cases) {
        bag->slots[0] = Slot(c.item, 1);
        eq->slots[1] = Slot(c.item, 1);
        EXPECT_EQ(Def(c.item).CanUse(*bag, 0), c.bag) << c.item;
        EXPECT_EQ(Def(c.item).CanUse(*eq, 1, Vector3()), c.equipment) << c.item;
    }
}

TEST_F(UsableItemsTest, OneCategoryOneCooldown) {
    // Elixir starts "potion" for 2 s; the potion of the same category does not look at it
    // (potions never wait), but another plain usable item of that category does.
    auto& elixir = Def("Elixir");
    auto& scroll = Def("Scroll");
    EXPECT_EQ(scroll.cooldownCategory(), "Scroll");  // blank category: the asset's name
    elixir.Use(*bag, 0);
    EXPECT_FLOAT_EQ(player->GetItemCooldown("potion"), 2);
    EXPECT_EQ(elixir.CanUse(*bag, 0), Usability::Cooldown);
    EXPECT_EQ(elixir.CanUse(*eq, 0, Vector3()), Usability::Cooldown);
    EXPECT_EQ(Def("HealthPotion").CanUse(*bag, 0), Usability::Usable);
    EXPECT_EQ(scroll.CanUse(*bag, 0), Usability::Usable);

    Runtime::Get().StepFrames(101, kFrame);
    EXPECT_EQ(elixir.CanUse(*bag, 0), Usability::Usable);
}

TEST_F(UsableItemsTest, PotionsAndFoodFeedTheEnergiesAndSpendOne) {
    health->_current = 50;
    mana->_current = 50;
    hunger->_current = 1000;
    bag->slots = {Slot("HealthPotion", 2), Slot("Poison", 1), Slot("Bread", 1), ItemSlot()};
    texts->Take();

    UseFromBag(0);
    EXPECT_EQ(health->current(), 70);
    EXPECT_EQ(mana->current(), 50);
    EXPECT_EQ(bag->slots[0].amount, 1);
    auto shown = texts->Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "+20 hp");
    EXPECT_EQ(shown[0].color, Color(0, 1, 0, 1));
    EXPECT_EQ(player->GetItemCooldown("potion"), 0);  // potions start no cooldown

    UseFromBag(1);  // a negative amount lowers and says nothing about it
    EXPECT_EQ(health->current(), 40);
    EXPECT_EQ(mana->current(), 55);
    EXPECT_EQ(texts->TakeTexts(), (std::vector<std::string>{"+5 mp"}));
    EXPECT_TRUE(bag->slots[1].empty());

    UseFromBag(2);
    EXPECT_EQ(hunger->current(), 1400);
    shown = texts->Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "+400 calories");
    EXPECT_EQ(shown[0].color, Color(0.5f, 0.5f, 0.5f));

    // The hand road: a holder whose equipment holds the food (the player's own slots
    // take equipment only, and their bonuses must stay readable).
    GameObject* holder = GameObject::Create("holder");
    auto* held = holder->AddComponent<PlayerEquipment>();
    auto* holderHunger = holder->AddComponent<Hunger>();
    holderHunger->_current = 1000;
    held->slots = {Slot("Bread", 1)};
    Def<PotionItem>("Bread").Use(*held, 0, Vector3());
    EXPECT_EQ(holderHunger->current(), 1400);
    EXPECT_TRUE(held->slots[0].empty());

    health->_current = 95;
    UseFromBag(0);
    EXPECT_EQ(health->current(), 100);  // the energy clamps at its maximum
}

class BuildingItemTest : public UsableItemsTest {
protected:
    void SetUp() override {
        UsableItemsTest::SetUp();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        tool = cam->AddComponent<BuildingPlacer11>();
        tool->SetEnabled(false);
        tool->buildingsCategories.resize(2);
        for (const char* part : {"FoundationPart", "WallPart"}) {
            GameObject* templ = GameObject::Create(part);
            templ->AddComponent<BaseBuilding>();
            tool->buildingsCategories[1].buildings.push_back(templ);
        }
        button = GameObject::Create("next");
        button->SetActive(false);
        tool->cycleButtons.push_back(button);
    }
    BuildingPlacer11* tool = nullptr;
    GameObject* button = nullptr;
};

TEST_F(BuildingItemTest, APartItemOpensTheToolOnItsFirstIdOnce) {
    bag->slots[0] = Slot("Foundation", 2);
    UseFromBag(0);
    EXPECT_TRUE(tool->enabled());
    EXPECT_TRUE(button->activeSelf());
    EXPECT_EQ(tool->currentSlot(), 1);
    EXPECT_EQ(tool->currentId(), 1);
    EXPECT_EQ(tool->ids, (std::vector<int>{1, 0}));
    ASSERT_TRUE(tool->currentBuilding);
    EXPECT_EQ(tool->currentBuilding->gameObject()->name(), "WallPart");
    EXPECT_EQ(bag->slots[0].amount, 1);

    UseFromBag(0);  // already open: nothing happens, nothing is spent
    EXPECT_EQ(bag->slots[0].amount, 1);

    tool->SetCurrentId(2);  // past the last part: placement ends
    EXPECT_EQ(tool->currentSlot(), -1);
    Runtime::Get().Step(kFrame);
    EXPECT_FALSE(tool->currentBuilding);
}

TEST_F(BuildingItemTest, AnItemNamingAPartTheToolLacksSpendsNothing) {
    bag->slots[0] = Slot("Foundation", 2);
    tool->buildingsCategories[1].buildings.pop_back();  // only part 0 is left, the item starts at 1
    UseFromBag(0);
    EXPECT_FALSE(tool->enabled());
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(bag->slots[0].amount, 2);
}

TEST_F(BuildingItemTest, TheDemolitionItemOnlySwitchesModes) {
    bag->slots[0] = Slot("Hammer", 1);
    UseFromBag(0);
    EXPECT_TRUE(tool->enabled());
    EXPECT_TRUE(tool->isDestroyButtonPressed);
    EXPECT_EQ(bag->slots[0].amount, 1);
    EXPECT_EQ(tool->currentSlot(), -1);
}

}  // namespace
