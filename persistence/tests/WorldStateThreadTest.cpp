// Saves that overlap: each new save stops the running one and waits for it, the store
// is shared with the main thread's restores under its lock, and only the newest
// snapshot is written. Also built with the thread sanitizer (see CMakeLists.txt).
#include <gtest/gtest.h>

#include "engine/scene/Runtime.h"
#include "persistence/DataFactory.h"
#include "persistence/Vaultiq.h"
#include "persistence/tests/WorldStateFixture.h"

using namespace engine;

class WorldStateThreads : public WorldStateTest {};

TEST_F(WorldStateThreads, OverlappingSavesWriteTheNewestSnapshot) {
    GameObject* loot = Template("Loot");
    std::vector<Crate*> crates;
    for (int i = 0; i < 40; ++i)
        crates.push_back(
            Spawn(loot, "Chest" + std::to_string(i), Vector3(i, 0, 0))->GetComponent<Crate>());
    UsePatterns({loot});

    for (int round = 1; round <= 60; ++round) {
        // The game goes on changing the objects while the thread writes.
        for (Crate* crate : crates)
            crate->A = round;
        Vaultiq::Save();
        if (round % 10 == 0) DataFactory::SetString("Vaultiq_Note", std::to_string(round));
        (void)Vaultiq::SavingProgress();
        (void)Vaultiq::isSaving();
    }
    auto last = Vaultiq::ThreadInteraction;
    Vaultiq::WaitForSave();
    ASSERT_TRUE(last->SaveState);

    DataFactory::DeleteKey("Vaultiq_Note");
    for (Crate* crate : crates)
        crate->A = 0;
    Vaultiq::Load();
    Runtime::Get().Step(0.02f);
    const auto made = GameObject::FindGameObjectsWithTag("Loot");
    ASSERT_EQ(made.size(), crates.size());
    for (GameObject* go : made)
        EXPECT_EQ(go->GetComponent<Crate>()->A, 60);
}

TEST_F(WorldStateThreads, ARestoreWaitsForTheRunningSave) {
    GameObject* loot = Template("Loot");
    for (int i = 0; i < 200; ++i)
        Spawn(loot, "Chest" + std::to_string(i), Vector3(i, 0, 0));
    UsePatterns({loot});
    Vaultiq::Save();
    Vaultiq::Load();  // no wait of our own: the restore must read the finished file
    Runtime::Get().Step(0.02f);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Loot").size(), 200u);
}
