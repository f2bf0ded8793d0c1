#include <gtest/gtest.h>

#include "core/tests/WeaponFixture.h"
#include "engine/base/Random.h"

using namespace engine;

namespace {

// Blows go straight to the damage routine with the struck instance, as the melee
// strike hands them over. The player's rolled damage is 7.
class HarvestingTest : public WeaponFixture {
protected:
    void SetUp() override {
        WeaponFixture::SetUp();
        combat->baseDamage = {7, 0};
        auto drop = [](const char* name) { return ScriptableItem::Get(name).drop; };
        combat->treeObjs = {drop("Wood"), drop("Wood")};
        combat->rockObjs = {drop("Stone")};
        // Copper, coal, gold and iron only: the table is short of the last three ores.
        combat->oreObjs = {nullptr, nullptr, nullptr, drop("IronOre")};
        marker = GameObject::Create("Marker");
        marker->AddComponent<VegetationMask>()->radius = 0;
        combat->treeMask = marker;
    }

    void Blow(VegetationInstance& v, const char* wepType) {
        auto* info = v.runtimeObject->GetComponent<VegetationInstanceInfo>();
        combat->DealDamageAt(v.runtimeObject.get(), 1, v.position, Vector3::up, nullptr, false,
                             false, false, false, false, 0, 0, wepType, info->instance);
        Runtime::Get().Step(kFrame);
    }
    int CountAll(const char* item) const {
        int n = 0;
        for (const ItemSlot& s : bag->slots)
            n += !s.empty() && s.item.name == item ? s.amount : 0;
        return n;
    }

    GameObject* marker = nullptr;
};

TEST_F(HarvestingTest, ToolsTripleTheBlowAndUnknownKindsTakeAFifth) {
    struct Case {
        const char* id;
        const char* tool;
        float left;
    } cases[] = {
        {"oak", "Axe", 100 - 21},      {"oak", "Sword", 100 - 7}, {"oak", "PickAxe", 100 - 7},
        {"rock", "PickAxe", 100 - 21}, {"rock", "Axe", 100 - 7},  {"iron", "PickAxe", 100 - 21},
        {"bush", "Axe", 100 - 1},      {"mix", "Axe", 100 - 21},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        SetUp();
        VegetationInstance& v = *Plant({{c.id, 2, 100}})[0];
        texts->Take();
        Blow(v, c.tool);
        EXPECT_EQ(v.treeHealth, c.left) << c.id << " with " << c.tool;
        EXPECT_EQ(texts->TakeTexts(),
                  std::vector<std::string>{"-" + std::to_string(static_cast<int>(100 - c.left))})
            << c.id;
    }
}

TEST_F(HarvestingTest, UsedUpInstanceIsRemovedByTheNextBlowAndMarked) {
    VegetationInstance* v = Plant({{"oak", 2, 20}})[0];
    const std::weak_ptr<VegetationInstance> handle = vegetation->instances()[0];
    const Ref<GameObject> object = v->runtimeObject;
    Blow(*v, "Axe");  // 20 - 21: at or below zero, still standing
    EXPECT_FALSE(handle.expired());
    EXPECT_EQ(v->treeHealth, -1);
    texts->Take();
    const int woodBefore = CountAll("Wood");
    Blow(*v, "Axe");
    EXPECT_TRUE(handle.expired());
    EXPECT_FALSE(object);
    EXPECT_TRUE(texts->TakeTexts().empty());
    EXPECT_EQ(CountAll("Wood"), woodBefore);
    std::vector<VegetationMask*> masks = Runtime::Get().FindObjectsOfType<VegetationMask>();
    std::erase(masks, marker->GetComponent<VegetationMask>());
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0]->position, Vector3(0, 1, 2));
    EXPECT_EQ(masks[0]->vegetationType, VegetationType::Tree);

    // An instance whose item sets no health goes at the first blow.
    VegetationInstance* rock = Plant({{"rock", 4, 0}})[0];
    const std::weak_ptr<VegetationInstance> rockHandle = vegetation->instances()[0];
    Blow(*rock, "PickAxe");
    EXPECT_TRUE(rockHandle.expired());
    EXPECT_TRUE(texts->TakeTexts().empty());
}

TEST_F(HarvestingTest, EveryDropTemplateRollsAndLuckyRollsLandInTheBag) {
    // Luck 300 lifts the lowest draw to 100 with or without the tool: every roll drops.
    combat->baseLuck1 = 300;
    struct Case {
        const char* id;
        const char* tool;
        const char* item;
        int drops;  // rolls that drop; each drop is 1 or 2 items
    } cases[] = {
        {"oak", "Axe", "Wood", 2},
        {"mix", "Sword", "Wood", 2},
        {"rock", "Axe", "Stone", 1},
        {"iron", "PickAxe", "Stone", 1},     // a rock first: "Iron Rock" is a rock
        {"steel", "PickAxe", "IronOre", 0},  // no seventh ore drop: nothing, and no fault
        {"bush", "Axe", "Wood", 0},
    };
    for (const Case& c : cases) {
        bag->slots.assign(4, ItemSlot());
        VegetationInstance& v = *Plant({{c.id, 2, 100}})[0];
        Blow(v, c.tool);
        const int got = CountAll(c.item);
        EXPECT_GE(got, c.drops) << c.id;
        EXPECT_LE(got, 2 * c.drops) << c.id;
        EXPECT_LT(v.treeHealth, 100) << c.id;
        Object::DestroyImmediate(vegetation->gameObject());
    }
}

TEST_F(HarvestingTest, DropOddsFollowTheLowestDraw) {
    // At luck 0 a draw runs from 10 (20 with the tool) to 99 and drops from 96: 4 in 90
    // without the tool, 4 in 80 with it. Over 900 rolls of a seeded source the counts
    // sit near 40 and 45.
    combat->treeObjs = {combat->rockObjs[0]};
    struct Case {
        const char* tool;
        int expected;
    } cases[] = {{"Sword", 40}, {"Axe", 45}};
    for (const Case& c : cases) {
        Random::InitState(2024);
        bag->slots.assign(4, ItemSlot());
        bag->slots.resize(1);
        int drops = 0;
        VegetationInstance& v = *Plant({{"oak", 2, 1e9f}})[0];
        for (int i = 0; i < 900; ++i) {
            bag->slots[0] = ItemSlot();
            Blow(v, c.tool);
            drops += CountAll("Stone") > 0 ? 1 : 0;
        }
        EXPECT_NEAR(drops, c.expected, 15) << c.tool;
        Object::DestroyImmediate(vegetation->gameObject());
    }
}

}  // namespace
