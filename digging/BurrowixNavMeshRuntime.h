#pragma once

#include "engine/scene/Behaviour.h"

/// Keeps the navigation meshes in step with the dug terrain. One per world scene.
class BurrowixNavMeshRuntime : public engine::Behaviour {
public:
    /// Collects every built navigation surface's sources afresh and rebuilds its mesh
    /// on a worker; the new mesh takes over when the build completes.
    void UpdateNavMeshAsync();
};
