#pragma once

#include "digging/DiggingTypes.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

/// The scene's digging entry point at run time: tools hand it their brush strokes.
/// One per world scene, found by type.
class BurrowixMasterRuntime : public engine::Behaviour {
public:
    /// Set while a stroke is applied in the background; strokes are refused meanwhile.
    bool isModifyingAsync = false;

    /// One brush stroke at `position`, applied at once to every digging system whose
    /// area it touches; `size` in metres, `opacity` 0..1. Refused with a log line while
    /// an asynchronous stroke runs.
    void Modify(const engine::Vector3& position, Burrowix::BrushType brush,
                Burrowix::ActionType action, int textureIndex, float opacity, float size,
                bool removeDetails, bool removeTreesInSphere, float stalagmiteHeight,
                bool stalagmiteUpsideDown, bool opacityIsTarget);
};
