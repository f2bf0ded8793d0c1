#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Coroutine.h"

/// Runs world-state restores, on an object of its own that the restore makes when
/// there is none.
class LoadingInteraction : public engine::Behaviour {
public:
    /// Restores at once, then lets one frame pass before the routine ends.
    void LoadPatterns();

private:
    engine::Coroutine LoadingRoutine();
};
