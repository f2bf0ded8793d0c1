/*
 * Runs the life of one building part, from a preview that follows aimed hits, through placement
 * and group membership, to detachment and removal. HandlePlacing moves the preview and reports
 * whether its conditions hold; PlaceBuilding makes the spot final by leaving the preview state and
 * joining a group. The flag isBeingPlaced_ is the shared switch: InitiateBuildingData derives from
 * it which sockets, colliders, snap points and conditions are on, and the list setters run it
 * again. SnappedTo, placedOn_ and buildingGroup_ carry the result of placement, and the events
 * hooked up in Awake pass it on to sockets and group. Health reaching 0 leads into
 * DestroyBuilding, which detaches before it drops the item and destroys the object.
 */
#include "building/BaseBuilding.h"

#include <algorithm>

#include "building/BaseBuildingGroup.h"
#include "building/BaseCondition.h"
#include "building/BaseSnapPoint.h"
#include "building/BaseSocket.h"
#include "building/EdPhysics.h"
#include "building/FlagsHelper.h"
#include "building/LayersData.h"
#include "building/Template.h"
#include "building/TransformExtensions.h"
#include "core/Utils.h"
#include "engine/base/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"
#include "player/Storage.h"
#include "world/resourceDrop.h"

using namespace engine;

// Registered during static initialisation. The entries given as Property go through their setters,
// so writing health by reflection is clamped and can destroy the part, while a Field entry is a
// plain store.
static const auto baseBuildingType =
    Reflect<BaseBuilding>("BaseBuilding")
        .Base<Behaviour>()
        .Field("buildingType", &BaseBuilding::buildingType)
        .Field("placingRestrictionType", &BaseBuilding::placingRestrictionType)
        .Property("batchBuilding", &BaseBuilding::batchBuilding, &BaseBuilding::SetBatchBuilding)
        .Field("rotateWithSlope", &BaseBuilding::rotateWithSlope)
        .Field("resourcer", &BaseBuilding::resourcer)
        .Field("rotateToFit", &BaseBuilding::rotateToFit)
        .Field("rotateAxis", &BaseBuilding::rotateAxis)
        .Field("rotateThreshold", &BaseBuilding::rotateThreshold)
        .Field("rotationSteps", &BaseBuilding::rotationSteps)
        .Field("canBeRotated", &BaseBuilding::canBeRotated)
        .Field("rotationAmount", &BaseBuilding::rotationAmount)
        .Field("placingOffset", &BaseBuilding::placingOffset)
        .Field("rotationOffset", &BaseBuilding::rotationOffset)
        .Property("maxHealth", &BaseBuilding::maxHealth, &BaseBuilding::SetMaxHealth)
        .Property("health", &BaseBuilding::health, &BaseBuilding::SetHealth)
        .Field("prefabID", &BaseBuilding::prefabID);

namespace {
// The constant exists for the side effect of its initialiser, hence maybe_unused. Without the
// hook, uids after a runtime reset would continue from the old count.
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("BaseBuilding", [] { BaseBuilding::globalCount = 0; });

// Turns the raw pointers of a component search into Refs, keeping their order; an empty search
// gives an empty list.
template <class T>
std::vector<Ref<T>> Refs(const std::vector<T*>& found) {
    return std::vector<Ref<T>>(found.begin(), found.end());
}
}  // namespace

void BaseBuilding::DeclareMessages(MessageTable& t) const {
    Behaviour::DeclareMessages(t);
    t.On("OnDeath2", &BaseBuilding::OnDeath2);
}

void BaseBuilding::Awake() {
    sockets_ = Refs(GetComponentsInChildren<BaseSocket>());
    conditions_ = Refs(GetComponentsInChildren<BaseCondition>());
    // Snap points are not collected yet at this point; the SetIsBeingPlaced call at the end runs
    // the same switching again and reaches them.
    InitiateBuildingData();
    snapPoints_ = Refs(GetComponentsInChildren<BaseSnapPoint>());
    meshRenderers = Refs(GetComponentsInChildren<MeshRenderer>());
    // A resourceDrop on the same object overrides whatever resourcer held before; without one the
    // field keeps its value.
    if (const auto* drop = GetComponent<resourceDrop>()) resourcer = drop->resourcer;
    AssignOriginalColors();
    const auto& names = LayersData::BuildingLayers();
    // A part already on one of the building layers keeps it; one on another layer is moved to the
    // default building layer.
    if (std::find(names.begin(), names.end(), LayerMask::LayerToName(gameObject()->layer())) ==
        names.end())
        gameObject()->SetLayer(LayersData::DefaultBuildingLayer());
    // The part listens to its own events. The hooks are virtual, so a derived class changes the
    // reaction by overriding the hook and needs no second registration.
    OnLostSnapToSocketEvent.Add(this, &BaseBuilding::LostSnapToSocket);
    OnSnappedToSocketEvent.Add(this, &BaseBuilding::SnappedToSocket);
    OnPlacedEvent.Add(this, &BaseBuilding::BuildingPlaced);
    OnDestroyEvent.Add(this, &BaseBuilding::BuildingDestroyed);
    OnGroupChangedEvent.Add(this, &BaseBuilding::BuildingGroupChanged);
    OnDeattachEvent.Add(this, &BaseBuilding::BuildingDeattached);
    // Every part starts as a preview, also one rebuilt from the save file.
    SetIsBeingPlaced(true);
}

// ---- state ---------------------------------------------------------------------------

void BaseBuilding::SetIsBeingPlaced(bool value) {
    // Read before the flag is overwritten, because a uid is due on the change from preview to
    // placed and not when a placed part is set to placed again.
    const bool leavesPreview = isBeingPlaced_ && !value;
    isBeingPlaced_ = value;
    InitiateBuildingData();
    ActivateStorage(!value);
    if (leavesPreview) {
        // A uid set beforehand is kept, yet the counter still advances. With globalCount at 5, a
        // part without a uid gets 5 and the count becomes 6; a part that already holds 3 keeps 3
        // and the count becomes 7.
        if (uid_ == -1) uid_ = globalCount;
        ++globalCount;
    }
}

void BaseBuilding::SetUid(int value) {
    // To give a part a chosen uid, call this before it leaves the preview state, since
    // SetIsBeingPlaced(false) fills an unset one and later calls are then ignored.
    if (uid_ == -1) uid_ = value;
}

void BaseBuilding::SetMaxHealth(int value) {
    // The current health is not clamped again here. SetHealth uses the maximum in force when it is
    // called, so raise the maximum first: with a maximum of 100, SetHealth(250) stores 100.
    maxHealth_ = std::max(0, value);
}

void BaseBuilding::SetHealth(int value) {
    value = std::clamp(value, 0, maxHealth_);
    // Compared after clamping, so repeated hits on a part at 0 stop here and do not destroy it
    // again: from 30, a value of -20 becomes 0 and destroys, and a further -20 also clamps to 0
    // and returns.
    if (value == health_) return;
    health_ = value;
    // The new value is already stored, so listeners read the changed health, and they hear of it
    // before a part at 0 is torn down.
    OnHealthChangedEvent();
    if (health_ == 0) DestroyBuilding();
}

bool BaseBuilding::isSocketPlaceType() const {
    return FlagsHelper::IsBitSet(placingRestrictionType, PlacingRestrictionType::SocketBased);
}

bool BaseBuilding::isFreePlaceType() const {
    return FlagsHelper::IsBitSet(placingRestrictionType, PlacingRestrictionType::FreelyBased);
}

void BaseBuilding::SetBatchBuilding(bool value) {
    if (value == batchBuilding_) return;
    batchBuilding_ = value;
    BaseBuildingGroup* group = buildingGroup();
    // Outside a group just the flag is stored, and the part's own renderers stay as they are.
    if (!group) return;
    group->PopulateBatchedFilters(this, value);
    group->Batch(true, this, value);
    // The part is drawn either by the group's combined mesh or by its own renderers; leaving both
    // on would draw it twice.
    EnableRenderings(!value);
}

const TypeInfo& BaseBuilding::buildingGroupType() const {
    return *Reflection::Of<BaseBuildingGroup>();
}

void BaseBuilding::SetSockets(std::vector<Ref<BaseSocket>> value) {
    sockets_ = std::move(value);
    InitiateBuildingData();
}

void BaseBuilding::SetSnapPoints(std::vector<Ref<BaseSnapPoint>> value) {
    snapPoints_ = std::move(value);
    InitiateBuildingData();
}

void BaseBuilding::SetConditions(std::vector<Ref<BaseCondition>> value) {
    conditions_ = std::move(value);
    InitiateBuildingData();
}

void BaseBuilding::SetPlacedOn(BaseBuilding* value) {
    if (value == placedOn_.get()) return;
    // Fired before the store, so a listener that calls placedOn() still gets the old support.
    OnPlacedOnChangedEvent(placedOn_.get(), value);
    placedOn_ = value;
}

void BaseBuilding::SetBuildingGroup(BaseBuildingGroup* value) {
    if (value == buildingGroup_.get()) return;
    // The old group is left while buildingGroup_ still points to it; the new pointer is in place
    // before OnGroupChangedEvent fires, so BuildingGroupChanged works with the new group.
    if (BaseBuildingGroup* present = buildingGroup_.get()) present->RemoveBuilding(this);
    buildingGroup_ = value;
    OnGroupChangedEvent(value);
}

// ---- placing ------------------------------------------------------------------------------

bool BaseBuilding::HandlePlacing(const EdPhysicsHitsArray& hits) {
    // Keeps a placed part from being dragged along by later calls.
    if (!isBeingPlaced_) return false;
    // Tries the hits in order and stops at the first spot where the part fits and its conditions
    // hold. A hit that fails may still have moved the preview, so after a false answer the part
    // stands where the last hit that moved it left it.
    for (const auto& h : hits.data) {
        if (!h) continue;
        const EdPhysicsHit& hit = *h;
        const Transform* hitTransform = hit.transform.get();
        BaseSocket* socket = hitTransform ? hitTransform->GetComponent<BaseSocket>() : nullptr;
        // A preview on a socket stays with it while the ray meets something else.
        if (!socket) socket = SnappedTo.get();
        if (!socket) {
            transform()->SetPosition(hit.point + placingOffset);
            continue;
        }
        // The support is recorded even if the socket then turns out not to fit; PlaceBuilding
        // later uses it to choose the group.
        SetPlacedOn(socket->building.get());
        bool placedHere = false;
        // Snapping has priority for a part that allows both kinds of placement. When the socket
        // does not fit for snapping, such a part falls through to the free branch.
        if (isSocketPlaceType() && socket->IsFit(*this, PlacingRestrictionType::SocketBased)) {
            HandleSnapPlace(hit, socket);
            placedHere = true;
        } else if (isFreePlaceType()) {
            // Free placement gives up the held socket first. Otherwise the fallback above would
            // keep returning that socket for later hits that carry none.
            currentSnapPoint = nullptr;
            SnappedTo = nullptr;
            if (socket->IsFit(*this, PlacingRestrictionType::FreelyBased)) {
                HandleFreePlace(hit, socket);
                placedHere = true;
            }
        }
        if (!placedHere) {
            // A hover target of another kind draws the preview along.
            if (socket->isHoverTarget && !FlagsHelper::IsBitSet(socket->receiveType, buildingType))
                transform()->SetPosition(hit.point + placingOffset);
            continue;
        }
        // Tested after the part has been moved, because the conditions must judge the new spot and
        // not the previous one.
        if (CheckConditions()) return true;
    }
    return false;
}

// Converts each ray hit in the order given and hands over to the main overload, so the caller has
// to sort the hits nearest first.
bool BaseBuilding::HandlePlacing(std::span<const RaycastHit> hits) {
    EdPhysicsHitsArray wrapped;
    for (const RaycastHit& h : hits)
        wrapped.AddToList(EdPhysicsHit::Convert(h));
    return HandlePlacing(wrapped);
}

// Position is refreshed on each call, but rotation is set just when the socket changes.
void BaseBuilding::HandleSnapPlace(const EdPhysicsHit& hit, BaseSocket* socket) {
    if (!socket) return;
    const BaseBuilding* owner = socket->building.get();
    const std::span<const Ref<BaseSnapPoint>> points =
        owner ? std::span<const Ref<BaseSnapPoint>>(owner->snapPoints())
              : std::span<const Ref<BaseSnapPoint>>();
    BaseSnapPoint* point = BaseSnapPoint::ReturnClosest(points, hit.point, buildingType);
    // Written before Snap, which gets the transform afterwards and so has the last word on the
    // position when a snap point is found.
    transform()->SetPosition(socket->transform()->position() + placingOffset);
    if (point) {
        currentSnapPoint = point;
        point->Snap(transform());
    }
    // Staying on the same socket ends here, so a rotation the player has given the preview
    // survives the next frame.
    if (socket == SnappedTo.get()) return;
    currentSnapPoint = nullptr;
    SnappedTo = socket;
    const Transform* target = hit.transform ? hit.transform.get() : socket->transform();
    transform()->SetRotation(target->rotation());
    transform()->SetEulerAngles(transform()->eulerAngles() + rotationOffset);
    if (!rotateToFit) return;
    Vector3 axis = Vector3::right;
    if (rotateAxis == Axis::Y) axis = Vector3::up;
    if (rotateAxis == Axis::Z) axis = Vector3::forward;
    // The conditions are tested before each turn. With 90 degrees and 4 steps the loop tests 0,
    // 90, 180 and 270; if all four fail, the fourth turn brings the part back to its starting
    // rotation. A step count of 0 leaves the rotation alone.
    for (int step = 1; step <= rotationSteps && !CheckConditions(); ++step)
        transform()->Rotate(axis, rotateThreshold, Space::Self);
}

void BaseBuilding::HandleFreePlace(const EdPhysicsHit& hit, BaseSocket* socket) {
    transform()->SetPosition(hit.point + placingOffset);
    if (!rotateWithSlope) return;
    // kNoNormal marks a hit without a surface direction; the socket's rotation then stands in for
    // the slope.
    if (hit.normal != EdPhysicsHit::kNoNormal) {
        transform()->SetUp(hit.normal);
        transform()->SetEulerAngles(transform()->eulerAngles() + rotationOffset);
    } else if (socket) {
        transform()->SetEulerAngles(socket->transform()->eulerAngles() + rotationOffset);
    }
}

// Does not test the conditions itself, so call it after HandlePlacing has answered true. The
// preview state is left first, which gives the part its uid and switches its sockets on before the
// group and the listeners deal with it.
void BaseBuilding::PlaceBuilding() {
    SetIsBeingPlaced(false);
    // Removes the preview tint, which HandleMaterial wrote over the materials' own colours.
    ResetMaterialColors();
    if (SnappedTo) OnSnappedToSocketEvent(SnappedTo.get());
    BaseBuilding* support = placedOn();
    // Three cases follow: join the support's group, start a new group, or, when a group was
    // assigned beforehand, make sure that the group also lists the part.
    if (support && support->hasGroup() && !hasGroup()) {
        support->buildingGroup()->AddBuilding(this);
    } else if (!hasGroup()) {
        BaseBuildingGroup* group =
            BaseBuildingGroup::CreateGroup(transform()->position(), buildingGroupType());
        SetBuildingGroup(group);
        if (group) group->AddBuilding(this);
    } else {
        BaseBuildingGroup* group = buildingGroup();
        const auto& members = group->buildings();
        // The search prevents a duplicate entry for a part its group already holds.
        if (std::find(members.begin(), members.end(), this) == members.end())
            group->AddBuilding(this);
    }
    // Fired last, so listeners find the uid, the colours and the group already settled.
    OnPlacedEvent();
}

// ---- tints ----------------------------------------------------------------------------------

void BaseBuilding::AssignOriginalColors() {
    for (const auto& r : meshRenderers) {
        if (!r) continue;
        // A null material still takes an entry, with white as filler, because ResetMaterialColors
        // finds colours by running position.
        for (const auto& m : r->sharedMaterials())
            originalMats.push_back({m, m ? m->color() : Color::white});
    }
}

void BaseBuilding::ResetMaterialColors() {
    // Runs across all renderers and is not restarted for each. With renderers of 2 and 1
    // materials, the second renderer's material reads entry 2. This needs the same renderers in
    // the same order as when the colours were recorded.
    size_t k = 0;
    for (const auto& r : meshRenderers) {
        if (!r) continue;
        std::vector<Ref<Material>> mats = r->materials();
        for (auto& m : mats) {
            // Renderers given more materials since the colours were recorded keep theirs.
            if (k < originalMats.size() && m) m->SetColor(originalMats[k].color);
            ++k;
        }
        r->SetMaterials(mats);
    }
}

void BaseBuilding::HandleMaterial(const BuildingMaterialData& mat) {
    latestMaterialData = mat;
    for (const auto& r : meshRenderers) {
        if (!r) continue;
        std::vector<Ref<Material>> mats = r->materials();
        // The material serves as a switch here: just its presence is tested, and the colour is
        // what gets applied.
        if (mat.material) {
            for (auto& m : mats) {
                if (m) m->SetColor(mat.color);
            }
        }
        r->SetMaterials(mats);
    }
    OnMaterialColorChangedEvent(mat);
}

// ---- state switching -----------------------------------------------------------------

void BaseBuilding::InitiateBuildingData() {
    const bool placed = isPlaced();
    ActivateSockets(placed, true);
    // Without force, this reaches just the conditions whose DisableOnPlace() is true; the others
    // keep their state when the part is placed.
    ActivateConditions(isBeingPlaced_, false);
    ActivateColliders(placed);
    ActivateSnapPoints(isBeingPlaced_);
}

void BaseBuilding::ActivateSockets(bool value, bool forced) {
    for (const auto& s : sockets_) {
        // A socket already in the wanted state is skipped, so neither enable call runs on it a
        // second time.
        if (!s || s->isActive() == value) continue;
        if (forced) {
            s->ForceEnable(value);
        } else {
            s->EnableSocket(value);
        }
    }
}

void BaseBuilding::ActivateConditions(bool value, bool force) {
    for (const auto& c : conditions_) {
        if (!c || c->gameObject()->activeSelf() == value) continue;
        // Without force only the place-only conditions switch; with it only the others.
        if (c->DisableOnPlace() != force) c->gameObject()->SetActive(value);
    }
}

void BaseBuilding::ActivateColliders(bool value) {
    // The search runs once, on the first call, and the list is reused; a collider added to the
    // part later is not switched.
    if (!collidersFound_) {
        collidersFound_ = true;
        for (Collider* c : GetComponentsInChildren<Collider>()) {
            // Conditions are needed during the preview, exactly when this list is switched off, so
            // their colliders must stay out of it. Sockets have their own switching in
            // ActivateSockets.
            if (c->GetComponent<BaseSocket>() || c->GetComponent<BaseCondition>()) continue;
            colliders_.emplace_back(c);
        }
    }
    for (const auto& c : colliders_) {
        if (c) c->SetEnabled(value);
    }
}

void BaseBuilding::ActivateSnapPoints(bool value) {
    for (const auto& p : snapPoints_) {
        if (p) p->SetEnabled(value);
    }
}

void BaseBuilding::ActivateStorage(bool value) {
    const auto* drop = GetComponent<resourceDrop>();
    if (!drop || !drop->isStorage) return;
    // The true argument includes inactive children, so a storage on a switched-off child is found
    // as well.
    if (auto* storage = GetComponentInChildren<Storage>(true)) storage->SetEnabled(value);
}

bool BaseBuilding::CheckConditions() {
    // Stops at the first failure, so later conditions are not evaluated; a part without conditions
    // passes.
    for (const auto& c : conditions_) {
        if (c && !c->CheckCondition()) return false;
    }
    return true;
}

BaseSocket* BaseBuilding::ReturnSocket(const Vector3& pos, BuildingType targetType) const {
    for (const auto& s : sockets_) {
        if (!s) continue;
        const bool kind =
            targetType == BuildingType::None || FlagsHelper::IsBitSet(s->receiveType, targetType);
        // Kind and position must both match, which lets sockets of different kinds share one spot.
        if (kind && s->transform()->position() == pos) return s.get();
    }
    return nullptr;
}

// ---- detach and destroy ----------------------------------------------------------------

void BaseBuilding::DeAttachBuilding() {
    // A batched part has its own renderers off; they must come back on because it is about to
    // leave the combined mesh.
    EnableRenderings(true);
    // SnappedTo is still set while the event runs, and LostSnapToSocket passes the news to the
    // socket.
    if (SnappedTo) OnLostSnapToSocketEvent(SnappedTo.get());
    if (BaseBuildingGroup* group = buildingGroup()) {
        group->RemoveBuilding(this);
        // Fires OnGroupChangedEvent with null if the pointer is still set; BuildingGroupChanged
        // ignores null.
        SetBuildingGroup(nullptr);
    }
    OnDeattachEvent();
    Debug::Log("destroying" + gameObject()->name());
}

void BaseBuilding::DestroyBuilding() {
    // Detaching comes first, so the socket and the group are informed while the part still exists.
    // The drop also has to precede Destroy, since it reads the part's position.
    DeAttachBuilding();
    OnDestroyEvent();
    DropItemAtRandomPosition(resourcer.get());
    Object::Destroy(gameObject());
}

void BaseBuilding::DropItemAtRandomPosition(GameObject* dropPrefab) {
    if (!dropPrefab) return;
    const Vector3 at =
        RolvexUtils::Utils::ReachableRandomUnitCircleOnNavMesh(transform()->position(), 1.2f, 1);
    Object::Instantiate(dropPrefab, at, Quaternion::identity);
}

// Message handler that just leaves the item; it neither detaches nor destroys the part.
void BaseBuilding::OnDeath2() {
    DropItemAtRandomPosition(resourcer.get());
}

void BaseBuilding::EnableRenderings(bool value) {
    // Searches afresh and includes inactive children, so it can reach renderers that
    // meshRenderers, filled once in Awake, does not hold.
    for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(true))
        r->SetEnabled(value);
}

// ---- hooks -------------------------------------------------------------------------------

void BaseBuilding::BuildingGroupChanged(BaseBuildingGroup* group) {
    if (group) group->HandleOccupiedSockets(this);
}

void BaseBuilding::GroupBuildingAdded(BaseBuilding* building) {
    if (!building) return;
    if (BaseSocket* s = ReturnSocket(building->transform()->position(), building->buildingType))
        s->SetIsOccupied(true);
}

void BaseBuilding::GroupBuildingRemoved(BaseBuilding* building) {
    if (!building) return;
    // The socket is found by the leaving part's position, so that part must not be moved before
    // this runs.
    if (BaseSocket* s = ReturnSocket(building->transform()->position(), building->buildingType))
        s->SetIsOccupied(false);
}

void BaseBuilding::SnappedToSocket(BaseSocket* socket) {
    if (socket) socket->BuildingSnapped(true);
}

void BaseBuilding::LostSnapToSocket(BaseSocket* socket) {
    if (socket) socket->BuildingSnapped(false);
}

// ---- authoring ---------------------------------------------------------------------------

Vector3 BaseBuilding::ReturnPosition(SocketPositionAnchor anchor, const Transform* transform) {
    // Half the size, as anchors are measured from the centre. The offsets run along the world
    // axes: with size (4, 2, 6) at (10, 0, 0), Right gives (12, 0, 0) and BackLeft gives (8, 0,
    // -3).
    const Vector3 s = TransformExtensions::GetRenderersSum(transform) * 0.5f;
    const Vector3 p = transform->position();
    switch (anchor) {
        case SocketPositionAnchor::Right:
            return p + Vector3(s.x, 0, 0);
        case SocketPositionAnchor::Left:
            return p - Vector3(s.x, 0, 0);
        case SocketPositionAnchor::Forward:
            return p + Vector3(0, 0, s.z);
        case SocketPositionAnchor::Back:
            return p - Vector3(0, 0, s.z);
        case SocketPositionAnchor::Up:
            return p + Vector3(0, s.y, 0);
        case SocketPositionAnchor::Down:
            return p - Vector3(0, s.y, 0);
        case SocketPositionAnchor::ForwardRight:
            return {p.x + s.x, p.y, p.z + s.z};
        case SocketPositionAnchor::ForwardLeft:
            return {p.x - s.x, p.y, p.z + s.z};
        case SocketPositionAnchor::BackRight:
            return {p.x + s.x, p.y, p.z - s.z};
        case SocketPositionAnchor::BackLeft:
            return {p.x - s.x, p.y, p.z - s.z};
        case SocketPositionAnchor::Center:
            break;
    }
    return p;
}

Transform* BaseBuilding::ReturnParent(const std::string& parentName, bool createIfNotFound) {
    // Only direct children are compared, and the first match wins, so repeated calls share one
    // collection child.
    for (Transform* child : transform()->children()) {
        if (child->gameObject()->name() == parentName) return child;
    }
    if (!createIfNotFound) return nullptr;
    GameObject* made = GameObject::Create(parentName);
    made->transform()->SetParent(transform(), false);
    made->transform()->SetLocalPosition(Vector3::zero);
    return made->transform();
}

namespace {
// A new child of the part at an anchor, then filed under the named collection child.
void PlaceUnder(BaseBuilding& part, GameObject& made, SocketPositionAnchor anchor,
                const std::string& collection) {
    made.transform()->SetParent(part.transform(), true);
    // The world position is set before the child moves under its collection, so that last move has
    // to keep the world position, which its true argument asks for.
    made.transform()->SetPosition(BaseBuilding::ReturnPosition(anchor, part.transform()));
    made.transform()->SetParent(part.ReturnParent(collection, true), true);
}
}  // namespace

BaseSocket* BaseBuilding::CreateSocket(const std::string& name, SocketPositionAnchor socketAnchor,
                                       GameObject* previewObject, BuildingType receive,
                                       PlacingRestrictionType restriction) {
    GameObject* go = GameObject::Create(name);
    auto* socket = go->AddComponent<BaseSocket>();
    socket->InitiateComponents(previewObject, transform()->lossyScale());
    socket->receiveType = receive;
    socket->placingType = restriction;
    PlaceUnder(*this, *go, socketAnchor, SocketParentName);
    // Comes last, because adding runs InitiateBuildingData, which switches the finished socket to
    // the part's state: off on a preview, on when placed.
    AddSocket(socket);
    return socket;
}

BaseCondition* BaseBuilding::CreateCondition(const std::string& name, SocketPositionAnchor anchor,
                                             const TypeInfo& conditionType) {
    const TypeInfo* base = Reflection::Of<BaseCondition>();
    // Checked before anything is created, so a refused type leaves no empty child object behind.
    if (!base || !conditionType.IsA(*base)) {
        Debug::LogError("Cannot create condition because " + conditionType.name() +
                        " is not a condition class.");
        return nullptr;
    }
    if (!conditionType.canCreate()) {
        Debug::LogError("Cannot create condition because the condition class is abstract.");
        return nullptr;
    }
    GameObject* go = GameObject::Create(name);
    auto made = conditionType.Create();
    auto* condition = dynamic_cast<BaseCondition*>(made.get());
    // Set before the condition joins the object, so code that runs on joining can already find its
    // part.
    condition->rootBuilding = this;
    // Ownership passes to the game object here; the raw pointer kept above stays usable as long as
    // the object holds the component.
    go->AddComponent(std::unique_ptr<Component>(static_cast<Component*>(made.release())));
    PlaceUnder(*this, *go, anchor, ConditionsParentName);
    AddCondition(condition);
    return condition;
}

BaseCondition* BaseBuilding::CreateCondition(const std::string& name, SocketPositionAnchor anchor,
                                             const std::type_info& conditionType) {
    const TypeInfo* type = Reflection::Find(conditionType);
    if (!type) {
        Debug::LogError("Cannot create condition because its class is not registered.");
        return nullptr;
    }
    return CreateCondition(name, anchor, *type);
}

BaseSnapPoint* BaseBuilding::CreateSnapPoint(const std::string& name, SocketPositionAnchor anchor,
                                             BuildingType type) {
    GameObject* go = GameObject::Create(name);
    auto* point = go->AddComponent<BaseSnapPoint>();
    point->receiveType = type;
    point->building = this;
    PlaceUnder(*this, *go, anchor, SnapPointParentName);
    return point;
}

void BaseBuilding::AddSocket(BaseSocket* socket) {
    // Works on a copy and goes through the setter, because a direct append would skip
    // InitiateBuildingData and leave the new socket in its own state.
    auto list = sockets_;
    list.emplace_back(socket);
    SetSockets(std::move(list));
}

void BaseBuilding::AddCondition(BaseCondition* condition) {
    auto list = conditions_;
    list.emplace_back(condition);
    SetConditions(std::move(list));
}

void BaseBuilding::AddTemplate(const Template* templ) {
    if (!templ) return;
    GameObject* copy = Object::Instantiate(templ->gameObject(), transform());
    copy->SetName(templ->gameObject()->name());
    copy->transform()->SetLocalPosition(Vector3::zero);
    // The list holds the copy's Template and not the source's, so RemoveTemplate has to be given
    // the copy.
    if (auto* t = copy->GetComponent<Template>()) templates.emplace_back(t);
}

void BaseBuilding::RemoveTemplate(Template* templ) {
    auto it = std::find(templates.begin(), templates.end(), templ);
    if (!templ || it == templates.end()) return;
    // Erased before the object is destroyed, so the list does not keep a reference to a dead
    // template.
    templates.erase(it);
    Object::DestroyImmediate(templ->gameObject());
}

void BaseBuilding::CallPack(BaseBuilding* building) {
    if (!OnNetworkInstancePackedEvent.empty()) OnNetworkInstancePackedEvent(building);
}

void BaseBuilding::CallLoad(BaseBuilding* building) {
    if (!OnNetworkInstanceLoadedEvent.empty()) OnNetworkInstanceLoadedEvent(building);
}

void BaseBuilding::ResetBuildingsInScene() {
    // Held as Refs because destroying one part can bring down others that stand on it; the test in
    // the loop skips those already gone.
    const auto parts = Refs(FindObjectsOfType<BaseBuilding>());
    for (const auto& b : parts) {
        if (b) b->DestroyBuilding();
    }
    Debug::Log("Reseting scene-buildings done.");
}
