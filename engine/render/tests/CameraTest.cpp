/*
 * Checks that the camera's conversions between world, screen and viewport space agree with each
 * other, with its rays and with its matrices. The CameraTest cases run once per projection on a
 * camera from MakeCamera. The CameraRegistry cases cover which cameras are listed, which one is
 * main, and how the pixel size follows the rectangle and target. They reset the Runtime first,
 * since they depend on which cameras exist. The expected pixel values rest on a 1280 x 720 screen.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

// Compares each component on its own, so the tolerance applies per axis and not to the distance
// between the points.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The parameter is true for an orthographic camera and false for a perspective one.
class CameraTest : public ::testing::TestWithParam<bool> {
protected:
    /// A camera away from the origin, turned and tilted, so that no axis lines up.
    Camera* MakeCamera(bool orthographic) {
        GameObject* go = GameObject::Create("Camera");
        go->transform()->SetPosition({3, 2, -7});
        go->transform()->SetRotation(Quaternion::Euler(20, -35, 5));
        Camera* cam = go->AddComponent<Camera>();
        cam->orthographic = orthographic;
        cam->orthographicSize = 4;
        return cam;
    }
};

}  // namespace

TEST_P(CameraTest, WorldToScreenAndBackRoundTrips) {
    Camera* cam = MakeCamera(GetParam());
    const Vector3 eye = cam->transform()->position();
    const Vector3 fwd = cam->transform()->forward();
    const Vector3 right = cam->transform()->right();
    const Vector3 up = cam->transform()->up();
    // Offsets are measured along the camera's own axes, so z is the distance in front of it. That
    // same distance is expected back as screen.z in both projections.
    for (const Vector3 offset : {Vector3{0, 0, 5}, Vector3{1.5f, -0.7f, 12}, Vector3{-2, 1, 40},
                                 Vector3{0.3f, 0.2f, 0.5f}}) {
        const Vector3 world = eye + right * offset.x + up * offset.y + fwd * offset.z;
        const Vector3 screen = cam->WorldToScreenPoint(world);
        EXPECT_NEAR(screen.z, offset.z, 1e-4f);
        ExpectNear(cam->ScreenToWorldPoint(screen), world, 1e-3f);
    }
    // The opposite direction, starting from pixels and a depth. It includes two opposite corners
    // of the screen, and the looser tolerance is in pixels.
    for (const Vector3 screen : {Vector3{0, 0, 3}, Vector3{1280, 720, 50}, Vector3{100, 600, 7}}) {
        ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(screen)), screen, 1e-2f);
        const Vector3 viewport = cam->ScreenToViewportPoint(screen);
        ExpectNear(cam->WorldToViewportPoint(cam->ViewportToWorldPoint(viewport)), viewport, 1e-4f);
    }
}

TEST_P(CameraTest, RayThroughScreenCentreGoesAlongForward) {
    Camera* cam = MakeCamera(GetParam());
    // (640, 360) is the middle of the 1280 x 720 screen.
    const Ray ray = cam->ScreenPointToRay({640, 360, 0});
    ExpectNear(ray.direction, cam->transform()->forward(), 1e-5f);
    // It starts on the near plane, on the camera's axis.
    ExpectNear(ray.origin,
               cam->transform()->position() + cam->transform()->forward() * cam->nearClipPlane,
               1e-4f);
    // Any ray passes through the world points on its screen point.
    const Vector3 corner{50, 650, 0};
    // Takes a point 20 units deep under an off-centre pixel and checks that the direction to it
    // from the ray's origin is the ray's direction. This covers slanted perspective rays as well
    // as parallel orthographic ones.
    const Ray side = cam->ScreenPointToRay(corner);
    const Vector3 onRay = cam->ScreenToWorldPoint({corner.x, corner.y, 20});
    const Vector3 toPoint = (onRay - side.origin).normalized();
    ExpectNear(toPoint, side.direction, 1e-4f);
}

TEST_P(CameraTest, ScreenEdgesMatchTheFrustum) {
    Camera* cam = MakeCamera(GetParam());
    // With the camera at the origin and unrotated, world coordinates can be compared directly with
    // the frustum's half sizes.
    cam->transform()->SetPositionAndRotation(Vector3::zero, Quaternion::identity);
    const Vector3 topRight = cam->ScreenToWorldPoint({1280, 720, 10});
    // The orthographic half height is the size of 4 set in MakeCamera, whatever the depth. In
    // perspective it is 10 * tan 30° = 5.77 at depth 10, from half of a 60° field of view. The
    // half width is 16/9 of it: 7.11 or 10.26.
    const float halfHeight = GetParam() ? 4.0f : 10 * std::tan(30 * Math::Deg2Rad);
    ExpectNear(topRight, {halfHeight * 1280 / 720, halfHeight, 10}, 1e-4f);
}

TEST_P(CameraTest, MatricesAgreeWithTheConversions) {
    // A window front end draws with the matrices; picking uses the conversions.
    Camera* cam = MakeCamera(GetParam());
    const Vector3 world = cam->ScreenToWorldPoint({200, 500, 15});
    const Vector4 view = cam->worldToCameraMatrix() * Vector4(world.x, world.y, world.z, 1);
    // View space looks along negative z, so a point 15 units ahead has z = -15.
    EXPECT_NEAR(view.z, -15, 1e-3f);
    const Vector4 clip = cam->projectionMatrix() * view;
    const Vector3 viewport = cam->WorldToViewportPoint(world);
    // Dividing by w gives -1 to 1, which is remapped to the viewport's 0 to 1. Pixel x 200 of 1280
    // is viewport 0.156, or -0.6875 before the remapping.
    EXPECT_NEAR((clip.x / clip.w + 1) / 2, viewport.x, 1e-4f);
    EXPECT_NEAR((clip.y / clip.w + 1) / 2, viewport.y, 1e-4f);
    ExpectNear(cam->cameraToWorldMatrix().MultiplyPoint3x4({view.x, view.y, view.z}), world, 1e-3f);
}

// Runs each parameterised test twice and ends its name with the projection, so a failure shows
// which one broke.
INSTANTIATE_TEST_SUITE_P(Projections, CameraTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "Orthographic" : "Perspective";
                         });

TEST(CameraRegistry, MainIsTheFirstEnabledTaggedCamera) {
    // Drops objects left by earlier tests; a leftover camera would change both main and the list.
    Runtime::Get().Reset();
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* a = GameObject::Create("A");
    Camera* first = a->AddComponent<Camera>();
    GameObject* b = GameObject::Create("B");
    b->SetTag("MainCamera");
    Camera* tagged = b->AddComponent<Camera>();
    GameObject* c = GameObject::Create("C");
    c->SetTag("MainCamera");
    Camera* later = c->AddComponent<Camera>();

    EXPECT_EQ(Camera::main(), tagged);
    // The list holds untagged cameras too, in the order they were created here.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{first, tagged, later}));
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), later);
    c->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // Removes the last listed camera: the other two still exist, but one is disabled and the other
    // sits on an inactive object, so the count is 0.
    Object::DestroyImmediate(a);
    EXPECT_EQ(Camera::allCamerasCount(), 0);
    Runtime::Get().Reset();
}

TEST(CameraRegistry, AspectAndPixelRectFollowTheTarget) {
    Runtime::Get().Reset();
    Screen::Reset();
    Camera* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    EXPECT_FLOAT_EQ(cam->aspect(), 1280.0f / 720.0f);
    cam->rect = {0.5f, 0, 0.5f, 1};
    EXPECT_EQ(cam->pixelWidth(), 640);
    EXPECT_FLOAT_EQ(cam->pixelRect().x, 640);
    // The centre of a half-screen camera is the centre of its half.
    ExpectNear(cam->ScreenPointToRay({960, 360, 0}).direction, Vector3::forward, 1e-5f);

    RenderTexture target(256, 256, 24);
    cam->targetTexture = &target;
    cam->rect = {0, 0, 1, 1};
    // With a target set, sizes come from the texture and no longer from the screen.
    EXPECT_EQ(cam->pixelWidth(), 256);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
    cam->SetAspect(2);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    cam->ResetAspect();
    Screen::SetResolution(0, 100, false);  // refused, logged
    EXPECT_EQ(Screen::width(), 1280);
    // Resets while target is still alive, since the camera refers to this local object.
    Runtime::Get().Reset();
}
