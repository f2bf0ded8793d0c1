#include "building/BaseBuildingGroup.h"

#include <algorithm>
#include <string>

#include "building/BaseBuilding.h"
#include "building/BaseSocket.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(BaseBuildingGroup, Behaviour);

namespace {
std::vector<Ref<BaseBuildingGroup>>& made() {
    static std::vector<Ref<BaseBuildingGroup>> groups;
    return groups;
}
}  // namespace

std::vector<BaseBuildingGroup*> BaseBuildingGroup::groups() {
    // Groups torn down with their scene are skipped, not relied on to unlist themselves.
    std::vector<BaseBuildingGroup*> out;
    for (const auto& g : made()) {
        if (g) out.push_back(g.get());
    }
    return out;
}

BaseBuildingGroup* BaseBuildingGroup::CreateGroup(const Vector3& position) {
    GameObject* go = GameObject::Create("BuildingGroup : " + std::to_string(++lastID));
    go->transform()->SetPosition(position);
    auto* group = go->AddComponent<BaseBuildingGroup>();
    group->GetBuildings();
    made().emplace_back(group);
    return group;
}

void BaseBuildingGroup::GetBuildings() {
    groupBuildings_.clear();
    for (BaseBuilding* b : GetComponentsInChildren<BaseBuilding>())
        groupBuildings_.emplace_back(b);
}

void BaseBuildingGroup::AddBuilding(BaseBuilding* building) {
    if (!building) return;
    if (std::find(groupBuildings_.begin(), groupBuildings_.end(), building) ==
        groupBuildings_.end())
        groupBuildings_.emplace_back(building);
    OnBuildingAddedEvent.Add(building, &BaseBuilding::GroupBuildingAdded);
    OnBuildingRemovedEvent.Add(building, &BaseBuilding::GroupBuildingRemoved);
    building->transform()->SetParent(transform(), true);
    building->SetBuildingGroup(this);
    OnBuildingAddedEvent(building);
}

void BaseBuildingGroup::RemoveBuilding(BaseBuilding* building) {
    auto it = std::find(groupBuildings_.begin(), groupBuildings_.end(), building);
    if (!building || it == groupBuildings_.end()) return;
    groupBuildings_.erase(it);
    // It is not told about its own removal.
    OnBuildingAddedEvent.Remove(building, &BaseBuilding::GroupBuildingAdded);
    OnBuildingRemovedEvent.Remove(building, &BaseBuilding::GroupBuildingRemoved);
    OnBuildingRemovedEvent(building);
    building->transform()->SetParent(nullptr, true);
    std::erase_if(groupBuildings_, [](const Ref<BaseBuilding>& b) { return !b; });
    if (groupBuildings_.empty()) DestroyGroup();
}

void BaseBuildingGroup::DestroyGroup() {
    while (!groupBuildings_.empty()) {
        BaseBuilding* b = groupBuildings_.front().get();
        if (b) {
            RemoveBuilding(b);
        } else {
            groupBuildings_.erase(groupBuildings_.begin());
        }
    }
    std::erase_if(made(), [this](const Ref<BaseBuildingGroup>& g) { return !g || g == this; });
    Object::Destroy(gameObject());
}

void BaseBuildingGroup::HandleOccupiedSockets(BaseBuilding* building) {
    if (!building) return;
    for (const auto& m : groupBuildings_) {
        if (!m) continue;
        if (BaseSocket* s = building->ReturnSocket(m->transform()->position(), m->buildingType))
            s->SetIsOccupied(true);
    }
}

bool BaseBuildingGroup::IsGroupSocketOccoupied(const BaseSocket* socket) const {
    if (!socket) return false;
    const Vector3 at = socket->transform()->position();
    for (const auto& m : groupBuildings_) {
        if (!m) continue;
        const BaseSocket* s = m->ReturnSocket(at, socket->receiveType);
        if (s && s->building != socket->building && !s->isActive()) return true;
    }
    return false;
}

void BaseBuildingGroup::EnableGroupSockets(bool value, bool force) {
    for (const auto& m : groupBuildings_) {
        if (m) m->ActivateSockets(value, force);
    }
}

void BaseBuildingGroup::Reset() {
    made().clear();
    lastID = 0;
}
