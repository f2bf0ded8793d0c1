/*
 * Rebuilds a saved building group record by record. Each building is instantiated from its
 * template, given the group that all records here share, posed, numbered, tied to its support and
 * then placed. The order of buildingsData matters, since a support is searched only among parts
 * already in the group. A runtime reset clears the static hooks.
 */
#include "building/BaseEdSaveData.h"

#include "building/BaseBuilding.h"
#include "building/BaseBuildingGroup.h"
#include "building/BaseSocket.h"
#include "building/PrefabDB.h"
#include "engine/base/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace Edifex::Core::Saving {

namespace {
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("BuildingSaveData", [] { ResetSaveDataHooks(); });
}  // namespace

void ResetSaveDataHooks() {
    BuildingSaveData::OnBuildingSavingEvent.Clear();
    BuildingGroupSaveData::initialBuildingAction = nullptr;
    BuildingGroupSaveData::OnBuildingLoadedEvent.Clear();
}

void BaseEdSaveData::Load(BaseEdSaveData*) {}

void BuildingGroupSaveData::Load(BaseEdSaveData*) {
    for (size_t i = 0; i < buildingsData.size(); ++i) {
        GameObject* loaded = LoadSpecificData(buildingsData[i]);
        if (i == 0 && initialBuildingAction) initialBuildingAction(loaded);
    }
}

GameObject* BuildingGroupSaveData::LoadSpecificData(const BuildingSaveData& record) {
    PrefabDB* db = PrefabDB::instance();
    GameObject* original = db ? db->GetGO(record.prefabID) : nullptr;
    if (!original) return nullptr;

    GameObject* go = Object::Instantiate(original);
    BaseBuilding* building = go ? go->GetComponent<BaseBuilding>() : nullptr;
    if (!building) {
        Debug::LogError("Building save: the template numbered " + std::to_string(record.prefabID) +
                        " (" + original->name() + ") has no building part; it was skipped");
        if (go) Object::Destroy(go);
        return nullptr;
    }

    // Made by the first record that yields a building, which also sets the group's position and
    // type. If record 0 has an unknown template, record 1 does this.
    if (!instanceGroup)
        instanceGroup = BaseBuildingGroup::CreateGroup(record.pos, building->buildingGroupType());
    BaseBuildingGroup* group = instanceGroup.get();
    building->SetBuildingGroup(group);
    building->transform()->SetPositionAndRotation(record.pos, record.rot);
    building->SetHealth(record.health);
    building->SetUid(record.uniqueID);

    if (group && record.placedOnUID != -1) {
        for (const auto& member : group->buildings()) {
            // Matches the uid given to earlier records by SetUid above. If no member has the
            // number, the part is still placed, only without a support from here.
            if (!member || member->uid() != record.placedOnUID) continue;
            building->SnappedTo = member->ReturnSocket(record.pos, building->buildingType);
            building->SetPlacedOn(member.get());
            break;
        }
    }

    building->PlaceBuilding();
    if (group) {
        // A copy: a member's hooks may change the list while it is walked.
        const auto members = group->buildings();
        // HandleOccupiedSockets marks only the sockets of the part it is given, so it runs for
        // every living member to cover both the new part and its neighbours.
        for (const auto& member : members) {
            if (member) group->HandleOccupiedSockets(member.get());
        }
    }
    CallOnLoad(building);
    return go;
}

void BuildingGroupSaveData::CallOnLoad(BaseBuilding* building) {
    if (!OnBuildingLoadedEvent.empty()) OnBuildingLoadedEvent(building);
}

}  // namespace Edifex::Core::Saving
