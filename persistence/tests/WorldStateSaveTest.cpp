// Saving the tagged objects of the world and restoring them.
#include <gtest/gtest.h>

#include "building/EdCallbacksManager.h"
#include "engine/base/LogCapture.h"
#include "engine/io/File.h"
#include "engine/scene/Runtime.h"
#include "persistence/DataFactory.h"
#include "persistence/SaveLoad.h"
#include "persistence/Vaultiq.h"
#include "persistence/tests/WorldStateFixture.h"

using namespace engine;

namespace {

// Save hands the writing to a thread, so the file and the save's result can be checked only after
// the wait.
void SaveAndWait() {
    Vaultiq::Save();
    Vaultiq::WaitForSave();
}

void LoadAndSettle() {
    Vaultiq::Load();
    Runtime::Get().Step(0.02f);  // the replaced objects go at the end of the frame
}

}  // namespace

// Adds two patterns with different tags. The base fixture owns both, so the raw pointers stay good
// for the whole test.
class WorldStateSave : public WorldStateTest {
protected:
    GameObject* loot = nullptr;
    GameObject* rock = nullptr;
    void SetUp() override {
        WorldStateTest::SetUp();
        loot = Template("Loot");
        rock = Template("Rock");
    }
};

TEST_F(WorldStateSave, TaggedObjectsComeBackAfterASaveAndARestore) {
    // The "|" in the name is a record separator, so the object is expected back as "Chest?1".
    GameObject* chest = Spawn(loot, "Chest|1", Vector3(1, 2, 3));
    chest->transform()->SetLocalEulerAngles(Vector3(0, 90, 0));
    chest->transform()->SetLocalScale(Vector3(2, 1, 1));
    Crate* crate = chest->GetComponent<Crate>();
    crate->A = 5;
    crate->D = "gold";
    crate->E = false;
    Spawn(rock, "Boulder", Vector3(-4, 0, 0));
    Spawn(loot, "Barrel", Vector3(0, 0, 9));
    // Has no registered tag, so the restore must neither replace nor remove it.
    GameObject::Create("Bystander");
    UsePatterns({loot, rock});
    SaveAndWait();
    ASSERT_TRUE(Vaultiq::ThreadInteraction->SaveState);
    // A finished save leaves the store empty, so the restore below has to take its data from the
    // file.
    EXPECT_TRUE(DataFactory::Data.empty());

    // Both changes come after the save and must be undone: A goes from 99 back to 5, and Extra
    // disappears, leaving two Loot objects.
    chest->GetComponent<Crate>()->A = 99;
    Spawn(loot, "Extra", Vector3::zero);
    LoadAndSettle();
    // The copies are made in the order the records were saved, so Chest is first and Barrel
    // second.
    const auto lootMade = Tagged("Loot");
    ASSERT_EQ(lootMade.size(), 2u);
    EXPECT_EQ(lootMade[0]->name(), "Chest?1");
    EXPECT_EQ(lootMade[0]->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(lootMade[0]->transform()->localScale(), Vector3(2, 1, 1));
    const Crate* back = lootMade[0]->GetComponent<Crate>();
    EXPECT_EQ(back->A, 5);
    EXPECT_EQ(back->D, "gold");
    EXPECT_FALSE(back->E);
    EXPECT_EQ(lootMade[1]->name(), "Barrel");
    ASSERT_EQ(Tagged("Rock").size(), 1u);
    EXPECT_NE(GameObject::Find("Bystander"), nullptr);
    // The restore consumed the keys; a second restore reads the file again.
    EXPECT_TRUE(DataFactory::Data.empty());
    LoadAndSettle();
    EXPECT_EQ(Tagged("Loot").size(), 2u);
}

TEST_F(WorldStateSave, ClearingTheWorldSavesItEmptyEvenBeforeTheObjectsAreGone) {
    Spawn(loot, "Chest", Vector3::zero);
    UsePatterns({loot});
    SaveAndWait();
    // The cleared objects still exist until the frame ends, so the save on the next line has to
    // leave them out by itself.
    Vaultiq::deletethem();
    Vaultiq::Save();  // the same frame, as character creation does
    Vaultiq::WaitForSave();
    EXPECT_EQ(WorldText().find("Chest"), std::string::npos) << WorldText();
    Runtime::Get().Step(0.02f);
    // Carries the Loot tag but is not in the saved world, so restoring the empty world must remove
    // it.
    Spawn(loot, "Scenery", Vector3::zero);
    LoadAndSettle();
    EXPECT_TRUE(Tagged("Loot").empty());
}

TEST_F(WorldStateSave, AWorldWithoutAFileRestoresNothingAndClearsTheTaggedObjects) {
    Spawn(loot, "Chest", Vector3::zero);
    UsePatterns({loot});
    // A missing file counts as an empty world: the tagged objects go, and the load does not create
    // a file.
    LoadAndSettle();
    EXPECT_TRUE(Tagged("Loot").empty());
    EXPECT_FALSE(File::Exists(WorldFile()));
}

TEST_F(WorldStateSave, ADamagedWorldFileLeavesTheSceneAsItIs) {
    Spawn(loot, "Chest", Vector3::zero);
    UsePatterns({loot});
    SaveAndWait();
    const auto bytes = File::ReadAllText(WorldFile());
    // Half the text plus a stray "?" no longer decodes. Unlike a missing file, this must not clear
    // the scene, and a ".bak" file has to exist afterwards.
    ASSERT_TRUE(File::WriteAllText(WorldFile(), bytes->substr(0, bytes->size() / 2) + "?"));
    LogCapture log;
    LoadAndSettle();
    EXPECT_EQ(Tagged("Loot").size(), 1u);
    EXPECT_TRUE(File::Exists(WorldFile() + ".bak"));
    EXPECT_TRUE(log.Contains("the scene keeps its objects"));
}

TEST_F(WorldStateSave, OneTagIsSavedOnceAndRestoredFromItsFirstPattern) {
    // Shares the Loot tag with the fixture's pattern but has a Marker and no Crate, so the
    // restored copy shows which pattern it came from.
    GameObject* other = Template("Loot", [](GameObject& go) { go.AddComponent<Marker>(); });
    Spawn(loot, "Chest", Vector3::zero);
    UsePatterns({other, loot});
    SaveAndWait();
    const std::string text = WorldText();
    // Equal first and last positions mean the name occurs once, although two patterns share the
    // tag.
    EXPECT_EQ(text.find("Chest"), text.rfind("Chest"));
    LoadAndSettle();
    const auto made = Tagged("Loot");
    ASSERT_EQ(made.size(), 1u);
    // The Marker comes from the first pattern itself; the saved Chest had none.
    EXPECT_NE(made[0]->GetComponent<Marker>(), nullptr);
}

TEST_F(WorldStateSave, KeysNoPatternConsumesAreWrittenAgainByTheNextSave) {
    // No pattern has the tag Gone, so the restore has nothing to make from this key and must keep
    // it in the store.
    DataFactory::SetString("Vaultiq_Gone", "Ghost\u24B9(0, 0, 0)\u24B9\u24B8");
    ASSERT_TRUE(DataFactory::SaveData());
    UsePatterns({loot});
    LoadAndSettle();
    EXPECT_TRUE(DataFactory::HasKay("Vaultiq_Gone"));
    // Writes the Loot records together with the leftover key, and empties the store, so the save
    // after it has nothing left to write.
    SaveAndWait();
    EXPECT_NE(WorldText().find("Vaultiq_Gone"), std::string::npos);
    // A save with no patterns writes what the store holds: nothing, now.
    UsePatterns({});
    SaveAndWait();
    EXPECT_EQ(WorldText(), "");
}

TEST_F(WorldStateSave, TheScenesSaveLoadHandsOverItsSettingsAndRestores) {
    Spawn(loot, "Chest", Vector3(1, 1, 1));
    UsePatterns({loot});
    SaveAndWait();
    // Emptied so that the pattern found after LoadThem can have come only from the SaveLoad
    // component.
    UsePatterns({});
    SaveLoad* saveLoad = GameObject::Create("SaveLoad")->AddComponent<SaveLoad>();
    saveLoad->Patterns = {loot};
    saveLoad->AllowedComponents = {"Crate"};
    saveLoad->LoadThem();
    EXPECT_EQ(Vaultiq::Patterns.size(), 1u);
    EXPECT_NE(GameObject::Find("LoadingInteraction"), nullptr);
    Runtime::Get().Step(0.02f);
    EXPECT_EQ(Tagged("Loot").size(), 1u);
    // Clears the world and starts a save of its own, so the wait must come before the file is
    // read.
    saveLoad->clearWI();
    Vaultiq::WaitForSave();
    EXPECT_EQ(WorldText().find("Chest"), std::string::npos);
}

TEST_F(WorldStateSave, TheBuildingLoadIsFollowedByTheWorldStateRestore) {
    Spawn(loot, "Chest", Vector3(1, 1, 1));
    UsePatterns({loot});
    SaveAndWait();
    GameObject* settings = GameObject::Create("World State");
    SaveLoad* saveLoad = settings->AddComponent<SaveLoad>();
    saveLoad->Patterns = {loot};
    saveLoad->AllowedComponents = {"Crate"};
    EdCallbacksManager* manager = GameObject::Create("Manager")->AddComponent<EdCallbacksManager>();
    manager->sL = saveLoad;
    // Placed after the save, so its absence later proves that loadAll ran the world-state restore
    // and not just the building load.
    Spawn(loot, "Stray", Vector3::zero);
    manager->loadAll();
    Runtime::Get().Step(0.02f);
    const auto made = Tagged("Loot");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->name(), "Chest");
    // Without its settings object the load still goes on, and says why nothing came back.
    Object::DestroyImmediate(settings);
    LogCapture log;
    manager->loadAll();
    EXPECT_TRUE(log.Contains("no world-state saver"));
    EXPECT_EQ(Tagged("Loot").size(), 1u);
}
