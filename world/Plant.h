#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

class PlantStageClass;

/// A plant that grows through its stages: each shows its own model under the plant
/// and grows, shrinks or turns the plant for its time; with `Loop` the stages from
/// `LoopFrom` on repeat without end.
class Plant : public engine::Behaviour {
public:
    /// The plant's local scale at start.
    engine::Vector3 GrowSizeMin;
    /// At least one.
    std::vector<engine::Ref<PlantStageClass>> Stages;
    bool Loop = false;
    /// A valid index of `Stages`: the first stage repeated.
    int LoopFrom = 0;
    /// The current stage; -1 before the first.
    int StageId = -1;
    /// The current stage's model, a child of the plant.
    engine::Ref<engine::GameObject> Plants;
    /// The plant's children between stages; ends holding the newest model.
    std::vector<engine::Ref<engine::Transform>> Mass;
    /// Seconds left in the current stage.
    float currentTime = 0;
    /// Design-time drawing only.
    engine::Color GizmoColor{1, 0, 0, 1};
    float GizmoSize = 0.5f;

    /// Moves on to the next stage: its model appears now, the old ones go a moment later.
    engine::Coroutine NextStage();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    PlantStageClass* Current() const;
    void Grow(const PlantStageClass& stage);
};
