/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen space.
 * World points are brought into the transform's own frame, divided by the half size of the view at
 * their depth to give viewport coordinates, then scaled by the pixel rectangle; the reverse path
 * undoes these steps in the opposite order. The matrices are built separately from the same
 * settings, so a change to field of view, aspect or size handling has to be made in both places to
 * keep them in agreement.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Debug.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

ROLVEX_REFLECT_ENUM(CameraClearFlags, Skybox, SolidColor, Depth, Nothing);
// rect and the aspect override are not in this list, so OnCopied carries them over.
ROLVEX_REFLECT(Camera, SwitchableComponent, fieldOfView, nearClipPlane, farClipPlane, orthographic,
               orthographicSize, depth, cullingMask, clearFlags, backgroundColor, targetTexture);

namespace {

// Enabled cameras in the order they were enabled; entries leave in OnDisable, which
// also runs on destruction, so the list never holds a dead camera.
std::vector<Camera*>& Enabled() {
    // Built on the first call, so it exists whenever a camera is first enabled, whatever the order
    // of static initialisation.
    static std::vector<Camera*> list;
    return list;
}

Matrix4x4 FlipZ() {
    Matrix4x4 m = Matrix4x4::identity;
    m(2, 2) = -1;
    return m;
}

}  // namespace

// With several tagged cameras the one enabled earliest wins; disabling and enabling it again moves
// it to the back of the list.
Camera* Camera::main() {
    for (Camera* c : Enabled()) {
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    // Returns a copy, so a caller can enable or disable cameras while walking the result.
    return Enabled();
}

void Camera::OnEnable() {
    Enabled().push_back(this);
}

void Camera::OnDisable() {
    std::erase(Enabled(), this);
}

void Camera::OnCopied(const Component& source) {
    const auto& s = static_cast<const Camera&>(source);
    rect = s.rect;
    aspectOverride_ = s.aspectOverride_;
}

Vector2 Camera::TargetSize() const {
    if (targetTexture) {
        return {static_cast<float>(targetTexture->width()),
                static_cast<float>(targetTexture->height())};
    }
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Rect Camera::pixelRect() const {
    const Vector2 size = TargetSize();
    // The normalised rectangle is clipped to the target, as drawing would be.
    const Rect r = Rect::Intersect(rect, Rect(0, 0, 1, 1));
    // For example, rect {0.5, 0, 1, 1} on an 800 x 600 target is clipped to a width of 0.5 and
    // gives {400, 0, 400, 600}.
    return {r.x * size.x, r.y * size.y, r.width * size.x, r.height * size.y};
}

void Camera::SetPixelRect(const Rect& pixels) {
    const Vector2 size = TargetSize();
    // Stored without clipping; parts outside the target are cut off only when pixelRect reads it
    // back.
    rect = {pixels.x / size.x, pixels.y / size.y, pixels.width / size.x, pixels.height / size.y};
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}

int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    // Zero means no override, which is what ResetAspect stores.
    if (aspectOverride_ > 0) return aspectOverride_;
    const Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

void Camera::SetAspect(float value) {
    // Written as !(value > 0) so that NaN is refused too, since every comparison with NaN is
    // false.
    if (!(value > 0) || !std::isfinite(value)) {
        Debug::LogErrorFormat("Camera {}: aspect {} refused; it must be above 0", name(), value);
        return;
    }
    aspectOverride_ = value;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // FlipZ is its own inverse, so this is the exact inverse of cameraToWorldMatrix; the order of
    // the factors must stay mirrored between the two.
    return FlipZ() * Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one).inverse();
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform* t = transform();
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one) * FlipZ();
}

Matrix4x4 Camera::projectionMatrix() const {
    // Degenerate settings would give a singular matrix and NaN points; keep the planes
    // apart and in front of the camera instead.
    const float nearPlane = orthographic ? nearClipPlane : std::max(nearClipPlane, 1e-5f);
    // Measured from the already adjusted near plane: near 0.3 with far 0.1 gives a far plane of
    // 0.3001.
    const float farPlane = std::max(farClipPlane, nearPlane + 1e-4f);
    const float a = aspect();
    if (orthographic) {
        const float h = std::max(orthographicSize, 1e-5f);
        // A half height of 5 with aspect 2 spans -10..10 across and -5..5 up.
        return Matrix4x4::Ortho(-h * a, h * a, -h, h, nearPlane, farPlane);
    }
    return Matrix4x4::Perspective(std::clamp(fieldOfView, 1e-5f, 179.0f), a, nearPlane, farPlane);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& worldPoint) const {
    return ViewportToScreenPoint(WorldToViewportPoint(worldPoint));
}

// The conversions work in the transform's own frame (+Z forward) with the frustum's
// half sizes rather than through inverted matrices: that keeps full float precision
// for points far from the near plane.

Vector2 Camera::HalfSizeAt(float distance) const {
    // Perspective size grows linearly with distance: at 60 degrees and 10 units the half height is
    // 10 * tan(30°), about 5.77. An orthographic view ignores the distance. A negative distance
    // gives negative half sizes in perspective.
    const float a = aspect();
    const float halfHeight =
        orthographic
            ? orthographicSize
            : distance * std::tan(std::clamp(fieldOfView, 1e-5f, 179.0f) * 0.5f * Math::Deg2Rad);
    return {halfHeight * a, halfHeight};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& worldPoint) const {
    const Transform* t = transform();
    const Vector3 local = Quaternion::Inverse(t->rotation()) * (worldPoint - t->position());
    float d = local.z;
    // A point in the camera's own plane has no perspective projection; nudge it off
    // rather than divide by zero.
    if (!orthographic && std::fabs(d) < 1e-7f) d = d < 0 ? -1e-7f : 1e-7f;
    // Uses the nudged depth, while the returned z stays the true local.z, so converting back keeps
    // the original depth.
    Vector2 half = HalfSizeAt(d);
    if (half.x == 0) half.x = 1e-7f;
    if (half.y == 0) half.y = 1e-7f;
    // Maps -half..half to 0..1: a point on the view axis gives 0.5, one at the top edge gives y =
    // 1.
    return {(local.x / half.x + 1) * 0.5f, (local.y / half.y + 1) * 0.5f, local.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewportPoint) const {
    const Rect r = pixelRect();
    return {r.x + viewportPoint.x * r.width, r.y + viewportPoint.y * r.height, viewportPoint.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screenPoint) const {
    const Rect r = pixelRect();
    // An empty pixel rectangle divides by 1 instead of 0, so the result stays finite.
    const float w = r.width > 0 ? r.width : 1.0f;
    const float h = r.height > 0 ? r.height : 1.0f;
    return {(screenPoint.x - r.x) / w, (screenPoint.y - r.y) / h, screenPoint.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewportPoint) const {
    const Transform* t = transform();
    // The z of the viewport point is the distance that sets the view's size, so in perspective z =
    // 0 collapses every point onto the camera position.
    const Vector2 half = HalfSizeAt(viewportPoint.z);
    const Vector3 local{(viewportPoint.x * 2 - 1) * half.x, (viewportPoint.y * 2 - 1) * half.y,
                        viewportPoint.z};
    return t->position() + t->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screenPoint) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screenPoint));
}

Ray Camera::ViewportPointToRay(const Vector3& viewportPoint) const {
    const Transform* t = transform();
    const float x = viewportPoint.x * 2 - 1;
    const float y = viewportPoint.y * 2 - 1;
    const float nearPlane = nearClipPlane;
    const Vector2 half = HalfSizeAt(nearPlane);
    const Vector3 origin{x * half.x, y * half.y, nearPlane};
    // The half size at distance 1 is the sideways slope per unit forward, so the perspective
    // direction has z = 1 and runs from the camera through the origin point. Orthographic rays all
    // share the forward direction and differ only in origin.
    const Vector2 unit = HalfSizeAt(1);
    const Vector3 direction = orthographic ? Vector3::forward : Vector3{x * unit.x, y * unit.y, 1};
    return Ray(t->position() + t->rotation() * origin, t->rotation() * direction);
}

Ray Camera::ScreenPointToRay(const Vector3& screenPoint) const {
    return ViewportPointToRay(ScreenToViewportPoint(screenPoint));
}

}  // namespace engine
