/*
 * Copies iterations into the navigation system's static setting on Awake, so the component that
 * awakes last decides.
 */
#include "world/NavMeshPathfindingIterationsPerFrame.h"

#include "engine/navigation/NavMesh.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(NavMeshPathfindingIterationsPerFrame, Behaviour, iterations);

void NavMeshPathfindingIterationsPerFrame::Awake() {
    NavMesh::pathfindingIterationsPerFrame = iterations;
}
