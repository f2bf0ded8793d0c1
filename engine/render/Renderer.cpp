#include "engine/render/Renderer.h"

#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

ROLVEX_REFLECT_ENUM(ShadowCastingMode, Off, On, TwoSided, ShadowsOnly);
static const auto rendererType =
    Reflect<Renderer>("Renderer")
        .Base<SwitchableComponent>()
        .Property("sharedMaterials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials)
        .Field("shadowCastingMode", &Renderer::shadowCastingMode)
        .Field("receiveShadows", &Renderer::receiveShadows)
        .Field("sortingOrder", &Renderer::sortingOrder)
        .Field("lightmapIndex", &Renderer::lightmapIndex)
        .Field("lightmapScaleOffset", &Renderer::lightmapScaleOffset)
        .Field("forceRenderingOff", &Renderer::forceRenderingOff);

Bounds TransformBounds(const Matrix4x4& matrix, const Bounds& local) {
    // The world extent on each axis is the absolute matrix row times the local
    // extents: the box around the eight transformed corners.
    Vector3 e;
    for (int row = 0; row < 3; ++row) {
        float sum = 0;
        for (int col = 0; col < 3; ++col)
            sum += std::fabs(matrix(row, col)) * local.extents[col];
        e[row] = sum;
    }
    Bounds out;
    out.center = matrix.MultiplyPoint3x4(local.center);
    out.extents = e;
    return out;
}

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

Ref<Material> Renderer::sharedMaterial() const {
    return materials_.empty() ? Ref<Material>() : materials_.front();
}

void Renderer::SetSharedMaterial(const Ref<Material>& material) {
    if (materials_.empty()) {
        materials_.push_back(material);
    } else {
        materials_.front() = material;
    }
}

void Renderer::SetSharedMaterials(const std::vector<Ref<Material>>& materials) {
    materials_ = materials;
}

void Renderer::DropUnusedInstances() {
    // A copy that sits in no slot and that no handle refers to can never be reached
    // again (raw pointers don't outlive the call that got them), so it goes; this
    // keeps "assign a shared material, then change material()" loops from piling up.
    std::erase_if(instances_, [this](const std::unique_ptr<Material>& m) {
        for (const auto& slot : materials_) {
            if (slot.get() == m.get()) return false;
        }
        return m->life().use_count() == 1;
    });
}

void Renderer::OwnSlot(size_t slot) {
    Material* m = materials_[slot].get();
    if (!m || m->instanceOf_ == GetInstanceID()) return;
    auto copy = std::make_unique<Material>(*m);
    copy->SetName(m->name() + " (Instance)");
    copy->instanceOf_ = GetInstanceID();
    materials_[slot] = copy.get();
    instances_.push_back(std::move(copy));
    DropUnusedInstances();
}

Material* Renderer::material() {
    if (materials_.empty()) return nullptr;
    OwnSlot(0);
    return materials_.front().get();
}

std::vector<Ref<Material>> Renderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i)
        OwnSlot(i);
    return materials_;
}

void Renderer::OnCopied(const Component& source) {
    const auto& s = static_cast<const Renderer&>(source);
    // The source's own copies die with it, so the new renderer takes copies of them
    // for itself; shared assets stay shared.
    materials_ = s.materials_;
    for (auto& slot : materials_) {
        Material* m = slot.get();
        if (!m || m->instanceOf_ != s.GetInstanceID()) continue;
        auto copy = std::make_unique<Material>(*m);
        copy->instanceOf_ = GetInstanceID();
        slot = copy.get();
        instances_.push_back(std::move(copy));
    }
}

bool Renderer::LocalBounds(Bounds& local, Matrix4x4& toWorld) const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
    if (!mesh) return false;
    local = mesh->bounds();
    toWorld = transform()->localToWorldMatrix();
    return true;
}

Bounds Renderer::bounds() const {
    Bounds local;
    Matrix4x4 toWorld;
    if (!LocalBounds(local, toWorld)) return Bounds(transform()->position(), Vector3::zero);
    return TransformBounds(toWorld, local);
}

}  // namespace engine
