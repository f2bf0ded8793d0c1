#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class Camera;
class Rigidbody;
}  // namespace engine

/// On the camera: drag loose item and gold drops about with the pointer.
class DropDragger : public engine::Behaviour {
public:
    /// Strength of the pull.
    float forceAmount = 500;
    /// The body being dragged; null while none is.
    engine::Ref<engine::Rigidbody> selectedRigidbody;
    /// The camera on this object, taken at start.
    engine::Ref<engine::Camera> targetCamera;
    /// World point under the pointer when the drag began.
    engine::Vector3 originalScreenTargetPosition;
    /// Position of the grabbed collider's transform when the drag began.
    engine::Vector3 originalRigidbodyPos;
    /// From the camera ray's origin to the grabbed point, metres.
    float selectionDistance = 0;

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    /// The body of the drop under the pointer; null when the pointer is on anything else.
    engine::Rigidbody* GetRigidbodyFromMouseClick();
    engine::Vector3 PointerAtSelectionDepth() const;
};
