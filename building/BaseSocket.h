#pragma once

#include "building/BuildingTypes.h"
#include "building/EdPhysicsObject.h"
#include "engine/scene/Event.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

class BaseBuilding;
class PreviewBuilding;

/// An attachment box on a building part: says which kinds of part may attach there
/// and how. Occupied and held off while a part stands at it; freed when that part goes.
class BaseSocket : public EdPhysicsObject {
public:
    /// Draw every active socket's box each frame.
    static inline bool drawSockets = false;
    /// Fired when a socket's preview object changes.
    static inline engine::Event<engine::GameObject*> OnPreviewObjectChangedEvent;

    /// Kinds of part that may attach here.
    BuildingType receiveType = BuildingType::None;
    /// Ways of attaching the socket allows.
    PlacingRestrictionType placingType = PlacingRestrictionType::FreelyBased;
    /// A preview that doesn't fit still follows the ray onto this socket when the
    /// socket doesn't accept its kind.
    bool isHoverTarget = false;
    /// Draw this socket's box each frame.
    bool drawIndividual = false;
    /// The socket's copy of its preview object (editor aid; none while the game runs).
    engine::Ref<PreviewBuilding> previewInstance;
    /// The part the socket belongs to; none for a socket outside any part.
    engine::Ref<BaseBuilding> building;

    /// The socket's object is active in the hierarchy.
    bool isActive() const;
    bool isOccupied() const { return isOccupied_; }
    /// Stores the value and holds the socket off while occupied (on again when freed).
    void SetIsOccupied(bool value);
    /// Held off: EnableSocket(true) is refused.
    bool isForced() const { return isForced_; }
    bool isSocketPlaceType() const;
    bool isFreePlaceType() const;

    /// The socket accepts the part's kind and this way of placing, and is active.
    virtual bool IsFit(const BaseBuilding& part, PlacingRestrictionType buildingPlaceType) const;
    /// A part was snapped here (true) or left (false).
    virtual void BuildingSnapped(bool value);
    /// Switches on and clears the hold, or switches off and holds.
    virtual void ForceEnable(bool enable);
    /// Off always works; on only while not held.
    virtual void EnableSocket(bool value);
    /// For every live group: EnableGroupSockets(value, true).
    static void GloballyEnableSockets(bool value);

    engine::GameObject* PreviewObject() const { return previewObject_.get(); }
    /// Replaces the preview copy with a copy of `value` (sockets, conditions and the
    /// building component taken out of it); none removes it.
    void SetPreviewObject(engine::GameObject* value);
    /// Takes the preview object, its world scale and its rotation; `colliderScale` is
    /// not used.
    virtual void InitiateComponents(engine::GameObject* previewObject,
                                    const engine::Vector3& colliderScale);

    /// The box drawn for sockets, and its translucent material (made on first use).
    static engine::Mesh* cubeMesh();
    static engine::Material* socketMat();

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::GameObject> previewObject_;
    bool isOccupied_ = false;
    bool isForced_ = false;
};
