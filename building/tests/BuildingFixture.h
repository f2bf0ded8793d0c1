#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "building/BaseBuilding.h"
#include "building/BaseBuildingGroup.h"
#include "building/BaseSocket.h"
#include "building/EdPhysics.h"
#include "building/EdSettings.h"
#include "building/LayersData.h"
#include "building/PrefabDB.h"
#include "engine/base/Random.h"
#include "engine/data/Resources.h"
#include "engine/physics/Physics.h"
#include "engine/scene/ObjectFile.h"
#include "engine/scene/Runtime.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"

// The game's own content, a clean scene and clean building statics; parts are made
// from template records as the content makes them.
class BuildingFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.02f;

    void SetUp() override {
        Clean();
        originalRoot_ = engine::Resources::root();
        engine::Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/content/Resources");
        // Records read here name content assets (meshes, drops) too.
        engine::Resources::InstallHooks();
        engine::Random::InitState(11);
    }
    void TearDown() override {
        Clean();
        templates_.clear();
        engine::Resources::SetRoot(originalRoot_);
    }
    static void Clean() {
        engine::Runtime::Get().Reset();
        engine::Physics::ResetSettings();
        EdPhysics::Reset();
        LayersData::Reset();
        PrefabDB::Reset();
        EdSettings::Reset();
        BaseBuildingGroup::Reset();
        BaseBuilding::globalCount = 0;
    }

    static void Frame() { engine::Runtime::Get().Step(kFrame); }
    static void Seconds(float s) {
        engine::Runtime::Get().StepFrames(static_cast<int>(s / kFrame + 0.5f), kFrame);
    }

    /// A live copy of a template record, where the record puts it.
    engine::GameObject* Spawn(const nlohmann::json& record) {
        templates_.push_back(engine::ObjectFile::ReadTemplate(record, "test"));
        EXPECT_TRUE(templates_.back());
        return engine::Object::Instantiate(templates_.back().get());
    }
    /// The same at a position.
    engine::GameObject* Spawn(const nlohmann::json& record, const engine::Vector3& at) {
        engine::GameObject* go = Spawn(record);
        go->transform()->SetPosition(at);
        return go;
    }
    /// A live copy of a content template.
    static engine::GameObject* SpawnContent(const std::string& path,
                                            const engine::Vector3& at = engine::Vector3::zero) {
        auto original = engine::Resources::Load<engine::GameObject>(path);
        EXPECT_TRUE(original) << path;
        return engine::Object::Instantiate(original.get(), at, engine::Quaternion::identity);
    }

    // ---- record builders ----
    static nlohmann::json Box(const std::string& name, const engine::Vector3& pos,
                              const engine::Vector3& scale, bool collider = true) {
        nlohmann::json comps = {
            {{"type", "MeshFilter"}, {"fields", {{"sharedMesh", "Meshes/Cube"}}}},
            {{"type", "MeshRenderer"}}};
        if (collider) comps.push_back({{"type", "BoxCollider"}});
        return {{"name", name},
                {"layer", "Building"},
                {"position", {pos.x, pos.y, pos.z}},
                {"scale", {scale.x, scale.y, scale.z}},
                {"components", comps}};
    }
    static nlohmann::json Socket(const std::string& name, const engine::Vector3& pos, int receive,
                                 int placing, const engine::Vector3& size = engine::Vector3::one,
                                 bool hover = false) {
        return {{"name", name},
                {"layer", "BuildingSocket"},
                {"position", {pos.x, pos.y, pos.z}},
                {"components",
                 {{{"type", "BaseSocket"},
                   {"fields",
                    {{"receiveType", receive},
                     {"placingType", placing},
                     {"size", {size.x, size.y, size.z}},
                     {"isHoverTarget", hover}}}}}}};
    }
    /// A part record: a BaseBuilding of the kind, children as given.
    static nlohmann::json Part(const std::string& name, int type, int placing,
                               nlohmann::json children,
                               nlohmann::json fields = nlohmann::json::object()) {
        nlohmann::json f = {{"buildingType", type}, {"placingRestrictionType", placing}};
        f.update(fields);
        return {{"name", name},
                {"layer", "Building"},
                {"components", {{{"type", "BaseBuilding"}, {"fields", f}}}},
                {"children", std::move(children)}};
    }

    /// Ground the content's foundation may stand on: a flat 32 × 32 terrain around the
    /// origin whose object carries a socket that lets foundations sit freely.
    static engine::GameObject* BuildableTerrain() {
        auto data = std::make_shared<engine::TerrainData>();
        data->SetHeightmapResolution(33);
        data->SetSize({32, 10, 32});
        engine::GameObject* go = engine::Terrain::CreateTerrainGameObject(data);
        go->SetTag("Terrain");
        go->transform()->SetPosition({-16, 0, -16});
        auto* s = go->AddComponent<BaseSocket>();
        s->receiveType = BuildingType::Foundation;
        s->placingType = PlacingRestrictionType::FreelyBased;
        s->SetCenter({16, 0, 16});
        s->SetSize({32, 0.2f, 32});
        return go;
    }

    /// Makes a spawned part placed the smallest way the tests need: out of preview.
    static BaseBuilding* Placed(engine::GameObject* go) {
        auto* b = go->GetComponent<BaseBuilding>();
        b->SetIsBeingPlaced(false);
        return b;
    }

private:
    std::string originalRoot_;
    std::vector<std::unique_ptr<engine::GameObject>> templates_;
};
