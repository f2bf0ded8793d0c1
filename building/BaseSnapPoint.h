#pragma once

#include <span>

#include "building/BuildingTypes.h"
#include "engine/scene/Behaviour.h"

class BaseBuilding;

/// A marker on a part that refines socket placement: the nearest one that accepts
/// the preview's kind pulls the preview so that its renderer box edge meets it.
class BaseSnapPoint : public engine::Behaviour {
public:
    /// The part the snap point belongs to.
    engine::Ref<BaseBuilding> building;
    /// Kinds of part it pulls.
    BuildingType receiveType = BuildingType::None;

    /// Distance from the snap point to `pos`.
    virtual float ReturnDistance(const engine::Vector3& pos) const;
    /// Where an owner with this renderer box goes so that its edge on the snap point's
    /// side meets the snap point on x and z, at the snap point's height. `origin` is
    /// not used.
    virtual engine::Vector3 AnchoredPosition(const engine::Vector3& renderCenter,
                                             const engine::Vector3& renderSize,
                                             const engine::Vector3& origin) const;
    /// Moves the owner to AnchoredPosition of its renderer box.
    virtual void Snap(engine::Transform* owner) const;

    /// The point nearest to `pointInfluence` (within 999) that accepts `type`; of
    /// equal distances the later one. Null when none does.
    static BaseSnapPoint* ReturnClosest(std::span<const engine::Ref<BaseSnapPoint>> points,
                                        const engine::Vector3& pointInfluence, BuildingType type);

protected:
    void Awake() override;
};
