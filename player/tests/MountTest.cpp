/*
 * Takes a horse and its rider through a small simulated scene: getting on by tap, walking, getting
 * down, being thrown off, dying and being animated. A ride is a link held at both ends, the
 * rider's usage->mount and the horse's mount->owner, so the tests check and clear the two
 * together. Tap() sends the pointer callbacks straight to the horse, and Ride() then steps two
 * frames before it expects movement->state to be MOUNTED. After that a test sets input, health or
 * the dismount flag by hand and steps frames so that the components react.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/Combat.h"
#include "core/Health.h"
#include "core/tests/FrameStepping.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/base/LogCapture.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/CharacterKinetrax.h"
#include "player/Mount.h"
#include "player/MountAnimation.h"
#include "player/PlayerLook.h"
#include "player/PlayerMountUsage.h"
#include "player/PlayerMovement.h"

using namespace engine;
using Kinetrax::CharacterKinetrax;

namespace {

using stepping::Frames;
using stepping::Seconds;

// Compares each axis on its own, so a failure names the axis that is off; the tolerance is per
// axis, not a distance.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

const char* const kMountController = R"({
    "parameters": [{"name": "DirZ", "type": "Float"}, {"name": "SWIMMING", "type": "Bool"},
                   {"name": "DEAD", "type": "Bool"}],
    "clips": [{"name": "idle", "length": 1, "loop": true}],
    "layers": [{"name": "Base Layer", "default": "Idle",
                "states": [{"name": "Idle", "clip": "idle"}]}]
})";

// A floor, the player standing on it with its mesh as a child, and a horse a little
// way off with a seat 1.5 m up and an animator its rider drives.
class MountTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* floor = GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        // One unit thick and centred at y = -0.5, so the floor's top face lies at y = 0.
        floor->AddComponent<BoxCollider>()->SetSize({200, 1, 200});

        player = GameObject::Create("Player");
        player->SetTag("Player");
        // The player stays inactive until its components, its mesh child and the mesh reference
        // are in place, so activation meets a finished object.
        player->SetActive(false);
        player->transform()->SetPosition({0, 1.09f, 0});
        player->AddComponent<CapsuleCollider>();
        player->AddComponent<Rigidbody>();
        controller = player->AddComponent<CharacterKinetrax>();
        playerHealth = player->AddComponent<Health>();
        combat = player->AddComponent<Combat>();
        usage = player->AddComponent<PlayerMountUsage>();
        movement = player->AddComponent<PlayerMovement>();
        mesh = GameObject::Create("Mesh")->transform();
        mesh->SetParent(player->transform(), false);
        usage->meshToOffsetWhenMounted = mesh;
        player->SetActive(true);
        PlayerLook::player = player;

        horse = GameObject::Create("Horse");
        horse->transform()->SetPosition({1.5f, 1.09f, 1.5f});
        horse->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
        horseHealth = horse->AddComponent<Health>();
        horseRenderer = horse->AddComponent<MeshRenderer>();
        std::string error;
        controllerAsset =
            RuntimeAnimatorController::FromJson(nlohmann::json::parse(kMountController), error);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an
        // animator that has no controller.
        ASSERT_TRUE(controllerAsset) << error;
        animator = horse->AddComponent<Animator>();
        // The animator gets a plain pointer; the fixture keeps the ownership through
        // controllerAsset.
        animator->SetRuntimeAnimatorController(controllerAsset.get());
        mount = horse->AddComponent<Mount>();
        seat = GameObject::Create("Seat")->transform();
        seat->SetParent(horse->transform(), false);
        seat->SetLocalPosition({0, 1.5f, 0});
        mount->seat = seat;
        // This link turns the horse's health running out into the mount's death; the test of the
        // horse dying depends on it.
        horseHealth->onEmpty.AddListener(mount, &Mount::OnDeath);
        auto* anim = horse->AddComponent<MountAnimation>();
        anim->animator = animator;
        anim->mount = mount;
        anim->rend = horseRenderer;
        Frames(5);
    }

    // The pointer goes over the horse and a press is released there.
    void Tap() {
        // The order matters: a release without a preceding enter is ignored, and the exit at the
        // end keeps the pointer from still counting as over the horse at the next tap.
        EngineCallbacks::MouseEnter(*mount);
        EngineCallbacks::MouseUp(*mount);
        EngineCallbacks::MouseExit(*mount);
    }
    void Ride() {
        Tap();
        Frames(2);
        // A fatal assertion here leaves Ride() alone, not the test that called it, so the caller's
        // later checks still run.
        ASSERT_TRUE(usage->IsMounted());
        ASSERT_EQ(movement->state, MoveState::MOUNTED);
    }

    GameObject* player = nullptr;
    CharacterKinetrax* controller = nullptr;
    Health* playerHealth = nullptr;
    Combat* combat = nullptr;
    PlayerMountUsage* usage = nullptr;
    PlayerMovement* movement = nullptr;
    Transform* mesh = nullptr;
    GameObject* horse = nullptr;
    Health* horseHealth = nullptr;
    MeshRenderer* horseRenderer = nullptr;
    std::unique_ptr<RuntimeAnimatorController> controllerAsset;
    Animator* animator = nullptr;
    Mount* mount = nullptr;
    Transform* seat = nullptr;
};

// The reach is tested on the squared distance: 4.9 mounts and 5.0 does not, while a stunned player
// is refused even at 1. The mounting row must stay last, because the checks after the loop look at
// the ride it leaves behind.
TEST_F(MountTest, ATapFromCloseByMountsUnlessStunnedOrTooFar) {
    const struct {
        float sqrDistance;
        bool stunned;
        bool mounts;
    } cases[] = {{1, true, false}, {5.0f, false, false}, {4.9f, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sqrDistance);
        // Both ends of the link are cleared, so no row inherits a ride from the one before.
        usage->mount = nullptr;
        mount->owner = nullptr;
        // The offset is the same on x and z, so side² + side² gives the wanted squared distance:
        // for 5.0 the side is about 1.58.
        const float side = std::sqrt(c.sqrDistance / 2);
        player->transform()->SetPosition(horse->transform()->position() + Vector3(side, 0, side));
        combat->stunned = c.stunned;
        Tap();
        EXPECT_EQ(usage->mount.get() == horse, c.mounts);
        EXPECT_EQ(mount->owner.get() == player, c.mounts);
    }
    // Mounting puts the player on the horse, facing its way.
    ExpectNear(player->transform()->position(), horse->transform()->position());
    EXPECT_NEAR(player->transform()->eulerAngles().y, 90, 1e-2f);

    // Without the pointer over it, or while already riding, a release does nothing.
    combat->stunned = false;
    GameObject* other = GameObject::Create("Pony");
    other->transform()->SetPosition(horse->transform()->position());
    auto* pony = other->AddComponent<Mount>();
    Frames(1);
    // No enter was sent to the pony, so this release must do nothing.
    EngineCallbacks::MouseUp(*pony);
    EXPECT_FALSE(pony->owner);
    EngineCallbacks::MouseEnter(*pony);
    EngineCallbacks::MouseUp(*pony);
    EXPECT_FALSE(pony->owner) << "already riding the horse";
    EXPECT_EQ(usage->mount.get(), horse);
}

TEST_F(MountTest, RidingCarriesTheMountAndGettingDownLeavesThePlayerToItsRight) {
    Ride();
    Input::SetVirtualAxis("Vertical", 1);
    Seconds(1);
    Input::ClearVirtualAxis("Vertical");
    // The rider's position is the reference: the horse is expected to have been brought to it, not
    // the other way round.
    const Vector3 at = player->transform()->position();
    EXPECT_GT(Vector3::Distance(at, {1.5f, 1.09f, 1.5f}), 1.0f) << "the rider moves";
    ExpectNear(horse->transform()->position(), at);
    // The rider's mesh sits on the seat, 1 m below it by default.
    ExpectNear(mesh->position(), seat->position() + Vector3(0, -1, 0));
    EXPECT_GT(animator->GetFloat("DirZ"), 0.5f) << "the horse walks with its rider";

    // Taken before the dismount, since the player is expected one unit along this direction from
    // the horse.
    const Vector3 right = horse->transform()->right();
    usage->dismount = true;
    Frames(1);
    EXPECT_FALSE(usage->mount);
    EXPECT_FALSE(mount->owner);
    // The request is used up by the frame that serves it, otherwise it would end the next ride
    // too.
    EXPECT_FALSE(usage->dismount);
    ExpectNear(player->transform()->position(), horse->transform()->position() + right, 0.05f);
    // The seat offset must be undone on foot, so the mesh is back at its parent's origin.
    ExpectNear(mesh->localPosition(), Vector3::zero);
    Frames(2);
    EXPECT_EQ(movement->state, MoveState::IDLE);
    const Vector3 left = horse->transform()->position();
    Input::SetVirtualAxis("Vertical", 1);
    Seconds(0.5f);
    Input::ClearVirtualAxis("Vertical");
    ExpectNear(horse->transform()->position(), left);  // a free horse stays
}

TEST_F(MountTest, ADismountRequestNeverCarriesIntoTheNextRide) {
    usage->dismount = true;  // pressed on foot
    // This frame has to drop the request made on foot; if it survived, Ride() would fail or the
    // ride would end within the next three frames.
    Frames(1);
    Ride();
    Frames(3);
    EXPECT_TRUE(usage->IsMounted());

    // A request on the first frame of a ride is served on the next.
    usage->mount = nullptr;
    mount->owner = nullptr;
    Frames(1);
    Tap();
    usage->dismount = true;
    // Two frames, because the first one after the tap leaves the request pending and the second
    // serves it.
    Frames(2);
    EXPECT_FALSE(usage->IsMounted());
}

TEST_F(MountTest, AStunThrowsTheRiderOffAndTheHorseStaysBehind) {
    Ride();
    // No frame is stepped before the checks, so the coroutine must throw the rider off in its
    // first stretch, before it waits for anything.
    combat->StartCoroutine(combat->endStun(combat, 1));
    EXPECT_FALSE(usage->mount);
    EXPECT_FALSE(mount->owner) << "the horse lets go of its rider too";
    const Vector3 left = horse->transform()->position();
    combat->stunned = false;
    Frames(2);
    // Moves the player 5 units away: a horse that was still linked would follow and fail the
    // comparison below.
    player->transform()->SetPosition(left + Vector3(5, 0, 0));
    Frames(2);
    ExpectNear(horse->transform()->position(), left);
}

TEST_F(MountTest, TheHorseDiesWithItsRiderAndIsGoneTwoSecondsLater) {
    Ride();
    // The reference turns false once the horse is destroyed, which a plain pointer could not show.
    Ref<GameObject> alive(horse);
    playerHealth->SetCurrent(0);
    Frames(1);
    EXPECT_EQ(horseHealth->current(), 0);
    EXPECT_EQ(mount->state, "DEAD");
    EXPECT_FALSE(usage->IsMounted());
    Frames(1);
    EXPECT_TRUE(animator->GetBool("DEAD"));
    // The two waits bracket the two seconds: after 1.9 the horse must still exist, and 0.2 later
    // it must be gone.
    Seconds(1.9f);
    EXPECT_TRUE(alive);
    Seconds(0.2f);
    EXPECT_FALSE(alive);
}

TEST_F(MountTest, AnUnseenHorseIsNotAnimatedAndAStrayStateIsReported) {
    Ride();
    // With the renderer off, DirZ must stay at 0 although the rider moves forward just as in the
    // riding test, where it passes 0.5.
    horseRenderer->SetEnabled(false);
    Input::SetVirtualAxis("Vertical", 1);
    Seconds(1);
    EXPECT_EQ(animator->GetFloat("DirZ"), 0);

    LogCapture log;
    mount->state = "GALLOP";
    Frames(1);
    EXPECT_TRUE(log.Contains("invalid state:GALLOP"));
}

}  // namespace
