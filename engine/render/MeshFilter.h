#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace engine {

class Mesh;

/// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
public:
    MeshFilter();
    ~MeshFilter() override;

    Ref<Mesh> sharedMesh() const { return mesh_; }
    void SetSharedMesh(const Ref<Mesh>& mesh);
    /// This filter's own mesh: on first access a copy of the shared mesh (or a new
    /// empty one), so that changing it leaves the shared asset alone. The filter
    /// owns it.
    Mesh* mesh();
    /// Assigns a mesh that counts as this filter's own from then on (not copied).
    void SetMesh(const Ref<Mesh>& mesh);
    /// Takes a mesh made at run time (a combined mesh, a generated chunk), draws it
    /// and frees it with the filter.
    Mesh* AdoptMesh(std::unique_ptr<Mesh> mesh);

protected:
    void OnCopied(const Component& source) override;

private:
    Ref<Mesh> mesh_;
    bool own_ = false;                // mesh_ is this filter's to change
    std::unique_ptr<Mesh> instance_;  // what mesh() copied or AdoptMesh took
};

}  // namespace engine
