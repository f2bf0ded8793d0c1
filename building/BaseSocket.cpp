/*
 * Decides which parts may attach to a socket, switches its object on and off, and keeps the
 * preview copy shown in it. Switching follows one path: SetIsOccupied and BuildingSnapped go
 * through ForceEnable, which records the hold and then calls EnableSocket to change the object's
 * active state. IsFit tests that active state, so an occupied socket stops matching without
 * isOccupied_ being read there. SetPreviewObject builds the preview copy, and Awake removes it
 * again, finds the owning part and corrects the layer.
 */
#include "building/BaseSocket.h"

#include <memory>

#include "building/BaseBuilding.h"
#include "building/BaseBuildingGroup.h"
#include "building/BaseCondition.h"
#include "building/FlagsHelper.h"
#include "building/LayersData.h"
#include "building/PreviewBuilding.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Reflection.h"

using namespace engine;

static const auto baseSocketType = Reflect<BaseSocket>("BaseSocket")
                                       .Base<EdPhysicsObject>()
                                       .Field("receiveType", &BaseSocket::receiveType)
                                       .Field("placingType", &BaseSocket::placingType)
                                       .Field("isHoverTarget", &BaseSocket::isHoverTarget)
                                       .Field("drawIndividual", &BaseSocket::drawIndividual);

bool BaseSocket::isActive() const {
    return gameObject()->activeInHierarchy();
}

void BaseSocket::SetIsOccupied(bool value) {
    isOccupied_ = value;
    ForceEnable(!value);
}

bool BaseSocket::isSocketPlaceType() const {
    return FlagsHelper::IsBitSet(placingType, PlacingRestrictionType::SocketBased);
}

bool BaseSocket::isFreePlaceType() const {
    return FlagsHelper::IsBitSet(placingType, PlacingRestrictionType::FreelyBased);
}

bool BaseSocket::IsFit(const BaseBuilding& part, PlacingRestrictionType buildingPlaceType) const {
    return FlagsHelper::IsBitSet(receiveType, part.buildingType) &&
           FlagsHelper::IsBitSet(placingType, buildingPlaceType) && isActive();
}

void BaseSocket::BuildingSnapped(bool value) {
    SetIsOccupied(value);
    ForceEnable(!value);
}

// The hold must change before EnableSocket reads it, or a freed socket would still be refused.
// ForceEnable(false) sets isForced_ and switches off, a later EnableSocket(true) then does
// nothing, and ForceEnable(true) brings the socket back.
void BaseSocket::ForceEnable(bool enable) {
    isForced_ = !enable;
    EnableSocket(enable);
}

// Switching off here leaves the hold alone, so a socket that is not held can come back through
// EnableSocket(true).
void BaseSocket::EnableSocket(bool value) {
    if (!value) {
        gameObject()->SetActive(false);
    } else if (!isForced_) {
        gameObject()->SetActive(true);
    }
}

void BaseSocket::GloballyEnableSockets(bool value) {
    for (BaseBuildingGroup* group : BaseBuildingGroup::groups())
        group->EnableGroupSockets(value, true);
}

void BaseSocket::SetPreviewObject(GameObject* value) {
    if (value == previewObject_.get()) return;
    if (previewInstance) Object::DestroyImmediate(previewInstance->gameObject());
    previewInstance = nullptr;
    previewObject_ = value;
    if (!value) return;
    GameObject* copy = Object::Instantiate(value, transform());
    copy->transform()->SetLocalPosition(Vector3::zero);
    // The copy only shows the part: nothing of it may snap, judge or place.
    std::vector<GameObject*> doomed;
    // Objects are gathered first and destroyed afterwards, so the hierarchy does not change while
    // it is searched. Passing true includes inactive objects, such as sockets switched off while
    // occupied.
    for (auto* s : copy->GetComponentsInChildren<BaseSocket>(true))
        doomed.push_back(s->gameObject());
    for (auto* c : copy->GetComponentsInChildren<BaseCondition>(true))
        doomed.push_back(c->gameObject());
    for (GameObject* go : doomed) {
        // An object can be listed twice, or be gone already with a doomed parent, and alive()
        // skips it. The copy itself must stay because the preview component is added to it.
        if (go != copy && go->alive()) Object::DestroyImmediate(go);
    }
    if (auto* b = copy->GetComponent<BaseBuilding>()) Object::DestroyImmediate(b);
    previewInstance = copy->AddComponent<PreviewBuilding>();
    previewInstance->previewPrefab = value;
    OnPreviewObjectChangedEvent(value);
}

void BaseSocket::InitiateComponents(GameObject* previewObject, const Vector3& /*colliderScale*/) {
    if (!previewObject) return;
    SetPreviewObject(previewObject);
    // The socket takes on the object's size, so the copy beneath it is set back to scale one;
    // otherwise the size would apply twice.
    transform()->SetLocalScale(previewObject->transform()->lossyScale());
    transform()->SetRotation(previewObject->transform()->rotation());
    if (previewInstance) previewInstance->transform()->SetLocalScale(Vector3::one);
}

void BaseSocket::Awake() {
    building = GetComponentInParent<BaseBuilding>(true);
    const auto& names = LayersData::SocketLayers();
    const std::string layerName = LayerMask::LayerToName(gameObject()->layer());
    if (std::find(names.begin(), names.end(), layerName) == names.end())
        gameObject()->SetLayer(LayersData::DefaultSocketLayer());
    // Sockets carry no preview copy while the game runs.
    if (previewInstance) {
        Object::DestroyImmediate(previewInstance->gameObject());
        previewInstance = nullptr;
        // Cleared along with the copy, or SetPreviewObject would treat the same object as
        // unchanged and build nothing.
        previewObject_ = nullptr;
    }
}

void BaseSocket::Update() {
    if ((drawSockets || drawIndividual) && isActive())
        Graphics::DrawMesh(cubeMesh(), transform()->localToWorldMatrix(), socketMat(), 0);
}

Mesh* BaseSocket::cubeMesh() {
    return GetPrimitiveMesh(PrimitiveType::Cube);
}

Material* BaseSocket::socketMat() {
    static std::unique_ptr<Material> made;
    if (made) return made.get();
    // Works on a copy so that the settings below do not reach the default material.
    made = std::make_unique<Material>(*Material::defaultMaterial());
    made->SetFloat("_Mode", 2);
    made->SetInt("_SrcBlend", 5);
    made->SetInt("_DstBlend", 10);
    made->SetInt("_ZWrite", 0);
    made->DisableKeyword("_ALPHATEST_ON");
    made->EnableKeyword("_ALPHABLEND_ON");
    made->DisableKeyword("_ALPHAPREMULTIPLY_ON");
    made->SetRenderQueue(3000);
    made->SetColor("_Color", EdPhysicsObject::GizmosColor);
    return made.get();
}
