/*
 * Tests how dropped items and gold are picked up, dragged and created by a creature's death, using
 * the drop templates of the content folder. Input goes in through InputFeed, a stepped frame lets
 * the GUI or the world pointer react, and the drop then moves its amount into the bag and shows a
 * floating text. The pick-up lock, the casting flag and the harvest counter are statics shared by
 * all drops, so one pick-up affects the next. The loot fixture adds a navigation mesh, and its
 * tests reseed the random generator to make rolls repeatable.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "core/Health.h"
#include "core/ScriptableItem.h"
#include "core/tests/FloatingTextCapture.h"
#include "engine/base/Random.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GUI.h"
#include "engine/ui/WorldPointer.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "player/PlayerMovement.h"
#include "ui/GameStateManager.h"
#include "ui/UIHud.h"
#include "world/DropDragger.h"
#include "world/DropRandomItemsOnDeath.h"
#include "world/GoldDrop.h"
#include "world/ItemDrop.h"
#include "world/resourceDrop.h"

using namespace engine;

namespace {

// Fifty frames a second; the waits below are multiples of this step.
constexpr float kFrame = 0.02f;

// The content's own drop templates, a player at the origin with a small bag, the
// HUD with its minimap shown, and a main camera behind the player looking along +z.
class DropsTest : public ::testing::Test {
protected:
    // The resource root is set before anything is loaded, since templates and items come from
    // there. The bag has three slots, few enough to fill in one line, and the last Frame with Take
    // clears any text from start-up.
    void SetUp() override {
        Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/content/Resources");
        Random::InitState(7);
        texts = std::make_unique<FloatingTextCapture>();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 1, -4});
        camera = cam->AddComponent<Camera>();
        GameObject* hudObject = GameObject::Create("HUD");
        hudObject->SetTag("HUD");
        hud = hudObject->AddComponent<UIHud>();
        hud->isOpen = true;

        GameObject* p = GameObject::Create("Player");
        PlayerLook::player = p;  // the handle is all the drops need of the look
        p->AddComponent<PlayerMovement>();
        bag = p->AddComponent<PlayerInventory>();
        bag->slots.resize(3);
        Frame();
        texts->Take();
    }

    static void Frame() { Runtime::Get().Step(kFrame); }
    static void Seconds(float s) {
        // Adding 0.5 rounds to the nearest frame. Without it a quotient such as 29.999 for 0.6 s
        // would be cut to 29 frames, and a timed check could miss its moment.
        Runtime::Get().StepFrames(static_cast<int>(s / kFrame + 0.5f), kFrame);
    }

    template <class T>
    T* Spawn(const std::string& templatePath, const Vector3& at) {
        auto original = Resources::Load<GameObject>(templatePath);
        // An ASSERT cannot be used here because it returns without a value, and this method has to
        // return a pointer.
        EXPECT_TRUE(original) << templatePath;
        GameObject* made = Object::Instantiate(original.get(), at, Quaternion::identity);
        // There is no ground here; the drops stay where they were put.
        if (auto* body = made->GetComponent<Rigidbody>()) body->SetUseGravity(false);
        // Null when the template lacks the component asked for.
        return made->GetComponent<T>();
    }

    // The pick-up button of this frame with this label, in GUI coordinates.
    static const GUIDrawCommand* ButtonLabelled(const std::string& label) {
        // The result points into the list of drawn controls, so callers read its rectangle before
        // they step another frame.
        for (const auto& c : GUI::drawnControls()) {
            if (c.kind == GUIDrawCommand::Kind::Button && c.text == label) return &c;
        }
        return nullptr;
    }
    // Move, press and release each get a frame of their own, so the hover is known before the
    // button goes down and the press and release are seen separately. One click therefore takes
    // 0.06 s of game time, which counts towards the timers under test.
    static void ClickAt(Vector2 screen) {
        InputFeed::SetMousePosition(screen);
        Frame();
        InputFeed::PressMouseButton(0);
        Frame();
        InputFeed::ReleaseMouseButton(0);
        Frame();
    }
    // Presses the button with this label; false when this frame drew none.
    static bool PressButton(const std::string& label) {
        const GUIDrawCommand* b = ButtonLabelled(label);
        if (!b) return false;
        const Vector2 centre(b->rect.x + b->rect.width / 2, b->rect.y + b->rect.height / 2);
        // GUI coordinates count y from the top and the mouse counts it from the bottom. On a
        // screen 600 high, a button centred at GUI y 100 is clicked at 500.
        ClickAt({centre.x, static_cast<float>(Screen::height()) - centre.y});
        return true;
    }
    // Clicks the drop itself through the main camera. The projected point already has the mouse's
    // y direction, so nothing is flipped here, unlike for a button.
    void Tap(const Component* drop) {
        const Vector3 s = camera->WorldToScreenPoint(drop->transform()->position());
        ClickAt({s.x, s.y});
    }

    std::unique_ptr<FloatingTextCapture> texts;
    Camera* camera = nullptr;
    UIHud* hud = nullptr;
    PlayerInventory* bag = nullptr;
};

TEST_F(DropsTest, EveryItemHasADropTemplateCarryingIt) {
    ASSERT_FALSE(ScriptableItem::dict().empty());
    for (const auto& [name, item] : ScriptableItem::dict()) {
        ASSERT_TRUE(item->drop) << name;
        auto* drop = Object::Instantiate(item->drop.get())->GetComponent<ItemDrop>();
        ASSERT_NE(drop, nullptr) << name;
        EXPECT_EQ(drop->item.name, name);  // named from its definition on creation
        EXPECT_NE(drop->GetComponent<Collider>(), nullptr) << name;
    }
}

TEST_F(DropsTest, TheButtonPicksUpAndTheLockHoldsTheNextForASecond) {
    auto* apple = Spawn<ItemDrop>("Templates/Drops/Apple", {0, 0.5f, 1});
    auto* bread = Spawn<ItemDrop>("Templates/Drops/Bread", {-2.5f, 0.5f, 0});
    apple->amount = 3;
    apple->resourceDrop = true;
    Frame();
    const GUIDrawCommand* b = ButtonLabelled("x3 Apple");
    ASSERT_NE(b, nullptr);
    const Vector3 s = camera->WorldToScreenPoint(apple->transform()->position());
    // The 250 wide button is centred on the drop's screen point, with 125 to each side. Its top is
    // 85 above that point and its height is 45, so it ends 40 above the drop.
    EXPECT_FLOAT_EQ(b->rect.x, s.x - 125);
    EXPECT_FLOAT_EQ(b->rect.y, static_cast<float>(Screen::height()) - s.y - 85);
    EXPECT_FLOAT_EQ(b->rect.width, 250);
    EXPECT_FLOAT_EQ(b->rect.height, 45);

    ASSERT_TRUE(PressButton("x3 Apple"));
    EXPECT_EQ(bag->Count(Item("Apple")), 3);
    EXPECT_EQ(texts->TakeTexts(), (std::vector<std::string>{"+3 Apple"}));
    // Counts pieces and not pick-ups, and does so because resourceDrop was set above; the bread
    // and the tapped apple elsewhere do not have it set by their tests.
    EXPECT_EQ(GameStateManager::itemsHarvestedS, 3);
    EXPECT_TRUE(apple->once);
    EXPECT_EQ(apple->amount, 0);
    EXPECT_TRUE(PlayerMovement::pickingUp);

    // Within the lock the bread's button does nothing; the apple's is gone.
    Ref<ItemDrop> appleRef(apple);
    // PressButton returns true since the bread's button is still drawn during the lock; the
    // refusal shows only in the unchanged bag. This click uses up 0.06 s, so with the waits of 0.6
    // and 0.4 s the next attempt comes about 1.06 s after the first pick-up.
    ASSERT_TRUE(PressButton("x1 Bread"));
    EXPECT_EQ(bag->Count(Item("Bread")), 0);
    EXPECT_EQ(ButtonLabelled("x0 Apple"), nullptr);
    Seconds(0.6f);
    // The Ref turns false once its object is destroyed, which a raw pointer could not show.
    EXPECT_FALSE(appleRef);  // gone 0.6 s after its pick-up

    Seconds(0.4f);
    EXPECT_FALSE(PlayerMovement::pickingUp);
    ASSERT_TRUE(PressButton("x1 Bread"));
    EXPECT_EQ(bag->Count(Item("Bread")), 1);
    EXPECT_TRUE(bread->once);
}

TEST_F(DropsTest, AButtonShowsOnlyWithinReachWithTheMinimapOpen) {
    struct Case {
        Vector3 at;
        bool minimap;
        bool shown;
    };
    // Reach is tested on the squared distance from the player at the origin: 1 + 9 = 10 is
    // refused, while 1 + 2.99² = 9.94 is accepted, so the limit itself lies outside.
    const Case cases[] = {
        {{0, 0, 1}, true, true},
        {{1, 0, 3}, true, false},  // exactly √10 m away
        {{1, 0, 2.99f}, true, true},
        {{0, 0, 1}, false, false},
    };
    for (const auto& c : cases) {
        auto* drop = Spawn<ItemDrop>("Templates/Drops/Wood", c.at);
        hud->isOpen = c.minimap;
        Frame();
        EXPECT_EQ(ButtonLabelled("x1 Wood") != nullptr, c.shown) << c.at.z;
        // Removed at once, since a leftover drop would draw the same label and spoil the next
        // case.
        Object::DestroyImmediate(drop->gameObject());
    }
}

TEST_F(DropsTest, AFullBagSaysSoAndTheDropStays) {
    // Each slot holds a different item from the apple, so there is neither an empty slot nor a
    // stack to join, even though each holds just one piece.
    bag->slots = {ItemSlot(Item("Stone"), {}, 1), ItemSlot(Item("Stone"), {}, 1),
                  ItemSlot(Item("Stone"), {}, 1)};
    Ref<ItemDrop> drop(Spawn<ItemDrop>("Templates/Drops/Apple", {0, 0.5f, 1}));
    Frame();
    ASSERT_TRUE(PressButton("x1 Apple"));
    const auto shown = texts->Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "inventory full");
    EXPECT_EQ(shown[0].color, Color::red);
    // A drop that was taken would be gone after 0.6 s, so a full second proves that this one was
    // really left. The refused attempt must not start the lock either.
    Seconds(1);
    ASSERT_TRUE(drop);
    EXPECT_FALSE(drop->once);
    EXPECT_FALSE(PlayerMovement::pickingUp);
}

TEST_F(DropsTest, TappingPicksUpButNotWhileASpellWaits) {
    hud->isOpen = false;  // no buttons in the way
    auto* apple = Spawn<ItemDrop>("Templates/Drops/Apple", {0, 0.5f, 1});
    Frame();
    // The first tap is identical to the second apart from this flag, so the flag alone explains
    // why nothing is taken and no text appears.
    PlayerLook::casting = true;
    Tap(apple);
    EXPECT_EQ(bag->Count(Item("Apple")), 0);
    EXPECT_TRUE(texts->TakeTexts().empty());

    PlayerLook::casting = false;
    Tap(apple);
    EXPECT_EQ(bag->Count(Item("Apple")), 1);
    EXPECT_TRUE(apple->once);
    EXPECT_EQ(GameStateManager::itemsHarvestedS, 0);  // not a harvested resource
}

TEST_F(DropsTest, GoldIsTakenByButtonEvenWhileASpellWaits) {
    auto* gold = Spawn<GoldDrop>("Templates/Drops/Gold", {0, 0.2f, 1});
    gold->gold = 7;
    Frame();
    PlayerLook::casting = true;
    ASSERT_TRUE(PressButton("x7 Gold"));
    EXPECT_EQ(bag->gold, 7);
    const auto shown = texts->Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "+7 Gold");
    EXPECT_EQ(shown[0].color, Color::yellow);
    // The amount is zeroed at the pick-up while the object still exists, so the same gold cannot
    // be collected twice.
    EXPECT_EQ(gold->gold, 0);

    // A tapped gold drop waits for the pick-up lock.
    hud->isOpen = false;
    auto* more = Spawn<GoldDrop>("Templates/Drops/Gold", {0.4f, 0.2f, 1});
    more->gold = 5;
    Frame();
    // Casting is still set here, so the refusal comes from the lock of the button press a few
    // frames earlier. The same tap succeeds a second later with the flag unchanged: a waiting
    // spell stops item taps but not gold taps.
    Tap(more);
    EXPECT_EQ(bag->gold, 7);
    Seconds(1);
    Tap(more);
    EXPECT_EQ(bag->gold, 12);
}

TEST_F(DropsTest, EmptyAndFallenDropsRemoveThemselves) {
    // No amount is set, so this gold drop counts as empty.
    Ref<GoldDrop> empty(Spawn<GoldDrop>("Templates/Drops/Gold", {0, 0, 1}));
    Ref<ItemDrop> fallen(Spawn<ItemDrop>("Templates/Drops/Apple", {0, -101, 1}));
    Ref<ItemDrop> lying(Spawn<ItemDrop>("Templates/Drops/Apple", {0, -99, 1}));
    // Both removals happen about one second after creation: the drops are still there at 0.9 s and
    // gone at 1.1 s. The two apples at -101 and -99 enclose the height limit, and the higher one
    // survives.
    Seconds(0.9f);
    EXPECT_TRUE(empty);
    EXPECT_TRUE(fallen);
    Seconds(0.2f);
    EXPECT_FALSE(empty);
    EXPECT_FALSE(fallen);
    EXPECT_TRUE(lying);
}

TEST_F(DropsTest, InstantPickupTakesOneOrTwoElseLiesBesideThePlayer) {
    std::set<int> amounts;
    for (int i = 0; i < 20; ++i) {
        // Emptied on each pass, so Count gives the amount of this pick-up alone.
        bag->slots = {ItemSlot(), ItemSlot(), ItemSlot()};
        Ref<ItemDrop> drop(Spawn<ItemDrop>("Templates/Drops/Wood", {5, 0, 5}));
        drop->instaPickup();
        const int got = bag->Count(Item("Wood"));
        amounts.insert(got);
        Frame();
        // Gone after a single frame, without the 0.6 s wait of an ordinary pick-up.
        EXPECT_FALSE(drop);
    }
    // Both amounts have to turn up within the twenty rolls; the seed set in SetUp makes the
    // sequence the same on each run.
    EXPECT_EQ(amounts, (std::set<int>{1, 2}));
    EXPECT_EQ(GameStateManager::itemsHarvestedS, 0);
    texts->Take();

    // One occupied slot makes the bag full. The drop then moves from (5, 0, 5) to the player and,
    // unlike a refused button press, shows no text.
    bag->slots = {ItemSlot(Item("Stone"), {}, 1)};
    Ref<ItemDrop> drop(Spawn<ItemDrop>("Templates/Drops/Wood", {5, 0, 5}));
    drop->instaPickup();
    Frame();
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->transform()->position(), Vector3::zero);  // no mesh here: the player's place
    EXPECT_TRUE(texts->TakeTexts().empty());
}

TEST_F(DropsTest, GivenBackPartsGoToTheBagOrBesideThePlayer) {
    auto* giver = GameObject::Create("Wall")->AddComponent<resourceDrop>();
    giver->resourcer = Resources::Load<GameObject>("Templates/Drops/Wood");
    giver->addtoBackPack();
    Frame();
    EXPECT_EQ(bag->Count(Item("Wood")), 1);
    EXPECT_TRUE(FindObjectsOfType<ItemDrop>().empty());  // the temporary one is gone

    bag->slots = {ItemSlot(Item("Stone"), {}, 1)};
    // With no room, the part has to stay in the world. It must lie within a squared distance of 10
    // from the player, the same reach at which a pick-up button appears.
    giver->addtoBackPack();
    Frame();
    const auto lying = FindObjectsOfType<ItemDrop>();
    ASSERT_EQ(lying.size(), 1u);
    EXPECT_EQ(lying[0]->item.name, "Wood");
    EXPECT_EQ(lying[0]->amount, 1);
    EXPECT_LT((lying[0]->transform()->position() - Vector3::zero).sqrMagnitude(), 10);
}

TEST_F(DropsTest, DraggedDropsFollowThePointerUntilOutOfReach) {
    auto* dragger = camera->gameObject()->AddComponent<DropDragger>();
    auto* drop = Spawn<ItemDrop>("Templates/Drops/Apple", {0, 1, 1});
    auto* body = drop->GetComponent<Rigidbody>();
    hud->isOpen = false;
    const Vector3 s = camera->WorldToScreenPoint(drop->transform()->position());
    // The pointer rests on the drop for one frame before the press, and the button then stays down
    // through the following steps, so the later release is not caused by the mouse.
    InputFeed::SetMousePosition({s.x, s.y});
    Frame();
    InputFeed::PressMouseButton(0);
    Frame();
    ASSERT_EQ(dragger->selectedRigidbody.get(), body);
    EXPECT_NEAR(dragger->selectionDistance, 4.5f, 0.01f);  // near plane to the near face

    InputFeed::SetMousePosition({s.x + 100, s.y});
    Frame();
    EXPECT_GT(body->velocity().x, 0);  // pulled towards the pointer

    // The squared distance is 1 + 16 = 17, above the reach of 10, so the drag ends although the
    // button is still held.
    drop->transform()->SetPosition({0, 1, 4});  // √17 m from the player: let go
    Frame();
    EXPECT_FALSE(dragger->selectedRigidbody);

    // Only drops are grabbed.
    auto* crate = GameObject::Create("crate");
    crate->transform()->SetPosition({0, 1, 1});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>()->SetUseGravity(false);
    Object::DestroyImmediate(drop->gameObject());
    // The button has been down since the first grab. It must come up for a frame so that the next
    // press counts as a new one; the crate stands exactly where the apple was grabbed, with a
    // collider and a body but no drop component.
    InputFeed::ReleaseMouseButton(0);
    InputFeed::SetMousePosition({s.x, s.y});
    Frame();
    InputFeed::PressMouseButton(0);
    Frame();
    EXPECT_FALSE(dragger->selectedRigidbody);
}

// Loot lands on a flat 20 m square of navigation mesh around a creature at the origin.
class LootTest : public DropsTest {
protected:
    void SetUp() override {
        DropsTest::SetUp();
        NavMeshBuildSource ground;
        ground.shape = NavMeshBuildSourceShape::Mesh;
        // Four corners and two triangles make the flat square at y = 0. The index order gives both
        // triangles a normal along +y, so the surface faces upwards; swapping two indices of a
        // triangle would turn it over.
        ground.sourceMesh = NavMeshBuildSource::MakeMesh(
            {{-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}}, {0, 2, 1, 1, 2, 3});
        auto data = NavMeshBuilder::BuildNavMeshData({}, {ground}, Bounds(), Vector3::zero,
                                                     Quaternion::identity);
        ASSERT_TRUE(data);
        NavMesh::AddNavMeshData(data);
    }

    // Height is dropped first because items float above the ground. The point must lie within 0.3
    // m of the mesh, and a straight line over the mesh from the body must reach it; Raycast
    // returns true when something blocks the way, hence the negation.
    static bool OnReachableGround(const Vector3& p, const Vector3& body) {
        NavMeshHit onMesh;
        if (!NavMesh::SamplePosition({p.x, 0, p.z}, onMesh, 0.3f, NavMesh::AllAreas)) return false;
        NavMeshHit blocked;
        return !NavMesh::Raycast(body, onMesh.position, blocked, NavMesh::AllAreas);
    }
};

TEST_F(LootTest, ASeededCreatureDeathDropsItsTableAndGoldOnReachablePoints) {
    GameObject* dummy =
        Object::Instantiate(Resources::Load<GameObject>("Templates/Creatures/LootDummy").get(),
                            Vector3(3, 0, 3), Quaternion::identity);
    Frame();
    // Setting health to zero goes through the template's own event wiring, so this also checks
    // that the creature is connected to its loot script.
    dummy->GetComponent<Health>()->SetCurrent(0);  // the wired death event
    Seconds(0.1f);
    EXPECT_TRUE(FindObjectsOfType<ItemDrop>().empty());  // loot waits 0.15 s
    // The two waits add up to 0.2 s, past the 0.15 s delay, while the first check at 0.1 s was
    // still before it.
    Seconds(0.1f);

    const auto items = FindObjectsOfType<ItemDrop>();
    const auto golds = FindObjectsOfType<GoldDrop>();
    std::set<std::string> names;
    for (ItemDrop* d : items) {
        names.insert(d->item.name);
        const Vector3 p = d->transform()->position();
        EXPECT_NEAR(p.y, 0.5f, 0.25f) << d->item.name;  // lifted above the ground point
        EXPECT_TRUE(OnReachableGround(p, {3, 0, 3})) << d->item.name;
        // Measured on the ground plane, since the lift would add to the distance. The bound is 2 ×
        // 1.5 + 0.1 = 3.1 m from the creature.
        EXPECT_LE(Vector3::Distance({p.x, 0, p.z}, {3, 0, 3}), 2 * 1.5f + 0.1f);
    }
    EXPECT_TRUE(names.count("Apple"));  // probability 1 always drops
    ASSERT_EQ(golds.size(), 1u);        // the table's range 1..9 never rolls 0
    EXPECT_GE(golds[0]->gold, 1);
    EXPECT_LE(golds[0]->gold, 9);
    EXPECT_NEAR(golds[0]->transform()->position().y, 0, 0.25f);  // gold lies on the ground
    EXPECT_TRUE(OnReachableGround(golds[0]->transform()->position(), {3, 0, 3}));
}

TEST_F(LootTest, RollsFollowTheTableAndTheSeed) {
    auto* body = GameObject::Create("body")->AddComponent<DropRandomItemsOnDeath>();
    body->dropChances = {
        {Resources::Load<GameObject>("Templates/Drops/Wood")->GetComponent<ItemDrop>(), 0},
        {Resources::Load<GameObject>("Templates/Drops/Stone")->GetComponent<ItemDrop>(), 0.5f}};
    body->resourceS = true;
    // Reseeds and removes the previous drops before each roll, so the names returned belong to
    // this seed alone. Names are copied out, which keeps the first result valid after the second
    // roll destroys its drops.
    auto roll = [&](uint32_t seed) {
        Random::InitState(seed);
        for (ItemDrop* d : FindObjectsOfType<ItemDrop>())
            Object::DestroyImmediate(d->gameObject());
        body->OnDeath2();  // items at once, no gold
        std::vector<std::string> out;
        for (ItemDrop* d : FindObjectsOfType<ItemDrop>()) {
            EXPECT_TRUE(d->resourceDrop);
            out.push_back(d->item.name);
        }
        return out;
    };
    int stones = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const auto dropped = roll(seed);
        EXPECT_EQ(dropped, roll(seed)) << seed;  // the same seed, the same loot
        for (const auto& n : dropped) {
            EXPECT_EQ(n, "Stone");  // probability 0 practically never drops
            ++stones;
        }
    }
    // Forty rolls at 0.5 give about 20 stones. The wide bounds catch a probability that is ignored
    // or inverted without depending on the exact sequence.
    EXPECT_GT(stones, 5);
    EXPECT_LT(stones, 35);
    EXPECT_TRUE(FindObjectsOfType<GoldDrop>().empty());
}

TEST_F(LootTest, DefaultGoldRangeAndAZeroRoll) {
    auto* body = GameObject::Create("body")->AddComponent<DropRandomItemsOnDeath>();
    body->goldDrop = Resources::Load<GameObject>("Templates/Drops/Gold")->GetComponent<GoldDrop>();
    std::set<int64_t> seen;
    int none = 0;
    // The same body dies once per seed, and 0.2 s covers the loot delay. If the ten values 0 to 9
    // are equally likely, the chance that 80 rolls miss a given one is 0.9^80, about 0.02 %, so
    // both ends of the range can be expected.
    for (uint32_t seed = 1; seed <= 80; ++seed) {
        Random::InitState(seed);
        body->OnDeath();
        Seconds(0.2f);
        const auto golds = FindObjectsOfType<GoldDrop>();
        if (golds.empty()) ++none;
        for (GoldDrop* g : golds) {
            seen.insert(g->gold);
            // Removed before the next seed, or old gold would hide a roll of 0 and be counted
            // again.
            Object::DestroyImmediate(g->gameObject());
        }
    }
    EXPECT_GT(none, 0);  // a roll of 0 makes no drop
    // The set is ordered, so its first and last entries are the smallest and largest amounts seen.
    // A roll of 0 leaves no object and shows up in the other counter instead.
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), 9);
}

}  // namespace
