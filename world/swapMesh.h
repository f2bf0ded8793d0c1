#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {
class Mesh;
class MeshFilter;
}  // namespace engine

/// Something that opens and closes by changing its shape, toggled by a tap on it.
class swapMesh : public engine::Behaviour {
public:
    /// The closed and the open shape.
    engine::Ref<engine::Mesh> mesh1;
    engine::Ref<engine::Mesh> mesh2;
    bool open = false;
    /// Found at start.
    engine::Ref<engine::MeshFilter> meshH;

    /// What a tap's release does.
    void Toggle();

protected:
    void Start() override;
    void OnMouseUp() override;
};
