#pragma once

#include "engine/math/Quaternion.h"
#include "engine/scene/Behaviour.h"

class PlayerEquipment;
class PlayerLook;

/// One shoulder bone and the rest pose it keeps on top of the turn.
class ShoulderInfo {
public:
    engine::Ref<engine::Transform> bone;
    bool addInitialRotation = true;
    /// The bone's world rotation with the player unturned, taken at creation.
    engine::Quaternion initialRotation;
};

/// Turns both shoulders towards the camera's far look point while the item in the
/// right hand asks for it (and the camera is not free-looking).
class ShouldersLookAt : public engine::Behaviour {
public:
    engine::Ref<PlayerEquipment> equipment;
    engine::Ref<PlayerLook> look;
    ShoulderInfo leftShoulder;
    ShoulderInfo rightShoulder;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Turn(const ShoulderInfo& shoulder);
};
