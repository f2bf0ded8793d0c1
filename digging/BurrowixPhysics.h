#pragma once

#include <span>
#include <vector>

#include "engine/math/Math.h"
#include "engine/math/Ray.h"
#include "engine/physics/Physics.h"

/// Orders hits by distance from their cast's origin.
struct HitComparer {
    /// Negative, zero or positive as x lies nearer than, as near as or farther than y.
    int Compare(const engine::RaycastHit& x, const engine::RaycastHit& y) const;
    bool operator()(const engine::RaycastHit& x, const engine::RaycastHit& y) const {
        return Compare(x, y) < 0;
    }
};

/// Ray casts that see the terrain as it has been dug: trigger colliders standing for
/// holes are passed, and a terrain hit inside such a hole is passed through by casting
/// again just behind it. Same arguments as the engine's casts; every layer but 2 by
/// default. Main thread only: the casts share fixed buffers, so what a cast returns
/// in a shared list holds until the next cast.
class BurrowixPhysics {
public:
    static constexpr int DefaultLayerMask = -5;
    /// How many times one cast passes through holes before it gives up.
    static constexpr int MaxHolePasses = 16;

    /// The first hit; false with an all-zero hit when there is none.
    static bool Raycast(const engine::Vector3& origin, const engine::Vector3& direction,
                        engine::RaycastHit& hit, float maxDistance = engine::Math::Infinity,
                        int layerMask = DefaultLayerMask,
                        engine::QueryTriggerInteraction queryTriggerInteraction =
                            engine::QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const engine::Ray& ray, engine::RaycastHit& hit,
                        float maxDistance = engine::Math::Infinity,
                        int layerMask = DefaultLayerMask,
                        engine::QueryTriggerInteraction queryTriggerInteraction =
                            engine::QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const engine::Vector3& origin, const engine::Vector3& direction,
                        float maxDistance = engine::Math::Infinity,
                        int layerMask = DefaultLayerMask,
                        engine::QueryTriggerInteraction queryTriggerInteraction =
                            engine::QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const engine::Ray& ray, float maxDistance = engine::Math::Infinity,
                        int layerMask = DefaultLayerMask,
                        engine::QueryTriggerInteraction queryTriggerInteraction =
                            engine::QueryTriggerInteraction::UseGlobal);
    /// Up to 10,000 hits in the order found.
    static std::vector<engine::RaycastHit> RaycastAll(
        const engine::Vector3& origin, const engine::Vector3& direction,
        float maxDistance = engine::Math::Infinity, int layerMask = DefaultLayerMask,
        engine::QueryTriggerInteraction queryTriggerInteraction =
            engine::QueryTriggerInteraction::UseGlobal);
    static std::vector<engine::RaycastHit> RaycastAll(
        const engine::Ray& ray, float maxDistance = engine::Math::Infinity,
        int layerMask = DefaultLayerMask,
        engine::QueryTriggerInteraction queryTriggerInteraction =
            engine::QueryTriggerInteraction::UseGlobal);
    /// Fills `results` from the front; returns how many it wrote.
    static int RaycastNonAlloc(const engine::Vector3& origin, const engine::Vector3& direction,
                               std::span<engine::RaycastHit> results,
                               float maxDistance = engine::Math::Infinity,
                               int layerMask = DefaultLayerMask,
                               engine::QueryTriggerInteraction queryTriggerInteraction =
                                   engine::QueryTriggerInteraction::UseGlobal);
    static int RaycastNonAlloc(const engine::Ray& ray, std::span<engine::RaycastHit> results,
                               float maxDistance = engine::Math::Infinity,
                               int layerMask = DefaultLayerMask,
                               engine::QueryTriggerInteraction queryTriggerInteraction =
                                   engine::QueryTriggerInteraction::UseGlobal);
    /// Gathers up to maxCount hits into `results` (appended). Hits found behind a hole
    /// measure their distance from the point just behind the hole they came through.
    static void RaycastNonAlloc(int maxCount, const engine::Vector3& origin,
                                const engine::Vector3& direction,
                                std::vector<engine::RaycastHit>& results, float maxDistance,
                                int layerMask,
                                engine::QueryTriggerInteraction queryTriggerInteraction);

    /// Whether a hole trigger lies within 0.01 of the point.
    static bool IsInColliderHole(const engine::Vector3& point);
    /// Whether nextHit is a real hit within about 0.1 of hit.
    static bool IsNextTo(const engine::RaycastHit& hit, const engine::RaycastHit& nextHit);
};
