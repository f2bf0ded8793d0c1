/*
 * Checks the object tree and the lookups over it: components by type, objects by name, path or
 * tag, and also parenting, sibling order, destruction, scene changes and layer names. The tests
 * build small trees with Create and SetParent and read them back through the public calls. Those
 * that count the results of FindObjectsOfType or AllObjects take the objects they made as the
 * whole world, so a stray object would change their numbers.
 */
#include <gtest/gtest.h>

#include "engine/base/LogCapture.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

// Not related to Behaviour, so GetComponent can find a component by this type only if it considers
// everything the component's class inherits.
struct IBonus {
    virtual ~IBonus() = default;
    virtual int Bonus() const = 0;
};

class Base : public Behaviour {};
class Derived : public Base, public IBonus {
public:
    int Bonus() const override { return 3; }
};
class Other : public Behaviour {};

class GameObjectTest : public ::testing::Test {};

TEST_F(GameObjectTest, GetComponentByConcreteBaseAndInterfaceType) {
    auto* go = GameObject::Create("a");
    auto* d = go->AddComponent<Derived>();
    go->AddComponent<Other>();
    EXPECT_EQ(go->GetComponent<Derived>(), d);
    EXPECT_EQ(go->GetComponent<Base>(), d);
    // IBonus is the second base of Derived, so that part can lie at another address than the
    // object; the cast yields the adjusted pointer.
    EXPECT_EQ(go->GetComponent<IBonus>(), static_cast<IBonus*>(d));
    // Derived and Other count, the object's Transform does not, because it is no Behaviour.
    EXPECT_EQ(go->GetComponents<Behaviour>().size(), 2u);
    EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
}

TEST_F(GameObjectTest, ChildrenLookupsHonourInactive) {
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->transform()->SetParent(root->transform());
    b->transform()->SetParent(a->transform());
    auto* comp = b->AddComponent<Other>();
    EXPECT_EQ(root->GetComponentInChildren<Other>(), comp);
    // The component sits on b, whose own active flag stays on; switching off its parent is enough
    // to hide it from the default search.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Other>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Other>(true), comp);
    EXPECT_EQ(root->GetComponentsInChildren<Other>(true).size(), 1u);
    // The upward search begins at the object itself, so b's own transform is found before that of
    // a.
    EXPECT_EQ(b->GetComponentInParent<Transform>(true), b->transform());
}

TEST_F(GameObjectTest, FindByNamePathAndTag) {
    auto* root = GameObject::Create("Canvas");
    auto* panel = GameObject::Create("Panel");
    auto* button = GameObject::Create("Button");
    panel->transform()->SetParent(root->transform());
    button->transform()->SetParent(panel->transform());
    button->SetTag("HUD");
    EXPECT_EQ(GameObject::Find("Button"), button);
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Button"), button);
    EXPECT_EQ(GameObject::Find("/Canvas/Panel"), panel);
    EXPECT_EQ(GameObject::Find("Panel/Button"), nullptr);  // a path starts at a root
    // A search from a transform is relative to it, so the path leaves out Canvas itself.
    EXPECT_EQ(root->transform()->Find("Panel/Button"), button->transform());
    EXPECT_EQ(GameObject::FindWithTag("HUD"), button);
    // The button is hidden through its parent here, which removes it from both the name and the
    // tag search.
    panel->SetActive(false);
    EXPECT_EQ(GameObject::Find("Button"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("HUD"), nullptr);
    // Only Canvas is still active, which gives 1; counting inactive objects adds Panel and Button,
    // which gives 3.
    EXPECT_EQ(FindObjectsOfType<Transform>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Transform>(true).size(), 3u);
}

TEST_F(GameObjectTest, ParentingKeepsWorldPoseOrLocalPose) {
    auto* parent = GameObject::Create("p");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    parent->transform()->SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("c");
    child->transform()->SetPosition({10, 0, 2});

    // With true the world pose is kept and the local one recomputed: under a parent scaled by 2,
    // the child needs a local scale of 0.5 to stay at world scale 1.
    child->transform()->SetParent(parent->transform(), true);
    EXPECT_EQ(child->transform()->position(), Vector3(10, 0, 2));
    EXPECT_EQ(child->transform()->lossyScale(), Vector3(1, 1, 1));

    auto* other = GameObject::Create("o");
    other->transform()->SetLocalPosition({0, 0, 1});
    // With false the local pose is kept, so the world pose moves with the new parent.
    other->transform()->SetParent(parent->transform(), false);
    EXPECT_EQ(other->transform()->localPosition(), Vector3(0, 0, 1));
    // Parent turned 90° about y and scaled 2: local +z lands at world +x, 2 m out.
    const Vector3 p = other->transform()->position();
    // 10 from the parent plus 2 × 1 along the turned axis gives 12. The tolerance allows for
    // rounding in the 90° rotation.
    EXPECT_NEAR(p.x, 12, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    EXPECT_EQ(other->transform()->forward(), Vector3::right);
}

TEST_F(GameObjectTest, RefusesToParentUnderOwnChild) {
    LogCapture log;
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    b->transform()->SetParent(a->transform());
    // b already hangs under a, so this would close a loop. The call is refused with one error and
    // a stays a root.
    a->transform()->SetParent(b->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(log.ErrorCount(), 1);
}

TEST_F(GameObjectTest, SiblingOrder) {
    auto* p = GameObject::Create("p");
    std::vector<GameObject*> kids;
    for (const char* n : {"a", "b", "c"}) {
        kids.push_back(GameObject::Create(n));
        kids.back()->transform()->SetParent(p->transform());
    }
    // The order goes from a, b, c to b, c, a; moving c to index 0 below then gives c, b, a.
    kids[0]->transform()->SetAsLastSibling();
    EXPECT_EQ(p->transform()->GetChild(0)->name(), "b");
    EXPECT_EQ(p->transform()->GetChild(2)->name(), "a");
    kids[2]->transform()->SetSiblingIndex(0);
    EXPECT_EQ(p->transform()->GetChild(0)->name(), "c");
    EXPECT_EQ(kids[2]->transform()->GetSiblingIndex(), 0);
}

TEST_F(GameObjectTest, DestroyedParentTakesChildrenAndDetachesFromItsParent) {
    auto* root = GameObject::Create("root");
    auto* mid = GameObject::Create("mid");
    auto* leaf = GameObject::Create("leaf");
    mid->transform()->SetParent(root->transform());
    leaf->transform()->SetParent(mid->transform());
    // A Ref reads as null once its object is gone, whereas the raw leaf pointer must not be used
    // after the destroy.
    Ref<GameObject> leafRef(leaf);
    Object::DestroyImmediate(mid);
    EXPECT_FALSE(leafRef);
    EXPECT_EQ(root->transform()->childCount(), 0);
    Runtime::Get().Step(0.01f);
    // Only root is left; mid and its child leaf are both gone.
    EXPECT_EQ(Runtime::Get().AllObjects().size(), 1u);
}

TEST_F(GameObjectTest, KeepAcrossScenesSurvivesClosingTheScene) {
    auto* keep = GameObject::Create("keep");
    Object::KeepAcrossScenes(keep);
    Ref<GameObject> gone(GameObject::Create("gone"));
    Runtime& rt = Runtime::Get();
    Scene* first = rt.activeScene();
    // The new scene is made active before the first one is closed, so the scene being closed is no
    // longer the active one.
    rt.SetActiveScene(rt.CreateScene("Next"));
    rt.CloseScene(first);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(keep->alive());
    EXPECT_EQ(keep->scene(), rt.keepAcrossScenesScene());
    EXPECT_EQ(rt.activeScene()->name(), "Next");
}

TEST_F(GameObjectTest, ReplacingTheTransformKeepsPoseAndHierarchy) {
    class Wide : public Transform {};
    auto* p = GameObject::Create("p");
    auto* c = GameObject::Create("c");
    c->transform()->SetParent(p->transform());
    c->transform()->SetLocalPosition({1, 2, 3});
    // An object has one transform, so adding a Transform subclass replaces the existing one
    // instead of adding a second.
    auto* w = c->AddComponent<Wide>();
    EXPECT_EQ(c->transform(), w);
    EXPECT_EQ(w->parent(), p->transform());
    // The parent's child list has to point at the new transform too, not only the object itself.
    EXPECT_EQ(p->transform()->GetChild(0), w);
    EXPECT_EQ(w->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(c->GetComponents<Transform>().size(), 1u);
}

TEST_F(GameObjectTest, LayerNames) {
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    LayerMask::SetLayerName(8, "Player");
    // Layers 0 and 8 set bits 0 and 8: 1 + 256 = 257.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Player"}).value, (1 << 0) | (1 << 8));
    EXPECT_EQ(LayerMask::LayerToName(8), "Player");
}

}  // namespace
