/*
 * Runs frames and scene copies through the engine's presentation components without a graphics
 * context. Some tests advance the Runtime in fixed steps and check what a frame leaves behind:
 * queued mesh draws and particle counts. Others check level-of-detail choice and quality presets.
 * The last two check that component settings survive being read from JSON records and being copied
 * with Instantiate, including references between objects of the same hierarchy.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/base/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/ObjectFile.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

class FrameTest : public ::testing::Test {};

/// Draws the cube every Update, as a debug overlay does.
class Drawer : public Behaviour {
protected:
    void Update() override {
        // Submits anew on every update, so a frame in which this component is disabled has no
        // draw. The last argument is the layer the test looks for.
        Graphics::DrawMesh(GetPrimitiveMesh(PrimitiveType::Cube), transform()->localToWorldMatrix(),
                           Material::defaultMaterial(), 3);
    }
};

}  // namespace

TEST_F(FrameTest, DrawMeshLastsOneFrame) {
    GameObject* go = GameObject::Create("Socket");
    go->transform()->SetPosition({1, 2, 3});
    auto* drawer = go->AddComponent<Drawer>();
    Runtime::Get().Step(1.0f / 60);
    // By the end of a step, the draws queued during Update have moved from the pending list to the
    // last frame's list.
    EXPECT_TRUE(Graphics::pendingDraws().empty());
    ASSERT_EQ(Graphics::lastFrameDraws().size(), 1u);
    EXPECT_EQ(Graphics::lastFrameDraws()[0].layer, 3);
    EXPECT_EQ(Graphics::lastFrameDraws()[0].matrix.GetPosition(), Vector3(1, 2, 3));

    Runtime::Get().Step(1.0f / 60);
    EXPECT_EQ(Graphics::lastFrameDraws().size(), 1u) << "not piled up across frames";
    drawer->SetEnabled(false);
    Runtime::Get().Step(1.0f / 60);
    EXPECT_TRUE(Graphics::lastFrameDraws().empty());
    // The third step counts as a rendered frame although it drew nothing.
    EXPECT_EQ(Graphics::renderedFrameCount(), 3);
}

TEST_F(FrameTest, ParticlesEmitAgeAndEnd) {
    GameObject* go = GameObject::Create("Sparks");
    // Kept inactive while the settings are made; an active system would start playing with its
    // defaults.
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 1;
    ps->main.startLifetime = 0.5f;
    ps->emission.rateOverTime = 10;
    auto* child = GameObject::Create("Smoke")->AddComponent<ParticleSystem>();
    child->transform()->SetParent(go->transform());
    go->SetActive(true);  // plays on enable
    EXPECT_TRUE(ps->isPlaying());

    // 30 frames of 1/60 s at 10 particles a second emit about 5. With a lifetime of 0.5 s hardly
    // any has died yet, and the tolerance of 1 covers the ones at the edge.
    Runtime::Get().StepFrames(30, 1.0f / 60);  // half a second
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_NEAR(ps->particleCount(), 5, 1);
    // Now 1.5 s in: emission ended at 1 s, and a particle born then has used up its 0.5 s
    // lifetime.
    Runtime::Get().StepFrames(60, 1.0f / 60);
    EXPECT_FALSE(ps->isPlaying()) << "one cycle, and the last particle has died";
    EXPECT_EQ(ps->particleCount(), 0);

    // A manual burst works on a system that has finished playing. The call with 0 adds no
    // particles and isn't recorded.
    ps->Emit(7);
    ps->Emit(0);  // nothing
    EXPECT_EQ(ps->emitCalls(), std::vector<int>{7});
    EXPECT_EQ(ps->particleCount(), 7);

    ps->Play();
    // Pausing the parent pauses the child system as well.
    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    EXPECT_TRUE(child->isPaused());
    // A full second is twice the particles' lifetime, so all 7 would be gone if ageing went on.
    Runtime::Get().StepFrames(60, 1.0f / 60);
    EXPECT_EQ(ps->particleCount(), 7) << "paused systems don't age";
    // The first argument includes the children; the second removes live particles at once instead
    // of letting them die out.
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(child->isStopped());
}

TEST_F(FrameTest, LODGroupPicksLevelsBySizeOnScreen) {
    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    GameObject* tree = GameObject::Create("Tree");
    std::vector<LOD> lods(3);
    // A level is chosen while the object's screen height is at least its threshold. Below the last
    // one, 0.05, no level applies and the index is -1.
    const float heights[] = {0.5f, 0.2f, 0.05f};
    for (int i = 0; i < 3; ++i) {
        GameObject* level = GameObject::Create("Level");
        level->transform()->SetParent(tree->transform());
        level->AddComponent<MeshFilter>()->SetSharedMesh(GetPrimitiveMesh(PrimitiveType::Cube));
        lods[static_cast<size_t>(i)].screenRelativeTransitionHeight = heights[i];
        lods[static_cast<size_t>(i)].renderers = {level->AddComponent<MeshRenderer>()};
    }
    auto* group = tree->AddComponent<LODGroup>();
    group->SetLODs(lods);
    // Every level is a unit cube at the tree's origin, so the group's size comes out as 1.
    group->RecalculateBounds();
    EXPECT_FLOAT_EQ(group->size, 1);

    // A 1 m object fills 1 / (2 d tan 30°) of the screen's height at distance d.
    struct Case {
        float distance;
        int level;
    };
    // The heights at these distances are about 0.577, 0.289, 0.087 and 0.029, one for each band
    // between the thresholds 0.5, 0.2 and 0.05.
    for (const Case c : {Case{1.5f, 0}, Case{3, 1}, Case{10, 2}, Case{30, -1}}) {
        tree->transform()->SetPosition({0, 0, c.distance});
        EXPECT_EQ(group->GetLODIndexFor(*cam), c.level) << "at " << c.distance;
    }
    // The tree is still at distance 30 from the loop. Doubling its 0.029 gives 0.058, just above
    // the last threshold of 0.05, so level 2 returns.
    QualitySettings::SetLodBias(2);
    EXPECT_EQ(group->GetLODIndexFor(*cam), 2) << "a bias of 2 keeps detail twice as far";
    // A forced level wins over the measured size, which would still give 2 here.
    group->ForceLOD(0);
    EXPECT_EQ(group->GetLODIndexFor(*cam), 0);
    group->ForceLOD(-1);
    EXPECT_EQ(group->forcedLOD(), -1);
}

TEST_F(FrameTest, QualityLevelsSetPresetsThatSettingsOverride) {
    EXPECT_EQ(QualitySettings::names()[static_cast<size_t>(QualitySettings::GetQualityLevel())],
              "High");
    QualitySettings::SetQualityLevel(0);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::Disable);
    EXPECT_EQ(QualitySettings::vSyncCount(), 0);
    struct Case {
        int asked, kept;
    };
    // Only the sample counts 0, 2, 4 and 8 are kept. The others end on the supported count below:
    // 1 becomes 0, 3 becomes 2 and 16 becomes 8.
    for (const Case c :
         {Case{0, 0}, Case{1, 0}, Case{2, 2}, Case{3, 2}, Case{4, 4}, Case{8, 8}, Case{16, 8}}) {
        QualitySettings::SetAntiAliasing(c.asked);
        EXPECT_EQ(QualitySettings::antiAliasing(), c.kept) << c.asked;
    }
    // Out-of-range values are clamped: a limit of 7 becomes 3, and below, level 99 becomes 5.
    QualitySettings::SetMasterTextureLimit(7);
    EXPECT_EQ(QualitySettings::globalTextureMipmapLimit(), 3);
    QualitySettings::SetQualityLevel(99);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
    // The loop left anti-aliasing at 8; the preset of the new level replaces it with 4.
    EXPECT_EQ(QualitySettings::antiAliasing(), 4) << "a level change overrides the setting";
}

TEST_F(FrameTest, SceneRecordsSetPresentationFields) {
    // Enum fields are written by name and nested settings as nested objects. The id 5 on the
    // MeshRenderer is what the LODGroup's renderers entry refers to, so reading has to resolve
    // links between components of one record.
    const auto records = nlohmann::json::parse(R"([{
        "name": "Rig", "components": [
            {"type": "Camera", "fields": {"fieldOfView": 40, "orthographic": true,
                                           "clearFlags": "SolidColor"}},
            {"type": "Light", "fields": {"type": "Spot", "range": 25, "shadows": "Soft"}},
            {"type": "ParticleSystem", "fields": {"main": {"duration": 2, "loop": false},
                                                   "emission": {"rateOverTime": 50}}},
            {"type": "MeshRenderer", "id": 5, "fields": {"shadowCastingMode": "Off"}},
            {"type": "LODGroup", "fields": {"lods": [{"screenRelativeTransitionHeight": 0.3,
                                                      "renderers": [{"id": 5}]}]}}]}])");
    const auto roots = ObjectFile::ReadLive(records, nullptr, "test");
    // Asserted, not just expected, because the next line indexes the list.
    ASSERT_EQ(roots.size(), 1u);
    GameObject* rig = roots[0];
    EXPECT_FLOAT_EQ(rig->GetComponent<Camera>()->fieldOfView, 40);
    EXPECT_TRUE(rig->GetComponent<Camera>()->orthographic);
    EXPECT_EQ(rig->GetComponent<Camera>()->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(rig->GetComponent<Light>()->type, LightType::Spot);
    EXPECT_EQ(rig->GetComponent<Light>()->shadows, LightShadows::Soft);
    EXPECT_FLOAT_EQ(rig->GetComponent<ParticleSystem>()->main.duration, 2);
    EXPECT_FLOAT_EQ(rig->GetComponent<ParticleSystem>()->emission.rateOverTime, 50);
    EXPECT_EQ(rig->GetComponent<MeshRenderer>()->shadowCastingMode, ShadowCastingMode::Off);
    const auto& lods = rig->GetComponent<LODGroup>()->GetLODs();
    ASSERT_EQ(lods.size(), 1u);
    // The id was resolved to the live component itself, so the pointers are compared.
    EXPECT_EQ(lods[0].renderers[0].get(), rig->GetComponent<MeshRenderer>());

    // A copy's level list points at the copy's own renderer.
    GameObject* copy = Object::Instantiate(rig);
    EXPECT_EQ(copy->GetComponent<LODGroup>()->GetLODs()[0].renderers[0].get(),
              copy->GetComponent<MeshRenderer>());
    EXPECT_FLOAT_EQ(copy->GetComponent<Camera>()->fieldOfView, 40);
}

TEST_F(FrameTest, CopiesCarryEverySettingAndPointIntoTheCopy) {
    GameObject* rig = GameObject::Create("Rig");
    GameObject* hips = GameObject::Create("Hips");
    // A child of the copied root, so the copy gets a Hips of its own for the bone references to
    // move to.
    hips->transform()->SetParent(rig->transform(), false);
    auto* cam = rig->AddComponent<Camera>();
    cam->nearClipPlane = 0.5f;
    // A mask with only bit 3 set, so it contains layer 3 alone.
    cam->cullingMask = LayerMask(1 << 3);
    cam->rect = Rect(0.5f, 0, 0.5f, 1);
    cam->SetAspect(2);
    auto* light = rig->AddComponent<Light>();
    light->intensity = 3;
    light->renderMode = LightRenderMode::ForcePixel;
    auto* particles = rig->AddComponent<ParticleSystem>();
    particles->main.maxParticles = 7;
    particles->emission.enabled = false;
    // The mesh lives outside the hierarchy: the copy should share it, while the bone and root bone
    // below should be swapped for the copy's own.
    Mesh mesh;
    auto* skin = rig->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMesh(&mesh);
    skin->SetBones(std::vector<Transform*>{hips->transform()});
    skin->SetRootBone(hips->transform());
    skin->SetLocalBounds(Bounds(Vector3(0, 1, 0), Vector3(1, 2, 1)));
    skin->quality = SkinQuality::Bones2;
    skin->receiveShadows = false;
    auto* lod = rig->AddComponent<LODGroup>();
    LOD level;
    level.screenRelativeTransitionHeight = 0.5f;
    lod->SetLODs({level});
    lod->size = 4;
    lod->fadeMode = LODFadeMode::CrossFade;
    lod->ForceLOD(0);

    GameObject* copy = Object::Instantiate(rig);
    // Looked up under the copy, so it is the duplicated transform and not the original's. The
    // assertion stops the test here, as null would make the bone checks below meaningless.
    Transform* copiedHips = copy->transform()->Find("Hips");
    ASSERT_NE(copiedHips, nullptr);
    const auto* c = copy->GetComponent<Camera>();
    EXPECT_FLOAT_EQ(c->nearClipPlane, 0.5f);
    EXPECT_EQ(c->cullingMask, LayerMask(1 << 3));
    EXPECT_EQ(c->rect, Rect(0.5f, 0, 0.5f, 1));
    // An aspect set by hand is carried over, instead of being worked out again from the half-width
    // rectangle.
    EXPECT_FLOAT_EQ(c->aspect(), 2);
    EXPECT_FLOAT_EQ(copy->GetComponent<Light>()->intensity, 3);
    EXPECT_EQ(copy->GetComponent<Light>()->renderMode, LightRenderMode::ForcePixel);
    EXPECT_EQ(copy->GetComponent<ParticleSystem>()->main.maxParticles, 7);
    EXPECT_FALSE(copy->GetComponent<ParticleSystem>()->emission.enabled);
    const auto* s = copy->GetComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(s->sharedMesh().get(), &mesh);
    // Has to hold before bones()[0] is read.
    ASSERT_EQ(s->boneCount(), 1);
    // A copy that kept the original's pointers would follow the original's skeleton.
    EXPECT_EQ(s->bones()[0].get(), copiedHips);
    EXPECT_EQ(s->rootBone().get(), copiedHips);
    EXPECT_EQ(s->localBounds().center, Vector3(0, 1, 0));
    EXPECT_EQ(s->quality, SkinQuality::Bones2);
    EXPECT_FALSE(s->receiveShadows);
    EXPECT_FLOAT_EQ(copy->GetComponent<LODGroup>()->size, 4);
    EXPECT_EQ(copy->GetComponent<LODGroup>()->fadeMode, LODFadeMode::CrossFade);
    // The forced level is state set by a call and not a plain field, and it is copied too.
    EXPECT_EQ(copy->GetComponent<LODGroup>()->forcedLOD(), 0);
}
