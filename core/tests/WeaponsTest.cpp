/*
 * Uses weapons through PlayerEquipment::UseItem and checks what comes of it: damage, spent
 * ammunition, projectiles in flight, sounds and messages. A test puts items into slots with Hold,
 * then calls Strike, which clears the usage time, uses the item and steps one frame so that the
 * blow lands. The audio log, the captured texts and the log capture gather entries across strikes,
 * so they are emptied where a later check must see only new ones.
 */
#include <gtest/gtest.h>

#include "core/Projectile.h"
#include "core/tests/WeaponFixture.h"
#include "digging/BurrowixMasterRuntime.h"
#include "digging/BurrowixNavMeshRuntime.h"
#include "engine/audio/AudioLog.h"
#include "engine/base/LogCapture.h"
#include "engine/kits/bow/BowUser.h"
#include "engine/kits/bow/HandHeldBow.h"
#include "engine/math/Quaternion.h"

using namespace engine;

namespace {

class WeaponsTest : public WeaponFixture {
protected:
    // The fixture owns the clips and the weapon definitions merely point at them, so the sounds
    // have to be assigned again whenever SetUp makes new clips. The audio log is cleared last,
    // which lets a test count from zero.
    void SetUp() override {
        WeaponFixture::SetUp();
        hitSound = AudioClip::Create("hit", 100, 1, 44100);
        missSound = AudioClip::Create("miss", 100, 1, 44100);
        for (const char* name : {"Sword", "PickAxe"}) {
            auto& weapon = Def(name);
            weapon.successfulUseSound = hitSound.get();
            weapon.failedUseSound = missSound.get();
        }
        AudioLog::Clear();
    }
    std::vector<Projectile*> Flying() { return Runtime::Get().FindObjectsOfType<Projectile>(); }

    std::unique_ptr<AudioClip> hitSound;
    std::unique_ptr<AudioClip> missSound;
};

TEST_F(WeaponsTest, MeleeStrikesTheLivingCreatureElseTheNearestVegetation) {
    // The sword deals 10 on top of the player's base damage of 7; harvesting takes the
    // player's damage alone.
    struct Case {
        // A creature hit by the sword loses 7 + 10 = 17, from 50 to 33; a harvested tree loses 7,
        // from its default 30 to 23. The after values are compared only when that target exists,
        // so the numbers in rows without one have no effect.
        const char* name;
        float creatureAt;  // 0: none
        int creatureHealth;
        float treeAt;  // 0: none
        int creatureAfter;
        float treeAfter;
        int hits, misses;
    } cases[] = {
        {"creature", 2, 50, 0, 33, 30, 1, 0},
        {"creature before a tree", 2, 50, 3, 33, 30, 1, 0},
        {"tree before a creature", 3, 50, 1.5f, 50, 23, 1, 0},
        {"dead creature behind a tree", 3, 0, 1.5f, 0, 23, 1, 0},
        {"nothing in reach", 0, 0, 0, 0, 30, 0, 1},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh world, otherwise creatures and trees of the row before would
        // still stand in the way. SetUp also replaces the player, so base damage and the held item
        // must be set after it.
        Runtime::Get().Reset();
        SetUp();
        combat->baseDamage = {7, 0};
        Hold("Sword");
        Health* wolf = c.creatureAt > 0 ? Creature(c.creatureAt, c.creatureHealth) : nullptr;
        VegetationInstance* tree = c.treeAt > 0 ? Plant({{"oak", c.treeAt}})[0] : nullptr;
        Strike(kRightHand, Vector3(0, 1, 10));
        if (wolf) {
            EXPECT_EQ(wolf->current(), c.creatureAfter) << c.name;
        }
        if (tree) {
            EXPECT_EQ(tree->treeHealth, c.treeAfter) << c.name;
        }
        EXPECT_EQ(AudioLog::Count("hit"), c.hits) << c.name;
        EXPECT_EQ(AudioLog::Count("miss"), c.misses) << c.name;
    }
}

TEST_F(WeaponsTest, DiggingToolDigsWithinTenMetresOnlyWhereTheSceneCanDig) {
    LogCapture log;
    // The ground is 1 thick and centred at the camera's height, so its near face lies half a metre
    // before z: 5.5 m away for 6, within the ten metres, and 11.5 m for 12, beyond them.
    auto wall = [](float z) {
        GameObject* go = GameObject::Create("Ground");
        go->transform()->SetPosition(Vector3(0, 1.6f, z));
        go->AddComponent<BoxCollider>()->SetSize(Vector3(10, 10, 1));
        return go;
    };
    auto dusts = [] {
        int n = 0;
        for (Transform* t : Runtime::Get().FindObjectsOfType<Transform>())
            n += t->gameObject()->name().starts_with("Dust") ? 1 : 0;
        return n;
    };
    Hold("PickAxe");
    GameObject* near = wall(6);
    // No digging systems in the scene: the tool cannot dig, and nothing is wrong.
    Strike(kRightHand, Vector3(0, 1, 10));
    EXPECT_EQ(dusts(), 0);
    EXPECT_EQ(log.ErrorCount() + log.WarningCount(), 0);
    EXPECT_EQ(AudioLog::Count("miss"), 0);

    // With them, a stroke lands where the camera's ray meets the ground. The stroke is
    // seen through the refusal a running background stroke gives.
    auto* master = GameObject::Create("Digging")->AddComponent<BurrowixMasterRuntime>();
    master->gameObject()->AddComponent<BurrowixNavMeshRuntime>();
    // With this flag set the digging system refuses the stroke and logs it, so the message proves
    // that the stroke reached it without any ground being changed.
    master->isRunningAsync = true;
    Strike(kRightHand, Vector3(0, 1, 10));
    EXPECT_EQ(dusts(), 1);
    EXPECT_TRUE(log.Contains("Cannot Modify as asynchronous modification is already in progress"));

    log.Clear();
    // The near wall has to be gone at once, or the next ray would still meet it.
    Object::DestroyImmediate(near);
    wall(12);
    Strike(kRightHand, Vector3(0, 1, 10));
    // This is still the dust of the earlier stroke; the one out of range adds none.
    EXPECT_EQ(dusts(), 1);
    EXPECT_FALSE(log.Contains("Cannot Modify"));
    EXPECT_EQ(AudioLog::Count("miss"), 0);
}

TEST_F(WeaponsTest, RangedShotSpendsOneOfEachWornKindAndFiresTheLast) {
    Hold("Crossbow");
    Hold("Arrow", kAmmo, 3);
    Hold("Bolt", kAmmo + 1, 1);
    const Vector3 lookAt(0, 1.2f, 20);
    Strike(kRightHand, lookAt);
    // One shot takes from both ammunition slots, arrows 3 to 2 and bolts 1 to 0, yet a single
    // projectile flies: that of the last slot.
    EXPECT_EQ(eq->slots[kAmmo].amount, 2);
    EXPECT_EQ(eq->slots[kAmmo + 1].amount, 0);
    std::vector<Projectile*> shots = Flying();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shots[0]->gameObject()->name().starts_with("BoltShot"));
    EXPECT_EQ(shots[0]->damage, 12);
    EXPECT_EQ(shots[0]->caster.get(), eq->gameObject());
    // The direction is the plain difference from the hand to the target, (-0.3, 0, 19.8), and is
    // not normalized.
    EXPECT_NEAR(Vector3::Distance(shots[0]->direction, lookAt - Vector3(0.3f, 1.2f, 0.2f)), 0,
                1e-4f);

    // Arrows alone carry on; once they are gone the weapon is empty and says so.
    for (int i = 0; i < 2; ++i)
        Strike(kRightHand, lookAt);
    EXPECT_EQ(eq->slots[kAmmo].amount, 0);
    // Drops the texts of the strikes so far, so that the message below can only come from CanUse
    // itself.
    texts->Take();
    EXPECT_EQ(Def<RangedWeaponItem>("Crossbow").CanUse(*eq, kRightHand, lookAt), Usability::Empty);
    EXPECT_EQ(texts->TakeTexts(), std::vector<std::string>{"No Arrows"});
}

TEST_F(WeaponsTest, RangedShotLeavesFromTheMuzzleAndSpendsNothingWithoutATemplate) {
    GameObject* model = GameObject::Create("CrossbowModel");
    model->transform()->SetParent(eq->rightHandLocation());
    Transform* muzzle = GameObject::Create("Muzzle")->transform();
    muzzle->SetParent(model->transform());
    // Set in world space after parenting, so the expected point holds wherever the hand is. It
    // differs from the hand's own (0.3, 1.2, 0.2), which tells the two origins apart.
    muzzle->SetPosition(Vector3(0.3f, 1.3f, 1));
    model->AddComponent<WeaponDetails>()->muzzleLocation = muzzle;
    Hold("Crossbow");
    Hold("Arrow", kAmmo, 3);
    // UseItem is called without Strike's frame step, so the projectile is still at its starting
    // point when its position is compared.
    eq->UseItem(kRightHand, Vector3(0, 1.3f, 20));
    ASSERT_EQ(Flying().size(), 1u);
    EXPECT_EQ(Flying()[0]->transform()->position(), Vector3(0.3f, 1.3f, 1));
    // Removed so that the check for an empty sky at the end sees only what the broken weapon
    // fires.
    Object::DestroyImmediate(Flying()[0]->gameObject());

    LogCapture log;
    Hold("Broken");
    Strike(kRightHand, Vector3(0, 1.3f, 20));
    EXPECT_TRUE(log.Contains("Broken: missing projectile"));
    // The first shot took the arrows from 3 to 2; the failed one leaves them there.
    EXPECT_EQ(eq->slots[kAmmo].amount, 2);
    EXPECT_TRUE(Flying().empty());
}

TEST_F(WeaponsTest, BowHandsTheDrawToTheHandHeldBow) {
    auto* user = eq->gameObject()->AddComponent<BowUser>();
    user->pullHand = eq->leftHandLocation();
    GameObject* bowModel = GameObject::Create("BowModel");
    bowModel->transform()->SetParent(eq->leftHandLocation());
    auto* bow = bowModel->AddComponent<HandHeldBow>();
    bow->arrow = Def<RangedWeaponItem>("Longbow").projectile[0];
    bow->drawTime = 0.2f;
    Hold("Longbow", kLeftHand);
    Hold("Arrow", kAmmo, 2);
    Strike(kLeftHand, Vector3(0, 1.6f, 20));
    // The arrow is spent when the draw begins, while the projectile appears only once the draw is
    // over.
    EXPECT_EQ(eq->slots[kAmmo].amount, 1);
    EXPECT_TRUE(bow->isDrawing());
    EXPECT_EQ(Def<BowProjectileWeaponItem>("Longbow").bowUserPullHand.get(),
              eq->leftHandLocation());
    // Ten frames of 0.02 s cover the draw time of 0.2 s.
    Runtime::Get().StepFrames(10, kFrame);
    ASSERT_EQ(Flying().size(), 1u);
    // Loosed along the camera's view, from the pull hand.
    EXPECT_NEAR(Vector3::Distance(Flying()[0]->direction, Vector3(0, 0, 1)), 0, 1e-4f);
}

TEST_F(WeaponsTest, SimpleBowLoosesItsArrowAsItSpends) {
    Hold("Shortbow", kLeftHand);
    Hold("Arrow", kAmmo, 2);
    // Unlike the longbow test, no hand-held bow is set up and no draw is waited for: the single
    // frame of Strike is enough for the arrow to be in flight.
    Strike(kLeftHand, Vector3(0, 1.6f, 20));
    EXPECT_EQ(eq->slots[kAmmo].amount, 1);
    std::vector<Projectile*> shots = Flying();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->gameObject()->name(), "flightarrowprojectile");
    EXPECT_EQ(shots[0]->damage, 10);
    EXPECT_EQ(shots[0]->speed, 20);
    EXPECT_EQ(shots[0]->destroyAfter, 90);
    EXPECT_EQ(shots[0]->caster.get(), eq->gameObject());
}

}  // namespace
