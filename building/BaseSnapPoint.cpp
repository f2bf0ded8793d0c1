/*
 * Picks a marker near a point and moves a part against it. ReturnClosest chooses the marker; Snap
 * then measures the owner's renderer box and sets the owner's position from AnchoredPosition.
 */
#include "building/BaseSnapPoint.h"

#include "building/BaseBuilding.h"
#include "building/FlagsHelper.h"
#include "building/TransformExtensions.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(BaseSnapPoint, Behaviour, receiveType);

float BaseSnapPoint::ReturnDistance(const Vector3& pos) const {
    return Vector3::Distance(transform()->position(), pos);
}

Vector3 BaseSnapPoint::AnchoredPosition(const Vector3& renderCenter, const Vector3& renderSize,
                                        const Vector3& /*origin*/) const {
    const Vector3 p = transform()->position();
    const auto side = [](float point, float centre) {
        return point > centre ? 1.0f : (point < centre ? -1.0f : 0.0f);
    };
    const float sx = side(p.x, renderCenter.x);
    const float sz = side(p.z, renderCenter.z);
    // With a box centred at x 3 and 2 wide, and the point at x 5, side gives 1 and the result is 5
    // - 1 = 4, so a box centred there spans 3 to 5. At equal x the shift is 0 and the point's own
    // x is used.
    return p - Vector3(renderSize.x * sx / 2, 0, renderSize.z * sz / 2);
}

void BaseSnapPoint::Snap(Transform* owner) const {
    const Vector3 c = TransformExtensions::GetRendererCenter(owner);
    const Vector3 s = TransformExtensions::GetRendererSize(owner);
    owner->SetPosition(AnchoredPosition(c, s, owner->position()));
}

BaseSnapPoint* BaseSnapPoint::ReturnClosest(std::span<const Ref<BaseSnapPoint>> points,
                                            const Vector3& pointInfluence, BuildingType type) {
    BaseSnapPoint* best = nullptr;
    float bestDistance = 999;
    for (const auto& ref : points) {
        BaseSnapPoint* point = ref.get();
        if (!point) continue;
        const float d = point->ReturnDistance(pointInfluence);
        // The best distance changes only for accepted points, so a nearer one of another kind
        // can't hide one that fits.
        if (d <= bestDistance && FlagsHelper::IsBitSet(point->receiveType, type)) {
            best = point;
            bestDistance = d;
        }
    }
    return best;
}

void BaseSnapPoint::Awake() {
    building = GetComponentInParent<BaseBuilding>(true);
}
