#pragma once

#include <string>
#include <vector>

#include "building/BuildingTypes.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class AudioClip;
class AudioSource;
class Camera;
struct RaycastHit;
}  // namespace engine

class BaseBuilding;

/// The part templates of one build-tool slot, in id order.
struct BuildingSlot {
    std::string categoryName = "Unnamed";
    /// Templates carrying a BaseBuilding.
    std::vector<engine::Ref<engine::GameObject>> buildings;
};

/// The build tool on the main camera. A building item opens it on a slot of part
/// templates: the chosen part follows the look ray as a preview, tinted by whether it
/// may stand there, and a double tap places it. The on-screen buttons turn it, step
/// through the item's parts and cancel. The demolition item arms the destroy mode,
/// which brings down the building under the look ray in the next frame. One placement,
/// one destruction or a cancel closes the tool; a preview closed without being placed
/// gives its item back.
class BuildingPlacer11 : public engine::Behaviour {
public:
    /// The preview; the tool owns it until it is placed or destroyed.
    engine::Ref<BaseBuilding> currentBuilding;
    /// Kept for the scene; the tool doesn't read it.
    engine::Ref<engine::GameObject> player;
    /// The part templates, grouped in slots.
    std::vector<BuildingSlot> buildingsCategories;
    /// The look ray starts from this camera's screen (the camera on this object when
    /// unset).
    engine::Ref<engine::Camera> playerCamera;
    /// Metres of the placement ray.
    float placingDistance = 15;
    /// Destroy mode, armed for the next frame.
    bool isDestroyButtonPressed = false;
    /// Metres of the destroy ray.
    float destroyDistance = 5;
    BuildingMaterialData canBePlacedMat{{}, engine::Color(0, 1, 0, 1)};
    BuildingMaterialData cantBePlacedMat{{}, engine::Color(1, 0, 0, 1)};
    /// Settings kept for the scene; not consulted.
    bool rotateWithPlayer = false;
    bool destroyBuildings = true;
    /// Nearest metres at which a socket box hit counts.
    float rayOffset = 0;
    /// The on-screen build buttons (cycle, rotate, cancel).
    std::vector<engine::Ref<engine::GameObject>> cycleButtons;
    /// Double-tap counter and the time of its first tap (game seconds).
    float clicked = 0;
    float clicktime = 0;
    /// Longest seconds between the two taps of a double tap.
    float clickdelay = 0.5f;
    /// Played once on placing and on destroying, when the source is set.
    engine::Ref<engine::AudioClip> placeBuildingSound;
    engine::Ref<engine::AudioClip> destroyBuildingSound;
    engine::Ref<engine::AudioSource> audioSource;
    /// Accumulated turn of the rotate button; only y (yaw, degrees) is used. Carries
    /// over from one preview to the next.
    engine::Vector3 currentRotation;
    /// Part indices within the slot offered by the building item in use.
    std::vector<int> ids;
    /// Position in `ids`.
    int listId = 0;

    /// Index into buildingsCategories; -1 while no slot is chosen.
    int currentSlot() const { return currentSlot_; }
    /// Choosing the same slot again replaces the preview by a fresh one; another slot
    /// starts at its first part.
    void SetCurrentSlot(int value);
    /// Index of the part template within the chosen slot.
    int currentId() const { return currentId_; }
    /// Nothing while no slot is chosen. An id outside the slot clears the choice and
    /// removes the preview (giving its item back); any other makes a fresh preview of
    /// that template.
    void SetCurrentId(int value);
    /// The building under the destroy ray in the last frame.
    BaseBuilding* currentlyInspectedBuilding() const { return inspected_.get(); }
    void SetCurrentlyInspectedBuilding(BaseBuilding* value) { inspected_ = value; }

    void openButtons();
    void closeButtons();

    /// The camera's ray through the point 85 pixels above the screen's centre.
    virtual engine::Ray ray() const;
    /// True in the frame the primary pointer button (or a touch) goes down.
    virtual bool isPlaceButtonPressed() const;
    /// True on the second of two taps, outside the interface, within clickdelay.
    virtual bool DoubleClick();
    /// Rotate button: turns a rotatable preview to the accumulated yaw plus its step.
    virtual void HandleRotation();
    /// Cycle buttons: the next (or previous) entry of `ids`, wrapping around.
    virtual void cycle(bool up);
    /// Cancel button: gives the preview's item back and closes the tool.
    void cancell();
    /// Gives one unit of the preview's item back: into the bag, or beside the player
    /// when the bag is full.
    void dropStuff();

    /// A preview of the template, out of sight until a frame's ray finds a place for
    /// it; a container in it stays shut while it is a preview.
    virtual void CreateBuildingInstance(engine::GameObject* building);
    /// Lets go of the preview: one still in its preview state is destroyed, a placed
    /// part stays. The slot choice is cleared.
    virtual void ResetBuildingInstance();
    virtual void DestroyCurrentBuilding();
    /// Places the preview where it stands and closes the tool.
    virtual void PlaceBuilding();
    /// Brings the building down (health 0), with everything standing on it.
    virtual void DestroyBuilding(BaseBuilding* building, const engine::RaycastHit& hit);
    /// Tints the building as placeable or not.
    virtual void HandlePlacingResults(BaseBuilding* building, bool results);

protected:
    void Awake() override;
    void Update() override;
    /// Closing the tool any other way than placing gives the preview's item back.
    void OnDisable() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    void PlacingStep();
    /// True when the destroy step ended the frame.
    bool DestroyStep();
    bool PlayerIsDead() const;
    /// The cycle buttons' message: non-zero for the next part.
    void CycleButton(int up) { cycle(up != 0); }
    /// The preview's item back into the bag; beside the player as well when
    /// `mayDrop` (not while the world is being torn down).
    void GiveBack(bool mayDrop);
    void Play(engine::AudioClip* clip) const;

    int currentSlot_ = -1;
    int currentId_ = 0;
    engine::Ref<BaseBuilding> inspected_;
};
