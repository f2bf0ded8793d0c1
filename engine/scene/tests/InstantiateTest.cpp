/*
 * Checks that copying an object tree gives an independent tree: references to objects inside the
 * source point into the copy, while those to objects outside stay as they were. BuildTurret makes
 * a tree with both kinds, and the tests copy it directly, through a template, or from one of its
 * components. Turret's hooks add to counters shared by the tests; building the tree already fires
 * some of them, so tests that measure hooks zero the counters again after the build.
 */
#include <gtest/gtest.h>

#include "engine/base/LogCapture.h"
#include "engine/scene/Instantiation.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

int awakes = 0;
int enables = 0;
int updates = 0;

class Turret : public Behaviour {
public:
    Ref<GameObject> barrel;  // inside the tree
    Ref<Transform> muzzle;   // a component inside the tree
    Ref<GameObject> world;   // outside the tree
    std::vector<Ref<GameObject>> parts;
    // Differs from the 3 set in BuildTurret, so a copy that was left at its default would show.
    int ammo = 10;
    int cache = 0;  // hidden state, copied by OnCopied
    // Taken inside Awake, so it tells what the references looked like at that moment and not after
    // Instantiate returned.
    bool awokeWithBarrel = false;

protected:
    void Awake() override {
        ++awakes;
        // Testing that barrel is set would not be enough: in a copy still pointing at the
        // original's barrel, the IsChildOf test gives false.
        awokeWithBarrel = barrel && barrel->transform()->IsChildOf(transform());
    }
    void OnEnable() override { ++enables; }
    void Update() override { ++updates; }
    void OnCopied(const Component& source) override {
        // The cast relies on the source being a Turret. Adding 1 shows that the hook ran, and ran
        // once: 40 in the original becomes 41 in the copy.
        cache = static_cast<const Turret&>(source).cache + 1;
    }
};
// cache and awokeWithBarrel are left out of this list, so their values in a copy come from
// OnCopied and Awake.
ROLVEX_REFLECT(Turret, Behaviour, barrel, muzzle, world, parts, ammo);

// Has no ROLVEX_REFLECT entry, which is the case the copy has to report and leave out.
class Unlisted : public Behaviour {};

class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override { awakes = enables = updates = 0; }

    // turret root with children Barrel (with Muzzle below it) and an inactive Light.
    Turret* BuildTurret(GameObject* world) {
        GameObject* root = GameObject::Create("Turret");
        GameObject* barrel = GameObject::Create("Barrel");
        barrel->transform()->SetParent(root->transform(), false);
        barrel->transform()->SetLocalPosition({0, 1, 0});
        GameObject* muzzle = GameObject::Create("Muzzle");
        muzzle->transform()->SetParent(barrel->transform(), false);
        GameObject* light = GameObject::Create("Light");
        light->transform()->SetParent(root->transform(), false);
        light->SetActive(false);
        root->SetTag("Respawn");
        root->SetLayer(5);
        // Awake runs inside this call, before barrel is assigned below, so awokeWithBarrel stays
        // false on a turret built here.
        auto* t = root->AddComponent<Turret>();
        t->barrel = barrel;
        t->muzzle = muzzle->transform();
        t->world = world;
        // One reference inside the tree and one outside, so that references held in a vector are
        // checked for both cases. world may be null.
        t->parts = {Ref<GameObject>(barrel), Ref<GameObject>(world)};
        t->ammo = 3;
        t->cache = 40;
        return t;
    }
};

TEST_F(InstantiateTest, CopyPointsAtItsOwnTreeAndKeepsOutsideReferences) {
    GameObject* world = GameObject::Create("World");
    Turret* original = BuildTurret(world);
    awakes = enables = 0;

    GameObject* copy =
        Object::Instantiate(original->gameObject(), Vector3(5, 0, 0), Quaternion::identity);
    ASSERT_NE(copy, original->gameObject());
    auto* t = copy->GetComponent<Turret>();
    ASSERT_NE(t, nullptr);
    GameObject* copiedBarrel = copy->transform()->Find("Barrel")->gameObject();
    EXPECT_EQ(t->barrel.get(), copiedBarrel);
    EXPECT_EQ(t->muzzle.get(), copy->transform()->Find("Barrel/Muzzle"));
    EXPECT_EQ(t->world.get(), world);
    ASSERT_EQ(t->parts.size(), 2u);
    EXPECT_EQ(t->parts[0].get(), copiedBarrel);
    EXPECT_EQ(t->parts[1].get(), world);
    EXPECT_EQ(original->barrel->transform()->parent(), original->transform());  // source untouched

    EXPECT_EQ(t->ammo, 3);
    EXPECT_EQ(t->cache, 41);
    EXPECT_EQ(copy->tag(), "Respawn");
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(copy->name(), "Turret");
    EXPECT_EQ(copy->transform()->position(), Vector3(5, 0, 0));
    EXPECT_EQ(copiedBarrel->transform()->localPosition(), Vector3(0, 1, 0));
    // The inactive child is copied along with its switched-off state.
    EXPECT_FALSE(copy->transform()->Find("Light")->gameObject()->activeSelf());

    // Creation hooks ran before Instantiate returned, with references already rewired.
    EXPECT_EQ(awakes, 1);
    EXPECT_EQ(enables, 1);
    EXPECT_TRUE(t->awokeWithBarrel);
}

TEST_F(InstantiateTest, TemplatesStayOutOfPlayAndCopiesDoNotPointIntoThem) {
    GameObject* world = GameObject::Create("World");
    Turret* live = BuildTurret(world);
    // The caller owns the template through the unique_ptr; it belongs to no scene.
    std::unique_ptr<GameObject> prototype = Instantiation::MakeTemplate(*live->gameObject());
    // With the live turret gone, a search that still found a Turret could only have found the
    // template's.
    Object::DestroyImmediate(live->gameObject());
    awakes = enables = updates = 0;

    ASSERT_TRUE(prototype->isTemplate());
    EXPECT_FALSE(prototype->activeInHierarchy());
    // The template keeps its own active flag although it counts as inactive in the hierarchy, and
    // its copies come out active.
    EXPECT_TRUE(prototype->activeSelf());
    EXPECT_EQ(prototype->scene(), nullptr);
    auto* tt = prototype->GetComponent<Turret>();
    ASSERT_NE(tt, nullptr);
    EXPECT_EQ(tt->barrel->transform()->parent(), prototype->transform());
    Runtime::Get().StepFrames(3);
    EXPECT_EQ(awakes + enables + updates, 0);
    EXPECT_EQ(FindObjectOfType<Turret>(true), nullptr);
    EXPECT_EQ(GameObject::Find("Turret"), nullptr);

    GameObject* a = Object::Instantiate(prototype.get());
    GameObject* b = Object::Instantiate(prototype.get());
    for (GameObject* copy : {a, b}) {
        auto* t = copy->GetComponent<Turret>();
        EXPECT_EQ(t->barrel->transform()->parent(), copy->transform());
        EXPECT_FALSE(t->barrel->isTemplate());
        EXPECT_EQ(t->world.get(), world);
    }
    // One Awake for each copy, run inside Instantiate; the single frame below then gives each copy
    // one Update.
    EXPECT_EQ(awakes, 2);
    Runtime::Get().Step(1.0f / 60);
    EXPECT_EQ(updates, 2);

    LogCapture log;
    // Both ways of destroying are refused for a template and its component, with one error each.
    // The step after them gives the deferred Destroy its chance to act.
    Object::Destroy(prototype.get());
    Object::DestroyImmediate(tt);
    Runtime::Get().Step(1.0f / 60);
    EXPECT_TRUE(prototype->alive());
    EXPECT_TRUE(tt->alive());
    EXPECT_EQ(log.ErrorCount(), 2);

    Ref<Turret> handle(tt);
    // Releasing the owner is what ends a template, and handles to its components then read null.
    prototype.reset();
    EXPECT_EQ(handle.get(), nullptr);
}

TEST_F(InstantiateTest, ComponentCopyUnderParentAndUnregisteredParts) {
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetPosition({0, 10, 0});
    Turret* original = BuildTurret(nullptr);
    original->gameObject()->AddComponent<Unlisted>();

    LogCapture log;
    // Passing a component copies its whole object and returns the matching component of the copy.
    Turret* t = Object::Instantiate(original, holder->transform());
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, original);
    EXPECT_EQ(t->transform()->parent(), holder->transform());
    EXPECT_EQ(t->transform()->position(), Vector3(0, 10, 0));  // local pose kept under parent
    EXPECT_EQ(t->GetComponent<Unlisted>(), nullptr);
    EXPECT_TRUE(log.Contains("Unlisted"));

    EXPECT_EQ(Object::Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
}

TEST_F(InstantiateTest, InactiveOriginalGivesInactiveCopyWithoutHooks) {
    Turret* original = BuildTurret(nullptr);
    original->gameObject()->SetActive(false);
    // The original was active while it was built, so its Awake has already been counted.
    awakes = 0;
    GameObject* copy = Object::Instantiate(original->gameObject());
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(awakes, 0);
    copy->SetActive(true);
    EXPECT_EQ(awakes, 1);
}

TEST_F(InstantiateTest, PrimitivesAreNamedAndBuiltByRegisteredSteps) {
    static int built = 0;
    // The static initializer runs once per process, so repeating the test does not register a
    // second builder, which would make built 2.
    static const bool once = [] {
        GameObject::AddPrimitiveBuilder(PrimitiveType::Capsule, [](GameObject& go) {
            ++built;
            go.AddComponent<Unlisted>();
        });
        return true;
    }();
    (void)once;
    built = 0;
    GameObject* cube = GameObject::CreatePrimitive(PrimitiveType::Cube);
    GameObject* capsule = GameObject::CreatePrimitive(PrimitiveType::Capsule);
    EXPECT_EQ(cube->name(), "Cube");
    EXPECT_EQ(capsule->name(), "Capsule");
    // The cube must not trigger the step registered for capsules.
    EXPECT_EQ(built, 1);
    EXPECT_NE(capsule->GetComponent<Unlisted>(), nullptr);
}

}  // namespace
}  // namespace engine
