#pragma once

#include <vector>

#include "engine/math/Bounds.h"
#include "engine/render/Renderer.h"

namespace engine {

class Mesh;
class Transform;

enum class SkinQuality { Auto, Bone1, Bones2, Bones4 };

/// Draws a mesh deformed by a list of bone transforms. Headless no skinning is
/// computed; the bone list is what a front end would skin with.
class SkinnedMeshRenderer : public Renderer {
public:
    Ref<Mesh> sharedMesh() const { return mesh_; }
    void SetSharedMesh(const Ref<Mesh>& mesh) { mesh_ = mesh; }

    /// In the mesh's bind order; destroyed bones read as null.
    const std::vector<Ref<Transform>>& bones() const { return bones_; }
    void SetBones(const std::vector<Ref<Transform>>& bones) { bones_ = bones; }
    void SetBones(const std::vector<Transform*>& bones);
    int boneCount() const { return static_cast<int>(bones_.size()); }

    /// The transform the bounds follow; the renderer's own when null.
    Ref<Transform> rootBone() const { return rootBone_; }
    void SetRootBone(const Ref<Transform>& bone) { rootBone_ = bone; }

    /// Box in the root bone's space; the mesh's bounds until set.
    Bounds localBounds() const;
    void SetLocalBounds(const Bounds& b);

    bool updateWhenOffscreen = false;
    SkinQuality quality = SkinQuality::Auto;

protected:
    void OnCopied(const Component& source) override;
    bool LocalBounds(Bounds& local, Matrix4x4& toWorld) const override;

private:
    Ref<Mesh> mesh_;
    std::vector<Ref<Transform>> bones_;
    Ref<Transform> rootBone_;
    Bounds localBounds_;
    bool hasLocalBounds_ = false;
};

}  // namespace engine
