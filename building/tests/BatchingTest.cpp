/*
 * Places parts that share one building group and checks how their renderers are merged into
 * combined meshes: how classes form, which triangles end up where, and when the merge is redone.
 * The fixture remembers the first part and its group, so each later part joins that group and
 * placing alone already triggers a merge. Tests that swap in generated meshes therefore have to
 * clear the group's initialised flag and batch again by hand. Results are read after a frame has
 * passed, because replaced combined objects only disappear then.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "building/BaseBuildingBatcher.h"
#include "building/BatchData.h"
#include "building/tests/BuildingFixture.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

constexpr int kFoundation = static_cast<int>(BuildingType::Foundation);
constexpr int kSocketBased = 1;

class BatchingTest : public BuildingFixture {
protected:
    /// A placed part with one model of `materials`; batching as asked.
    BaseBuilding* Part(const Vector3& at, std::vector<std::string> materials = {"Materials/Wolf"},
                       bool batch = true) {
        // The materials go into the second component of the box's description, so this index
        // depends on the order in which Box lists its components.
        nlohmann::json model = Box("Model", Vector3::zero, Vector3::one, false);
        model["components"][1]["fields"]["sharedMaterials"] = materials;
        // The qualification is needed: this class's own Part hides the fixture's function of the
        // same name.
        auto* b = Spawn(BuildingFixture::Part("Part", kFoundation, kSocketBased, {model},
                                              {{"batchBuilding", batch}}),
                        at)
                      ->GetComponent<BaseBuilding>();
        // Set before placing, so that the part joins the first one's group instead of starting its
        // own.
        if (group_) b->SetPlacedOn(first_);
        b->PlaceBuilding();
        if (!group_) {
            group_ = b->buildingGroup();
            first_ = b;
        }
        return b;
    }
    /// A mesh of `vertices` vertices whose first triangles form `subMeshes` sub-meshes
    /// of one triangle each.
    Mesh* MeshOf(int vertices, int subMeshes = 1) {
        // The fixture owns the mesh. Holding it by unique_ptr keeps the returned pointer valid
        // when the vector grows.
        auto& m = meshes_.emplace_back(std::make_unique<Mesh>());
        std::vector<Vector3> v(static_cast<size_t>(vertices));
        for (int i = 0; i < vertices; ++i)
            v[static_cast<size_t>(i)] = {static_cast<float>(i % 7), static_cast<float>(i % 5), 0};
        m->SetIndexFormat(IndexFormat::UInt32);
        m->SetVertices(v);
        m->SetSubMeshCount(subMeshes);
        for (int s = 0; s < subMeshes; ++s) {
            // Sub-mesh s uses vertices 3s to 3s + 2, so `vertices` must be at least three times
            // `subMeshes`; nine vertices just serve three sub-meshes.
            const std::vector<int> tri = {3 * s, 3 * s + 1, 3 * s + 2};
            m->SetTriangles(tri, s);
        }
        return m.get();
    }
    static void Use(BaseBuilding* b, Mesh* mesh) {
        b->GetComponentInChildren<MeshFilter>()->SetSharedMesh(mesh);
    }
    /// The combined-mesh objects alive after the frame's destroys.
    std::vector<GameObject*> Combined() const {
        // Advances the world by a frame although the method is const, so callers must not expect
        // the scene to stand still.
        Frame();
        std::vector<GameObject*> out;
        for (const auto& t : group_->batchInstances) {
            if (t) out.push_back(t->gameObject());
        }
        return out;
    }
    static bool RendererOn(const BaseBuilding* b) {
        return b->GetComponentInChildren<MeshRenderer>()->enabled();
    }

    // Borrowed pointers that make later parts join the first one's group. A test that calls Clean
    // must null both, or the next Part would use destroyed objects.
    BaseBuildingGroup* group_ = nullptr;
    BaseBuilding* first_ = nullptr;
    std::vector<std::unique_ptr<Mesh>> meshes_;
};

TEST_F(BatchingTest, PartsOfOneMaterialDrawAsOneCombinedMesh) {
    BaseBuilding* a = Part(Vector3::zero);
    BaseBuilding* b = Part({3, 0, 0});
    const auto combined = Combined();
    ASSERT_EQ(combined.size(), 1u);
    EXPECT_EQ(combined[0]->name(), "Group Batched Collider");
    EXPECT_EQ(combined[0]->transform()->parent(), group_->transform());
    EXPECT_NE(combined[0]->GetComponent<BaseBuildingBatcher>(), nullptr);
    const auto* renderer = combined[0]->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->sharedMaterials().size(), 1u);
    EXPECT_TRUE(renderer->sharedMaterials()[0]->name().starts_with("Wolf"));
    const Mesh* mesh = combined[0]->GetComponent<MeshFilter>()->sharedMesh().get();
    // Two boxes of 24 vertices each.
    EXPECT_EQ(mesh->vertexCount(), 48);
    // Placed relative to the group: the second cube's corner lies at x = 3.5.
    EXPECT_NEAR(mesh->bounds().max().x, 3.5f, 1e-5f);
    EXPECT_FALSE(RendererOn(a) || RendererOn(b));
    // The first point lies inside the second part's box, whose centre is at x = 3; the other is
    // far from both parts.
    EXPECT_EQ(group_->ReturnBatchedBuilding({3, 0.2f, 0}), b);
    EXPECT_EQ(group_->ReturnBatchedBuilding({30, 0, 0}), nullptr);
}

// Classes stay below 64,000 vertices and need the same materials in the same order.
TEST_F(BatchingTest, ClassesSplitAtTheVertexLimitAndByMaterialSet) {
    struct Case {
        const char* what;
        int firstVertices, secondVertices;
        std::vector<std::string> secondMaterials;
        int classes;
    };
    const std::vector<std::string> wolf = {"Materials/Wolf"};
    // Sums decide the first two cases: 40,000 + 30,000 passes the limit, while 32,000 + 31,999 =
    // 63,999 just fits. A mesh of 64,000 still gets a class of its own, and the three vertices
    // after it open a second. The last case has only six vertices, so the material alone splits
    // it.
    for (const Case& c : {Case{"70,000 in all", 40000, 30000, wolf, 2},
                          Case{"63,999 in all", 32000, 31999, wolf, 1},
                          Case{"one mesh at the limit", 64000, 3, wolf, 2},
                          Case{"another material", 3, 3, {"Materials/Deer"}, 2}}) {
        Clean();
        group_ = nullptr;
        first_ = nullptr;
        Use(Part(Vector3::zero), MeshOf(c.firstVertices));
        Use(Part({5, 0, 0}, c.secondMaterials), MeshOf(c.secondVertices));
        // Placing has already batched the box meshes, so the classes must be formed anew from the
        // swapped ones.
        group_->initializedBatch = false;
        group_->Batch(true, nullptr, false);
        EXPECT_EQ(group_->batchData()->Count(), c.classes) << c.what;
        EXPECT_EQ(Combined().size(), static_cast<size_t>(c.classes)) << c.what;
    }
    Clean();
    group_ = nullptr;
    first_ = nullptr;
    Part(Vector3::zero, {"Materials/Wolf", "Materials/Deer"});
    Part({5, 0, 0}, {"Materials/Deer", "Materials/Wolf"});
    EXPECT_EQ(Combined().size(), 2u) << "the same materials in another order";
}

// A part of several materials keeps each material's triangles in the combined mesh.
TEST_F(BatchingTest, EveryMaterialSlotKeepsItsTriangles) {
    const std::vector<std::string> two = {"Materials/Wolf", "Materials/Deer"};
    BaseBuilding* a = Part(Vector3::zero, two);
    BaseBuilding* b = Part({5, 0, 0}, two);
    Use(a, MeshOf(9, 3));  // three sub-meshes: the third is drawn with the last material
    Use(b, MeshOf(6, 2));
    group_->initializedBatch = false;
    group_->Batch(true, nullptr, false);
    const auto combined = Combined();
    ASSERT_EQ(combined.size(), 1u);
    const Mesh* mesh = combined[0]->GetComponent<MeshFilter>()->sharedMesh().get();
    ASSERT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->vertexCount(), 15);
    // The second part's indices are shifted by the first part's nine vertices, so its 0, 1, 2
    // become 9, 10, 11.
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 1, 2, 9, 10, 11}));
    // Holds the first part's second and third sub-meshes (3 to 8), then the second part's 3, 4, 5
    // shifted to 12, 13, 14.
    EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{3, 4, 5, 6, 7, 8, 12, 13, 14}));
}

// Joins and leaves rebuild the combined objects; a part that doesn't batch changes
// no class; switching batching on a part at run time moves it in or out.
TEST_F(BatchingTest, MembershipAndTheBatchFlagKeepTheClassesInStep) {
    BaseBuilding* a = Part(Vector3::zero);
    BaseBuilding* plain = Part({3, 0, 0}, {"Materials/Wolf"}, false);
    const auto before = Combined();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ((*group_->batchData())[0].Filters.size(), 1u);
    EXPECT_TRUE(RendererOn(plain));
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> first(before[0]);
    Part({6, 0, 0}, {"Materials/Wolf"}, false);
    EXPECT_EQ(Combined().size(), 1u);
    EXPECT_FALSE(first) << "rebuilt although no class changed";
    EXPECT_EQ((*group_->batchData())[0].totalVertexAmount, 24);

    // The switch acts at once: the checks that follow run without a frame in between.
    plain->SetBatchBuilding(true);
    EXPECT_FALSE(RendererOn(plain));
    EXPECT_EQ((*group_->batchData())[0].Filters.size(), 2u);
    a->SetBatchBuilding(false);
    EXPECT_TRUE(RendererOn(a));
    EXPECT_EQ((*group_->batchData())[0].Filters.size(), 1u);
    // The remaining 24 vertices are those of `plain`, as `a` has left the class.
    EXPECT_EQ((*group_->batchData())[0].totalVertexAmount, 24);

    // Loops over a copy, so that detaching may change the group's own list meanwhile.
    for (const auto& m : std::vector<Ref<BaseBuilding>>(group_->buildings()))
        m->DeAttachBuilding();
    Frame();
    EXPECT_EQ(FindObjectsOfType<BaseBuildingBatcher>().size(), 0u);
}

TEST_F(BatchingTest, WithBatchingSwitchedOffNothingIsCombined) {
    // Must precede the first Part, since placing is what batches.
    EdSettings::instance().EdBatchingEnabled = false;
    BaseBuilding* a = Part(Vector3::zero);
    Part({3, 0, 0});
    Frame();
    EXPECT_TRUE(group_->batchInstances.empty());
    EXPECT_EQ(FindObjectsOfType<BaseBuildingBatcher>().size(), 0u);
    EXPECT_TRUE(RendererOn(a));
}

}  // namespace
