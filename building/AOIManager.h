#pragma once

#include <vector>

#include "engine/math/Vector3.h"

class BaseAOIFinder;
class BaseAOITarget;

/// Matches finders against targets. Positions are cached on the main thread so the
/// evaluation reads only plain fields; what it finds reaches the scene through the
/// main-thread queue.
///
/// A target counts as in range when any registered finder reaches it, so a second
/// finder far away never switches off what the first one stands next to.
class AOIManager {
public:
    /// In order of registration, no duplicates.
    static const std::vector<BaseAOIFinder*>& finders();
    static const std::vector<BaseAOITarget*>& targets();

    static void AddFinder(BaseAOIFinder* finder);
    static void RemoveFinder(BaseAOIFinder* finder);
    /// Caches the target's position when it is new.
    static void AddTarget(BaseAOITarget* target);
    static void RemoveTarget(BaseAOITarget* target);

    /// Caches the world position of every target, then of every finder.
    static void UpdatePositions();
    /// Caches positions and hands the evaluation for `finder` to the building worker
    /// (or to the main-thread queue when threading is off).
    static void UpdateAOI(BaseAOIFinder* finder);
    /// Evaluates every target for a finder's move.
    static void ComputeAOI(BaseAOIFinder* finder);
    static void HandleAOI(BaseAOITarget* target, BaseAOIFinder* finder, bool onMainThread);

    /// Whether any registered finder reaches the target (cached positions).
    static bool AnyFinderReaches(const BaseAOITarget& target);
    /// Whether `point` lies within the radius of any registered finder (cached positions).
    static bool AnyFinderWithin(const engine::Vector3& point);

    /// Forgets every finder and target (the runtime's reset).
    static void Reset();
};
