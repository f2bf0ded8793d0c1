/*
 * Builds a small vegetation system, steps the runtime so that its Start places the instances, and
 * checks the resulting records and scene objects. The removal test watches the records through
 * weak pointers, and the mask test puts its mask into the scene before the system starts.
 */
#include "engine/kits/vegetation/VegetationSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

// Stands for the collider an item's template carries.
class Bark : public Behaviour {};
ROLVEX_REFLECT(Bark, Behaviour);

// A system of two items: oaks (trees with 30 health, a Bark each) and a
// bush without a collider template.
class VegetationSystemTest : public ::testing::Test {
protected:
    VegetationSystem* MakeSystem(std::vector<VegetationPlacement> placements) {
        oakCollider = GameObject::Create("OakCollider");
        oakCollider->AddComponent<Bark>();
        // An inactive template means the placed copies are active only if the system switches them
        // on.
        oakCollider->SetActive(false);
        auto* system = GameObject::Create("Vegetation")->AddComponent<VegetationSystem>();
        system->items = {{"oak", "Oak Tree", VegetationType::Tree, 30, oakCollider},
                         {"bush", "Berry Bush", VegetationType::Plant, 0, nullptr}};
        system->placements = std::move(placements);
        // Start runs in this step, after items and placements were filled in; a test that needs
        // masks must create them before calling MakeSystem.
        Runtime::Get().Step(0.02f);
        return system;
    }

    GameObject* oakCollider = nullptr;
};

TEST_F(VegetationSystemTest, PlacesEveryInstanceWithItsColliderObjectAndHealth) {
    VegetationSystem* system = MakeSystem(
        {{"oak", Vector3(1, 0, 0)}, {"bush", Vector3(5, 0, 0)}, {"missing", Vector3(9, 0, 0)}});
    // The placement of the unknown item "missing" yields nothing, so three placements give two
    // instances. The check is fatal because the list is indexed next.
    ASSERT_EQ(system->instances().size(), 2u);
    const VegetationInstance& oak = *system->instances()[0];
    EXPECT_EQ(oak.itemName, "Oak Tree");
    EXPECT_EQ(oak.vegetationType, VegetationType::Tree);
    EXPECT_EQ(oak.treeHealth, 30);
    ASSERT_TRUE(oak.runtimeObject);
    EXPECT_EQ(oak.runtimeObject->transform()->position(), Vector3(1, 0, 0));
    EXPECT_TRUE(oak.runtimeObject->activeInHierarchy());
    EXPECT_NE(oak.runtimeObject->GetComponent<Bark>(), nullptr);
    auto* info = oak.runtimeObject->GetComponent<VegetationInstanceInfo>();
    ASSERT_NE(info, nullptr);
    // Compares addresses: the component must lead to the system's own record, not to an equal
    // copy.
    EXPECT_EQ(info->instance.lock().get(), &oak);
    EXPECT_EQ(system->instances()[1]->treeHealth, 0);
}

TEST_F(VegetationSystemTest, RemovalTakesTheNearestOfTheItemWithinReach) {
    VegetationSystem* system = MakeSystem(
        {{"oak", Vector3(0, 0, 0)}, {"oak", Vector3(3, 0, 0)}, {"bush", Vector3(2, 0, 0)}});
    // Instances follow placement order, so index 0 is the oak at x = 0 and index 1 the one at x =
    // 3. Weak pointers are used because shared ones would keep the records alive and hide the
    // removal.
    const std::weak_ptr<VegetationInstance> far = system->instances()[0];
    const std::weak_ptr<VegetationInstance> near = system->instances()[1];
    const Ref<GameObject> nearObject = near.lock()->runtimeObject;

    // The closest oak is 7 away, beyond the reach of 5.
    EXPECT_FALSE(VegetationSystem::RemoveVegetationInstance("oak", Vector3(10, 0, 0), 5));
    // The oaks are 2 and 1 away. The bush stands exactly at the point but has another item id, so
    // it is passed over.
    EXPECT_TRUE(VegetationSystem::RemoveVegetationInstance("oak", Vector3(2, 0, 0), 5));
    EXPECT_TRUE(near.expired());
    EXPECT_FALSE(far.expired());
    // The record expires at once, but the scene object is checked only after a further step has
    // processed its destruction.
    Runtime::Get().Step(0.02f);
    EXPECT_FALSE(nearObject);
    EXPECT_EQ(system->placements.size(), 2u);
    EXPECT_EQ(system->instances().size(), 2u);  // the other oak and the bush
}

TEST_F(VegetationSystemTest, MasksKeepRemovedInstancesOfTheirTypeAway) {
    auto* mask = GameObject::Create("Mask")->AddComponent<VegetationMask>();
    mask->position = Vector3(0, 0, 0);
    mask->vegetationType = VegetationType::Tree;
    mask->radius = 1;
    VegetationSystem* system = MakeSystem(
        {{"oak", Vector3(0.5f, 0, 0)}, {"oak", Vector3(3, 0, 0)}, {"bush", Vector3(0, 0, 0)}});
    // The oak at 0.5 lies within the mask's radius of 1 and the oak at 3 outside it; the bush at
    // the centre stays because it is a plant.
    ASSERT_EQ(system->instances().size(), 2u);
    EXPECT_EQ(system->instances()[0]->position, Vector3(3, 0, 0));
    EXPECT_EQ(system->instances()[1]->itemName, "Berry Bush");
}

}  // namespace
