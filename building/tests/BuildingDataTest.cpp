/*
 * Checks the static data behind building: the table that gives part templates their numbers, the
 * layer masks worked out from layer names, and the settings with their defaults. Small tables are
 * put together in memory, while the other tests read the content under the root the base fixture
 * sets. The shared instances are kept between calls, so a test that changes the root or wants a
 * mask worked out anew has to call Reset first. The last test takes the content's table through
 * the whole path from template to preview to placed part.
 */
#include <gtest/gtest.h>

#include "building/BaseSocket.h"
#include "building/CheckForCollisionCondition.h"
#include "building/tests/BuildingFixture.h"
#include "engine/base/LogCapture.h"
#include "engine/physics/Collider.h"
#include "engine/scene/LayerMask.h"

using namespace engine;

namespace {

class BuildingDataTest : public BuildingFixture {
protected:
    // A table whose records name the given numbers, each with its own template.
    PrefabDB& Table(std::initializer_list<int> ids) {
        // Replaces the previous table, so a reference returned by an earlier call must not be used
        // after this one.
        db_ = DataAsset::CreateInstance<PrefabDB>();
        for (int id : ids) {
            // The template's own number is ten times its table number, so a check can tell which
            // of the two it reads: record 2 holds a template numbered 20.
            GameObject* go = Spawn(Part("Part" + std::to_string(id), 1, 1, nlohmann::json::array(),
                                        {{"prefabID", id * 10}}));
            db_->prefabs.push_back({id, go});
        }
        return *db_;
    }
    std::unique_ptr<PrefabDB> db_;
};

TEST_F(BuildingDataTest, TableNumbersAndLookUps) {
    struct Case {
        std::initializer_list<int> ids;
        int free;
    };
    // The free number is the lowest one from 1 up that no record uses. {1, 2, 4} gives 3, {2, 3}
    // gives 1, and the repeated 1 in {1, 1, 2} does not shift the result from 3.
    for (const Case& c : {Case{{}, 1}, Case{{1, 2, 4}, 3}, Case{{2, 3}, 1}, Case{{1, 1, 2}, 3}}) {
        EXPECT_EQ(Table(c.ids).ReturnUID(), c.free);
    }

    // Number 2 is listed twice on purpose: GetGO takes the first match, GetGOs returns both in
    // table order.
    PrefabDB& db = Table({1, 2, 2});
    EXPECT_EQ(db.GetGO(9), nullptr);
    EXPECT_EQ(db.GetGO(2), db.prefabs[1].go.get());
    EXPECT_EQ(db.GetGOs(2),
              (std::vector<GameObject*>{db.prefabs[1].go.get(), db.prefabs[2].go.get()}));
    EXPECT_TRUE(db.Contains(1));
    EXPECT_FALSE(db.Contains(3));

    // A template already listed is not listed twice; a freed number comes back first.
    GameObject* first = db.prefabs[0].go.get();
    db.AddToDB(first, 7);
    EXPECT_EQ(db.prefabs.size(), 3u);
    // Leaves the records {2, 2}, so 1 is the lowest free number again.
    db.RemoveFromDB(first);
    EXPECT_EQ(db.ReturnUID(), 1);
    EXPECT_EQ(db.AddToDB(first), 1);
    EXPECT_EQ(db.GetAsset(first)->ID, 1);

    db.UpdateIdsStash();
    // The template added again went to the end, so the first record is now the one spawned for 2,
    // and its number becomes 20.
    EXPECT_EQ(db.prefabs[0].ID, 20);  // the templates' own numbers
    // Table makes each part with building type 1, the foundation kind, so a look-up by kind finds
    // the first record and a wall is not found.
    EXPECT_EQ(db.GetGO(BuildingType::Foundation), db.prefabs[0].go.get());
    EXPECT_EQ(db.GetGO(BuildingType::Wall), nullptr);
    db.ResetDB();
    EXPECT_TRUE(db.prefabs.empty());
}

TEST_F(BuildingDataTest, LayerMasksComeFromNamesOnceAndUnknownNamesSetBit31) {
    LayersData* layers = LayersData::instance();
    ASSERT_NE(layers, nullptr);
    const int building = LayerMask::NameToLayer("Building");
    const int socket = LayerMask::NameToLayer("BuildingSocket");
    // Checked before the shifts below, since shifting by a negative layer number is undefined.
    ASSERT_GE(building, 0);
    ASSERT_GE(socket, 0);
    EXPECT_EQ(LayersData::BuildingMask(), 1 << building);
    EXPECT_EQ(LayersData::SocketMask(), 1 << socket);
    EXPECT_EQ(LayersData::DefaultBuildingLayer(), building);
    EXPECT_EQ(LayersData::DefaultSocketLayerString(), "BuildingSocket");

    // Later changes of the asset are not seen by the masks, only by the names.
    layers->buildingLayers.push_back("NoSuchLayer");
    EXPECT_EQ(LayersData::BuildingMask(), 1 << building);
    LayersData::Reset();
    LayersData::instance()->buildingLayers = {"Building", "NoSuchLayer"};
    // Bit 31 is the sign bit of an int, so both sides are compared as unsigned.
    EXPECT_EQ(static_cast<unsigned>(LayersData::BuildingMask()), (1u << building) | (1u << 31));
}

TEST_F(BuildingDataTest, SettingsFallBackToDefaultsAndAMissingTableIsNone) {
    EXPECT_EQ(EdSettings::instance().EdSavingFileName, "EdifexData");
    EXPECT_TRUE(Resources::PathOf(&EdSettings::instance()) == "EdifexSettings");

    Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/content/NoResources");
    // The resets must follow the change of root; the settings were already read above and would
    // otherwise be handed out again.
    EdSettings::Reset();
    PrefabDB::Reset();
    LayersData::Reset();
    LogCapture log;
    const EdSettings& made = EdSettings::instance();
    // An empty path shows that the settings were made in memory and not read from an asset.
    EXPECT_EQ(Resources::PathOf(&made), "");
    EXPECT_TRUE(made.EdSavingEnabled && made.EdSavingUniqueSceneSave && made.EdThreadingEnabled &&
                made.EdBatchingEnabled);
    EXPECT_EQ(made.EdSavingPathType, SavingPathType::Persistent);
    EXPECT_EQ(made.EdBatchingLODLevels, 3);
    EXPECT_EQ(made.EdAOICalculationMethod, EdAOIMethod::PerGroup);
    EXPECT_EQ(PrefabDB::instance(), nullptr);
    EXPECT_EQ(LayersData::instance(), nullptr);
    EXPECT_THROW(LayersData::BuildingMask(), std::runtime_error);
}

// Every template of the table loads cleanly, carries its own number and an item
// drop, and comes up as a preview: sockets held off, own colliders off.
TEST_F(BuildingDataTest, ContentTemplatesAreNumberedPreviewsWithSocketsAndDrops) {
    // Opened before the table is read, so errors logged while its templates load count in the
    // check at the end.
    LogCapture log;
    PrefabDB* db = PrefabDB::instance();
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->prefabs.size(), 5u);
    int x = 0;
    for (const PrefabData& record : db->prefabs) {
        ASSERT_TRUE(record.go) << record.ID;
        const auto* templ = record.go->GetComponent<BaseBuilding>();
        ASSERT_NE(templ, nullptr) << record.ID;
        EXPECT_EQ(templ->prefabID, record.ID);
        // x grows before it is used, so the five parts stand at 10, 20, 30, 40 and 50, clear of
        // each other.
        GameObject* live =
            Object::Instantiate(record.go.get(), Vector3(x += 10, 0, 0), Quaternion::identity);
        auto* part = live->GetComponent<BaseBuilding>();
        EXPECT_TRUE(part->isBeingPlaced());
        EXPECT_TRUE(part->resourcer) << live->name();
        EXPECT_EQ(live->layer(), LayerMask::NameToLayer("Building"));
        for (const auto& s : part->sockets()) {
            EXPECT_FALSE(s->isActive());
            EXPECT_TRUE(s->isForced());
        }
        EXPECT_FALSE(part->conditions().empty()) << live->name();
        for (const auto* c : live->GetComponentsInChildren<Collider>(true)) {
            // The collision condition needs its box during the preview to notice overlaps, so that
            // collider may be on.
            if (c->GetComponent<CheckForCollisionCondition>()) continue;
            EXPECT_FALSE(c->enabled()) << live->name() << " " << c->gameObject()->name();
        }
        // Leaving the preview has to release the sockets that were held off above.
        Placed(live);
        for (const auto& s : part->sockets())
            EXPECT_TRUE(s->isActive());
    }
    EXPECT_EQ(log.ErrorCount(), 0) << (log.entries().empty() ? "" : log.entries()[0].message);
    EXPECT_EQ(db->GetGO(BuildingType::Wall)->name(), "WoodenWall");
}

}  // namespace
