/*
 * Swaps a mesh filter between two meshes at each tap's release.
 */
#include "world/swapMesh.h"

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(swapMesh, Behaviour, mesh1, mesh2, open, meshH);

void swapMesh::Start() {
    open = false;
    meshH = GetComponent<MeshFilter>();
}

void swapMesh::OnMouseUp() {
    Toggle();
}

void swapMesh::Toggle() {
    // `open` still holds the old state here: false puts on mesh2, then flips to true.
    if (meshH) meshH->SetSharedMesh(open ? mesh1 : mesh2);
    open = !open;
}
