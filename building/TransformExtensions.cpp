/*
 * Measures an object by the bounds of its mesh renderers and derives points around it from them.
 * The six direction methods share Moved, which offsets the position by half of GetRenderersSum;
 * without renderers that size is zero and they return the position itself.
 */
#include "building/TransformExtensions.h"

#include "engine/math/Bounds.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

using namespace engine;

Vector3 TransformExtensions::GetRendererCenter(const Transform* transform) {
    const auto* r = transform->GetComponentInChildren<MeshRenderer>();
    return r ? r->bounds().center : Vector3::zero;
}

Vector3 TransformExtensions::GetRendererSize(const Transform* transform) {
    // The first renderer found wins and sizes are not combined: children are asked first, then the
    // object, then its parents.
    const MeshRenderer* r = transform->GetComponentInChildren<MeshRenderer>();
    if (!r) r = transform->GetComponent<MeshRenderer>();
    if (!r) r = transform->GetComponentInParent<MeshRenderer>();
    return r ? r->bounds().size() : Vector3::zero;
}

Vector3 TransformExtensions::GetRenderersSum(const Transform* transform) {
    // The box starts empty at the origin, so it always reaches back to it.
    Bounds sum(Vector3::zero, Vector3::zero);
    for (const MeshRenderer* r : transform->GetComponentsInChildren<MeshRenderer>(true))
        sum.Encapsulate(r->bounds());
    return sum.size();
}

namespace {
Vector3 Moved(const Transform* t, const Vector3& axis) {
    // The axis picks which half extent counts: a size of (4, 2, 6) with up adds 1 in y. The axes
    // are the world's, so the object's rotation does not turn the offset.
    const Vector3 half = TransformExtensions::GetRenderersSum(t) * 0.5f;
    return t->position() + Vector3(axis.x * half.x, axis.y * half.y, axis.z * half.z);
}
}  // namespace

Vector3 TransformExtensions::GetUp(const Transform* t) {
    return Moved(t, Vector3::up);
}
Vector3 TransformExtensions::GetDown(const Transform* t) {
    return Moved(t, Vector3::down);
}
Vector3 TransformExtensions::GetRight(const Transform* t) {
    return Moved(t, Vector3::right);
}
Vector3 TransformExtensions::GetLeft(const Transform* t) {
    return Moved(t, Vector3::left);
}
Vector3 TransformExtensions::GetForward(const Transform* t) {
    return Moved(t, Vector3::forward);
}
Vector3 TransformExtensions::GetBackwards(const Transform* t) {
    return Moved(t, Vector3::back);
}

bool TransformExtensions::FloatPercisionEquals(const Vector3& a, const Vector3& b) {
    // Compares the squared distance, so points up to about 0.316 apart count as equal: 0.3 gives
    // 0.09 and passes, 0.4 gives 0.16 and fails.
    return (a - b).sqrMagnitude() <= 0.1f;
}
