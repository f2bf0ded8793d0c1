#pragma once

#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "building/BuildingTypes.h"
#include "building/IBuilding.h"
#include "building/IEdPhysicsIgnored.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Event.h"

namespace engine {
class Collider;
class MeshRenderer;
class TypeInfo;
struct RaycastHit;
}  // namespace engine

class BaseBuildingGroup;
class BaseCondition;
class BaseSnapPoint;
class BaseSocket;
class EdPhysicsHit;
class EdPhysicsHitsArray;
class Template;

/// One building part: a foundation, pillar, wall, ceiling, stairs, prop, door, roof.
/// A preview (following the build tool, its own colliders and sockets off) until
/// placed; then a member of a building group with its sockets on.
/// When its health reaches 0 it detaches (bringing down what stands on it through
/// their ground conditions), leaves its item near by and is removed.
class BaseBuilding : public engine::Behaviour, public IEdPhysicsIgnored, public IBuilding {
public:
    static constexpr const char* SocketParentName = "Sockets";
    static constexpr const char* ConditionsParentName = "Conditions";
    static constexpr const char* SnapPointParentName = "Snap Points";

    BuildingType buildingType = BuildingType::None;
    PlacingRestrictionType placingRestrictionType = PlacingRestrictionType::None;
    /// Free placement turns the part to the surface normal.
    bool rotateWithSlope = false;
    /// The item drop of the part's resourceDrop: what a destroyed part leaves.
    engine::Ref<engine::GameObject> resourcer;
    /// The tint last applied.
    BuildingMaterialData latestMaterialData;
    /// On a new socket, turn in steps until the conditions hold.
    bool rotateToFit = false;
    Axis rotateAxis = Axis::X;
    /// Degrees per step.
    float rotateThreshold = 90;
    /// Most steps.
    int rotationSteps = 4;
    /// The build tool's rotate button may turn the preview.
    bool canBeRotated = true;
    /// Degrees per press of the rotate button.
    int rotationAmount = 90;
    /// Added to the socket position or hit point.
    engine::Vector3 placingOffset;
    /// Euler degrees added to the socket's or surface's rotation.
    engine::Vector3 rotationOffset;
    /// The renderers that are tinted; found at creation.
    std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;
    /// Each shared material with its colour, renderer by renderer.
    std::vector<BuildingMaterialData> originalMats;
    /// Snap point used while the part sits on a socket.
    engine::Ref<BaseSnapPoint> currentSnapPoint;
    /// The socket the part sits on.
    engine::Ref<BaseSocket> SnappedTo;
    /// The template's number in the part-template table.
    int prefabID = -1;
    /// Next unique id to hand out.
    static inline int globalCount = 0;
    /// Editor-side templates attached with AddTemplate.
    std::vector<engine::Ref<Template>> templates;

    // ---- events ----
    engine::Event<BaseSocket*> OnSnappedToSocketEvent;
    engine::Event<BaseSocket*> OnLostSnapToSocketEvent;
    /// (old support, new support), before the new one is stored.
    engine::Event<BaseBuilding*, BaseBuilding*> OnPlacedOnChangedEvent;
    engine::Event<> OnPlacedEvent;
    engine::Event<> OnDestroyEvent;
    engine::Event<> OnDeattachEvent;
    engine::Event<BaseBuildingGroup*> OnGroupChangedEvent;
    engine::Event<const BuildingMaterialData&> OnMaterialColorChangedEvent;
    engine::Event<> OnHealthChangedEvent;
    static inline engine::Event<BaseBuilding*> OnNetworkInstancePackedEvent;
    static inline engine::Event<BaseBuilding*> OnNetworkInstanceLoadedEvent;

    // ---- state ----
    bool isBeingPlaced() const { return isBeingPlaced_; }
    /// Stores the value and switches sockets, colliders, snap points, conditions and a
    /// container; leaving the preview state hands out a uid (globalCount advances every
    /// time).
    void SetIsBeingPlaced(bool value);
    bool isPlaced() const { return !isBeingPlaced_; }
    /// A preview: the socket line-of-sight test passes over it.
    bool ignore() const override { return isBeingPlaced_; }
    int uid() const { return uid_; }
    /// Stores only while unset (-1).
    void SetUid(int value);
    int maxHealth() const { return maxHealth_; }
    /// At least 0.
    void SetMaxHealth(int value);
    int health() const { return health_; }
    /// Clamped to 0..maxHealth; a change fires OnHealthChangedEvent, and 0 destroys.
    virtual void SetHealth(int value);
    bool isSocketPlaceType() const;
    bool isFreePlaceType() const;
    /// The part's meshes join its group's combined mesh.
    bool batchBuilding() const { return batchBuilding_; }
    /// A change in a group rebatches the group with or without the part's meshes and
    /// switches its own renderers the other way.
    void SetBatchBuilding(bool value);
    /// The kind of group a part placed on nothing starts.
    virtual const engine::TypeInfo& buildingGroupType() const;

    const std::vector<engine::Ref<BaseSocket>>& sockets() const { return sockets_; }
    void SetSockets(std::vector<engine::Ref<BaseSocket>> value);
    const std::vector<engine::Ref<BaseSnapPoint>>& snapPoints() const { return snapPoints_; }
    void SetSnapPoints(std::vector<engine::Ref<BaseSnapPoint>> value);
    const std::vector<engine::Ref<BaseCondition>>& conditions() const { return conditions_; }
    void SetConditions(std::vector<engine::Ref<BaseCondition>> value);

    /// The supporting part.
    BaseBuilding* placedOn() const { return placedOn_.get(); }
    /// A change fires OnPlacedOnChangedEvent(old, new) before it is stored.
    void SetPlacedOn(BaseBuilding* value);
    BaseBuildingGroup* buildingGroup() const { return buildingGroup_.get(); }
    /// A change leaves the present group first, then fires OnGroupChangedEvent.
    void SetBuildingGroup(BaseBuildingGroup* value);
    bool hasGroup() const { return buildingGroup() != nullptr; }

    // ---- placing ----
    /// One frame's placement decision over hits sorted nearest first: snaps to a
    /// fitting socket or sits freely, and answers whether the conditions hold there.
    /// A placed part answers false and stays put.
    virtual bool HandlePlacing(const EdPhysicsHitsArray& hits);
    /// The same over engine ray hits, in their order.
    virtual bool HandlePlacing(std::span<const engine::RaycastHit> hits);
    /// Onto the socket (and its part's nearest snap point); a new socket turns the
    /// part to the socket's rotation.
    virtual void HandleSnapPlace(const EdPhysicsHit& hit, BaseSocket* socket);
    /// At the hit point, turned to the slope when asked.
    virtual void HandleFreePlace(const EdPhysicsHit& hit, BaseSocket* socket);
    /// Leaves the preview state, takes its own colours back, occupies its socket and
    /// joins a group (its support's, else a new one at its position).
    virtual void PlaceBuilding();

    // ---- tints ----
    /// Records each renderer's shared materials with their colours.
    virtual void AssignOriginalColors();
    /// Gives the materials their recorded colours back, in the same order.
    virtual void ResetMaterialColors();
    /// Tints every material with `mat.color` when `mat.material` is set; always fires
    /// OnMaterialColorChangedEvent.
    virtual void HandleMaterial(const BuildingMaterialData& mat);

    // ---- state switching ----
    /// Sockets and colliders on exactly when placed; snap points and place-only
    /// conditions on exactly while a preview.
    virtual void InitiateBuildingData();
    void ActivateSockets(bool value, bool forced);
    /// Without `force` switches the place-only conditions, with it the others.
    void ActivateConditions(bool value, bool force);
    /// The part's own colliders (not those of its sockets and conditions).
    void ActivateColliders(bool value);
    void ActivateSnapPoints(bool value);
    /// A part holding a container (its resourceDrop says so): the Storage among its
    /// children, shut while a preview and open once placed, however it was placed (by
    /// the build tool or by the save file's load).
    void ActivateStorage(bool value);
    /// Every condition in order; false at the first that fails.
    virtual bool CheckConditions();
    /// The first socket at `pos` (engine vector equality) that accepts `targetType`
    /// (any kind for None).
    virtual BaseSocket* ReturnSocket(const engine::Vector3& pos,
                                     BuildingType targetType = BuildingType::None) const;

    // ---- detach and destroy ----
    /// Frees its socket, leaves its group and fires OnDeattachEvent, so the parts
    /// standing on it react.
    virtual void DeAttachBuilding();
    /// Detaches, fires OnDestroyEvent, leaves its item and destroys the part's object.
    void DestroyBuilding() override;
    /// The drop at a reachable point within 1.2 units (or at the part).
    void DropItemAtRandomPosition(engine::GameObject* dropPrefab);
    void OnDeath2();
    /// Every mesh renderer of the part, inactive ones included.
    virtual void EnableRenderings(bool value);

    // ---- hooks ----
    virtual void BuildingGroupChanged(BaseBuildingGroup* group);
    /// Marks occupied this part's socket where `building` stands.
    virtual void GroupBuildingAdded(BaseBuilding* building);
    /// Frees this part's socket where `building` stood.
    virtual void GroupBuildingRemoved(BaseBuilding* building);
    virtual void SnappedToSocket(BaseSocket* socket);
    virtual void LostSnapToSocket(BaseSocket* socket);
    virtual void BuildingPlaced() {}
    virtual void BuildingDestroyed() {}
    virtual void BuildingDeattached() {}

    // ---- authoring ----
    /// A point around the part's renderers (their sum box, which holds the origin).
    static engine::Vector3 ReturnPosition(SocketPositionAnchor anchor,
                                          const engine::Transform* transform);
    /// The direct child of that name; made at local zero when asked.
    engine::Transform* ReturnParent(const std::string& parentName, bool createIfNotFound);
    BaseSocket* CreateSocket(const std::string& name, SocketPositionAnchor socketAnchor,
                             engine::GameObject* previewObject, BuildingType receive,
                             PlacingRestrictionType restriction);
    /// Null (logged) for a type that is not a condition or can't be made (abstract).
    BaseCondition* CreateCondition(const std::string& name, SocketPositionAnchor anchor,
                                   const engine::TypeInfo& conditionType);
    /// The same for a registered C++ type.
    BaseCondition* CreateCondition(const std::string& name, SocketPositionAnchor anchor,
                                   const std::type_info& conditionType);
    template <class T>
    T* CreateCondition(const std::string& name, SocketPositionAnchor anchor);
    /// Not added to snapPoints: it snaps once snapPoints is set again.
    BaseSnapPoint* CreateSnapPoint(const std::string& name, SocketPositionAnchor anchor,
                                   BuildingType type);
    void AddSocket(BaseSocket* socket);
    void AddCondition(BaseCondition* condition);
    void AddTemplate(const Template* templ);
    void RemoveTemplate(Template* templ);
    static void CallPack(BaseBuilding* building);
    static void CallLoad(BaseBuilding* building);
    /// DestroyBuilding on every part of the scene.
    static void ResetBuildingsInScene();

protected:
    void Awake() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    bool isBeingPlaced_ = true;
    bool batchBuilding_ = false;
    int uid_ = -1;
    int maxHealth_ = 100;
    int health_ = 100;
    std::vector<engine::Ref<BaseSocket>> sockets_;
    std::vector<engine::Ref<BaseSnapPoint>> snapPoints_;
    std::vector<engine::Ref<BaseCondition>> conditions_;
    std::vector<engine::Ref<engine::Collider>> colliders_;
    bool collidersFound_ = false;
    engine::Ref<BaseBuilding> placedOn_;
    engine::Ref<BaseBuildingGroup> buildingGroup_;
};

template <class T>
T* BaseBuilding::CreateCondition(const std::string& name, SocketPositionAnchor anchor) {
    return dynamic_cast<T*>(CreateCondition(name, anchor, typeid(T)));
}
