#pragma once

#include "engine/scene/Behaviour.h"

/// Sets how many path-finding iterations the navigation system may spend per frame,
/// for the whole scene, when it is created.
class NavMeshPathfindingIterationsPerFrame : public engine::Behaviour {
public:
    int iterations = 100;

protected:
    void Awake() override;
};
