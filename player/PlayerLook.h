#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/LayerMask.h"

class Combat;
class Health;
class IKHandling;
class PlayerMovement;

namespace engine {
class Animator;
class Camera;
}  // namespace engine

/// The local player's camera and touch look. Publishes the player's object for
/// everyone. Links left unset are taken from the same object when it wakes.
class PlayerLook : public engine::Behaviour {
public:
    engine::Ref<IKHandling> ik;
    engine::Ref<PlayerMovement> movement;
    /// The dialogue camera runs only while it is above 0.
    engine::Ref<Health> health;
    engine::Ref<Combat> combat;
    /// The scene's main camera, taken when the look wakes.
    engine::Ref<engine::Camera> camera;
    /// Its "Sitting" and "Sleeping" select free look.
    engine::Ref<engine::Animator> playerAni;
    /// Written by the sensitivity slider; a change becomes the drag factor at once.
    float XSensitivity = 2;
    float YSensitivity = 2;
    /// Degrees; the camera's pitch limits.
    float MinimumX = -90;
    float MaximumX = 90;
    /// The head: first-person camera spot and origin of the look direction.
    engine::Ref<engine::Transform> firstPersonParent;
    /// The pivot the camera hangs from in free look.
    engine::Ref<engine::Transform> freeLookParent;
    /// The camera's position in player space right after start.
    engine::Vector3 originalCameraPosition;
    engine::KeyCode freeLookKey = engine::KeyCode::LeftAlt;
    /// Layers that pull the third-person camera in.
    engine::LayerMask viewBlockingLayers{engine::LayerMask::kDefaultRaycastLayers};
    float zoomSpeed = 0.5f;
    /// Metres behind the player; 0 is first person.
    float distance = 0;
    float minDistance = 0;
    float maxDistance = 7;
    /// Dialogue camera: the spot the camera flies to and the point it looks at.
    engine::Ref<engine::Transform> target2;
    engine::Ref<engine::Transform> target3;
    /// The dialogue camera is active.
    static inline bool looking = false;
    /// Offsets: x right, y up, in player space.
    engine::Vector2 firstPersonOffsetStanding{0, 0};
    engine::Vector2 thirdPersonOffsetStanding{0, 1};
    /// Extra offset per metre of distance.
    engine::Vector2 thirdPersonOffsetStandingMultiplier{0, 0};
    engine::Vector2 firstPersonOffsetSwimming{0, 0};
    engine::Vector2 thirdPersonOffsetSwimming{0, 1};
    engine::Vector2 thirdPersonOffsetSwimmingMultiplier{0, 0};

    /// The local player's object; none before a character exists and once it is gone.
    static inline engine::Ref<engine::GameObject> player;
    /// A location spell waits for a tap on its target.
    static inline bool casting = false;
    /// The effect placed where the tap lands.
    static inline engine::Ref<engine::GameObject> particle;
    /// The pending spell's damage when it was cast (the placed effect rolls afresh).
    static inline int damage = 0;
    /// Whole seconds of game time after which the pending spell fizzles.
    static inline int spellTime = 0;
    static inline bool openingGate = false;
    static inline bool markingRune = false;
    /// Layers of the look ray.
    engine::LayerMask playerMask{engine::LayerMask::kDefaultRaycastLayers};
    /// playerMask, published at start for the melee casts.
    static inline engine::LayerMask pMask{engine::LayerMask::kDefaultRaycastLayers};
    /// The class template the character was made from.
    std::string className;
    /// Layers of the tap-to-cast ray.
    engine::LayerMask m_Mask{engine::LayerMask::kAll};
    /// Base drag sensitivity.
    float xSpeed = 10;
    float ySpeed = 10;
    /// Drag factor, from the preference "CamSens".
    float xSpeedS = 0.5f;
    float ySpeedS = 0.5f;
    /// Degrees of accumulated yaw and pitch.
    float xExtra = 0;
    float yExtra = 0;
    /// A slot drag is in progress: drags move the item, not the view.
    bool dragging = false;

    engine::Vector3 lookDirectionFar() const;
    engine::Vector3 lookPositionFar() const;
    /// Where the view ray hits, the player itself left out; lookPositionFar on a miss.
    engine::Vector3 lookPositionRaycasted() const;
    /// Unit vector from the head to lookPositionRaycasted.
    engine::Vector3 lookDirectionRaycasted() const;
    engine::Vector3 headPosition() const;
    bool IsFreeLooking() const;
    /// The camera is at the head, so the body should not be drawn over the view.
    bool InFirstPerson() const;
    void InitializeFreeLook();
    void InitializeForcedLook();
    /// Ends the dialogue camera and gives the camera back to the player.
    void clearCamTarg();
    static void markOpenClose();
    /// Degrees: wrapped once into -360..360, then clamped.
    static float ClampAngle(float angle, float min, float max);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    /// Where the view ray starts: the camera, else the head.
    engine::Vector3 lookOrigin() const;
    void LinkSiblings();
    void DialogueCamera();
    /// False when the tap landed on the interface and the look step should stop.
    bool TapToCast();
    void Drag(const engine::Vector2& delta);
    /// Notes, for every finger on the screen, whether it went down on the look side.
    void TrackFingers();
    bool StartedOnLookSide(int fingerId) const;
    bool SittingOrSleeping() const;
    void TrainCasting();

    /// Fingers on the screen and whether each went down right of the split: a finger
    /// that started on the joystick never turns the view, wherever it slides.
    std::vector<std::pair<int, bool>> fingerStarts_;
    float seenXSensitivity_ = 2;
    float seenYSensitivity_ = 2;
};
