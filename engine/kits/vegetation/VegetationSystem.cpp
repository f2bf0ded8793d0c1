/*
 * Turns placements into live instances at start and takes single instances out again on request.
 * Start resolves the item of a placement, skips it if a mask covers it, and otherwise hands it to
 * Spawn, which builds the instance record and its scene object. The system holds the records by
 * shared pointer while the scene objects hold weak ones, so dropping a record from instances_ lets
 * those handles expire.
 */
#include "engine/kits/vegetation/VegetationSystem.h"

#include <algorithm>

#include "engine/math/Quaternion.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

namespace engine {

ROLVEX_REFLECT_ENUM(VegetationType, Grass, Plant, Tree, Objects, LargeObjects);
ROLVEX_REFLECT(VegetationItemInfo, void, vegetationItemID, name, vegetationType, treeHealth,
               colliderTemplate);
ROLVEX_REFLECT(VegetationPlacement, void, vegetationItemID, position);
ROLVEX_REFLECT(VegetationSystem, Behaviour, items, placements);
ROLVEX_REFLECT(VegetationInstanceInfo, Behaviour);
ROLVEX_REFLECT(VegetationMask, Behaviour, position, vegetationType, radius);

// The first item with the id wins. The pointer leads into items, so it must not be kept across
// changes to that vector.
const VegetationItemInfo* VegetationSystem::FindItem(const std::string& vegetationItemID) const {
    for (const VegetationItemInfo& item : items) {
        if (item.vegetationItemID == vegetationItemID) return &item;
    }
    return nullptr;
}

void VegetationSystem::Start() {
    // Masks are gathered once, so one created later does not affect what this start places.
    const std::vector<VegetationMask*> masks = Runtime::Get().FindObjectsOfType<VegetationMask>();
    for (const VegetationPlacement& placement : placements) {
        const VegetationItemInfo* item = FindItem(placement.vegetationItemID);
        // Spawn dereferences its own lookup unchecked and relies on unknown ids being dropped
        // here.
        if (!item) continue;
        // Carries just the two fields Covers reads, so a masked placement never gets a scene
        // object.
        VegetationInstance probe;
        probe.position = placement.position;
        probe.vegetationType = item->vegetationType;
        if (std::any_of(masks.begin(), masks.end(),
                        [&](const VegetationMask* m) { return m->Covers(probe); }))
            continue;
        Spawn(placement);
    }
}

void VegetationSystem::Spawn(const VegetationPlacement& placement) {
    const VegetationItemInfo& item = *FindItem(placement.vegetationItemID);
    auto instance = std::make_shared<VegetationInstance>();
    instance->vegetationItemID = item.vegetationItemID;
    instance->itemName = item.name;
    instance->position = placement.position;
    instance->vegetationType = item.vegetationType;
    instance->treeHealth = item.treeHealth;
    GameObject* go = item.colliderTemplate
                         ? Object::Instantiate(item.colliderTemplate.get(), placement.position,
                                               Quaternion::identity)
                         : GameObject::Create(item.name);
    go->transform()->SetPosition(placement.position);
    go->transform()->SetParent(transform(), true);
    go->AddComponent<VegetationInstanceInfo>()->instance = instance;
    // The template may be inactive, so the new object is switched on explicitly, once its info
    // component points to the instance.
    go->SetActive(true);
    instance->runtimeObject = go;
    instances_.push_back(std::move(instance));
}

bool VegetationSystem::RemoveVegetationInstance(const std::string& vegetationItemID,
                                                const Vector3& position, float distance) {
    // At most one instance goes per call: the search ends at the first system that has a match in
    // reach.
    for (VegetationSystem* system : Runtime::Get().FindObjectsOfType<VegetationSystem>()) {
        if (system->RemoveNearest(vegetationItemID, position, distance)) return true;
    }
    return false;
}

bool VegetationSystem::RemoveNearest(const std::string& vegetationItemID, const Vector3& position,
                                     float distance) {
    auto nearest = instances_.end();
    // Starting at the reach makes one comparison serve as both limit and minimum. With reach 5
    // from x = 2 and oaks at x = 0 and 3, best goes 5, 2, 1 and the second oak is taken. An
    // instance exactly at the reach still counts.
    float best = distance;
    for (auto it = instances_.begin(); it != instances_.end(); ++it) {
        if ((*it)->vegetationItemID != vegetationItemID) continue;
        const float d = Vector3::Distance((*it)->position, position);
        if (d <= best) {
            best = d;
            nearest = it;
        }
    }
    if (nearest == instances_.end()) return false;
    if (GameObject* go = (*nearest)->runtimeObject.get()) Object::Destroy(go);
    // The placement goes too, so the instance stays gone if the system starts again.
    const Vector3 at = (*nearest)->position;
    // Exact comparison of positions works because Spawn copied the placement's position unchanged.
    std::erase_if(placements, [&](const VegetationPlacement& p) {
        return p.vegetationItemID == vegetationItemID && p.position == at;
    });
    // Comes last, as erasing invalidates nearest, which the steps above still read.
    instances_.erase(nearest);
    return true;
}

void VegetationSystem::OnDestroy() {
    instances_.clear();
}

bool VegetationMask::Covers(const VegetationInstance& instance) const {
    // The edge of the radius is covered. A mask for trees leaves a plant on the same spot alone.
    return instance.vegetationType == vegetationType &&
           Vector3::Distance(instance.position, position) <= radius;
}

}  // namespace engine
