/*
 * Finds a camera's gradings by walking its object's components on each call; nothing is cached, so
 * a switched component shows in the next call.
 */
#include "engine/kits/colourgrading/ColourGrading.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {

ROLVEX_REFLECT(ColourGrading, SwitchableComponent, lookupTable, contrast);

std::vector<ColourGrading*> ColourGrading::Active(const Camera& camera) {
    std::vector<ColourGrading*> active;
    for (ColourGrading* grading : camera.gameObject()->GetComponents<ColourGrading>())
        if (grading->enabled()) active.push_back(grading);
    return active;
}

}  // namespace engine
