#pragma once

#include "engine/scene/Behaviour.h"

class BaseAOIFinder;

/// Something the area of interest switches on and off as finders come and go.
/// Registers with AOIManager while enabled.
class BaseAOITarget : public engine::Behaviour {
public:
    /// Last recorded state.
    bool inRange = true;
    /// World position, cached on the main thread for the evaluation.
    engine::Vector3 aoiPosition;

    /// Unchanged results are not delivered (every setting but per-building).
    virtual bool calculateDuplicates() const;
    /// The evaluation may run on the worker.
    virtual bool useMultiThreadZoneSearch() const { return true; }
    /// Main thread: the evaluated state. Records it unless every result is delivered.
    virtual void HandleAOI(BaseAOIFinder* finder, bool isInRange);
    /// Whether a finder at `finderPos` with `radius` reaches the target; reads only
    /// cached positions and plain fields.
    virtual bool InZone(const engine::Vector3& finderPos, float radius) const;

protected:
    BaseAOITarget() = default;
    void OnEnable() override;
    void OnDisable() override;
};
