#include "digging/BurrowixNavMeshRuntime.h"

#include "engine/navigation/NavMeshSurface.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

using namespace engine;

ROLVEX_REFLECT(BurrowixNavMeshRuntime, Behaviour);

void BurrowixNavMeshRuntime::UpdateNavMeshAsync() {
    for (NavMeshSurface* surface : Runtime::Get().FindObjectsOfType<NavMeshSurface>()) {
        if (surface->navMeshData) surface->UpdateNavMesh(surface->navMeshData);
    }
}
