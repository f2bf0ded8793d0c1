#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class Mesh;

/// Draws the mesh of the MeshFilter on the same object.
class MeshRenderer : public Renderer {
public:
    /// Extra per-vertex streams drawn over the mesh's own (vertex-painted copies).
    Ref<Mesh> additionalVertexStreams;
};

}  // namespace engine
