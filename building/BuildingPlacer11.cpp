/*
 * Lets the player choose a building part, move a preview of it along the look ray, place it with a
 * double click, or destroy an existing part. SetCurrentSlot and SetCurrentId create the preview,
 * Update steers it through PlacingStep, and PlaceBuilding or cancell ends the session and disables
 * the component. While no preview is held, Update runs DestroyStep on the part being looked at.
 * The preview stands for an item already taken from the player, so the paths that abandon it call
 * GiveBack before destroying it.
 */
#include "building/BuildingPlacer11.h"

#include <algorithm>

#include "building/BaseBuilding.h"
#include "building/EdCallbacksManager.h"
#include "building/EdPhysics.h"
#include "building/LayersData.h"
#include "core/Health.h"
#include "core/Utils.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Debug.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "world/ItemDrop.h"
#include "world/resourceDrop.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(BuildingSlot, void, categoryName, buildings);
ROLVEX_REFLECT(BuildingPlacer11, Behaviour, currentBuilding, player, buildingsCategories,
               playerCamera, placingDistance, isDestroyButtonPressed, destroyDistance,
               canBePlacedMat, cantBePlacedMat, rotateWithPlayer, destroyBuildings, rayOffset,
               cycleButtons, clicked, clicktime, clickdelay, placeBuildingSound,
               destroyBuildingSound, audioSource, currentRotation, ids, listId);

namespace {

// Where a fresh preview waits, out of sight, until a ray finds it a place.
constexpr Vector3 kParked{-999, -999, -999};
// The look ray passes this many pixels above the screen's centre, over the crosshair.
constexpr int kRayLift = 85;
constexpr float kRayDepth = 200;

}  // namespace

void BuildingPlacer11::DeclareMessages(MessageTable& t) const {
    Behaviour::DeclareMessages(t);
    t.On("HandleRotation", &BuildingPlacer11::HandleRotation);
    // The message name "cycle" leads to CycleButton, not to the method cycle(bool).
    t.On("cycle", &BuildingPlacer11::CycleButton);
    t.On("cancell", &BuildingPlacer11::cancell);
}

// ---- selection ------------------------------------------------------------------------

void BuildingPlacer11::SetCurrentSlot(int value) {
    // The old slot is read before it is overwritten: choosing the same slot again rebuilds its
    // current part, while a different slot starts at part 0.
    const int previous = currentSlot_;
    currentSlot_ = value;
    SetCurrentId(value == previous ? currentId_ : 0);
}

void BuildingPlacer11::SetCurrentId(int value) {
    // Slot -1 means that nothing is chosen, so an id alone cannot start a preview.
    if (currentSlot_ == -1) return;
    currentId_ = value;
    const bool knownSlot =
        currentSlot_ >= 0 && currentSlot_ < static_cast<int>(buildingsCategories.size());
    const auto* parts =
        knownSlot ? &buildingsCategories[static_cast<size_t>(currentSlot_)].buildings : nullptr;
    if (!parts || value < 0 || value >= static_cast<int>(parts->size())) {
        // The choice ends here; the preview goes, and the item it stood for comes back.
        currentSlot_ = -1;
        currentId_ = 0;
        // The item must be returned first, because dropStuff reads it from the preview that the
        // next call destroys.
        if (currentBuilding && currentBuilding->isBeingPlaced()) dropStuff();
        DestroyCurrentBuilding();
        return;
    }
    // Switching to another part replaces the preview without giving an item back.
    if (currentBuilding && currentBuilding->isBeingPlaced()) DestroyCurrentBuilding();
    CreateBuildingInstance((*parts)[static_cast<size_t>(value)].get());
}

void BuildingPlacer11::openButtons() {
    for (auto& button : cycleButtons) {
        if (button) button->SetActive(true);
    }
}

void BuildingPlacer11::closeButtons() {
    for (auto& button : cycleButtons) {
        if (button) button->SetActive(false);
    }
}

// ---- input ----------------------------------------------------------------------------

Ray BuildingPlacer11::ray() const {
    // The assigned camera comes first, then one on this object. With neither, the ray starts at
    // the object and follows its forward direction.
    Camera* camera = playerCamera ? playerCamera.get() : GetComponent<Camera>();
    if (!camera) return Ray(transform()->position(), transform()->forward());
    // On a 1920 x 1080 screen the point is (960, 540 + 85) = (960, 625).
    const Vector3 point(static_cast<float>(Screen::width() / 2),
                        static_cast<float>(Screen::height() / 2 + kRayLift), kRayDepth);
    return camera->ScreenPointToRay(point);
}

bool BuildingPlacer11::isPlaceButtonPressed() const {
    return Input::GetMouseButtonDown(0);
}

bool BuildingPlacer11::DoubleClick() {
    // Frames without a fresh press stop here and do not reach the tap state.
    if (!isPlaceButtonPressed()) return false;
    return Utils::DoubleTap(clicked, clicktime, clickdelay, !Utils::IsCursorOverUserInterface());
}

// ---- buttons --------------------------------------------------------------------------

void BuildingPlacer11::HandleRotation() {
    if (!currentBuilding || !currentBuilding->canBeRotated) return;
    // The angle accumulates without wrapping: with steps of 90 it runs 90, 180, 270, 360. Tilt
    // around x and z is kept from the part's present rotation.
    currentRotation.y += static_cast<float>(currentBuilding->rotationAmount);
    Transform* t = currentBuilding->transform();
    const Vector3 euler = t->eulerAngles();
    t->SetRotation(Quaternion::Euler(euler.x, currentRotation.y, euler.z));
}

void BuildingPlacer11::cycle(bool up) {
    const int n = static_cast<int>(ids.size());
    if (n == 0) return;
    if (up) {
        // Wraps at the end: with three ids, 2 goes to 0. A listId outside the list also restarts
        // at 0.
        listId = listId + 1 >= n || listId < 0 ? 0 : listId + 1;
    } else {
        // Wraps at the start: with three ids, 0 goes to 2. A stale listId of 7 also lands on 2.
        listId = listId <= 0 || listId > n ? n - 1 : listId - 1;
    }
    // While no slot is chosen, listId still moves but no preview is made.
    SetCurrentId(ids[static_cast<size_t>(listId)]);
}

// The order matters: the item is read from the live preview, then the preview goes, and disabling
// comes last. OnDisable then finds no building and cannot return the item a second time.
void BuildingPlacer11::cancell() {
    dropStuff();
    ResetBuildingInstance();
    closeButtons();
    SetEnabled(false);
}

void BuildingPlacer11::dropStuff() {
    GiveBack(true);
}

void BuildingPlacer11::GiveBack(bool mayDrop) {
    // A part that is no longer being placed has used up its item, so nothing is returned for it.
    if (!currentBuilding || !currentBuilding->isBeingPlaced()) return;
    auto* drop = currentBuilding->GetComponent<resourceDrop>();
    if (!drop) return;
    if (mayDrop) {
        drop->addtoBackPack();
        return;
    }
    // Nothing may be laid into a world that is going away; the bag takes what fits.
    const auto* itemDrop = drop->resourcer ? drop->resourcer->GetComponent<ItemDrop>() : nullptr;
    auto* bag = PlayerLook::player ? PlayerLook::player->GetComponent<PlayerInventory>() : nullptr;
    if (!itemDrop || !bag) return;
    Item item = itemDrop->item;
    // A record without a name has not been filled in, so the item is built from its data instead.
    if (item.name.empty() && itemDrop->itemData) item = Item(*itemDrop->itemData);
    // Adds one unit, and only if it fits; with a full bag nothing is added or dropped.
    if (bag->CanAdd(item, 1)) bag->Add(item, 1);
}

// ---- the preview ----------------------------------------------------------------------

void BuildingPlacer11::CreateBuildingInstance(GameObject* building) {
    if (!building) {
        Debug::LogError("BuildingPlacer11: slot " + std::to_string(currentSlot_) + " has no part " +
                        std::to_string(currentId_));
        return;
    }
    GameObject* made = Instantiate(building, kParked, Quaternion::identity);
    // Gives the copy the template's exact name, without a suffix added by instantiation.
    made->SetName(building->name());
    auto* part = made->GetComponent<BaseBuilding>();
    if (!part) {
        Debug::LogError("BuildingPlacer11: the template " + building->name() +
                        " is no building part");
        // The copy is removed at once, so a template without a building component leaves nothing
        // at the parking spot.
        DestroyImmediate(made);
        return;
    }
    currentBuilding = part;
    // A preview keeps its container shut (the part switches it).
    part->SetIsBeingPlaced(true);
}

void BuildingPlacer11::ResetBuildingInstance() {
    // Only a preview is destroyed. A part that has finished placing is merely let go and stays in
    // the world, which PlaceBuilding depends on.
    if (currentBuilding && currentBuilding->isBeingPlaced()) DestroyCurrentBuilding();
    currentBuilding = nullptr;
    if (currentSlot_ != -1) currentId_ = 0;
    currentSlot_ = -1;
}

void BuildingPlacer11::DestroyCurrentBuilding() {
    if (currentBuilding) Destroy(currentBuilding->gameObject());
    currentBuilding = nullptr;
}

void BuildingPlacer11::PlaceBuilding() {
    if (BaseBuilding* part = currentBuilding.get()) {
        // Placing opens the part's container again.
        part->PlaceBuilding();
        // Letting go of the part before cancell runs means dropStuff finds nothing to refund. The
        // tool then closes, so each activation places one part.
        ResetBuildingInstance();
        Play(placeBuildingSound.get());
    }
    cancell();
}

void BuildingPlacer11::DestroyBuilding(BaseBuilding* building, const RaycastHit& /*hit*/) {
    Play(destroyBuildingSound.get());
    // Removal goes through the part's health rather than a direct Destroy here.
    if (building) building->SetHealth(0);
}

void BuildingPlacer11::HandlePlacingResults(BaseBuilding* building, bool results) {
    if (building) building->HandleMaterial(results ? canBePlacedMat : cantBePlacedMat);
}

void BuildingPlacer11::Play(AudioClip* clip) const {
    if (audioSource && clip) audioSource->PlayOneShot(clip);
}

// ---- the frame ------------------------------------------------------------------------

void BuildingPlacer11::Awake() {
    EdCallbacksManager::CreateAndInitialize();
}

bool BuildingPlacer11::PlayerIsDead() const {
    // With no player, or a player without Health, the answer is false and the tool keeps working.
    if (!PlayerLook::player) return false;
    const auto* health = PlayerLook::player->GetComponent<Health>();
    return health && health->current() <= 0;
}

void BuildingPlacer11::Update() {
    // A dead builder drops the tool; the part it held goes back to the bag.
    if (currentBuilding && PlayerIsDead()) {
        cancell();
        return;
    }
    if (currentBuilding) PlacingStep();
    // Tests currentBuilding again because PlacingStep may just have placed it. When DestroyStep
    // returns true, the early return keeps inspected_ for this frame; otherwise the lines below
    // clear it and discard the destroy press, including one made while a preview is held.
    if (!currentBuilding && DestroyStep()) return;
    isDestroyButtonPressed = false;
    inspected_ = nullptr;
}

void BuildingPlacer11::PlacingStep() {
    EdPhysicsHitsArray hits =
        EdPhysics::RaycastAll(ray(), placingDistance, LayersData::SocketMask(), rayOffset);
    // With no socket in reach the preview stays where it was, and a click in this frame is not
    // counted as a tap.
    if (hits.Count() == 0) return;
    // Puts the hits in order before the part chooses among them.
    hits.Sort();
    BaseBuilding* part = currentBuilding.get();
    const bool placeable = part->HandlePlacing(hits);
    HandlePlacingResults(part, placeable);
    // Every frame that gets here counts its tap, placeable spot or not.
    if (DoubleClick() && !Utils::IsCursorOverUserInterface() && placeable) PlaceBuilding();
}

bool BuildingPlacer11::DestroyStep() {
    std::vector<RaycastHit> hits = Physics::RaycastAll(ray(), destroyDistance);
    if (hits.empty()) return false;
    // The nearest hit of whatever kind decides, so a wall in front of a part shields it from being
    // inspected or destroyed.
    const auto nearest = std::min_element(
        hits.begin(), hits.end(),
        [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    auto* building =
        nearest->collider ? nearest->collider->GetComponentInParent<BaseBuilding>() : nullptr;
    if (!building) return false;
    inspected_ = building;
    // Looking without pressing still returns true, so that Update leaves inspected_ set.
    if (!isDestroyButtonPressed) return true;
    DestroyBuilding(building, *nearest);
    // Reset here because returning true makes Update skip its own reset, and the same press would
    // otherwise count again.
    isDestroyButtonPressed = false;
    cancell();
    return true;
}

void BuildingPlacer11::OnDisable() {
    // After cancell nothing is held any more, so this returns at once. The rest handles a tool
    // switched off from elsewhere while a preview is still out.
    if (!currentBuilding || !currentBuilding->isBeingPlaced()) return;
    // Still enabled and active while switched off: the tool's object is being destroyed
    // (the world is left or the game quits). Anything else turned the tool off.
    const bool goingAway = enabled() && gameObject()->activeInHierarchy();
    // Merely switching the tool off allows the ordinary return through the backpack. While the
    // object is being destroyed or the game is quitting, the item goes into the bag only if it
    // fits.
    GiveBack(!goingAway && !Runtime::Get().quitRequested());
    ResetBuildingInstance();
    if (!goingAway) closeButtons();
}
