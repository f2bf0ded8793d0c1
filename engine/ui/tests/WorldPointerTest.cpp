/*
 * Checks which mouse messages an object with a collider gets, and when the interface or the camera
 * settings keep them from it. Clickable writes each message into the shared list `calls`; a test
 * moves the pointer or the button, steps a frame and compares what Take returns. The order within
 * a frame is part of what is checked, so the lists are compared whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/WorldPointer.h"
#include "engine/ui/tests/UiFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

// Shared by all tests in the process, so SetUp empties it before each one.
std::vector<std::string> calls;

// Records the object's name with each message, which shows who got it as well as what it was.
class Clickable : public Behaviour {
protected:
    void OnMouseEnter() override { calls.push_back(name() + ".enter"); }
    void OnMouseOver() override { calls.push_back(name() + ".over"); }
    void OnMouseExit() override { calls.push_back(name() + ".exit"); }
    void OnMouseDown() override { calls.push_back(name() + ".down"); }
    void OnMouseUp() override { calls.push_back(name() + ".up"); }
    void OnMouseUpAsButton() override { calls.push_back(name() + ".upAsButton"); }
};

class WorldPointerTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        calls.clear();
        GameObject* cam = GameObject::Create("Camera");
        // The tag is what makes this the camera that Camera::main() returns.
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        drop = GameObject::Create("Drop");
        // Ten units in front of the camera, which stays where it was created, so a ray through the
        // middle of the screen hits the box.
        drop->transform()->SetPosition({0, 0, 10});
        drop->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
        drop->AddComponent<Clickable>();
        centre = Canvas::ScreenSize() / 2;
    }
    // Hands over the messages since the last call and empties the list, so each check covers only
    // the frames in between.
    std::vector<std::string> Take() {
        auto out = calls;
        calls.clear();
        return out;
    }

    GameObject* drop = nullptr;
    Vector2 centre;
};

TEST_F(WorldPointerTest, EnterOverDownUpAndExitOnTheColliderObject) {
    MoveMouse(centre);
    // The first frame on an object brings both enter and over; the ones after it bring over alone.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Drop.enter", "Drop.over"}));
    EXPECT_EQ(WorldPointer::hovered(), drop);
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Drop.over"}));

    InputFeed::PressMouseButton(0);
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Drop.down", "Drop.over"}));
    InputFeed::ReleaseMouseButton(0);
    Frame();
    // The click message comes ahead of the plain up, and over still follows in the same frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Drop.upAsButton", "Drop.up", "Drop.over"}));

    // Released elsewhere: up, but not as a button.
    InputFeed::PressMouseButton(0);
    Frame();
    // Move and release fall in one frame. The object that was pressed still gets its up although
    // the pointer has left it, then exit, and no over.
    InputFeed::SetMousePosition({5, 5});
    InputFeed::ReleaseMouseButton(0);
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Drop.down", "Drop.over", "Drop.up", "Drop.exit"}));
}

TEST_F(WorldPointerTest, AnElementOfTheInterfaceHidesTheWorldBehindIt) {
    MoveMouse(centre);
    Take();
    // A window opens over the drop: the drop is left, and a click on the window
    // doesn't reach it.
    Image* window = Panel("Window", canvasRect(), {}, {300, 300});
    // The pointer hasn't moved: what lies under it is worked out anew in each frame, so a window
    // appearing on top is enough to cause the exit.
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Drop.exit"}));
    EXPECT_EQ(WorldPointer::hovered(), nullptr);
    InputFeed::PressMouseButton(0);
    Frame();
    InputFeed::ReleaseMouseButton(0);
    Frame();
    // Neither down nor up came through, and over stopped as well.
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject());

    window->raycastTarget = false;  // glass lets the pointer through
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Drop.enter", "Drop.over"}));
}

TEST_F(WorldPointerTest, IgnoreRaycastLayerAndCullingMaskHideColliders) {
    drop->SetLayer(LayerMask::kIgnoreRaycastLayer);
    MoveMouse(centre);
    EXPECT_TRUE(Take().empty());
    // Puts the drop on an ordinary layer, so from here on only the camera's mask can hide it.
    drop->SetLayer(5);
    // All bits set except bit 5, the drop's layer: what this camera doesn't draw can't be pointed
    // at.
    Camera::main()->cullingMask = LayerMask{~(1 << 5)};
    Frame();
    EXPECT_TRUE(Take().empty());
    Camera::main()->cullingMask = LayerMask::kAll;
    Frame();
    // The layer is still 5 and the pointer still at the centre, so the widened mask alone brings
    // the messages back.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Drop.enter", "Drop.over"}));
}

}  // namespace
