/*
 * Picks a level of detail from how much of the view's height the group fills. RecalculateBounds
 * measures the renderers and stores a size in local units, GetLODIndexFor scales it back to world
 * units and compares its share of the view with the transition heights. That search relies on the
 * order which SetLODs enforces.
 */
#include "engine/render/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Debug.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

ROLVEX_REFLECT_ENUM(LODFadeMode, None, CrossFade, SpeedTree);
ROLVEX_REFLECT(LOD, void, screenRelativeTransitionHeight, fadeTransitionWidth, renderers);
static const auto lodGroupType = Reflect<LODGroup>("LODGroup")
                                     .Base<SwitchableComponent>()
                                     .Property("lods", &LODGroup::GetLODs, &LODGroup::SetLODs)
                                     .Field("size", &LODGroup::size)
                                     .Field("localReferencePoint", &LODGroup::localReferencePoint)
                                     .Field("fadeMode", &LODGroup::fadeMode)
                                     .Field("animateCrossFading", &LODGroup::animateCrossFading);

void LODGroup::SetLODs(const std::vector<LOD>& lods) {
    lods_ = lods;
    for (size_t i = 1; i < lods_.size(); ++i) {
        float& h = lods_[i].screenRelativeTransitionHeight;
        // Compares with the previous level after any lowering, so corrections cascade: 0.5, 0.6,
        // 0.55 become 0.5, 0.495 and about 0.49.
        const float above = lods_[i - 1].screenRelativeTransitionHeight;
        if (h >= above) {
            Debug::LogWarningFormat(
                "LOD group {}: level {} transition height {} is not below level {}'s {}; lowered",
                name(), i, h, i - 1, above);
            h = above * 0.99f;
        }
    }
}

void LODGroup::ForceLOD(int index) {
    // Any index outside the current levels releases the forcing, not just -1.
    forced_ = index < 0 || index >= lodCount() ? -1 : index;
}

void LODGroup::RecalculateBounds() {
    bool any = false;
    Bounds box;
    for (const LOD& lod : lods_) {
        for (const auto& r : lod.renderers) {
            const Renderer* renderer = r.get();
            if (!renderer) continue;
            const Bounds b = renderer->bounds();
            // The first box found seeds the result, so the default Bounds never adds to it.
            if (!any) {
                box = b;
                any = true;
            } else {
                box.Encapsulate(b);
            }
        }
    }
    // Without a live renderer the old size and reference point are kept.
    if (!any) return;
    const Transform* t = transform();
    localReferencePoint = t->InverseTransformPoint(box.center);
    const Vector3 scale = t->lossyScale();
    const float largestScale =
        std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z), 1e-6f});
    const Vector3 s = box.size();
    // Dividing by the largest scale mirrors the multiplication in GetLODIndexFor: a side of 6 at
    // scale 2 is stored as 3. The 1e-6 floor avoids division by zero.
    size = std::max({s.x, s.y, s.z}) / largestScale;
}

int LODGroup::GetLODIndexFor(const Camera& camera) const {
    if (lods_.empty()) return -1;
    if (forced_ >= 0) return forced_;
    const Transform* t = transform();
    const Vector3 scale = t->lossyScale();
    const float worldSize =
        size * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    float relative;
    if (camera.orthographic) {
        relative = worldSize / (2 * std::max(camera.orthographicSize, 1e-6f));
    } else {
        const float distance = Vector3::Distance(t->TransformPoint(localReferencePoint),
                                                 camera.transform()->position());
        const float halfAngle = camera.fieldOfView * 0.5f * Math::Deg2Rad;
        // A world size of 1 seen from 10 units at 60 degrees is 1 / 11.55, about 0.087. The floor
        // covers a camera sitting on the reference point.
        relative = worldSize / std::max(2 * distance * std::tan(halfAngle), 1e-6f);
    }
    relative *= QualitySettings::lodBias();
    for (size_t i = 0; i < lods_.size(); ++i) {
        // With heights 0.6, 0.3 and 0.1, a share of 0.35 picks level 1 and 0.05 is culled.
        if (relative >= lods_[i].screenRelativeTransitionHeight) return static_cast<int>(i);
    }
    return -1;
}

void LODGroup::OnCopied(const Component& source) {
    const auto& s = static_cast<const LODGroup&>(source);
    lods_ = s.lods_;
    // The forced level is not a reflected member, so it is copied here.
    forced_ = s.forced_;
}

}  // namespace engine
