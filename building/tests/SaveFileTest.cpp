#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "building/BaseEdSaveData.h"
#include "building/BaseSocket.h"
#include "building/EdCallbacksManager.h"
#include "building/EdSaveStream.h"
#include "building/EdSavingManager.h"
#include "building/tests/BuildingFixture.h"
#include "engine/base/LogCapture.h"
#include "engine/data/Application.h"
#include "engine/data/SceneManager.h"
#include "engine/data/tests/TempFolder.h"
#include "engine/io/File.h"

using namespace engine;
using namespace Edifex::Core::Saving;

namespace {

// Saving and loading the placed buildings of a scene through the game's own file,
// in a persistent data folder of the test's own.
class SaveFileTest : public BuildingFixture {
protected:
    void SetUp() override {
        BuildingFixture::SetUp();
        Application::SetPersistentDataPath(temp.path());
        EdSavingManager::OnLoadingProcessComplete.Add([this] { ++loadsCompleted; });
    }

    static BaseBuilding* Content(const std::string& name, const Vector3& at = Vector3::zero) {
        return SpawnContent("Templates/Building/" + name, at)->GetComponent<BaseBuilding>();
    }
    static BaseSocket* SocketNamed(const BaseBuilding& part, const std::string& name) {
        for (const auto& s : part.sockets()) {
            if (s && s->gameObject()->name() == name) return s.get();
        }
        ADD_FAILURE() << "no socket " << name;
        return nullptr;
    }
    /// A wall placed on the foundation's socket, as the build tool leaves it.
    static BaseBuilding* WallOn(BaseBuilding* foundation, const std::string& socketName) {
        BaseSocket* socket = SocketNamed(*foundation, socketName);
        BaseBuilding* wall = Content("WoodenWall", socket->transform()->position());
        wall->transform()->SetRotation(socket->transform()->rotation());
        wall->SnappedTo = socket;
        wall->SetPlacedOn(foundation);
        wall->PlaceBuilding();
        return wall;
    }
    static std::vector<BaseBuilding*> Buildings() { return FindObjectsOfType<BaseBuilding>(); }
    static BaseBuilding* WithUid(int uid) {
        for (BaseBuilding* b : Buildings()) {
            if (b->uid() == uid) return b;
        }
        return nullptr;
    }
    /// Removes what is saved from the scene, as leaving the world does.
    static void ClearScene() {
        EdSavingManager::DestoryDataOnCurrentScene();
        Frame();
        ASSERT_TRUE(Buildings().empty());
    }

    TempFolder temp;
    int loadsCompleted = 0;
};

// A base of two groups comes back as it was: poses, health, numbers, supports and the
// supports' sockets; each record makes a group of its own with the next free name;
// the groups batch once, when the load is done; new parts are numbered above the
// loaded ones.
TEST_F(SaveFileTest, ABaseComesBackAfterSaveAndLoad) {
    BaseBuilding* foundation = Content("WoodenFoundation", {0, 0, 0});
    foundation->PlaceBuilding();
    BaseBuilding* back = WallOn(foundation, "Wall Back");
    BaseBuilding* right = WallOn(foundation, "Wall Right");
    back->SetHealth(back->maxHealth() / 2);
    BaseBuilding* lone = Content("WoodenFoundation", {40, 0, 0});
    lone->PlaceBuilding();
    const Vector3 rightPos = right->transform()->position();
    const Quaternion rightRot = right->transform()->rotation();
    const int backHealth = back->health();
    ASSERT_GT(backHealth, 0);
    ASSERT_LT(backHealth, back->maxHealth());
    ASSERT_EQ(BaseBuilding::globalCount, 4);

    LogCapture log;
    ASSERT_TRUE(EdSavingManager::Save());
    EXPECT_TRUE(log.Contains("--- Edifex Succesfully Saved data! ---"));
    const std::string file =
        temp.path() + "/EdifexData " + SceneManager::GetActiveScene()->name() + ".bin";
    EXPECT_EQ(EdSavingManager::dataPath(), file);
    ASSERT_TRUE(File::Exists(file));

    ClearScene();
    BaseBuilding::globalCount = 0;  // a new run of the game
    int batched = 0;
    BaseBuildingGroup::OnBuildingGroupCreatedEvent.Add([&](BaseBuildingGroup* g) {
        g->OnGroupBatchedEvent.Add([&](bool built) { batched += built; });
    });
    ASSERT_TRUE(EdSavingManager::Load());
    EXPECT_TRUE(log.Contains("--- Edifex Succesfully Loaded data ---"));
    EXPECT_FALSE(EdSavingManager::IsLoading());
    EXPECT_EQ(loadsCompleted, 1);
    EXPECT_EQ(batched, 2) << "each group batches once, after the load";

    ASSERT_EQ(Buildings().size(), 4u);
    BaseBuilding* f = WithUid(0);
    BaseBuilding* b = WithUid(1);
    BaseBuilding* r = WithUid(2);
    BaseBuilding* l = WithUid(3);
    ASSERT_TRUE(f && b && r && l);
    EXPECT_EQ(f->buildingGroup()->gameObject()->name(), "BuildingGroup : 3");
    EXPECT_EQ(l->buildingGroup()->gameObject()->name(), "BuildingGroup : 4");
    EXPECT_EQ(b->buildingGroup(), f->buildingGroup());
    EXPECT_EQ(f->buildingGroup()->buildings().size(), 3u);
    EXPECT_EQ(b->placedOn(), f);
    EXPECT_EQ(r->placedOn(), f);
    EXPECT_EQ(f->placedOn(), nullptr);
    EXPECT_EQ(b->SnappedTo.get(), SocketNamed(*f, "Wall Back"));
    EXPECT_TRUE(SocketNamed(*f, "Wall Back")->isOccupied());
    EXPECT_TRUE(SocketNamed(*f, "Wall Right")->isOccupied());
    EXPECT_FALSE(SocketNamed(*f, "Wall Left")->isOccupied());
    EXPECT_EQ(b->health(), backHealth);
    EXPECT_FALSE(b->isBeingPlaced());
    EXPECT_EQ(r->transform()->position(), rightPos);
    EXPECT_EQ(r->transform()->rotation(), rightRot);
    EXPECT_EQ(l->transform()->position(), Vector3(40, 0, 0));

    // The next part is numbered after the loaded ones.
    BaseBuilding* next = Content("WoodenFoundation", {80, 0, 0});
    next->PlaceBuilding();
    EXPECT_EQ(next->uid(), 4);
}

// New parts are numbered above every number in the file, also when the file's
// numbers are higher than the count of its parts; unknown templates, and templates
// without a building part (reported), are skipped, and what stood on them loads
// without support.
TEST_F(SaveFileTest, NumbersAfterALoadStayAboveTheSavedOnesAndUnknownTemplatesAreSkipped) {
    auto group = std::make_shared<BuildingGroupSaveData>();
    BuildingSaveData missing;
    missing.prefabID = 99;
    missing.uniqueID = 70;
    missing.health = 100;
    missing.rot = Quaternion::identity;
    BuildingSaveData foundation = missing;
    foundation.prefabID = 1;
    foundation.uniqueID = 40;
    foundation.pos = Vector3(5, 0, 5);
    BuildingSaveData onMissing = foundation;
    onMissing.prefabID = 2;
    onMissing.uniqueID = 41;
    onMissing.placedOnUID = 70;
    GameObject* rock = GameObject::Create("Rock");
    PrefabDB::instance()->AddToDB(rock, 50);
    BuildingSaveData notAPart = foundation;
    notAPart.prefabID = 50;
    notAPart.uniqueID = 80;
    group->buildingsData = {missing, foundation, notAPart, onMissing};
    GameObject* first = reinterpret_cast<GameObject*>(1);
    BuildingGroupSaveData::initialBuildingAction = [&](GameObject* go) { first = go; };
    ASSERT_TRUE(File::WriteAllBytes(EdSavingManager::dataPath(), EdSaveStream::Write({group})));

    LogCapture log;
    ASSERT_TRUE(EdSavingManager::Load());
    EXPECT_TRUE(log.Contains("the template numbered 50 (Rock) has no building part"));
    EXPECT_EQ(first, nullptr) << "the first record's template is unknown";
    ASSERT_EQ(Buildings().size(), 2u);
    EXPECT_EQ(WithUid(41)->placedOn(), nullptr);
    EXPECT_EQ(WithUid(40)->buildingGroup()->transform()->position(), Vector3(5, 0, 5));
    EXPECT_EQ(BaseBuilding::globalCount, 81);
    Frame();
    int rocks = 0;
    for (const GameObject* go : Runtime::Get().AllObjects())
        rocks += go->name().starts_with("Rock");
    EXPECT_EQ(rocks, 1) << "the copy of the template without a part is removed";
}

// No file: a warning, nothing built, and the load still counts as done. Saving
// switched off touches nothing at all.
TEST_F(SaveFileTest, AMissingFileOrSavingSwitchedOff) {
    LogCapture log;
    EXPECT_TRUE(EdSavingManager::Load());
    EXPECT_TRUE(log.Contains("--- Edifex : File path does not exist. Loading FAILED. ---"));
    EXPECT_EQ(loadsCompleted, 1);

    Content("WoodenFoundation")->PlaceBuilding();
    EdSavingManager::SetEnabled(false);
    EXPECT_FALSE(EdSavingManager::Save());
    EXPECT_FALSE(File::Exists(EdSavingManager::dataPath()));
    EXPECT_FALSE(EdSavingManager::Load());
    EXPECT_EQ(loadsCompleted, 1);
}

// Each scene keeps its own file unless the settings share one.
TEST_F(SaveFileTest, TheFileIsPerSceneUnlessShared) {
    const std::string scene = SceneManager::GetActiveScene()->name();
    EXPECT_EQ(EdSavingManager::fileName(), "EdifexData " + scene);
    EdSettings::instance().EdSavingUniqueSceneSave = false;
    EXPECT_EQ(EdSavingManager::dataPath(), temp.path() + "/EdifexData.bin");
    EdSavingManager::SetFileName("Camp");
    EXPECT_EQ(EdSavingManager::dataPath(), temp.path() + "/Camp.bin");
}

// A save that can't be written is reported, raises no completion, and leaves what
// was there; the caller goes on.
TEST_F(SaveFileTest, AFailedSaveIsReportedAndKeepsWhatWasThere) {
    std::filesystem::create_directories(EdSavingManager::dataPath());
    int saved = 0;
    EdSavingManager::OnSavingProcessComplete.Add([&] { ++saved; });
    Content("WoodenFoundation")->PlaceBuilding();
    LogCapture log;
    EXPECT_FALSE(EdSavingManager::Save());
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_FALSE(log.Contains("Succesfully"));
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(std::filesystem::is_directory(EdSavingManager::dataPath()));
}

// The game's entry points: deleting removes the buildings and leaves a file that loads
// none; loading without a world-state saver builds the buildings and says so.
TEST_F(SaveFileTest, TheCallbacksManagerSavesLoadsAndDeletes) {
    EdCallbacksManager* manager = EdCallbacksManager::instance();
    Content("WoodenFoundation")->PlaceBuilding();
    manager->saveAll();
    ClearScene();
    LogCapture log;
    manager->loadAll();
    EXPECT_EQ(Buildings().size(), 1u);
    EXPECT_TRUE(log.Contains("no world-state saver"));

    manager->deleteAll();
    Frame();
    EXPECT_TRUE(Buildings().empty());
    ASSERT_TRUE(File::Exists(EdSavingManager::dataPath()));
    manager->loadAll();
    EXPECT_TRUE(Buildings().empty());
    EXPECT_TRUE(BaseBuildingGroup::groups().empty());

    Content("WoodenFoundation")->PlaceBuilding();
    manager->saveAll();
    manager->leaving();
    Frame();
    EXPECT_TRUE(Buildings().empty());
    manager->loadAll();
    EXPECT_EQ(Buildings().size(), 1u);
}

}  // namespace
