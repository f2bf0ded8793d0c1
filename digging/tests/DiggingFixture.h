#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "digging/BurrowixMaster.h"
#include "digging/BurrowixSystem.h"
#include "digging/HeightFeeder.h"
#include "engine/base/LogCapture.h"
#include "engine/data/Application.h"
#include "engine/data/tests/TempFolder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/terrain/Terrain.h"

namespace digging_test {

/// A terrain with a digging system under it and a master in the scene; persistent and
/// packaged data in temporary folders.
class DiggingFixture : public ::testing::Test {
protected:
    void SetUp() override { StartOnTheFolders(); }

    /// A fresh start of the game on the same folders: every object and setting goes,
    /// then the folders and a master come back.
    void Restart() {
        engine::Runtime::Get().Reset();
        StartOnTheFolders();
    }
    void StartOnTheFolders() {
        engine::Application::SetPersistentDataPath(PersistentPath());
        engine::Application::SetDataPath(AppPath());
        master = engine::GameObject::Create("Burrowix Master")->AddComponent<BurrowixMaster>();
    }

    /// A terrain of `resolution` samples per edge, `size` world units across, with
    /// the height h(x, z) = base + x·0.01 + z·0.02 (world units), and its system
    /// (set up but not initialised).
    BurrowixSystem* MakeTerrain(int resolution = 129, float size = 128.0f,
                                const std::string& guid = "terrain-a") {
        data = std::make_shared<engine::TerrainData>();
        data->SetHeightmapResolution(resolution);
        data->SetSize({size, 100.0f, size});
        engine::Array2D<float> heights(resolution, resolution);
        for (int z = 0; z < resolution; ++z)
            for (int x = 0; x < resolution; ++x)
                heights(z, x) = (base + x * 0.01f + z * 0.02f) / 100.0f;
        data->SetHeights(0, 0, heights);
        terrainObject = engine::Terrain::CreateTerrainGameObject(data);
        terrain = terrainObject->GetComponent<engine::Terrain>();
        engine::GameObject* go = engine::GameObject::Create("Burrowix");
        go->transform()->SetParent(terrainObject->transform(), false);
        system = go->AddComponent<BurrowixSystem>();
        system->guid = guid;
        return system;
    }

    /// PreInit and Init as the game does at start-up.
    void Start(bool persistence = true) {
        system->PreInit(persistence);
        system->Init(Burrowix::LoadType::Minimal_and_LoadVoxels);
    }

    /// Expected height of column (x, z) at resolution multiplier 1.
    float HeightAt(int x, int z) const { return base + x * 0.01f + z * 0.02f; }

    float base = 10.0f;
    std::string PersistentPath() const { return temp.At("persistent"); }
    std::string AppPath() const { return temp.At("app"); }
    /// Where the system's files go and where packaged ones lie.
    std::string PersistentFolder() const { return PersistentPath() + "/BurrowixData/terrain-a"; }
    std::string PackagedFolder() const {
        return AppPath() + "/StreamingAssets/BurrowixData/terrain-a";
    }

    engine::TempFolder temp;
    BurrowixMaster* master = nullptr;
    std::shared_ptr<engine::TerrainData> data;
    engine::GameObject* terrainObject = nullptr;
    engine::Terrain* terrain = nullptr;
    BurrowixSystem* system = nullptr;
};

}  // namespace digging_test
