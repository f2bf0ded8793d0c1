/*
 * Picks a loose drop with a ray on mouse press and pulls it after the pointer until release or
 * until it leaves reach. Update decides what is held, while FixedUpdate steers it by setting its
 * velocity, so the drop still moves as a physics body.
 */
#include "world/DropDragger.h"

#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "world/GoldDrop.h"
#include "world/ItemDrop.h"
#include "world/PickupRules.h"

using namespace engine;

ROLVEX_REFLECT(DropDragger, Behaviour, forceAmount, selectedRigidbody, targetCamera,
               originalScreenTargetPosition, originalRigidbodyPos, selectionDistance);

void DropDragger::Start() {
    targetCamera = GetComponent<Camera>();
}

Vector3 DropDragger::PointerAtSelectionDepth() const {
    const Vector3 mouse = Input::mousePosition();
    return targetCamera->ScreenToWorldPoint(Vector3(mouse.x, mouse.y, selectionDistance));
}

Rigidbody* DropDragger::GetRigidbodyFromMouseClick() {
    const Ray ray = targetCamera->ScreenPointToRay(Input::mousePosition());
    RaycastHit hit;
    if (!Physics::Raycast(ray, hit)) return nullptr;
    GameObject* hitObject = hit.collider->gameObject();
    auto* body = hitObject->GetComponent<Rigidbody>();
    if (!body || (!hitObject->GetComponent<ItemDrop>() && !hitObject->GetComponent<GoldDrop>()))
        return nullptr;
    // Set before the next line, which reads it as depth. FixedUpdate reuses the same depth, so
    // pointer offsets start at zero and the drop does not jump when grabbed.
    selectionDistance = Vector3::Distance(ray.origin, hit.point);
    originalScreenTargetPosition = PointerAtSelectionDepth();
    originalRigidbodyPos = hit.collider->transform()->position();
    return body;
}

void DropDragger::Update() {
    if (!targetCamera) return;
    if (Input::GetMouseButtonDown(0)) selectedRigidbody = GetRigidbodyFromMouseClick();
    if (Input::GetMouseButtonUp(0)) selectedRigidbody = nullptr;
    // Tested after the press, so a drop grabbed out of reach is let go in the same frame.
    if (selectedRigidbody && !PickupRules::InReach(selectedRigidbody->position()))
        selectedRigidbody = nullptr;
}

void DropDragger::FixedUpdate() {
    if (!selectedRigidbody || !targetCamera) return;
    const Vector3 target =
        PointerAtSelectionDepth() - originalScreenTargetPosition + originalRigidbodyPos;
    // Speed grows with the gap: 0.1 m off at a 0.02 s step gives 0.1 * 500 * 0.02 = 1 m/s.
    selectedRigidbody->SetVelocity((target - selectedRigidbody->position()) * forceAmount *
                                   Time::fixedDeltaTime);
}
