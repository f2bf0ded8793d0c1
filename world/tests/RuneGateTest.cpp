/*
 * Checks travel by rune gates and by a plain teleport. A rune picks up a location in a marking
 * volume, or by a spell that stores the player's position; taking it to the stone, or casting the
 * opening spell, then creates two gates that lead to each other's end. Movement is simulated by
 * setting a body's position and stepping a frame, so that the trigger volumes notice it. Both
 * gates share the OpenGate that made them as their master, and its flags hold back a traveller who
 * has just passed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/tests/FloatingTextCapture.h"
#include "core/tests/FrameStepping.h"
#include "engine/base/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Instantiation.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "ui/UIShowToolTip.h"
#include "world/Gate.h"
#include "world/ItemDrop.h"
#include "world/MarkRune.h"
#include "world/OpenGate.h"
#include "world/Teleport.h"

using namespace engine;

namespace {

using stepping::Frame;
using stepping::Seconds;

// The collider is returned so that a caller can keep it or go on through gameObject() to add the
// component under test.
BoxCollider* Volume(GameObject* go, const Vector3& at, const Vector3& size = {1, 2, 1}) {
    go->transform()->SetPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    return box;
}

// Something that walks or falls into volumes: a tagged body moved by its transform.
GameObject* Mover(const std::string& name, const std::string& tag, const Vector3& at) {
    GameObject* go = GameObject::Create(name);
    go->SetTag(tag);
    go->transform()->SetPosition(at);
    go->AddComponent<CapsuleCollider>()->SetRadius(0.3f);
    // A kinematic body is not moved by gravity or collisions, so the tests can compare positions
    // exactly.
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    return go;
}

// A portal stone at (20, 0, 0) whose gates appear near a target at (0, 0, 0), a
// marking volume at (-30, 0, 40), the player far from all of them, a gate template
// and a rune lying on the ground.
class RuneGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Gate A's place is partly random; a fixed seed makes each run the same.
        Random::InitState(3);
        texts = std::make_unique<FloatingTextCapture>();

        gateTemplate = Instantiation::NewTemplateRoot("Gate");
        auto* box = gateTemplate->AddComponent<BoxCollider>();
        box->SetSize({1, 2, 1});
        box->SetIsTrigger(true);
        gateTemplate->AddComponent<Gate>();

        target = GameObject::Create("GateTarget")->transform();
        // The turn is there so that a test can tell whether gate A takes over the target's
        // rotation.
        target->SetRotation(Quaternion::Euler(0, 45, 0));
        GameObject* stoneObject = GameObject::Create("Stone");
        BoxCollider* stoneTrigger = Volume(stoneObject, {20, 0, 0});
        stone = stoneObject->AddComponent<OpenGate>();
        stone->gate = gateTemplate.get();
        stone->gateTarget = target;
        // The stone switches this collider off once it has opened, which is how the tests see
        // whether it is used up.
        stone->ours = stoneTrigger;

        Volume(GameObject::Create("Marker"), {-30, 0, 40})->gameObject()->AddComponent<MarkRune>();

        player = Mover("Player", "Player", {50, 0, 50});
        // PlayerLook's members are static and outlive a test, so the player has to be set anew for
        // each one.
        PlayerLook::player = player;
        rune = Mover("RuneDrop", "Rune", {60, 0, 60})->AddComponent<ItemDrop>();
        rune->item = Item("Rune");
        Frame();
        texts->Take();
    }

    // The frame is what delivers the trigger events. Leaving and coming back therefore takes two
    // calls: two position changes within one frame would look like no movement.
    static void MoveTo(GameObject* go, const Vector3& at) {
        go->transform()->SetPosition(at);
        Frame();
    }
    static std::vector<Gate*> Gates() { return FindObjectsOfType<Gate>(); }
    // The gate of the pair that stands near the target (gate A), and the other.
    static Gate* NearTarget(bool nearTarget) {
        // The target stands at the origin, so a gate within 2 m on both x and z counts as near it.
        // The far gates in these tests, at (-30, 0, 40) and (7, 0, 9), lie well outside. The
        // result is null when no gate fits.
        for (Gate* g : Gates()) {
            const Vector3 p = g->transform()->position();
            if ((std::abs(p.x) <= 2 && std::abs(p.z) <= 2) == nearTarget) return g;
        }
        return nullptr;
    }

    std::unique_ptr<FloatingTextCapture> texts;
    std::unique_ptr<GameObject> gateTemplate;
    Transform* target = nullptr;
    OpenGate* stone = nullptr;
    GameObject* player = nullptr;
    ItemDrop* rune = nullptr;
};

TEST_F(RuneGateTest, AMarkedRuneOpensAPairBetweenTheStoneAndTheMark) {
    // Passing the marking volume first gives the rune its location, without which the stone would
    // ignore it.
    MoveTo(rune->gameObject(), {-30, 0, 40});
    EXPECT_EQ(rune->location, Vector3(-30, 0, 40));
    MoveTo(rune->gameObject(), {20, 0, 0});

    ASSERT_EQ(Gates().size(), 2u);
    Gate* a = NearTarget(true);
    Gate* b = NearTarget(false);
    ASSERT_TRUE(a && b);
    const Vector3 pa = a->transform()->position();
    // The offsets run from -2 to 1, so 2 is never reached. With the target at the origin, the
    // gate's coordinates are the offsets themselves.
    for (float offset : {pa.x, pa.z}) {
        EXPECT_EQ(offset, std::round(offset)) << "whole metres";
        EXPECT_GE(offset, -2);
        EXPECT_LE(offset, 1);
    }
    EXPECT_EQ(a->location, Vector3(-30, 0, 40));
    EXPECT_EQ(b->transform()->position(), Vector3(-30, 0, 40));
    EXPECT_EQ(b->location, Vector3(20, 0, 0)) << "back to the stone";
    EXPECT_EQ(a->master.get(), stone);
    EXPECT_EQ(b->master.get(), stone);
    EXPECT_NEAR(a->transform()->eulerAngles().y, 45, 1e-3f);
    EXPECT_FALSE(stone->ours->enabled()) << "a stone opens once";
}

TEST_F(RuneGateTest, AnUnmarkedRuneOpensNothing) {
    MoveTo(rune->gameObject(), {20, 0, 0});
    EXPECT_TRUE(Gates().empty());
    EXPECT_TRUE(stone->ours->enabled()) << "the stone still waits for a marked rune";
}

TEST_F(RuneGateTest, AGateCarriesThePlayerHalfASecondLaterAndThePairRestsAfterwards) {
    // Sets the mark directly, which saves the trip through the marking volume.
    rune->location = {-30, 0, 40};
    MoveTo(rune->gameObject(), {20, 0, 0});
    Gate* a = NearTarget(true);
    ASSERT_TRUE(a);
    // Gate A's place is random, so it is remembered here for the player and the wolf to walk to.
    const Vector3 gateA = a->transform()->position();

    MoveTo(player, gateA);
    EXPECT_TRUE(stone->JustTraveled);
    EXPECT_TRUE(a->travel);
    const auto shown = texts->TakeTexts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Entering"), shown.end());
    // The delay is tested from both sides: 0.4 s is too early, and 0.6 s in all is past the half
    // second. Arriving inside gate B must not start a trip back.
    Seconds(0.4f);
    EXPECT_EQ(player->transform()->position(), gateA);
    Seconds(0.2f);
    EXPECT_EQ(player->transform()->position(), Vector3(-30, 0, 40)) << "at gate B, and stays";

    // A creature passes while the player's flag is up.
    GameObject* wolf = Mover("Wolf", "Monster", {70, 0, 70});
    // Gives the wolf a frame outside the volumes, so that its next move counts as entering.
    Frame();
    MoveTo(wolf, gateA);
    // Creatures have a flag of their own; with a shared one the wolf would be held back by the
    // player's trip.
    EXPECT_TRUE(stone->enemyTraveled);
    Seconds(0.6f);
    EXPECT_EQ(wolf->transform()->position(), Vector3(-30, 0, 40));

    // Stepping out and back in before 2.5 s is ignored; after, it carries again.
    MoveTo(player, {-30, 0, 45});
    MoveTo(player, {-30, 0, 40});
    // Nearly 1.9 s have passed since the player entered gate A, so the pair is still resting and
    // the player stays put.
    Seconds(0.6f);
    EXPECT_EQ(player->transform()->position(), Vector3(-30, 0, 40));
    // About 3.4 s after the first entry the flag is down. The ignored entry at about 1.3 s did not
    // start a new 2.5 s rest, which would have lasted until 3.8 s.
    Seconds(1.5f);
    EXPECT_FALSE(stone->JustTraveled);
    MoveTo(player, {-30, 0, 45});
    MoveTo(player, {-30, 0, 40});
    Seconds(0.6f);
    EXPECT_EQ(player->transform()->position(), Vector3(20, 0, 0)) << "gate B leads to the stone";
}

TEST_F(RuneGateTest, ATeleportMovesThePlayerAtOnceAndIgnoresCreatures) {
    GameObject* destination = GameObject::Create("Destination");
    destination->transform()->SetPosition({5, 3, -5});
    auto* teleport = Volume(GameObject::Create("Teleport"), {-10, 0, -10})
                         ->gameObject()
                         ->AddComponent<Teleport>();
    teleport->teleportTarget = destination->transform();
    GameObject* wolf = Mover("Wolf", "Monster", {70, 0, 70});
    Frame();
    MoveTo(wolf, {-10, 0, -10});
    EXPECT_EQ(wolf->transform()->position(), Vector3(-10, 0, -10));
    // No waiting follows this move: unlike a gate, the teleport acts within the frame of entry.
    // The height is taken over as well.
    MoveTo(player, {-10, 0, -10});
    EXPECT_EQ(player->transform()->position(), Vector3(5, 3, -5));
}

TEST_F(RuneGateTest, TheRuneSpellsMarkTheBagsRuneAndOpenGatesFromIt) {
    auto* bag = player->AddComponent<PlayerInventory>();
    bag->slots.resize(2);
    bag->slots[0] = ItemSlot(Item("Rune"), {}, 1);
    bag->slots[1] = ItemSlot(Item("Bread"), {}, 1);
    // For the spell the player carries an OpenGate of their own, with no collider assigned to it.
    auto* opener = player->AddComponent<OpenGate>();
    opener->gate = gateTemplate.get();
    opener->gateTarget = target;
    auto* tooltip = GameObject::Create("Tooltip")->AddComponent<UIShowToolTip>();
    MoveTo(player, {7, 0, 9});

    // Opening with an unmarked rune does nothing but end the spell.
    PlayerLook::casting = PlayerLook::openingGate = true;
    tooltip->slotID = 0;
    tooltip->visible = true;
    tooltip->gateInteraction();
    EXPECT_TRUE(Gates().empty());
    EXPECT_FALSE(PlayerLook::casting || PlayerLook::openingGate);
    EXPECT_FALSE(tooltip->visible);

    PlayerLook::casting = PlayerLook::markingRune = true;
    tooltip->slotID = 1;  // bread takes no mark
    tooltip->gateInteraction();
    EXPECT_EQ(bag->slots[1].location, Vector3::zero);
    PlayerLook::casting = PlayerLook::markingRune = true;
    tooltip->slotID = 0;
    tooltip->gateInteraction();
    // The mark is the player's position at the moment of the spell.
    EXPECT_EQ(bag->slots[0].location, Vector3(7, 0, 9));
    const auto shown = texts->TakeTexts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Marked"), shown.end());
    EXPECT_FALSE(PlayerLook::casting || PlayerLook::markingRune);

    // The player leaves the marked spot first, so gate B can get (7, 0, 9) from the rune alone,
    // and nobody stands in it when it appears.
    MoveTo(player, {50, 0, 50});
    PlayerLook::casting = PlayerLook::openingGate = true;
    // slotID is still 0, the slot of the rune just marked.
    tooltip->gateInteraction();
    ASSERT_EQ(Gates().size(), 2u);
    Gate* a = NearTarget(true);
    Gate* b = NearTarget(false);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->location, Vector3(7, 0, 9));
    EXPECT_EQ(b->transform()->position(), Vector3(7, 0, 9));
    EXPECT_EQ(b->location, a->transform()->position()) << "the spell's way back is gate A";
    EXPECT_EQ(a->master.get(), opener);
}

}  // namespace
