#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/LayerMask.h"

namespace engine {

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

/// A view into the scene. Looks along its transform's forward (+Z); up is the
/// transform's up.
///
/// Screen points are pixels of the camera's target (the screen, or its target
/// texture), origin at the bottom left, z = world units in front of the camera along
/// its view direction. Viewport points are the same normalised to 0..1 over the
/// camera's pixel rectangle.
class Camera : public SwitchableComponent {
public:
    /// The first enabled camera whose object is tagged "MainCamera"; null when none.
    static Camera* main();
    /// Enabled cameras of active objects, in the order they were enabled.
    static std::vector<Camera*> allCameras();
    static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

    /// Vertical, degrees; kept within 1e-5..179.
    float fieldOfView = 60;
    /// World units; near must stay above 0 and below far for a perspective camera.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    /// Half the view's height in world units, for orthographic cameras.
    float orthographicSize = 5;
    /// Cameras draw in increasing depth order.
    float depth = 0;
    /// Layers this camera draws.
    LayerMask cullingMask = LayerMask::kAll;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    /// Draws into this texture instead of the screen when set.
    Ref<RenderTexture> targetTexture;
    /// The part of the target drawn to, normalised 0..1 (the whole target by default).
    Rect rect{0, 0, 1, 1};

    /// Width over height: the pixel rectangle's, unless set by SetAspect.
    float aspect() const;
    /// Fixes the aspect until ResetAspect. Values at or below 0 are refused.
    void SetAspect(float value);
    void ResetAspect() { aspectOverride_ = 0; }

    /// The drawn part of the target in pixels.
    Rect pixelRect() const;
    void SetPixelRect(const Rect& pixels);
    int pixelWidth() const;
    int pixelHeight() const;

    /// Camera space looks down -Z (the usual projection convention), so this flips z
    /// relative to the transform's local space. Scale on the transform is ignored.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    /// Camera space to clip space (depth -1..1).
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;
    Vector3 WorldToViewportPoint(const Vector3& worldPoint) const;
    Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewportPoint) const;
    Vector3 ScreenToViewportPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewportPoint) const;
    /// From the near plane through the screen point (z is ignored).
    Ray ScreenPointToRay(const Vector3& screenPoint) const;
    Ray ViewportPointToRay(const Vector3& viewportPoint) const;

    /// Draws one frame now. Headless, it only counts.
    void Render() { ++renderCount_; }
    int renderCount() const { return renderCount_; }

protected:
    void OnCopied(const Component& source) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    /// The target's size in pixels: the texture's, else the screen's.
    Vector2 TargetSize() const;
    /// Half width and half height of the view `distance` units in front.
    Vector2 HalfSizeAt(float distance) const;

    float aspectOverride_ = 0;
    int renderCount_ = 0;
};

}  // namespace engine
