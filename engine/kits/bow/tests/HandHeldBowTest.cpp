/*
 * Plays one shot through the real runtime: a camera, an archer with a hand, a bow and an arrow
 * template are built, and frames are stepped by hand past the draw time. The test arrow records
 * the message it receives, so the result is read from the spawned copy.
 */
#include "engine/kits/bow/HandHeldBow.h"

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/kits/bow/BowUser.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

// An arrow that notes when it is loosed and which way it faced then.
class TestArrow : public Behaviour {
public:
    int loosed = 0;
    Vector3 facing;

protected:
    void DeclareMessages(MessageTable& t) const override { t.On("Loosed", &TestArrow::Loose); }

private:
    void Loose() {
        ++loosed;
        // Taken when the message arrives, so the test also proves that the arrow was turned before
        // it was told.
        facing = transform()->forward();
    }
};

ROLVEX_REFLECT(TestArrow, Behaviour, loosed);

// The template is itself an object in the scene and is found too; its count stays 0, which keeps
// it out of the result.
std::vector<TestArrow*> Loosed() {
    std::vector<TestArrow*> out;
    for (TestArrow* a : Runtime::Get().FindObjectsOfType<TestArrow>()) {
        if (a->loosed > 0) out.push_back(a);
    }
    return out;
}

TEST(HandHeldBowTest, DrawsThenLoosesOneArrowFromThePullHandAlongTheView) {
    GameObject* cameraObject = GameObject::Create("Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<Camera>();
    cameraObject->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // looks along +x

    GameObject* archer = GameObject::Create("Archer");
    auto* user = archer->AddComponent<BowUser>();
    user->animator = archer->AddComponent<Animator>();
    user->pullHand = GameObject::Create("Hand")->transform();
    user->pullHand->SetPosition(Vector3(0, 1.5f, 0));
    GameObject* arrow = GameObject::Create("Arrow");
    arrow->AddComponent<TestArrow>();
    auto* bow = GameObject::Create("Bow")->AddComponent<HandHeldBow>();
    bow->arrow = arrow;
    bow->drawTime = 0.5f;

    bow->Shoot(user->animator.get(), user->pullHand.get());
    EXPECT_TRUE(bow->isDrawing());
    bow->Shoot(user->animator.get(), user->pullHand.get());  // ignored while drawing
    // Twenty frames make 0.4 s, short of the 0.5 s draw; the ten after them bring it to 0.6 s.
    Runtime::Get().StepFrames(20, 0.02f);
    EXPECT_TRUE(Loosed().empty());
    Runtime::Get().StepFrames(10, 0.02f);
    EXPECT_FALSE(bow->isDrawing());
    const std::vector<TestArrow*> loosed = Loosed();
    // A single arrow also shows that the second Shoot was dropped and not queued.
    ASSERT_EQ(loosed.size(), 1u);
    EXPECT_EQ(loosed[0]->transform()->position(), Vector3(0, 1.5f, 0));
    EXPECT_NEAR(Vector3::Distance(loosed[0]->facing, Vector3(1, 0, 0)), 0, 1e-4f);
}

}  // namespace
