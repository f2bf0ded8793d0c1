#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

bool RectTransformUtility::ScreenPointToLocalPoint(const Matrix4x4& localToWorld,
                                                   const Vector2& screenPoint,
                                                   Vector2& localPoint) {
    // Screen-space elements face the viewer along z: the local point (a, b) lies under
    // the screen point when origin + a·x + b·y matches it in x and y, whatever the z.
    const Vector3 o = localToWorld.GetPosition();
    const Vector3 ex = localToWorld.MultiplyVector(Vector3(1, 0, 0));
    const Vector3 ey = localToWorld.MultiplyVector(Vector3(0, 1, 0));
    const float det = ex.x * ey.y - ey.x * ex.y;
    // Edge-on to the screen (within float noise of it, whatever the scale).
    if (std::fabs(det) <= 1e-5f * ex.magnitude() * ey.magnitude()) return false;
    const float dx = screenPoint.x - o.x;
    const float dy = screenPoint.y - o.y;
    localPoint = Vector2((dx * ey.y - ey.x * dy) / det, (ex.x * dy - dx * ex.y) / det);
    return true;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                              const Vector2& screenPoint,
                                                              Vector3& worldPoint) {
    rect.rect();  // a canvas fits itself to the screen first
    const Matrix4x4 m = rect.localToWorldMatrix();
    Vector2 local;
    if (!ScreenPointToLocalPoint(m, screenPoint, local)) return false;
    worldPoint = m.MultiplyPoint3x4(Vector3(local.x, local.y, 0));
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                              const Vector2& screenPoint,
                                                              Vector2& localPoint) {
    rect.rect();
    return ScreenPointToLocalPoint(rect.localToWorldMatrix(), screenPoint, localPoint);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect,
                                                        const Vector2& screenPoint) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, local)) return false;
    return ContainsInclusive(rect.rect(), local);
}

}  // namespace engine
