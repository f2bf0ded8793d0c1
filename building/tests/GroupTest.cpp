#include <gtest/gtest.h>

#include "building/BaseSocket.h"
#include "building/EdSavingManager.h"
#include "building/tests/BuildingFixture.h"
#include "engine/base/LogCapture.h"
#include "engine/scene/Reflect.h"

using namespace engine;

// Group kinds a game could add: one straight below the plain group, one further down.
class TownGroup : public BaseBuildingGroup {};
class VillageGroup : public TownGroup {};
class NotRegisteredGroup : public BaseBuildingGroup {};
ROLVEX_REFLECT(TownGroup, BaseBuildingGroup);
ROLVEX_REFLECT(VillageGroup, TownGroup);

namespace {

constexpr int kFoundation = static_cast<int>(BuildingType::Foundation);
constexpr int kWall = static_cast<int>(BuildingType::Wall);
constexpr int kSocketBased = 1;

class GroupTest : public BuildingFixture {
protected:
    static int ObjectsNamed(const std::string& name) {
        int n = 0;
        for (const GameObject* go : Runtime::Get().AllObjects())
            n += go->name() == name;
        return n;
    }
};

TEST_F(GroupTest, GroupsAreNumberedAndOnlyTheirDirectKindsAreMade) {
    LogCapture log;
    auto* town = BaseBuildingGroup::CreateGroup<TownGroup>({1, 2, 3});
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->gameObject()->name(), "BuildingGroup : 1");
    EXPECT_EQ(town->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(BaseBuildingGroup::CreateGroup<VillageGroup>(Vector3::zero), nullptr);
    EXPECT_TRUE(
        log.Contains("Cannot create group with type VillageGroup because it doesnt "
                     "inherit from BaseBuildingGroup !!!"));
    EXPECT_EQ(BaseBuildingGroup::CreateGroup<NotRegisteredGroup>(Vector3::zero), nullptr);
    EXPECT_EQ(log.ErrorCount(), 2);
    // Refusals use up no number.
    EXPECT_EQ(BaseBuildingGroup::CreateGroup(Vector3::zero)->gameObject()->name(),
              "BuildingGroup : 2");
    EXPECT_EQ(BaseBuildingGroup::groups().size(), 2u);
}

// B placed on A: each marks its socket at the other's position when it takes the other's
// kind; B leaving frees A's socket and leaves its own as they were; the last one out
// ends the group.
TEST_F(GroupTest, MembersMarkEachOthersSocketsAndTheLastOneOutEndsTheGroup) {
    BaseBuilding* a = Spawn(Part("A", kFoundation, kSocketBased,
                                 {Box("Model", {0, 0.5f, 0}, {4, 1, 4}),
                                  Socket("Wall Right", {2, 1, 0}, kWall, kSocketBased)}))
                          ->GetComponent<BaseBuilding>();
    BaseBuilding* b = Spawn(Part("B", kWall, kSocketBased,
                                 {Socket("Back", {-2, -1, 0}, kFoundation, kSocketBased)}),
                            {2, 1, 0})
                          ->GetComponent<BaseBuilding>();
    a->PlaceBuilding();
    BaseBuildingGroup* group = a->buildingGroup();
    Ref<GameObject> groupObject(group->gameObject());
    b->SetPlacedOn(a);
    b->PlaceBuilding();
    BaseSocket* aSocket = a->sockets()[0].get();
    BaseSocket* bSocket = b->sockets()[0].get();
    EXPECT_TRUE(aSocket->isOccupied());
    EXPECT_TRUE(bSocket->isOccupied());
    ASSERT_EQ(group->buildings().size(), 2u);
    EXPECT_EQ(b->transform()->parent(), group->transform());

    b->DeAttachBuilding();
    EXPECT_FALSE(b->hasGroup());
    EXPECT_EQ(b->transform()->parent(), nullptr);
    EXPECT_EQ(b->transform()->position(), Vector3(2, 1, 0));
    EXPECT_FALSE(aSocket->isOccupied());
    EXPECT_TRUE(bSocket->isOccupied());
    group->RemoveBuilding(b);  // not a member any more: nothing happens

    a->DeAttachBuilding();
    EXPECT_TRUE(BaseBuildingGroup::groups().empty());
    Frame();
    EXPECT_FALSE(groupObject);
    EXPECT_EQ(ObjectsNamed("Group Batched Collider"), 0);
}

// During a load no group batches; when it completes, every live group builds its
// combined meshes once, and a group ended before that doesn't react.
TEST_F(GroupTest, ALoadsCompletionBatchesTheLiveGroupsOnly) {
    const auto part = [this](const Vector3& at) {
        return Spawn(Part("Batched", kFoundation, kSocketBased,
                          {Box("Model", Vector3::zero, Vector3::one, false)},
                          {{"batchBuilding", true}}),
                     at)
            ->GetComponent<BaseBuilding>();
    };
    BaseBuilding* gone = part({50, 0, 0});
    gone->PlaceBuilding();
    Ref<BaseBuildingGroup> ended(gone->buildingGroup());
    gone->DeAttachBuilding();

    EdSavingManager::isLoading = true;
    BaseBuilding* loaded = part(Vector3::zero);
    loaded->PlaceBuilding();
    BaseBuildingGroup* group = loaded->buildingGroup();
    Frame();
    EXPECT_TRUE(group->batchInstances.empty());
    EdSavingManager::isLoading = false;
    int batched = 0;
    group->OnGroupBatchedEvent.Add([&](bool built) { batched += built; });
    EdSavingManager::OnLoadingProcessComplete();
    Frame();
    EXPECT_EQ(batched, 1);
    EXPECT_FALSE(ended);
    EXPECT_EQ(ObjectsNamed("Group Batched Collider"), 1);
}

}  // namespace
