/*
 * Checks how renderers share, copy and release materials, how a material stores its properties,
 * how bounds are derived, and how a texture treats coordinates outside its image. The renderer
 * tests attach components to fresh scene objects and compare the shared asset with what the
 * renderer hands back. Order matters there: the first material() call puts a copy into the slot,
 * so later sharedMaterial() reads return that copy. Several tests also destroy a target and read
 * the reference again, expecting null.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Runtime.h"

using namespace engine;

class RendererTest : public ::testing::Test {};

TEST_F(RendererTest, InstanceChangesLeaveTheSharedMaterialAlone) {
    Material shared("Standard");
    shared.SetName("Bark");
    shared.SetColor(Color::green);
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(&shared);
    b->SetSharedMaterial(&shared);

    // This call makes the copy and installs it in a's slot. Renderer b never asks for its own, so
    // it keeps pointing at the shared material throughout.
    Material* own = a->material();
    ASSERT_NE(own, &shared);
    EXPECT_EQ(own->name(), "Bark (Instance)");
    EXPECT_EQ(own->color(), Color::green) << "the copy starts from the shared values";
    own->SetColor(Color::red);
    // A color, a float and a keyword are changed because each kind of state must have been copied;
    // one still held in common would show up in the shared material below.
    own->SetFloat("_Mode", 2);
    own->EnableKeyword("_ALPHABLEND_ON");

    EXPECT_EQ(shared.color(), Color::green);
    EXPECT_FLOAT_EQ(shared.GetFloat("_Mode"), 0);
    EXPECT_FALSE(shared.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(b->sharedMaterial().get(), &shared);
    EXPECT_EQ(a->material(), own) << "one copy per slot, made once";
    EXPECT_EQ(a->sharedMaterial().get(), own);

    // Putting a renderer's own copy back after a swap doesn't copy it again.
    a->SetMaterial(&shared);
    a->SetMaterial(own);
    EXPECT_EQ(a->material(), own);
}

TEST_F(RendererTest, CopiesDieWithTheirRendererAndCopiedObjectsGetTheirOwn) {
    Material shared;
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<MeshRenderer>();
    // The same material fills both slots, yet materials() must give two distinct copies: copying
    // goes by slot, not by distinct source material.
    r->SetSharedMaterials({&shared, &shared});
    std::vector<Ref<Material>> own = r->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0].get(), own[1].get());
    own[0]->SetColor(Color::blue);

    // The clone is taken after the first slot turned blue, so it must pick up the renderer's
    // current copy and not the untouched shared material.
    GameObject* copy = Object::Instantiate(go);
    auto* copied = copy->GetComponent<MeshRenderer>();
    // The source goes first and a frame is stepped, so a clone that merely pointed at the source's
    // copies would now read null. The vector holds Ref objects, which can still be asked after
    // their materials are gone.
    Object::DestroyImmediate(go);
    Runtime::Get().Step(1.0f / 60);
    EXPECT_EQ(own[0].get(), nullptr) << "a destroyed renderer's copies read as null";
    ASSERT_NE(copied->sharedMaterial().get(), nullptr);
    EXPECT_EQ(copied->sharedMaterial()->color(), Color::blue);
}

TEST_F(RendererTest, PropertiesByNameOrIdWithShaderDefaults) {
    Material m("Custom/Dissolve");
    const int cutoff = Shader::PropertyToID("_Cutoff");
    EXPECT_EQ(cutoff, Shader::PropertyToID("_Cutoff"));
    EXPECT_EQ(Shader::IDToPropertyName(cutoff), "_Cutoff");
    EXPECT_TRUE(m.HasProperty("_Color"));
    // A property the shader doesn't declare is absent until it is set; the SetFloat below adds it
    // to this material, and the name and its id then reach the same value.
    EXPECT_FALSE(m.HasProperty("_DissolveAmount"));
    EXPECT_EQ(m.color(), Color::white);
    // Nothing has set this property yet, so the 0.5 is the default, here read through the id.
    EXPECT_FLOAT_EQ(m.GetFloat(cutoff), 0.5f);
    m.SetFloat("_DissolveAmount", 0.25f);
    EXPECT_TRUE(m.HasProperty("_DissolveAmount"));
    EXPECT_FLOAT_EQ(m.GetFloat(Shader::PropertyToID("_DissolveAmount")), 0.25f);
    m.SetInt("_ZWrite", 0);
    EXPECT_EQ(m.GetInt("_ZWrite"), 0);
    m.SetColor("_EmissionColor", Color::yellow);
    EXPECT_EQ(Color(m.GetVector("_EmissionColor")), Color::yellow);

    auto tex = std::make_unique<Texture2D>(2, 2);
    m.SetMainTexture(tex.get());
    m.SetMainTextureScale({2, 3});
    EXPECT_EQ(m.mainTexture(), tex.get());
    EXPECT_EQ(m.mainTextureScale(), Vector2(2, 3));
    EXPECT_EQ(m.mainTextureOffset(), Vector2(0, 0));
    // The test owns the texture and the material only refers to it. Setting it as the main texture
    // must therefore not keep it alive.
    tex.reset();
    EXPECT_EQ(m.mainTexture(), nullptr) << "a destroyed texture reads as null";

    EXPECT_EQ(m.renderQueue(), 2000);
    // The queue is changed before copying so that the copy shows 3000; had it fallen back to its
    // starting value, it would show 2000.
    m.SetRenderQueue(3000);
    Material copy(m);
    EXPECT_EQ(copy.renderQueue(), 3000);
    EXPECT_FLOAT_EQ(copy.GetFloat("_DissolveAmount"), 0.25f);
    EXPECT_EQ(copy.shader()->name(), "Custom/Dissolve");
}

TEST_F(RendererTest, BoundsFollowTheMeshAndTheTransform) {
    GameObject* go = GameObject::Create("Box");
    go->transform()->SetPosition({5, 0, 0});
    go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    go->transform()->SetLocalScale({2, 1, 1});
    auto* filter = go->AddComponent<MeshFilter>();
    auto* renderer = go->AddComponent<MeshRenderer>();
    // Without a mesh the box has no size but still sits at the object's position, so callers get a
    // usable center.
    EXPECT_EQ(renderer->bounds().center, Vector3(5, 0, 0));
    EXPECT_EQ(renderer->bounds().size(), Vector3::zero);

    filter->SetSharedMesh(GetPrimitiveMesh(PrimitiveType::Cube));
    // The unit cube is scaled to (2, 1, 1) first and then turned 90 degrees about y, which gives a
    // world box of (1, 1, 2) around (5, 0, 0).
    const Bounds b = renderer->bounds();
    EXPECT_EQ(b.center, Vector3(5, 0, 0));
    EXPECT_EQ(b.size(), Vector3(1, 1, 2)) << "the long x side turned onto z";
    EXPECT_TRUE(renderer->isVisible());
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->isVisible());

    // A skinned renderer's box follows its root bone.
    GameObject* rig = GameObject::Create("Rig");
    GameObject* hips = GameObject::Create("Hips");
    hips->transform()->SetParent(rig->transform());
    hips->transform()->SetLocalPosition({0, 1, 0});
    auto* skin = rig->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMesh(GetPrimitiveMesh(PrimitiveType::Cube));
    skin->SetRootBone(hips->transform());
    skin->SetBones(std::vector<Transform*>{hips->transform()});
    // The rig stands at the origin and the hips one unit above it, so a center at y = 1 shows that
    // the bone's transform is used, not the rig's.
    EXPECT_EQ(skin->bounds().center, Vector3(0, 1, 0));
    // With the root bone gone the box falls back to the rig's own transform at the origin. The
    // bone list keeps its entry, which now reads as null.
    Object::DestroyImmediate(hips);
    EXPECT_EQ(skin->bones()[0].get(), nullptr);
    EXPECT_EQ(skin->bounds().center, Vector3(0, 0, 0));
}

TEST(Texture2DTest, PixelsWrapClampAndRefuseBadBlocks) {
    Texture2D t(4, 2);
    t.SetPixel(3, 1, Color::red);
    EXPECT_EQ(t.GetPixel(3, 1), Color::red);
    // In a 4 by 2 image, -1 wraps to column 3 and row 1, the texel just painted.
    EXPECT_EQ(t.GetPixel(-1, -1), Color::red) << "repeat wraps to the far corner";
    t.wrapMode = TextureWrapMode::Clamp;
    EXPECT_EQ(t.GetPixel(10, 10), Color::red);
    // Clamping applies to reads only. A clamped write would have landed on (3, 1), where reading
    // (10, 10) ends up.
    t.SetPixel(9, 9, Color::blue);  // outside: ignored
    const std::vector<Color> block(4, Color::green);
    t.SetPixels(0, 0, 2, 2, block);
    EXPECT_EQ(t.GetPixel(1, 1), Color::green);
    // Columns 3 and 4 would be needed but the last one is 3. The block is refused whole, so even
    // the texel that fits stays clear.
    t.SetPixels(3, 0, 2, 2, block);  // leaves the image: refused
    EXPECT_EQ(t.GetPixel(3, 0), Color::clear);
    t.Apply();
    EXPECT_EQ(t.applyCount(), 1);

    // A texture made from a name has no readable pixels here, and reading one gives clear instead
    // of failing.
    Texture2D handle("Textures/Pants");
    EXPECT_FALSE(handle.isReadable());
    EXPECT_EQ(handle.GetPixel(0, 0), Color::clear);
}
