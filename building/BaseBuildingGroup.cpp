/*
 * Keeps placed parts together as children of one object and merges their meshes. CreateGroup makes
 * and lists that object; AddBuilding and RemoveBuilding then update the member list, event hooks,
 * parent and filter list before calling Batch, which discards the old combined objects and builds
 * new ones. The first build compiles batchedFilters, while later ones patch batchData_ with the
 * changed part. Members are held as handles that go empty when a part is destroyed without
 * leaving, so walks over them test each one. Removing the last member ends the group.
 */
#include "building/BaseBuildingGroup.h"

#include <algorithm>
#include <string>

#include "building/AOIManager.h"
#include "building/BaseBuilding.h"
#include "building/BaseBuildingBatcher.h"
#include "building/BaseEdSaveData.h"
#include "building/BaseSocket.h"
#include "building/BatchUtility.h"
#include "building/EdSavingManager.h"
#include "building/EdSettings.h"
#include "building/LayersData.h"
#include "engine/base/Debug.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"

using namespace engine;

ROLVEX_REFLECT(BaseBuildingGroup, BuildingGroupAOITarget);

namespace {
std::vector<Ref<BaseBuildingGroup>>& made() {
    static std::vector<Ref<BaseBuildingGroup>> groups;
    return groups;
}

[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("BaseBuildingGroup", [] { BaseBuildingGroup::Reset(); });
}  // namespace

BaseBuildingGroup::BaseBuildingGroup() = default;
BaseBuildingGroup::~BaseBuildingGroup() = default;

std::vector<BaseBuildingGroup*> BaseBuildingGroup::groups() {
    // Groups torn down with their scene are skipped, not relied on to unlist themselves.
    std::vector<BaseBuildingGroup*> out;
    for (const auto& g : made()) {
        if (g) out.push_back(g.get());
    }
    return out;
}

BaseBuildingGroup* BaseBuildingGroup::CreateGroup(const Vector3& position,
                                                  const TypeInfo& groupType) {
    const TypeInfo* base = Reflection::Of<BaseBuildingGroup>();
    // One step of inheritance is the limit. With A deriving from this class and B from A, A is
    // accepted and B is refused, since B's base() is A.
    const bool direct = &groupType == base || (groupType.base() && groupType.base() == base);
    if (!direct || !groupType.canCreate()) {
        Debug::LogError("Cannot create group with type " + groupType.name() +
                        " because it doesnt inherit from BaseBuildingGroup !!!");
        return nullptr;
    }
    GameObject* go = GameObject::Create("BuildingGroup : " + std::to_string(++lastID));
    go->transform()->SetPosition(position);
    auto* group = dynamic_cast<BaseBuildingGroup*>(go->AddComponent(
        std::unique_ptr<Component>(static_cast<Component*>(groupType.Create().release()))));
    group->GetBuildings();
    made().emplace_back(group);
    OnBuildingGroupCreatedEvent(group);
    return group;
}

BaseBuildingGroup* BaseBuildingGroup::CreateGroup(const Vector3& position,
                                                  const std::type_info& groupType) {
    const TypeInfo* type = Reflection::Find(groupType);
    if (!type) {
        Debug::LogError(std::string("Cannot create group with type ") +
                        reflection_detail::ShortTypeName(groupType) +
                        " because it doesnt inherit from BaseBuildingGroup !!!");
        return nullptr;
    }
    return CreateGroup(position, *type);
}

BaseBuildingGroup* BaseBuildingGroup::CreateGroup(const Vector3& position) {
    return CreateGroup(position, typeid(BaseBuildingGroup));
}

std::shared_ptr<Edifex::Core::Saving::BaseEdSaveData> BaseBuildingGroup::Save() {
    using namespace Edifex::Core::Saving;
    auto record = std::make_shared<BuildingGroupSaveData>();
    // Joining order matters to the loader, which looks for a support only among the buildings
    // already in its group.
    for (const auto& member : groupBuildings_) {
        if (!member) continue;
        BuildingSaveData& b = record->buildingsData.emplace_back();
        b.pos = member->transform()->position();
        b.rot = member->transform()->rotation();
        b.placedOnUID = member->placedOn() ? member->placedOn()->uid() : -1;
        b.health = member->health();
        b.prefabID = member->prefabID;
        b.uniqueID = member->uid();
        // Listeners may still alter the record here. The pointer leads into the vector, and the
        // next emplace_back may move its elements, so it must not be kept after the call.
        if (!BuildingSaveData::OnBuildingSavingEvent.empty())
            BuildingSaveData::OnBuildingSavingEvent(&b);
    }
    return record;
}

void BaseBuildingGroup::Awake() {
    // Every group builds its combined meshes once a load has finished.
    Ref<BaseBuildingGroup> self(this);
    // The handle lets the callback do nothing once the group is gone. With no part given, a group
    // that was batched before rebuilds from its existing data; otherwise batchedFilters is
    // compiled.
    loadCompleteListener_ = EdSavingManager::OnLoadingProcessComplete.Add([self] {
        if (self) self->Batch(true, nullptr, false);
    });
}

void BaseBuildingGroup::OnDestroy() {
    EdSavingManager::OnLoadingProcessComplete.Remove(loadCompleteListener_);
    // Only hooks on objects that can outlive the group need removing; those on the added and
    // removed events go with the group, which owns these events.
    for (const MemberListeners& l : memberListeners_) {
        if (l.building) l.building->OnDestroyEvent.Remove(l.destroyed);
    }
    memberListeners_.clear();
}

void BaseBuildingGroup::GetBuildings() {
    groupBuildings_.clear();
    for (BaseBuilding* b : GetComponentsInChildren<BaseBuilding>())
        groupBuildings_.emplace_back(b);
}

void BaseBuildingGroup::AddBuilding(BaseBuilding* building) {
    if (!building) return;
    // Adding a member again doesn't list it twice, and StopListening below drops its former hooks,
    // so each event still reaches it once.
    if (std::find(groupBuildings_.begin(), groupBuildings_.end(), building) ==
        groupBuildings_.end())
        groupBuildings_.emplace_back(building);
    // Through handles: a part destroyed without leaving is then passed over, not called.
    StopListening(building);
    Ref<BaseBuilding> member(building);
    Ref<BaseBuildingGroup> self(this);
    MemberListeners l;
    l.building = member;
    // Hooked up before OnBuildingAddedEvent is raised, so the joining part hears of its own
    // arrival too.
    l.added = OnBuildingAddedEvent.Add([member](BaseBuilding* b) {
        if (member) member->GroupBuildingAdded(b);
    });
    l.removed = OnBuildingRemovedEvent.Add([member](BaseBuilding* b) {
        if (member) member->GroupBuildingRemoved(b);
    });
    building->transform()->SetParent(transform(), true);
    building->SetBuildingGroup(this);
    // Must come before Batch, whose first build reads batchedFilters and not the part passed in.
    PopulateBatchedFilters(building, true);
    l.destroyed = building->OnDestroyEvent.Add([self, member] {
        if (self && member) self->OnGroupBuildingDestroyed(member.get());
    });
    memberListeners_.push_back(l);
    OnBuildingAddedEvent(building);
    Batch(true, building, true);
}

void BaseBuildingGroup::StopListening(const BaseBuilding* building) {
    std::erase_if(memberListeners_, [this, building](const MemberListeners& l) {
        // Only entries of other living members stay. Entries whose part is gone are dropped as
        // well, and for these just the group's own two events are unhooked.
        if (l.building.get() != building && l.building) return false;
        OnBuildingAddedEvent.Remove(l.added);
        OnBuildingRemovedEvent.Remove(l.removed);
        if (l.building) l.building->OnDestroyEvent.Remove(l.destroyed);
        return true;
    });
}

void BaseBuildingGroup::RemoveBuilding(BaseBuilding* building) {
    auto it = std::find(groupBuildings_.begin(), groupBuildings_.end(), building);
    if (!building || it == groupBuildings_.end()) return;
    groupBuildings_.erase(it);
    // It is not told about its own removal.
    StopListening(building);
    // Empty handles must go before the empty() test below. With one living and one destroyed part
    // listed, removing the living one would otherwise leave a size of 1 and the group would stay.
    std::erase_if(groupBuildings_, [](const Ref<BaseBuilding>& b) { return !b; });
    OnBuildingRemovedEvent(building);
    building->transform()->SetParent(nullptr, true);
    PopulateBatchedFilters(building, false);
    if (!groupBuildings_.empty()) {
        Batch(true, building, false);
    } else {
        Batch(false, building, false);
        DestroyGroup();
    }
}

void BaseBuildingGroup::DestroyGroup() {
    // Each turn shortens the list. Empty handles are erased directly because RemoveBuilding
    // returns early on null, which would leave the loop running forever.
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

void BaseBuildingGroup::AOIGroup(bool value, const Vector3& position, float radius) {
    const bool perBuilding =
        EdSettings::instance().EdAOICalculationMethod == EdAOIMethod::PerBuilding;
    for (const auto& m : groupBuildings_) {
        BaseBuilding* b = m.get();
        if (!b) continue;
        bool state = value;
        if (perBuilding) {
            const Vector3 at = b->transform()->position();
            // Here the value argument is ignored. With radius 10, a part 8 away is switched on,
            // and one 12 away only if a finder is near enough to it; a distance of exactly 10
            // counts as inside.
            state = Vector3::Distance(at, position) <= radius || AOIManager::AnyFinderWithin(at);
        }
        b->ActivateSockets(state, false);
        b->ActivateConditions(state, true);
        b->ActivateColliders(state);
    }
}

void BaseBuildingGroup::HandleOccupiedSockets(BaseBuilding* building) {
    if (!building) return;
    for (const auto& m : groupBuildings_) {
        if (!m) continue;
        // The lookup uses the member's position and kind, and only sockets of the given part are
        // marked; the members' own sockets need a call for each of them.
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
        // Sockets of the same part are left out, or a switched-off socket would report itself as
        // taken. An active socket of another part doesn't count.
        if (s && s->building != socket->building && !s->isActive()) return true;
    }
    return false;
}

void BaseBuildingGroup::EnableGroupSockets(bool value, bool force) {
    for (const auto& m : groupBuildings_) {
        if (m) m->ActivateSockets(value, force);
    }
}

// ---- combined meshes ---------------------------------------------------------------------

void BaseBuildingGroup::PopulateBatchedFilters(BaseBuilding* building, bool add) {
    // The batching flag is asked only when adding, so a part whose flag was turned off after
    // joining still has its filters taken out.
    if (!building || (add && !building->batchBuilding())) return;
    for (MeshFilter* f : building->GetComponentsInChildren<MeshFilter>(true)) {
        auto it = std::find(batchedFilters.begin(), batchedFilters.end(), f);
        if (add && it == batchedFilters.end()) batchedFilters.emplace_back(f);
        if (!add && it != batchedFilters.end()) batchedFilters.erase(it);
    }
}

std::vector<Ref<MeshFilter>> BaseBuildingGroup::GetUpdatedBatchData(BaseBuilding* building,
                                                                    bool add) const {
    std::vector<Ref<MeshFilter>> out;
    if (!building || (add && !building->batchBuilding())) return out;
    for (MeshFilter* f : building->GetComponentsInChildren<MeshFilter>())
        out.emplace_back(f);
    return out;
}

void BaseBuildingGroup::Batch(bool value, BaseBuilding* updatedBuilding, bool added) {
    // This gate also holds when value is false, so existing combined objects stay while a load
    // runs or batching is off.
    if (EdSavingManager::IsLoading() || !EdSettings::instance().EdBatchingEnabled) return;
    if (!value) {
        for (const auto& t : batchInstances) {
            if (t) Object::Destroy(t->gameObject());
        }
        batchInstances.clear();
        OnGroupBatchedEvent(false);
        return;
    }
    // Clears the old objects first, so a full rebuild raises OnGroupBatchedEvent twice, with false
    // here and true at the end.
    Batch(false, updatedBuilding, added);
    // The first build takes the whole filter list, which already reflects the part just added or
    // removed, so that part isn't patched in a second time. Later builds change only that part's
    // filters; a null part leaves the data as it was.
    if (!initializedBatch) {
        std::erase_if(batchedFilters, [](const Ref<MeshFilter>& f) { return !f; });
        batchData_ = BatchUtility::CompileInitialBatchData(batchedFilters, true);
    } else if (updatedBuilding && batchData_) {
        BatchUtility::UpdateBatchData(GetUpdatedBatchData(updatedBuilding, added), added,
                                      *batchData_);
    }
    if (!batchData_) return;
    const int layer = LayersData::DefaultBuildingLayer();
    for (BatchClass& c : batchData_->renderesData) {
        // Parts can be destroyed without RemoveBuilding, so their filters may still be in the data
        // at this point.
        c.RemoveDestroyedFilters();
        GameObject* go = GameObject::Create("Group Batched Collider");
        if (layer >= 0) go->SetLayer(layer);
        go->transform()->SetParent(transform(), false);
        go->transform()->SetPosition(transform()->position());
        go->AddComponent<BaseBuildingBatcher>()->group = this;
        std::unique_ptr<Mesh> combined = BatchUtility::Combine(c);
        // The raw pointer is taken before ownership moves to the filter or the batcher, since
        // OnBatchDoneEvent needs it afterwards.
        Mesh* mesh = combined.get();
        if (c.hasMaterials()) {
            auto* renderer = go->AddComponent<MeshRenderer>();
            go->AddComponent<MeshFilter>()->AdoptMesh(std::move(combined));
            renderer->SetSharedMaterials(c.Materials());
        } else {
            go->GetComponent<BaseBuildingBatcher>()->KeepMesh(std::move(combined));
        }
        batchInstances.emplace_back(go->transform());
        OnBatchDoneEvent(go, mesh);
    }
    initializedBatch = true;
    OnGroupBatchedEvent(true);
}

BaseBuilding* BaseBuildingGroup::ReturnBatchedBuilding(const Vector3& point) const {
    for (const auto& m : groupBuildings_) {
        if (!m) continue;
        for (const MeshRenderer* r : m->GetComponentsInChildren<MeshRenderer>(true)) {
            // Boxes of neighbouring parts can overlap, and then the member that joined first is
            // returned, even if the point lies on the other one's surface.
            if (r->bounds().Contains(point)) return m.get();
        }
    }
    return nullptr;
}

void BaseBuildingGroup::Reset() {
    made().clear();
    lastID = 0;
    OnBatchDoneEvent.Clear();
    OnBuildingGroupCreatedEvent.Clear();
}
