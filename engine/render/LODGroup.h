#pragma once

#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera;
class Renderer;

/// One level of detail: drawn while the group's height on screen (as a fraction of
/// the screen's height) is at least the transition height.
struct LOD {
    /// 0..1, decreasing from level to level; the last level's value culls below it.
    float screenRelativeTransitionHeight = 0;
    float fadeTransitionWidth = 0;
    std::vector<Ref<Renderer>> renderers;
};

enum class LODFadeMode { None, CrossFade, SpeedTree };

/// Switches between versions of a model by its size on screen.
class LODGroup : public SwitchableComponent {
public:
    const std::vector<LOD>& GetLODs() const { return lods_; }
    /// Transition heights that don't decrease are pulled down to keep the order
    /// (logged), so that each level still gets a range of its own.
    void SetLODs(const std::vector<LOD>& lods);
    int lodCount() const { return static_cast<int>(lods_.size()); }

    /// Holds one level regardless of distance; -1 releases it.
    void ForceLOD(int index);
    int forcedLOD() const { return forced_; }

    /// Fits size and localReferencePoint around the renderers of every level.
    void RecalculateBounds();
    /// Local units: the largest side of the box around the renderers.
    float size = 1;
    Vector3 localReferencePoint;
    LODFadeMode fadeMode = LODFadeMode::None;
    bool animateCrossFading = false;

    /// The level this camera would draw (the forced one when set); -1 when culled or
    /// empty. Follows the camera's field of view and QualitySettings::lodBias.
    int GetLODIndexFor(const Camera& camera) const;

protected:
    void OnCopied(const Component& source) override;

private:
    std::vector<LOD> lods_;
    int forced_ = -1;
};

}  // namespace engine
