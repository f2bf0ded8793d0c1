#pragma once

#include "engine/scene/Behaviour.h"

/// A point of interest on a moving object: building groups within reach are switched
/// on. Evaluates whenever it has moved more than 2 units since the last time.
class BaseAOIFinder : public engine::Behaviour {
public:
    /// World units.
    float radius = 20;
    /// Position at the last evaluation.
    engine::Vector3 oldPos{-1, -1, -1};
    /// Position cached on the main thread for the evaluation.
    engine::Vector3 aoiPosition;

    /// Evaluates when the finder has moved more than 2 units since it last did.
    virtual void UpdateAOI();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};
