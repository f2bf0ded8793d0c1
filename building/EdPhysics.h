#pragma once

#include <memory>
#include <vector>

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Object.h"

namespace engine {
class Transform;
struct RaycastHit;
}  // namespace engine

class EdPhysicsObject;

/// One hit of a building ray test.
class EdPhysicsHit {
public:
    static constexpr engine::Vector3 kNoNormal{-1, -1, -1};

    engine::Ref<engine::Transform> transform;
    engine::Vector3 point;
    /// kNoNormal when the hit has none (box hits).
    engine::Vector3 normal = kNoNormal;
    /// From the ray's origin.
    float distance = 0;

    /// An engine hit with its transform, point, normal and distance.
    static std::shared_ptr<EdPhysicsHit> Convert(const engine::RaycastHit& hit);
};

/// The hits of one test. Box hits are each box's own record, reused by every test, so
/// a result is to be used before the next test.
class EdPhysicsHitsArray {
public:
    std::vector<std::shared_ptr<EdPhysicsHit>> data;

    int Count() const { return static_cast<int>(data.size()); }
    /// Throws std::out_of_range outside 0..Count() - 1.
    EdPhysicsHit& operator[](int index) const;
    void AddToList(std::shared_ptr<EdPhysicsHit> hit) { data.push_back(std::move(hit)); }
    /// Nearest first; equal distances keep no particular order.
    void Sort();
};

/// Ray tests against the registered socket boxes, which need no physics colliders.
/// Main thread only.
class EdPhysics {
public:
    static void AddPhysicsObject(EdPhysicsObject* pObject);
    static void RemovePhysicsObject(EdPhysicsObject* pObject);
    /// The registered boxes, in registration order.
    static std::vector<EdPhysicsObject*> physicsObjects();

    /// Every box met by the ray within `distance` (boxes whose object lies farther than
    /// `distance` from the origin are not tested) at `offset` or beyond, plus the nearest
    /// collider on the ray when its object carries a box. Unsorted. `mask` does not filter.
    static EdPhysicsHitsArray RaycastAll(const engine::Vector3& origin,
                                         const engine::Vector3& direction, float distance, int mask,
                                         float offset);
    static EdPhysicsHitsArray RaycastAll(const engine::Ray& ray, float distance, int mask);
    static EdPhysicsHitsArray RaycastAll(const engine::Ray& ray, float distance, int mask,
                                         float offset);
    /// The nearest hit of RaycastAll into `hit` (a fresh record when there is none).
    static bool Raycast(const engine::Vector3& origin, const engine::Vector3& direction,
                        std::shared_ptr<EdPhysicsHit>& hit, float distance, int mask, float offset);
    static bool Raycast(const engine::Vector3& origin, const engine::Vector3& direction,
                        std::shared_ptr<EdPhysicsHit>& hit, float distance, int mask);
    static bool Raycast(const engine::Vector3& origin, const engine::Vector3& direction,
                        std::shared_ptr<EdPhysicsHit>& hit, float distance);
    static bool Raycast(const engine::Ray& ray, std::shared_ptr<EdPhysicsHit>& hit, float distance,
                        int mask);

    /// Empties the registry (tests and the runtime's reset).
    static void Reset();
};
