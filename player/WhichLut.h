#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {
class ColourGrading;
}

/// Chooses the camera's colour grading: alive, dead (flickering) or under water.
/// The camera's trigger collider tells it when it is in water.
class WhichLut : public engine::Behaviour {
public:
    engine::Ref<engine::ColourGrading> aliveLUT;
    engine::Ref<engine::ColourGrading> deadLUT;
    engine::Ref<engine::ColourGrading> underWater;
    /// Flicker timer of the dead look: a new contrast once it reaches 0.2.
    float changeIt = 0;
    /// The camera is in water.
    bool underWaterB = false;

    /// Switches a grading on or off; a missing one is skipped.
    static void Switch(const engine::Ref<engine::ColourGrading>& grading, bool on);

protected:
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};
