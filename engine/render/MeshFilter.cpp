#include "engine/render/MeshFilter.h"

#include "engine/render/Mesh.h"
#include "engine/scene/Reflect.h"

namespace engine {

static const auto meshFilterType =
    Reflect<MeshFilter>("MeshFilter")
        .Base<Component>()
        .Property("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh);

MeshFilter::MeshFilter() = default;
MeshFilter::~MeshFilter() = default;

void MeshFilter::SetSharedMesh(const Ref<Mesh>& mesh) {
    mesh_ = mesh;
    own_ = mesh_ && mesh_.get() == instance_.get();
}

Mesh* MeshFilter::mesh() {
    if (!own_ || !mesh_) {
        // Anything still pointing at an earlier copy keeps reading it until it is
        // replaced here; handles to it then read null.
        instance_ = mesh_ ? std::make_unique<Mesh>(*mesh_) : std::make_unique<Mesh>();
        if (mesh_) instance_->SetName(mesh_->name() + " Instance");
        mesh_ = instance_.get();
        own_ = true;
    }
    return mesh_.get();
}

void MeshFilter::SetMesh(const Ref<Mesh>& mesh) {
    mesh_ = mesh;
    own_ = mesh_ != nullptr;
}

Mesh* MeshFilter::AdoptMesh(std::unique_ptr<Mesh> mesh) {
    instance_ = std::move(mesh);
    mesh_ = instance_.get();
    own_ = mesh_ != nullptr;
    return mesh_.get();
}

void MeshFilter::OnCopied(const Component& source) {
    const auto& s = static_cast<const MeshFilter&>(source);
    // A mesh the source owns dies with it, so the copy takes its own copy of it.
    if (s.instance_ && s.mesh_.get() == s.instance_.get()) {
        instance_ = std::make_unique<Mesh>(*s.instance_);
        mesh_ = instance_.get();
        own_ = true;
    } else {
        mesh_ = s.mesh_;
        own_ = false;
    }
}

}  // namespace engine
