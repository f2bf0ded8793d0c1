#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Event.h"

class BaseBuilding;
class BaseSocket;

/// The placed parts that stand on one another: a behaviour on an object of its own,
/// with the parts as its children. Keeps socket occupancy consistent between its
/// members.
///
/// This holds membership and socket occupancy; combined meshes, the area of interest
/// and saving come with the group work.
class BaseBuildingGroup : public engine::Behaviour {
public:
    /// Every group made through CreateGroup that still exists, in creation order.
    static std::vector<BaseBuildingGroup*> groups();
    /// Number of group names handed out so far.
    static inline int lastID = 0;

    engine::Event<BaseBuilding*> OnBuildingAddedEvent;
    engine::Event<BaseBuilding*> OnBuildingRemovedEvent;

    /// A new group object "BuildingGroup : N" at `position`.
    static BaseBuildingGroup* CreateGroup(const engine::Vector3& position);

    /// The members in order of joining.
    const std::vector<engine::Ref<BaseBuilding>>& buildings() const { return groupBuildings_; }
    /// Makes the members the active parts under the group's object.
    void GetBuildings();
    /// Joins the part: its socket hooks, its parent, its group; then every member
    /// marks its socket at the part's position occupied.
    virtual void AddBuilding(BaseBuilding* building);
    /// Not a member: nothing. Otherwise the remaining members free their socket at
    /// its position and it becomes a root object; the last one out ends the group.
    virtual void RemoveBuilding(BaseBuilding* building);
    virtual void DestroyGroup();
    /// Marks the part's sockets occupied where members stand (never frees any).
    virtual void HandleOccupiedSockets(BaseBuilding* building);
    /// Another member holds a switched-off socket at this socket's position.
    virtual bool IsGroupSocketOccoupied(const BaseSocket* socket) const;
    /// ActivateSockets on every member in order.
    void EnableGroupSockets(bool value, bool force);

    /// Forgets every group and the name counter (tests and the runtime's reset).
    static void Reset();

private:
    std::vector<engine::Ref<BaseBuilding>> groupBuildings_;
};
