/*
 * Grows a plant by running its stages one after another. Start checks the setup and launches
 * NextStage, which advances StageId, sets the timer and adds the stage's model. LateUpdate counts
 * the timer down, lets Grow change the plant, and starts the next stage when the time is up. The
 * plant's scale carries over from stage to stage and is copied to the current model.
 */
#include "world/Plant.h"

#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "world/PlantStageClass.h"

using namespace engine;

ROLVEX_REFLECT(Plant, Behaviour, GrowSizeMin, Stages, Loop, LoopFrom, StageId, Plants, Mass,
               currentTime, GizmoColor, GizmoSize);

namespace {
// The old models stay until the new one has shown for a moment, so the plant never
// blinks out between stages.
constexpr float kSwapDelay = 0.001f;
}  // namespace

// Null for an index outside Stages or an empty entry; LateUpdate then does nothing, so the plant
// stops at an empty entry.
PlantStageClass* Plant::Current() const {
    if (StageId < 0 || StageId >= static_cast<int>(Stages.size())) return nullptr;
    return Stages[static_cast<size_t>(StageId)].get();
}

void Plant::Start() {
    transform()->SetLocalScale(GrowSizeMin);
    // NextStage increments first, so −1 makes it begin with stage 0.
    StageId = -1;
    if (Stages.empty()) {
        Debug::LogError("Plant '" + gameObject()->name() + "' has no stages and does not grow");
        return;
    }
    if (LoopFrom < 0 || LoopFrom >= static_cast<int>(Stages.size())) {
        Debug::LogError("Plant '" + gameObject()->name() + "' loops from stage " +
                        std::to_string(LoopFrom) + ", which it does not have; it will not loop");
        Loop = false;
    }
    StartCoroutine(NextStage());
}

Coroutine Plant::NextStage() {
    ++StageId;
    PlantStageClass* stage = Current();
    currentTime = stage ? stage->GrowTime : 0;
    Transform* self = transform();
    if (stage && stage->GrowGO) {
        GameObject* model =
            Object::Instantiate(stage->GrowGO.get(), self->position(), self->rotation());
        model->transform()->SetParent(self, true);
        model->transform()->SetLocalScale(self->localScale());
        Plants = model;
    }
    co_await WaitForSeconds(kSwapDelay);

    const std::vector<Transform*> children = self->children();
    for (Transform* child : children) {
        Mass.emplace_back(child);
        // Only the last child is kept. With Mass {A} and children A, B, pushing A drops the older
        // A entry and destroys its object, then pushing B pushes out A, leaving {B}. Other objects
        // placed under the plant before the model are destroyed too.
        while (Mass.size() > 1) {
            if (Mass.front()) Destroy(Mass.front()->gameObject());
            Mass.erase(Mass.begin());
        }
    }
}

void Plant::LateUpdate() {
    PlantStageClass* stage = Current();
    if (StageId < 0 || !stage) return;
    Transform* self = transform();
    // The model is a child of the plant, so the two scales multiply: at 0.5 it shows at 0.25 of
    // its size under an unscaled parent.
    if (Plants) Plants->transform()->SetLocalScale(self->localScale());

    // A stage with GrowTime 0 never reaches Grow; its model appears and the next stage follows.
    if (currentTime > 0) {
        currentTime -= Time::deltaTime;
        Grow(*stage);
    } else if (StageId + 1 < static_cast<int>(Stages.size())) {
        StartCoroutine(NextStage());
    } else if (Loop) {
        // One less, because NextStage increments: for LoopFrom 2 this sets 1 and the stage becomes
        // 2.
        StageId = LoopFrom - 1;
        StartCoroutine(NextStage());
    }

    // Read again, because the branches above can change StageId.
    if (PlantStageClass* now = Current();
        now && now->rotations == PlantStageClass::Rotation::Billboard) {
        if (Camera* camera = Camera::main()) self->SetRotation(camera->transform()->rotation());
    }
}

void Plant::Grow(const PlantStageClass& stage) {
    Transform* self = transform();
    const float step = stage.GrowSpeed * Time::deltaTime;
    Vector3 scale = self->localScale();
    const bool axes[] = {stage.X, stage.Y, stage.Z};
    for (int i = 0; i < 3; ++i) {
        if (!axes[i]) continue;
        if (stage.actions == PlantStageClass::Action::Grow) {
            scale[i] += step;
        } else if (scale[i] > 0) {
            // It may end a little below 0; it shrinks no further from there.
            scale[i] -= step;
        }
    }
    self->SetLocalScale(scale);
    if (stage.rotations == PlantStageClass::Rotation::Rotate)
        self->Rotate(stage.RotationSpeed * Time::deltaTime, Space::Self);
}
