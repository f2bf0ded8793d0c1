#pragma once

#include <memory>
#include <typeinfo>
#include <vector>

#include "building/BuildingGroupAOITarget.h"
#include "building/EdSavedItem.h"
#include "engine/scene/Event.h"

namespace engine {
class Mesh;
class MeshFilter;
class TypeInfo;
}  // namespace engine

class BaseBuilding;
class BaseSocket;
class BatchData;

/// The placed parts that stand on one another: a behaviour on an object of its own,
/// with the parts as its children. Keeps socket occupancy consistent between its
/// members, merges their meshes into combined meshes, and is switched as a whole by
/// the area of interest.
class BaseBuildingGroup : public BuildingGroupAOITarget, public Edifex::Core::Saving::EdSavedItem {
public:
    BaseBuildingGroup();
    ~BaseBuildingGroup() override;

    /// Every group made through CreateGroup that still exists, in creation order.
    static std::vector<BaseBuildingGroup*> groups();
    /// Number of group names handed out so far; never reset by a scene change.
    static inline int lastID = 0;

    /// The combined meshes were built once.
    bool initializedBatch = false;
    /// The mesh filters of the members that take part in batching, in order of adding.
    std::vector<engine::Ref<engine::MeshFilter>> batchedFilters;
    /// The combined-mesh objects made for the group now.
    std::vector<engine::Ref<engine::Transform>> batchInstances;

    /// After a part joined.
    engine::Event<BaseBuilding*> OnBuildingAddedEvent;
    /// After a part left.
    engine::Event<BaseBuilding*> OnBuildingRemovedEvent;
    /// A member's own destroy event fired.
    engine::Event<BaseBuilding*> OnGroupBuildingDestroyed;
    /// At the end of every Batch that runs: true when combined meshes were built.
    engine::Event<bool> OnGroupBatchedEvent;
    /// Once per combined mesh made: its object and the mesh.
    static inline engine::Event<engine::GameObject*, engine::Mesh*> OnBatchDoneEvent;
    /// CreateGroup made a group.
    static inline engine::Event<BaseBuildingGroup*> OnBuildingGroupCreatedEvent;

    /// A new group object "BuildingGroup : N" at `position` with a component of
    /// `groupType`, which must be this class or derive from it directly; otherwise the
    /// error is logged, no number is used up and the result is null.
    static BaseBuildingGroup* CreateGroup(const engine::Vector3& position,
                                          const engine::TypeInfo& groupType);
    static BaseBuildingGroup* CreateGroup(const engine::Vector3& position,
                                          const std::type_info& groupType);
    static BaseBuildingGroup* CreateGroup(const engine::Vector3& position);
    template <class T>
    static T* CreateGroup(const engine::Vector3& position) {
        return dynamic_cast<T*>(CreateGroup(position, typeid(T)));
    }

    /// The members in order of joining.
    const std::vector<engine::Ref<BaseBuilding>>& buildings() const { return groupBuildings_; }
    /// Makes the members the active parts under the group's object.
    void GetBuildings();
    /// Joins the part: its socket hooks, its parent, its group; then every member
    /// marks its socket at the part's position occupied, and the group rebatches.
    virtual void AddBuilding(BaseBuilding* building);
    /// Not a member: nothing. Otherwise the remaining members free their socket at
    /// its position and it becomes a root object; the last one out ends the group.
    virtual void RemoveBuilding(BaseBuilding* building);
    virtual void DestroyGroup();
    /// Switches the members' sockets, other conditions and colliders: all to `value`,
    /// or per building by distance (within `radius` of `position` or of any finder).
    virtual void AOIGroup(bool value, const engine::Vector3& position, float radius);
    /// Marks the part's sockets occupied where members stand (never frees any).
    virtual void HandleOccupiedSockets(BaseBuilding* building);
    /// Another member holds a switched-off socket at this socket's position.
    virtual bool IsGroupSocketOccoupied(const BaseSocket* socket) const;
    /// ActivateSockets on every member in order.
    void EnableGroupSockets(bool value, bool force);

    // ---- combined meshes ----
    /// Keeps batchedFilters in step with membership (a part that doesn't batch adds none).
    virtual void PopulateBatchedFilters(BaseBuilding* building, bool add);
    /// The part's active filters to add or remove.
    virtual std::vector<engine::Ref<engine::MeshFilter>> GetUpdatedBatchData(BaseBuilding* building,
                                                                             bool add) const;
    /// Removes the combined meshes and, when `value`, builds them again; nothing while
    /// a load runs or batching is switched off.
    virtual void Batch(bool value, BaseBuilding* updatedBuilding, bool added);
    /// The member whose renderer bounds hold the point, or null.
    virtual BaseBuilding* ReturnBatchedBuilding(const engine::Vector3& point) const;
    /// The batch classes; null before the first build.
    BatchData* batchData() const { return batchData_.get(); }

    /// The group's record for the save file: every member's pose, health, template,
    /// number and support, in order of joining.
    std::shared_ptr<Edifex::Core::Saving::BaseEdSaveData> Save() override;

    /// Forgets every group and the name counter (the runtime's reset).
    static void Reset();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<engine::Ref<BaseBuilding>> groupBuildings_;
    std::unique_ptr<BatchData> batchData_;
    /// What the group listens to on a member, to stop listening when it leaves.
    struct MemberListeners {
        engine::Ref<BaseBuilding> building;
        int added = 0;
        int removed = 0;
        int destroyed = 0;
    };
    void StopListening(const BaseBuilding* building);

    int loadCompleteListener_ = 0;
    std::vector<MemberListeners> memberListeners_;
};
