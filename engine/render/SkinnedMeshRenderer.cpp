/*
 * Registers the skinned renderer's properties and works out its bounds. A box set by hand wins
 * over the mesh's own, and the root bone, or else the renderer's transform, places it in the
 * world. Renderer::bounds reaches this through the LocalBounds override.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/render/Mesh.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

ROLVEX_REFLECT_ENUM(SkinQuality, Auto, Bone1, Bones2, Bones4);
static const auto skinnedMeshRendererType =
    Reflect<SkinnedMeshRenderer>("SkinnedMeshRenderer")
        .Base<Renderer>()
        .Property("sharedMesh", &SkinnedMeshRenderer::sharedMesh,
                  &SkinnedMeshRenderer::SetSharedMesh)
        .Property("bones", &SkinnedMeshRenderer::bones,
                  static_cast<void (SkinnedMeshRenderer::*)(const std::vector<Ref<Transform>>&)>(
                      &SkinnedMeshRenderer::SetBones))
        .Property("rootBone", &SkinnedMeshRenderer::rootBone, &SkinnedMeshRenderer::SetRootBone)
        .Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen)
        .Field("quality", &SkinnedMeshRenderer::quality);

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    // Rebuilds the list as one Ref per pointer, keeping order and null entries.
    bones_.assign(bones.begin(), bones.end());
}

Bounds SkinnedMeshRenderer::localBounds() const {
    if (hasLocalBounds_) return localBounds_;
    const Mesh* mesh = mesh_.get();
    return mesh ? mesh->bounds() : Bounds();
}

void SkinnedMeshRenderer::SetLocalBounds(const Bounds& b) {
    localBounds_ = b;
    hasLocalBounds_ = true;
}

void SkinnedMeshRenderer::OnCopied(const Component& source) {
    // The base takes over the material slots; the box and its flag are absent from the reflection
    // table above, so they are copied here by hand.
    Renderer::OnCopied(source);
    const auto& s = static_cast<const SkinnedMeshRenderer&>(source);
    localBounds_ = s.localBounds_;
    hasLocalBounds_ = s.hasLocalBounds_;
}

bool SkinnedMeshRenderer::LocalBounds(Bounds& local, Matrix4x4& toWorld) const {
    // A box set by hand is enough without a mesh; with neither, Renderer::bounds falls back to a
    // zero box at the object's position.
    if (!mesh_ && !hasLocalBounds_) return false;
    local = localBounds();
    const Transform* root = rootBone_.get();
    toWorld = (root ? root : transform())->localToWorldMatrix();
    return true;
}

}  // namespace engine
