#include "digging/BurrowixMasterRuntime.h"

#include "engine/base/Debug.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(BurrowixMasterRuntime, Behaviour, isModifyingAsync);

void BurrowixMasterRuntime::Modify(const Vector3& /*position*/, Burrowix::BrushType /*brush*/,
                                   Burrowix::ActionType /*action*/, int /*textureIndex*/,
                                   float /*opacity*/, float /*size*/, bool /*removeDetails*/,
                                   bool /*removeTreesInSphere*/, float /*stalagmiteHeight*/,
                                   bool /*stalagmiteUpsideDown*/, bool /*opacityIsTarget*/) {
    if (isModifyingAsync) {
        Debug::Log("Cannot Modify as asynchronous modification is already in progress");
        return;
    }
    // The strokes reach the voxels once the digging systems carry their modification
    // jobs; until then no system takes a stroke.
}
