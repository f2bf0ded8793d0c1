#pragma once

#include <memory>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Component.h"

namespace engine {

class Material;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

/// Base of everything that draws: its materials, world bounds and flags.
///
/// Materials come in slots. The shared materials are the assets as assigned and may
/// be used by other renderers too; `material()`/`materials()` turn a slot into this
/// renderer's own copy on first access (named "<name> (Instance)"), so changing it
/// changes only this renderer. The renderer owns the copies it makes: they live as
/// long as it does, or until nothing refers to them any more.
class Renderer : public SwitchableComponent {
public:
    ~Renderer() override;

    /// Slot 0, or null.
    Ref<Material> sharedMaterial() const;
    void SetSharedMaterial(const Ref<Material>& material);
    const std::vector<Ref<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(const std::vector<Ref<Material>>& materials);

    /// Slot 0 as this renderer's own copy (made now if needed); null when empty.
    Material* material();
    /// Puts a material into slot 0 as it is (no copy is made now).
    void SetMaterial(const Ref<Material>& material) { SetSharedMaterial(material); }
    /// Every slot as this renderer's own copy.
    std::vector<Ref<Material>> materials();
    void SetMaterials(const std::vector<Ref<Material>>& materials) {
        SetSharedMaterials(materials);
    }

    /// World-space box around what it draws; a zero box at its position when it
    /// draws nothing.
    Bounds bounds() const;
    /// Headless, drawn means enabled on an active object.
    bool isVisible() const { return isActiveAndEnabled(); }

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    int sortingOrder = 0;
    int lightmapIndex = -1;
    /// Lightmap UV scale (x, y) and offset (z, w).
    Vector4 lightmapScaleOffset{1, 1, 0, 0};
    /// Kept from drawing while still counting as enabled.
    bool forceRenderingOff = false;

protected:
    Renderer();
    void OnCopied(const Component& source) override;
    /// Local-space box and the matrix to world; false when nothing is drawn.
    virtual bool LocalBounds(Bounds& local, Matrix4x4& toWorld) const;

private:
    void OwnSlot(size_t slot);
    void DropUnusedInstances();

    std::vector<Ref<Material>> materials_;
    std::vector<std::unique_ptr<Material>> instances_;  // copies made by this renderer
};

/// Transforms an axis-aligned box and returns the box around the result.
Bounds TransformBounds(const Matrix4x4& matrix, const Bounds& local);

}  // namespace engine
