#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/kits/vegetation/VegetationInstance.h"
#include "engine/scene/Behaviour.h"

namespace engine {

/// One kind of vegetation a system places.
struct VegetationItemInfo {
    std::string vegetationItemID;
    std::string name;
    VegetationType vegetationType = VegetationType::Objects;
    /// Health every instance starts with.
    float treeHealth = 0;
    /// Collider object made at each instance, so rays and blows find it; none: an
    /// empty object.
    Ref<GameObject> colliderTemplate;
};

/// Where one instance stands.
struct VegetationPlacement {
    std::string vegetationItemID;
    Vector3 position;
};

/// Places vegetation items at their placements when it starts, each with a collider
/// object carrying its VegetationInstanceInfo, and removes single instances.
class VegetationSystem : public Behaviour {
public:
    std::vector<VegetationItemInfo> items;
    std::vector<VegetationPlacement> placements;

    /// Removes the instance of item `vegetationItemID` nearest to `position` within
    /// `distance` metres from every system of the scene, with its collider object.
    /// True when one went.
    static bool RemoveVegetationInstance(const std::string& vegetationItemID,
                                         const Vector3& position, float distance);

    /// The live instances, in placement order.
    const std::vector<std::shared_ptr<VegetationInstance>>& instances() const { return instances_; }
    const VegetationItemInfo* FindItem(const std::string& vegetationItemID) const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool RemoveNearest(const std::string& vegetationItemID, const Vector3& position,
                       float distance);
    void Spawn(const VegetationPlacement& placement);

    std::vector<std::shared_ptr<VegetationInstance>> instances_;
};

/// On an instance's collider object: the instance it stands for.
class VegetationInstanceInfo : public Behaviour {
public:
    std::weak_ptr<VegetationInstance> instance;
};

/// Left where an instance was removed, so it stays gone: a system that starts skips
/// placements of its type within `radius` of it.
class VegetationMask : public Behaviour {
public:
    Vector3 position;
    VegetationType vegetationType = VegetationType::Objects;
    /// Metres.
    float radius = 1;

    bool Covers(const VegetationInstance& instance) const;
};

}  // namespace engine
