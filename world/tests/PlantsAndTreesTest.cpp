/*
 * Checks plants that grow through timed stages and terrain trees that can be felled one by one.
 * The plant tests build stage settings with a model template behind them, hand the stages to a
 * plant, step fixed frames and read its stage, scale, rotation and child models. The tree tests
 * give terrains three trees, let a frame pass so that each tree has an object of its own, then
 * delete some and read the terrain data back. A tree object and its data entry are tied together
 * by an index, so most felling checks ask whether the right entry of the right terrain changed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/tests/FrameStepping.h"
#include "engine/base/LogCapture.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Instantiation.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "world/DestroyableTree.h"
#include "world/Plant.h"
#include "world/PlantStageClass.h"
#include "world/TreeTerrain.h"

using namespace engine;

namespace {

using stepping::Frame;
using stepping::Frames;

// ---- plants ----

// A plant at (3, 0, 3) with a model template per stage, each model named after its
// stage so the tests can see which one shows.
class PlantTest : public ::testing::Test {
protected:
    // Names come from the number of models made so far, so the first call in a test gives
    // "Stage0". Braced lists are evaluated left to right, which makes MakePlant({Stage(..),
    // Stage(..)}) number its stages in list order.
    PlantStageClass* Stage(float seconds, float speed = 0) {
        const std::string name = "Stage" + std::to_string(models.size());
        models.push_back(Instantiation::NewTemplateRoot(name));
        auto* stage = GameObject::Create(name + " Settings")->AddComponent<PlantStageClass>();
        stage->GrowTime = seconds;
        stage->GrowSpeed = speed;
        // The stage gets a plain pointer while the fixture's vector owns the template, so models
        // must keep its entries as long as the plant still runs.
        stage->GrowGO = models.back().get();
        return stage;
    }
    Plant* MakePlant(const std::vector<PlantStageClass*>& stages, bool loop = false,
                     int loopFrom = 0) {
        GameObject* go = GameObject::Create("Plant");
        go->transform()->SetPosition({3, 0, 3});
        // The object stays inactive while its fields are filled, so that the plant first runs with
        // its stages and loop settings in place.
        go->SetActive(false);
        plant = go->AddComponent<Plant>();
        // This is also the scale growth starts from: the growth test counts up from 0.5.
        plant->GrowSizeMin = {0.5f, 0.5f, 0.5f};
        for (PlantStageClass* s : stages)
            plant->Stages.emplace_back(s);
        plant->Loop = loop;
        plant->LoopFrom = loopFrom;
        go->SetActive(true);
        return plant;
    }
    // The stage each of `frames` frames ends in.
    std::vector<int> StagesOver(int frames) {
        // The frame is stepped before the stage is read, so the first entry is the state after one
        // frame, not the state right after activation.
        std::vector<int> seen;
        for (int i = 0; i < frames; ++i) {
            Frame();
            seen.push_back(plant->StageId);
        }
        return seen;
    }
    std::vector<std::string> Children() const {
        std::vector<std::string> names;
        for (Transform* t : plant->transform()->children())
            names.push_back(t->gameObject()->name());
        return names;
    }

    std::vector<std::unique_ptr<GameObject>> models;
    Plant* plant = nullptr;
};

TEST_F(PlantTest, StagesFollowEachOtherAndOnlyTheNewestModelStays) {
    MakePlant({Stage(0.04f), Stage(0), Stage(0.1f)});
    // Two frames of 0.02 s, then the one frame of a stage without time, then the last.
    EXPECT_EQ(StagesOver(6), (std::vector<int>{0, 0, 1, 2, 2, 2}));
    // Ten more frames are 0.2 s, well past the last stage's 0.1 s, so its time has run out when
    // the stage is read again.
    Frames(10);
    EXPECT_EQ(plant->StageId, 2) << "without a loop the plant stays in its last stage";
    ASSERT_EQ(Children().size(), 1u);
    EXPECT_EQ(Children()[0], "Stage2");
    EXPECT_EQ(plant->Plants->transform()->parent(), plant->transform());
    EXPECT_EQ(plant->Plants->transform()->position(), Vector3(3, 0, 3));
}

TEST_F(PlantTest, ALoopRunsFromItsFirstRepeatedStageToTheLastAgainAndAgain) {
    // The first stage lasts one 0.02 s frame and is not part of the loop. The stages without time
    // last one frame each, so from then on the plant alternates between 1 and 2.
    MakePlant({Stage(0.02f), Stage(0), Stage(0)}, true, 1);
    EXPECT_EQ(StagesOver(7), (std::vector<int>{0, 1, 2, 1, 2, 1, 2}));
}

TEST_F(PlantTest, GrowingChangesOnlyTheChosenAxesAndShrinkingStopsAtZero) {
    // 11 frames of growth: the stage's time runs out in the eleventh.
    PlantStageClass* grow = Stage(0.21f, 1);
    grow->Y = false;
    grow->Z = false;
    PlantStageClass* shrink = Stage(10, 2);
    shrink->actions = PlantStageClass::Action::Decrease;
    shrink->X = false;
    MakePlant({grow, shrink});
    Frames(11);
    const Vector3 grown = plant->transform()->localScale();
    // Speed 1 adds 0.02 per frame: 0.5 + 11 * 0.02 = 0.72.
    EXPECT_NEAR(grown.x, 0.72f, 1e-4f);
    EXPECT_EQ(grown.y, 0.5f);
    EXPECT_EQ(grown.z, 0.5f);

    // Speed 2 takes 0.04 per frame, so 0.5 needs 13 steps and ends near -0.02. The remaining
    // frames must change nothing, although the stage still has time left.
    Frames(30);
    const Vector3 shrunk = plant->transform()->localScale();
    EXPECT_NEAR(shrunk.x, 0.72f, 1e-4f);
    EXPECT_LE(shrunk.y, 0);
    EXPECT_GT(shrunk.y, -0.04f - 1e-4f) << "no further than one step past 0";
    EXPECT_EQ(shrunk.y, shrunk.z);
    EXPECT_EQ(plant->Plants->transform()->localScale(), shrunk) << "the model follows the plant";
}

TEST_F(PlantTest, ABillboardStageFacesTheCameraAndARotateStageSpins) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    // The camera is turned on two axes, so copying its yaw alone would not pass the angle check.
    cam->transform()->SetRotation(Quaternion::Euler(10, 40, 0));
    PlantStageClass* spin = Stage(0.21f);
    spin->rotations = PlantStageClass::Rotation::Rotate;
    spin->RotationSpeed = {0, 90, 0};
    PlantStageClass* face = Stage(1);
    face->rotations = PlantStageClass::Rotation::Billboard;
    MakePlant({spin, face});
    Frames(11);
    // 90 degrees per second is 1.8 per frame, and eleven frames make 19.8.
    EXPECT_NEAR(plant->transform()->eulerAngles().y, 19.8f, 0.01f);
    Frames(2);
    EXPECT_LT(Quaternion::Angle(plant->transform()->rotation(), cam->transform()->rotation()),
              0.01f);
}

TEST_F(PlantTest, APlantWithoutStagesSaysSoAndStaysAsItIs) {
    // The capture starts before the plant exists, so an error raised on activation counts too. One
    // error after three frames means that it is not repeated each frame.
    LogCapture log;
    MakePlant({});
    Frames(3);
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_EQ(plant->StageId, -1);
    EXPECT_EQ(plant->transform()->childCount(), 0);
}

// ---- terrain trees ----

// Two terrains side by side, the second away from the origin, each with three trees.
class TreeTerrainTest : public ::testing::Test {
protected:
    // Tree positions are fractions of the terrain's size, not metres: with a size of 200 x 50 x
    // 100, {0.5, 0.1, 0.75} stands at (100, 5, 75) from the terrain's corner.
    Terrain* Ground(const std::string& name, const Vector3& at) {
        auto data = std::make_unique<TerrainData>();
        data->SetSize({200, 50, 100});
        data->SetTreePrototypes({TreePrototype{"Templates/Vegetation/OakTree"}});
        std::vector<TreeInstance> trees(3);
        trees[0].position = {0.25f, 0, 0.5f};
        trees[1].position = {0.5f, 0.1f, 0.75f};
        trees[2].position = {1, 0, 1};
        data->SetTreeInstances(trees, false);
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* terrain = go->AddComponent<Terrain>();
        // The terrain has its data, trees included, before TreeTerrain is added.
        terrain->SetTerrainData(data.get());
        go->AddComponent<TreeTerrain>();
        // The terrain was given a plain pointer. Moving the unique_ptr into the fixture keeps the
        // data alive at the same address.
        datas.push_back(std::move(data));
        return terrain;
    }
    // A child without a DestroyableTree shows up as a null entry, so the list still matches the
    // children one to one.
    static std::vector<DestroyableTree*> TreesOf(Terrain* terrain) {
        std::vector<DestroyableTree*> out;
        for (Transform* t : terrain->transform()->children())
            out.push_back(t->gameObject()->GetComponent<DestroyableTree>());
        return out;
    }
    std::vector<std::unique_ptr<TerrainData>> datas;
};

TEST_F(TreeTerrainTest, EveryTreeGetsAHiddenTaggedColliderWhereItStandsInTheWorld) {
    Ground("Home", {0, 0, 0});
    Terrain* away = Ground("Away", {200, 10, -100});
    Frame();
    const std::vector<DestroyableTree*> trees = TreesOf(away);
    ASSERT_EQ(trees.size(), 3u);
    // Fraction times size plus the terrain's position: the first tree is at 0.25 * 200 + 200 =
    // 250, 0 + 10 = 10 and 0.5 * 100 - 100 = -50.
    const Vector3 expected[] = {{250, 10, -50}, {300, 15, -25}, {400, 10, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        DestroyableTree* tree = trees[static_cast<size_t>(i)];
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->terrainIndex, i);
        EXPECT_EQ(tree->transform()->position(), expected[i]) << "the terrain's own place counts";
        EXPECT_TRUE(tree->gameObject()->CompareTag("Tree"));
        auto* capsule = tree->GetComponent<CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        // A height of 10 around a centre at 5 puts the foot of the capsule at the tree's own
        // position.
        EXPECT_EQ(capsule->center(), Vector3(0, 5, 0));
        EXPECT_EQ(capsule->height(), 10);
        auto* drawn = tree->GetComponent<Renderer>();
        ASSERT_NE(drawn, nullptr);
        EXPECT_FALSE(drawn->enabled());
    }
}

TEST_F(TreeTerrainTest, FellingATreeEmptiesItsOwnTerrainsEntryAndLeavesTheOthers) {
    Terrain* home = Ground("Home", {0, 0, 0});
    Terrain* away = Ground("Away", {200, 0, 0});
    Frame();
    // Precondition for the last check on Home: the felled tree must belong to a terrain that is
    // not the active one.
    ASSERT_EQ(Terrain::activeTerrain(), home);
    // This has to be a copy, because felling rewrites the entries in place. Further down, the same
    // copy serves for Home, whose trees have the same fractions.
    const std::vector<TreeInstance> before = away->terrainData()->treeInstances();

    TreesOf(away)[1]->Delete();
    Frame();
    const std::vector<TreeInstance>& after = away->terrainData()->treeInstances();
    ASSERT_EQ(after.size(), 3u) << "the list keeps its length";
    // A felled entry is blanked instead of erased, since erasing it would shift the later entries
    // away from the indices their trees hold.
    EXPECT_EQ(after[1].position, Vector3::zero);
    EXPECT_EQ(after[1].widthScale, 0);
    EXPECT_EQ(after[1].heightScale, 0);
    EXPECT_EQ(after[1].color.a, 0);
    EXPECT_EQ(after[0].position, before[0].position);
    EXPECT_EQ(after[2].position, before[2].position);
    EXPECT_EQ(home->terrainData()->treeInstances()[1].position, before[1].position)
        << "the active terrain is not the felled tree's";

    const std::vector<DestroyableTree*> left = TreesOf(away);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->terrainIndex, 0);
    EXPECT_EQ(left[1]->terrainIndex, 2);
    // The second tree left belongs to entry 2, so its place among the children must not be used as
    // the index. No frame passes before the check: the entry is blank as soon as Delete returns.
    left[1]->Delete();
    EXPECT_EQ(away->terrainData()->treeInstances()[2].widthScale, 0);
    EXPECT_EQ(away->terrainData()->treeInstances()[0].position, before[0].position);
}

TEST_F(TreeTerrainTest, QuittingPutsFelledTreesBackIntoTheTerrainData) {
    Terrain* home = Ground("Home", {0, 0, 0});
    Frame();
    const std::vector<TreeInstance> before = home->terrainData()->treeInstances();
    TreesOf(home)[0]->Delete();
    Frame();
    // Felling changes the terrain data itself, so quitting has to undo it. Both position and width
    // are checked because felling clears both.
    Runtime::Get().Quit();
    EXPECT_EQ(home->terrainData()->treeInstances()[0].position, before[0].position);
    EXPECT_EQ(home->terrainData()->treeInstances()[0].widthScale, 1);
}

}  // namespace
