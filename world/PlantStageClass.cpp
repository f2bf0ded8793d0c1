/*
 * Registers the stage's enums and fields for reflection; the stage itself has no logic, and Plant
 * acts on its values.
 */
#include "world/PlantStageClass.h"

#include "engine/scene/Reflect.h"

using namespace engine;

// The lambda does the registering during static initialization; the bool exists only to have an
// initializer that runs it.
[[maybe_unused]] static const bool plantStageEnums = [] {
    ReflectEnum<PlantStageClass::Action>(
        "PlantStageClass.Action",
        {{"Grow", PlantStageClass::Action::Grow}, {"Decrease", PlantStageClass::Action::Decrease}});
    ReflectEnum<PlantStageClass::Rotation>("PlantStageClass.Rotation",
                                           {{"None", PlantStageClass::Rotation::None},
                                            {"Rotate", PlantStageClass::Rotation::Rotate},
                                            {"Billboard", PlantStageClass::Rotation::Billboard}});
    return true;
}();

ROLVEX_REFLECT(PlantStageClass, Behaviour, GrowTime, GrowGO, GrowSpeed, X, Y, Z, actions, rotations,
               RotationSpeed);
