#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"

namespace engine {
class Camera;
}
class BowProjectileWeaponItem;
class PlayerEquipment;

/// The camera rig's aiming zoom: while a bow is held and the pointer stays down past
/// the bow's wait, the field of view narrows by the bow's zoom; on release it widens
/// back to the unzoomed view.
class Zoom : public engine::Behaviour {
public:
    engine::Ref<PlayerEquipment> leftHandequipment;
    engine::Ref<PlayerEquipment> rightHandequipment;
    /// Read for the bow's hand (the left).
    engine::Ref<PlayerEquipment> bowEquipment;
    /// Seconds a press is held before the zoom starts; the held bow's once there is one.
    float waitTime = 2;
    /// Time scales of zooming in and out.
    float zoomTime = 30;
    float returnZoomTime = 30;
    /// Degrees the held bow narrows the view by.
    float weaponZoom = 0;
    /// Progress of the zoom-in and of the return.
    float lerp = 0;
    float returnLerp = 0;
    /// The main camera and every camera below it, taken at creation.
    std::vector<engine::Ref<engine::Camera>> cameras;
    /// Degrees: the current (zoomed) and the unzoomed field of view.
    float defaultFieldOfView = 60;
    float originalFieldOfView = 60;
    /// Hold progress; the zoom starts above 1.
    float startTime = 0;

    /// Sets the field of view of every camera in `cameras`.
    void AssignFieldOfView(float value);

protected:
    void Awake() override;
    void Update() override;

private:
    /// The first of the bow hand, the left hand and the right hand that holds a bow.
    const BowProjectileWeaponItem* HeldBow() const;
};
